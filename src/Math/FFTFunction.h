// FFTFunction: follows one band of the music spectrum, scaled and offset, optionally
// averaged over its last historyLength evaluations (not frames: every evaluation
// pushes one sample). The history is allocated when the length is set or read, after it
// is reserved on the show's memory account (Core/budget/MemoryBudget.h).
#pragma once

#include "Core/budget/MemoryBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/Function.h"

#include <cstdint>
#include <vector>

namespace Math {

class FFTFunction : public Core::Function {
public:
    static constexpr int32_t maxHistoryLength = 1 << 16; // a longer history in a stream is refused

    // History samples one element update pays for (calibrated in Release by bench_params:
    // an evaluation shifts the history and sums it).
    static constexpr double kSamplesPerUpdate = 8;

    float evaluate(float time) override; // time is ignored
    // The band times the scale plus the offset for a band between 0 and what it reaches
    // (Core::spectrumReach: the music's measured peak, else Core::spectrumBound); with a
    // history, its zeros too.
    Core::Range range(float, float) const override;
    // One update and the history's length in updates; bytes: the history.
    Core::FrameCost evaluationCost() const override;

    void setBand(int32_t band); // clamped to the spectrum
    int32_t getBand() const { return band_; }
    void setScale(float scale) { scale_ = scale; }
    float getScale() const { return scale_; }
    void setOffset(float offset) { offset_ = offset; }
    float getOffset() const { return offset_; }
    // A new history of max(length, 0) zeros; throws beyond maxHistoryLength, or when the
    // show's memory account cannot take it (leaving no history then).
    void setHistoryLength(int32_t length);
    int32_t getHistoryLength() const { return historyLength_; }

    // combine mode, band, history length, scale, offset; reading restarts the history
    void read(std::istream& in) override;
    void write(std::ostream& out) override;

private:
    void resetHistory(int32_t length); // stores the length once its history is taken

    int32_t band_ = 0;
    int32_t historyLength_ = 0;
    std::vector<float> history_; // oldest first
    Core::MemoryBudget::Reservation historyBytes_;
    float scale_ = 1.0f;
    float offset_ = 0.0f;
};

using FFTFunctionCreator = Core::CreatorOf<FFTFunction>;

} // namespace Math
