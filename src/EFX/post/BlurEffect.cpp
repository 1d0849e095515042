/*
 * Looks up two textures and a program in init, then on each frame passes them with the current
 * factor and iteration count to renderSeparableBlur, which does the drawing. Both render and
 * frameCost rely on init having filled the references, and do nothing while the source or the
 * program is null.
 */
#include "EFX/post/BlurEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "EFX/post/FeedbackPasses.h"
#include "EFX/track/NameLookup.h"
#include "EFX/post/SeparableBlur.h"
#include <algorithm>
#include <cmath>

namespace EFX {

BlurEffect::BlurEffect()
{
    addParameter<Core::StringVariable>("Source", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Destination", "internal texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Factor", "factor", 1.0f);
    addParameter<Core::IntegerVariable>("Iterations", "iterations", 1, kFlag1);
}

void BlurEffect::init()
{
    source_ = findTextureNamedBy(*this, "Source");
    destination_ = findTextureNamedBy(*this, "Destination");
    program_ = findGLSLProgram("blur.glsl");
}

void BlurEffect::release()
{
    program_ = nullptr;
    source_ = nullptr;
    destination_ = nullptr;
}

void BlurEffect::render(Rend::Renderer* renderer, float timeSec)
{
    // The cast gives null both for a missing destination and for one of another texture type, so
    // the single test of target below covers the two cases.
    auto* target = dynamic_cast<Rend::InternalTexture*>(destination_.get());
    if (!renderer || !source_ || !program_ || !target || !FeedbackPasses::canUse(*target))
        return;
    Core::FloatValue factor;
    Core::IntegerValue iterations;
    evaluate("Factor", timeSec, &factor);
    evaluate("Iterations", timeSec, &iterations);
    SeparableBlurSettings settings;
    settings.iterations = iterations.getValue();
    settings.factor = factor.getValue();
    renderSeparableBlur(*renderer, program_, source_, destination_, *target, settings);
}

Core::FrameCost BlurEffect::frameCost(SharedCosts&) const
{
    if (!source_ || !program_)
        return {};
    const double iterations = EffectCost::reach(*this, "Iterations", kMaxBlurIterations);
    // An iteration is a horizontal and a vertical pass, hence the factor 2: 3 iterations are
    // charged as 6 passes.
    return EffectCost::feedback(2 * EffectCost::count(iterations, kMaxBlurIterations), destination_.get(),
                                program_->getWeight());
}

} // namespace EFX
