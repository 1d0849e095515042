// SpectrumAnalyzer: magnitudes of a 512-sample FFT (Hann window, FFTW) of stereo PCM mixed
// to mono. Band k covers k * 44100 / 512 Hz, for k = 0 to 255; a full-scale sine reads
// about 1 in its band. The plan and buffers are made once: analyse() allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include <fftw3.h>

namespace Audio {

class SpectrumAnalyzer {
public:
    static constexpr int kSize = 512;         // samples per transform
    static constexpr int kBands = kSize / 2;  // magnitudes written
    static constexpr int kPeakHop = kSize / 2; // frames between two windows measured by peaks()

    SpectrumAnalyzer();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    // Transforms frames [firstFrame, firstFrame + kSize) of the interleaved stereo samples
    // (frames outside [0, frames) are silence) and writes kBands magnitudes to bands.
    void analyse(const int16_t* samples, uint64_t frames, int64_t firstFrame, float* bands);
    // The most each band reads over the whole music, written to peaks (kBands values): the
    // transform of analyse() with its window centred on every kPeakHop-th frame from 0 to
    // frames, as the per-frame spectrum centres it on the frame heard. Every value is one
    // the per-frame spectrum reads at such a frame, so the peaks never pass its true most.
    void peaks(const int16_t* samples, uint64_t frames, float* peaks);

private:
    float window_[kSize];
    float* input_;
    fftwf_complex* output_;
    fftwf_plan plan_;
};

} // namespace Audio
