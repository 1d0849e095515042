// SpiralBlurEffect: a zoom blur (see ZoomBlurEffect) whose grown copies drift away from
// "Origin", each pass turned about its centre, up to "Twist" degrees for the last pass.
#pragma once

#include "EFX/post/ZoomBlurEffect.h"

namespace EFX {

class SpiralBlurEffect : public ZoomBlurEffect {
public:
    SpiralBlurEffect();

    void render(Rend::Renderer* renderer, float timeSec) override; // "Twist", then the passes

private:
    void drawPass(float cx, float cy, float grow, float alpha, float f, float w, float h) override;

    float twistDeg_ = 0; // of the frame being drawn
};

using SpiralBlurEffectCreator = Core::CreatorOf<SpiralBlurEffect>;

} // namespace EFX
