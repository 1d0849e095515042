/*
 * Builds the animation sources that stages attach to variables, each made afresh and returned by
 * reference, so callers can tune or share one without touching another. The enum setter goes
 * through parameter(), which stops on a missing key before any value is set.
 */
#include "show/TrackParts.h"

#include "Core/variables/EnumVariable.h"
#include "Core/sel/SEL.h"
#include "Math/FFTFunction.h"
#include "Math/PeriodicFunction.h"

namespace Show {

void setEnumByName(EFX::Node& node, const char* key, const char* entry)
{
    parameter<Core::EnumVariable>(node, key)->setValueByName(entry);
}

Core::Ref<Math::Envelope> linearEnvelope(std::initializer_list<std::pair<float, float>> keys)
{
    Core::Ref<Math::Envelope> envelope(new Math::Envelope);
    // The pair holds time first but makeLinearKey() takes the value first: {2, 0.5} becomes
    // makeLinearKey(0.5, 2). An empty list gives an envelope without keys.
    for (const auto& [timeSec, value] : keys)
        envelope->insertKey(Math::Envelope::makeLinearKey(value, timeSec));
    return envelope;
}

Core::Ref<Core::Function> sine(float frequencyHz, float min, float max)
{
    Core::Ref<Math::SinusFunction> f(new Math::SinusFunction);
    f->setFrequency(frequencyHz);
    f->setMin(min);
    f->setMax(max);
    return f;
}

Core::Ref<Core::Function> spectrumBand(int32_t band, float scale, int32_t history)
{
    Core::Ref<Math::FFTFunction> f(new Math::FFTFunction);
    f->setBand(band);
    f->setScale(scale);
    f->setHistoryLength(history);
    return f;
}

Core::Ref<Core::Function> expression(const char* text, int32_t combineMode)
{
    Core::Ref<Core::SEL> sel(new Core::SEL);
    sel->setSource(text);
    sel->setCombineMode(combineMode);
    return sel;
}

} // namespace Show
