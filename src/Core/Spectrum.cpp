#include "Core/Spectrum.h"

namespace Core {

float* musicGetSpectrum()
{
    static float spectrum[spectrumSize] = {};
    return spectrum;
}

} // namespace Core
