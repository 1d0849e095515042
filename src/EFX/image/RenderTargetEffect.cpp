/*
 * Points the renderer at a named target and clears a chosen set of that target's buffers. The
 * constructor declares the parameters, init caches the target's name, and render evaluates the
 * mask and clear values at the frame's time. A changed name therefore takes effect only at the
 * next init, while the other values can change from frame to frame.
 */
#include "EFX/image/RenderTargetEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "Rend/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace EFX {

namespace {

// "ClearMask" entries: the value is the renderer's clear mask (1 colour, 2 depth,
// 4 stencil), so index and value part at "stencil". The order is part of the format.
struct ClearMaskEntry {
    const char* name;
    int32_t mask;
};
constexpr ClearMaskEntry kClearMasks[] = {
    {"(none)", 0},         {"color", 1},          {"depth", 2},          {"stencil", 4},
    {"color, depth", 3},   {"color, stencil", 5}, {"depth, stencil", 6}, {"color, depth, stencil", 7},
};

} // namespace

RenderTargetEffect::RenderTargetEffect()
{
    addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1, 1, 1, 1));
    addParameter<Core::Vector4Variable>("Accum", "RGBA Accumulation color", Math::Vector4(1, 1, 1, 1));
    addParameter<Core::FloatVariable>("Depth", "Depth clear value", 1.0f);
    addParameter<Core::IntegerVariable>("Stencil", "Stencil clear value", 0);

    Core::Ref<Core::EnumVariable> clearMask(new Core::EnumVariable);
    // render hands the evaluated number straight to the renderer's clear, so each entry is added
    // with its own mask: "stencil" sits at index 3 but must yield 4.
    for (const ClearMaskEntry& entry : kClearMasks)
        clearMask->addEntry(entry.name, entry.mask);
    addVariable("ClearMask", clearMask, "Buffer clear mask");
    // Has to follow the loop, since the name can be found only once its entry exists.
    clearMask->setValueByName("depth");

    addParameter<Core::StringVariable>("RenderTarget", "render target", std::string("screen"), kFlag1 | kNotify);
}

void RenderTargetEffect::init()
{
    Core::StringValue name;
    // The name is read at time 0, so later keys of an animated name have no effect.
    evaluate("RenderTarget", 0.0f, &name);
    targetName_ = name.getValue();
}

void RenderTargetEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer)
        return; // a headless walk of the track
    Core::IntegerValue mask;
    evaluate("ClearMask", timeSec, &mask);
    // Selected before the mask is tested, so "(none)" still switches the target and only skips the
    // clear.
    renderer->setRenderTarget(targetName_);
    if (mask.getValue() == 0)
        return;

    Core::Vector4Value color, accum;
    Core::FloatValue depth;
    Core::IntegerValue stencil;
    evaluate("Color", timeSec, &color);
    evaluate("Accum", timeSec, &accum);
    evaluate("Depth", timeSec, &depth);
    evaluate("Stencil", timeSec, &stencil);
    const Math::Vector4& c = color.getValue();
    const Math::Vector4& a = accum.getValue();
    // The clear values are set before the clear that uses them, and whatever the mask is: mask 2
    // clears depth alone, yet the colour, stencil and accumulation values are replaced too.
    renderer->setClearColor(c.x, c.y, c.z, c.w);
    renderer->setClearDepth(depth.getValue());
    renderer->setClearStencil(stencil.getValue());
    renderer->setClearAccum(a.x, a.y, a.z, a.w);
    renderer->clear(mask.getValue());
}

Core::FrameCost RenderTargetEffect::frameCost(SharedCosts&) const
{
    Core::FrameCost cost; // the target's memory is the renderer's, counted where it is made
    // A flat charge: the mask is not read here, so "(none)" counts the same as a full clear.
    cost.draws = 1;
    cost.fill = 1; // the clear
    return cost;
}

} // namespace EFX
