/*
 * Holds two process-wide tables: the current magnitudes, handed out as a writable pointer, and the
 * peak of each band, which counts only while marked as measured.
 */
#include "Core/Spectrum.h"

#include <algorithm>

namespace Core {

namespace {

struct Reach {
    bool measured = false;
    float peaks[spectrumSize] = {};
};

Reach& reach()
{
    static Reach r;
    return r;
}

} // namespace

float* musicGetSpectrum()
{
    static float spectrum[spectrumSize] = {};
    return spectrum;
}

float spectrumReach(int band)
{
    const Reach& r = reach();
    // Once measured, band 600 reads the peak of band 511 and band -3 that of band 0.
    return r.measured ? r.peaks[std::clamp(band, 0, spectrumSize - 1)] : spectrumBound;
}

void setSpectrumReach(const float* peaks, int count)
{
    Reach& r = reach();
    count = std::clamp(count, 0, spectrumSize);
    std::copy(peaks, peaks + count, r.peaks);
    std::fill(r.peaks + count, r.peaks + spectrumSize, 0.0f);
    r.measured = true;
}

void clearSpectrumReach()
{
    reach().measured = false;
}

} // namespace Core
