// The music spectrum of the current frame: the program's single array of 512 magnitudes
// (index 0 the lowest band). The music player refills it once per frame; the spectrum
// functions and expressions only read it. Zeros until the first refill.
#pragma once

namespace Core {

constexpr int spectrumSize = 512;

// The array lives for the whole run; callers index it themselves within [0, spectrumSize).
float* musicGetSpectrum();

} // namespace Core
