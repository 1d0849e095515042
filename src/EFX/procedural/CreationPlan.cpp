/*
 * Draws up a list of timed, randomly jittered elements from a parameter map, without keeping any
 * state of its own. Each element's parameters are evaluated at its own emission time, so animated
 * values change along the plan; "Frequency" alone is read at time 0.
 */
#include "EFX/procedural/CreationPlan.h"

#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "Math/Random.h"
#include "Math/Scalar.h"

#include <cmath>

namespace EFX {

namespace {

float floatAt(const Core::VariableMap& parameters, const char* key, float timeSec)
{
    Core::FloatValue value;
    parameters.evaluate(key, timeSec, &value);
    return value.getValue();
}

// lerp(-0.5, 0.5, random()): [-1.5, 0.5), not centred on 0.
float jitter() { return Math::lerp(-0.5f, 0.5f, Math::random()); }

} // namespace

// A span of 2 seconds with 4 elements emits at 0, 0.5, 1 and 1.5 after the start, never at the end
// itself. A count of 0 skips the loop, and with it the division by count.
std::vector<CreationElement> planCreation(const Core::VariableMap& parameters, float startSec, float endSec)
{
    const float span = endSec - startSec;
    const int32_t count = creationCount(span, floatAt(parameters, "Frequency", 0.0f));
    std::vector<CreationElement> plan;
    plan.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        CreationElement e;
        e.timeSec = startSec + (float(k) / float(count)) * span;
        Core::Vector2Value position;
        parameters.evaluate("Position", e.timeSec, &position);
        e.position = position.getValue();
        e.size = floatAt(parameters, "Size", e.timeSec);
        e.durationSec = Math::max(floatAt(parameters, "Duration", e.timeSec), 0.01f);
        e.radius = floatAt(parameters, "Radius", e.timeSec);
        const float randomness = floatAt(parameters, "Randomness", e.timeSec);

        const float theta = 6.2831855f * Math::random(); // in [-2 pi, 2 pi)
        e.along = Math::Vector2(std::cos(theta), -std::sin(theta));
        e.across = Math::Vector2(std::sin(theta), std::cos(theta));
        e.position.x += jitter() * randomness;
        e.position.y += jitter() * randomness;
        e.size += jitter() * randomness;
        // Applied after the 0.01 minimum, so a short duration can end up at or below 0;
        // creationPhase then never reports that element as live.
        e.durationSec += jitter() * randomness * 0.1f;
        e.radius += jitter() * randomness;
        plan.push_back(e);
    }
    return plan;
}

} // namespace EFX
