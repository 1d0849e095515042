/*
 * Turns the glow's parameters into SeparableBlurSettings and hands the drawing to
 * renderSeparableBlur. The init method resolves source, destination and program; render checks
 * them, evaluates the four values and fills the settings anew for the frame. Release drops only
 * the program, which is enough to stop both render and frameCost until the next init.
 */
#include "EFX/post/GlowEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/post/FeedbackPasses.h"
#include "EFX/track/NameLookup.h"
#include "EFX/post/SeparableBlur.h"
#include <algorithm>
#include <cmath>

namespace EFX {

GlowEffect::GlowEffect()
{
    addParameter<Core::StringVariable>("Source", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Destination", "internal texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Multiply", "multiply", 1.0f);
    addParameter<Core::FloatVariable>("Factor", "factor", 1.0f);
    addParameter<Core::IntegerVariable>("Iterations", "iterations", 1, kFlag1);
    addParameter<Core::Vector4Variable>("Color", "color", Math::Vector4(0, 0, 0, 0), kFlag1);
}

void GlowEffect::init()
{
    source_ = findTextureNamedBy(*this, "Source");
    destination_ = findTextureNamedBy(*this, "Destination");
    program_ = findGLSLProgram("glow.glsl");
}

void GlowEffect::release()
{
    program_ = nullptr;
}

void GlowEffect::render(Rend::Renderer* renderer, float timeSec)
{
    // The cast yields null both for an empty destination_ and for a texture of another kind, so
    // the target test covers both.
    auto* target = dynamic_cast<Rend::InternalTexture*>(destination_.get());
    if (!renderer || !source_ || !program_ || !target || !FeedbackPasses::canUse(*target))
        return;
    Core::Vector4Value color;
    Core::FloatValue multiply, factor;
    Core::IntegerValue iterations;
    evaluate("Color", timeSec, &color);
    evaluate("Multiply", timeSec, &multiply);
    evaluate("Factor", timeSec, &factor);
    evaluate("Iterations", timeSec, &iterations);
    SeparableBlurSettings settings;
    settings.iterations = iterations.getValue();
    // With "Multiply" 2, "Factor" 1 and 3 iterations, six passes run: the first gets 2 and the
    // glow colour, the other five get 1 and black.
    settings.factor = multiply.getValue();
    settings.glow = true;
    settings.laterFactor = factor.getValue();
    settings.glowColor = Math::Vector3(color.getValue().x, color.getValue().y, color.getValue().z);
    renderSeparableBlur(*renderer, program_, source_, destination_, *target, settings);
}

Core::FrameCost GlowEffect::frameCost(SharedCosts&) const
{
    if (!source_ || !program_)
        return {};
    const double iterations = EffectCost::reach(*this, "Iterations", kMaxBlurIterations);
    // Each iteration is a horizontal and a vertical pass, so 3 iterations count as 6 passes, under
    // the same cap as the drawing.
    return EffectCost::feedback(2 * EffectCost::count(iterations, kMaxBlurIterations), destination_.get(),
                                program_->getWeight());
}

} // namespace EFX
