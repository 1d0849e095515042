// RadialBlurEffect: a zoom blur (see ZoomBlurEffect) whose grown copies drift from "Center"
// toward "Origin".
#pragma once

#include "EFX/post/ZoomBlurEffect.h"

namespace EFX {

class RadialBlurEffect : public ZoomBlurEffect {
public:
    RadialBlurEffect();

private:
    void drawPass(float cx, float cy, float grow, float alpha, float f, float w, float h) override;
};

using RadialBlurEffectCreator = Core::CreatorOf<RadialBlurEffect>;

} // namespace EFX
