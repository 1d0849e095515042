/*
 * Turns stretches of stereo PCM into magnitudes per frequency band. The constructor folds the
 * window and all scaling into one table and plans the transform between two FFTW buffers.
 * analyse() fills the input buffer, runs the plan and reads the output; peaks() repeats that over
 * the whole music. Both work in the same two buffers, so calls on one object must not overlap.
 */
#include "Player/audio/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Audio {

SpectrumAnalyzer::SpectrumAnalyzer()
{
    double windowSum = 0.0;
    for (int i = 0; i < kSize; ++i) {
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / kSize));
        windowSum += window_[i];
    }
    // Scale once so that a sine of amplitude 1 gives magnitude 1 in its band: the window
    // keeps windowSum / 2 of it, and the 16-bit samples are scaled to [-1, 1).
    const double scale = 2.0 / windowSum / 32768.0;
    // The window sums to 256 over its 512 points, so the factor is 2 / 256 / 32768.
    for (float& w : window_)
        w = static_cast<float>(w * scale);

    input_ = fftwf_alloc_real(kSize);
    // 512 real samples give 257 bins; the last, at half the sample rate, is computed but not
    // copied to the bands.
    output_ = fftwf_alloc_complex(kBands + 1);
    plan_ = input_ && output_ ? fftwf_plan_dft_r2c_1d(kSize, input_, output_, FFTW_ESTIMATE) : nullptr;
    // The destructor does not run when a constructor throws, so the buffers are freed here;
    // fftwf_free accepts null.
    if (!plan_) {
        fftwf_free(input_);
        fftwf_free(output_);
        throw std::bad_alloc();
    }
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    fftwf_destroy_plan(plan_);
    fftwf_free(input_);
    fftwf_free(output_);
}

void SpectrumAnalyzer::analyse(const int16_t* samples, uint64_t frames, int64_t firstFrame, float* bands)
{
    for (int i = 0; i < kSize; ++i) {
        const int64_t frame = firstFrame + i;
        float mono = 0.0f;
        if (frame >= 0 && static_cast<uint64_t>(frame) < frames) {
            const int16_t* lr = samples + frame * 2;
            mono = 0.5f * (static_cast<float>(lr[0]) + static_cast<float>(lr[1]));
        }
        input_[i] = mono * window_[i];
    }
    fftwf_execute(plan_);
    for (int k = 0; k < kBands; ++k)
        bands[k] = std::hypot(output_[k][0], output_[k][1]);
}

void SpectrumAnalyzer::peaks(const int16_t* samples, uint64_t frames, float* peaks)
{
    std::fill(peaks, peaks + kBands, 0.0f);
    float bands[kBands];
    for (uint64_t heard = 0; heard <= frames; heard += kPeakHop) {
        // The first window covers frames -256 to 255, its negative half read as silence.
        analyse(samples, frames, static_cast<int64_t>(heard) - kSize / 2, bands);
        for (int k = 0; k < kBands; ++k)
            peaks[k] = std::max(peaks[k], bands[k]);
    }
}

} // namespace Audio
