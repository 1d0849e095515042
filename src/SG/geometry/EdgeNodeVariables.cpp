/*
 * Gives a controller its three edge settings as variables and evaluates them for a moment in time.
 * The settings struct carries values both ways: the caller fills it from its node, evaluation
 * replaces what the controller animates, and the caller applies the result.
 */
#include "SG/geometry/EdgeNodeVariables.h"

#include "Core/variables/FloatVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"

namespace SG {

void addEdgeNodeVariables(Controller& controller)
{
    Core::Ref<Core::Vector3Variable> origin(new Core::Vector3Variable);
    controller.addVariable("Origin", origin, "position");
    origin->setValue({0, 0, 0});
    Core::Ref<Core::FloatVariable> factor(new Core::FloatVariable);
    controller.addVariable("MorphFactor", factor, "factor");
    factor->setValue(0.5f);
    Core::Ref<Core::FloatVariable> angle(new Core::FloatVariable);
    controller.addVariable("EdgeAngle", angle, "angle");
    // The same 60 degrees as kDefaultEdgeAngle, so a new controller starts at a new shaft's
    // threshold.
    angle->setValue(60);
}

void evaluateEdgeNodeVariables(const Controller& controller, float timeSec, EdgeNodeSettings& settings)
{
    Core::FloatValue factor, angle;
    Core::Vector3Value origin;
    // Seeding comes before evaluation because all three values are copied back unconditionally
    // below.
    factor.setValue(settings.factor);
    angle.setValue(settings.edgeAngle);
    origin.setValue(settings.origin);
    controller.evaluate("MorphFactor", timeSec, &factor);
    controller.evaluate("EdgeAngle", timeSec, &angle);
    controller.evaluate("Origin", timeSec, &origin);
    settings.factor = factor.getValue();
    settings.edgeAngle = angle.getValue();
    settings.origin = origin.getValue();
}

} // namespace SG
