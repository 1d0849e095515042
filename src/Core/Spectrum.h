// The music spectrum of the current frame: the program's single array of 512 magnitudes
// (index 0 the lowest band). The music player refills it once per frame; the spectrum
// functions and expressions only read it. Zeros until the first refill.
// Beside it, the most each band reaches in the show's music, measured once when the music
// is decoded, for the budget's load-time count.
#pragma once

namespace Core {

constexpr int spectrumSize = 512;
// No band the music fills passes this: a band's magnitude is at most the sum of the
// windowed samples' magnitudes, and the window is scaled so that a full-scale signal sums
// to 2 (a full-scale sine reads about 1 in its band).
constexpr float spectrumBound = 2.0f;

// The array lives for the whole run; callers index it themselves within [0, spectrumSize).
float* musicGetSpectrum();

// What band reaches (clamped to the spectrum): its measured peak once a reach is set, else
// spectrumBound. The peaks are what the music surely reaches, so a count taken at them
// refuses nothing the music would not ask for.
float spectrumReach(int band);
// The measured peaks of bands [0, count); the bands past count reach 0, as the music never
// fills them. With no peaks (count 0) the spectrum is silent: a show without music.
void setSpectrumReach(const float* peaks, int count);
void clearSpectrumReach(); // unmeasured again: every band reaches spectrumBound

} // namespace Core
