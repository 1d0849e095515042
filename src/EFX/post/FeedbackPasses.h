// FeedbackPasses: the frame of the effects that blur into an internal texture by drawing
// each pass into the current frame buffer and copying it back. For the life of the scope:
// the effect draw set-up, white current colour, a projection over the destination's size
// (origin top left, y downward), and viewport and scissor box over the destination's
// rectangle at the viewport's origin with the scissor test on. The end restores the
// viewport and sets the scissor box to it (the scissor enable returns with the enable bits).
#pragma once

#include "EFX/draw/EffectDrawScope.h"
#include "EFX/draw/OrthoScope.h"
#include "Rend/textures/InternalTexture.h"

#include <array>

namespace EFX {

class FeedbackPasses {
public:
    explicit FeedbackPasses(Rend::InternalTexture& destination); // see canUse
    ~FeedbackPasses();
    FeedbackPasses(const FeedbackPasses&) = delete;
    FeedbackPasses& operator=(const FeedbackPasses&) = delete;

    // A destination without area can neither be drawn over nor made as a GL texture.
    static bool canUse(const Rend::InternalTexture& destination)
    {
        return destination.getWidth() >= 1 && destination.getHeight() >= 1;
    }

    float width() const { return width_; }
    float height() const { return height_; }

    // The frame buffer's rectangle of the destination's size into the destination.
    void copy();

private:
    Rend::InternalTexture& destination_;
    std::array<int, 4> viewport_; // x, y, width, height before the passes
    float width_;
    float height_;
    EffectDrawScope drawScope_;
    OrthoScope screen_;
};

} // namespace EFX
