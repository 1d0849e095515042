#include "Math/FFTFunction.h"

#include "Core/Spectrum.h"
#include "Core/stream/Stream.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Math {

float FFTFunction::evaluate(float)
{
    // A band read from a stream is used as stored but never indexes outside the spectrum.
    const int32_t band = std::clamp(band_, 0, Core::spectrumSize - 1);
    const float v = Core::musicGetSpectrum()[band] * scale_ + offset_;
    if (history_.empty())
        return v;

    std::copy(history_.begin() + 1, history_.end(), history_.begin());
    history_.back() = v;
    float sum = 0.0f;
    int count = 0;
    for (float sample : history_)
        if (sample > -1.0f) {
            sum += sample;
            ++count;
        }
    return count > 0 ? sum / float(count) : v;
}

Core::Range FFTFunction::range(float, float) const
{
    const float loudest = Core::spectrumReach(band_) * scale_;
    if (!std::isfinite(loudest) || !std::isfinite(offset_))
        return Core::Range::unbounded();
    const Core::Range samples = Core::Range::between(offset_, double(loudest) + offset_);
    if (history_.empty())
        return samples.widened();
    // The average of a history of n float samples may round off by n float steps.
    return samples.hull(Core::Range::of(0)).widened(std::max(0x1p-20, double(history_.size()) * 0x1p-23));
}

Core::FrameCost FFTFunction::evaluationCost() const
{
    Core::FrameCost cost;
    cost.updates = 1 + double(history_.size()) / kSamplesPerUpdate;
    cost.bytes = double(history_.size()) * sizeof(float);
    return cost;
}

void FFTFunction::setBand(int32_t band)
{
    band_ = std::clamp(band, 0, Core::spectrumSize - 1);
}

void FFTFunction::setHistoryLength(int32_t length)
{
    resetHistory(std::max(length, 0));
}

void FFTFunction::resetHistory(int32_t length)
{
    if (length > maxHistoryLength)
        throw std::runtime_error("FFTFunction: history length " + std::to_string(length) + " exceeds " +
                                 std::to_string(maxHistoryLength));
    const size_t samples = size_t(std::max(length, 0));
    std::vector<float>().swap(history_); // the old history goes back before the new one is counted
    historyLength_ = 0;
    historyBytes_.reserve(double(samples) * sizeof(float),
                          "FFTFunction: history of " + std::to_string(samples) + " samples");
    history_.assign(samples, 0.0f);
    historyLength_ = length;
}

void FFTFunction::read(std::istream& in)
{
    Function::read(in);
    band_ = Core::readI32(in);
    const int32_t historyLength = Core::readI32(in); // kept as stored; 0 or below means no history
    scale_ = Core::readFloat(in);
    offset_ = Core::readFloat(in);
    checkRead(in);
    resetHistory(historyLength);
}

void FFTFunction::write(std::ostream& out)
{
    Function::write(out);
    Core::writeI32(out, band_);
    Core::writeI32(out, historyLength_);
    Core::writeFloat(out, scale_);
    Core::writeFloat(out, offset_);
}

} // namespace Math
