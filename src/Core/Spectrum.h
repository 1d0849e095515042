// The music spectrum of the current frame: the program's single array of 512 magnitudes
// (index 0 the lowest band). The music player refills it once per frame; the spectrum
// functions and expressions only read it. Zeros until the first refill.
#pragma once

namespace Core {

constexpr int spectrumSize = 512;
// No band the music fills passes this: a band's magnitude is at most the sum of the
// windowed samples' magnitudes, and the window is scaled so that a full-scale signal sums
// to 2 (a full-scale sine reads about 1 in its band).
constexpr float spectrumBound = 2.0f;

// The array lives for the whole run; callers index it themselves within [0, spectrumSize).
float* musicGetSpectrum();

} // namespace Core
