// TextEffect: a string in a named font on the virtual 640 x 480 screen, its measured block
// centred on a position, turned and scaled about a pivot point, in a colour, blended with
// the node's drawing mode; glyphs past a fill limit are left out. Without the font (none
// named, or a name the font library lacks) it draws nothing and touches no GL state.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/variables/Value.h"
#include "EFX/track/Effect.h"
#include "Rend/fonts/Font.h"

namespace EFX {

class TextEffect : public Effect {
public:
    // The most a text fills a frame, in viewports: its glyphs' on-screen boxes inside the
    // viewport, summed. Text in a real font fills about one at most, however it is placed.
    static constexpr double kMaxFillViews = 16;

    TextEffect();

    void init() override;     // looks the font up by name, stores the drawing mode
    void release() override {} // the font stays until the next init replaces it
    void render(Rend::Renderer* renderer, float timeSec) override; // nothing without a renderer
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    const Core::Ref<Rend::Font>& getFont() const { return font_; }

private:
    Core::Ref<Rend::Font> font_;
    Core::StringValue text_; // reused every frame, so printing the same text allocates nothing
};

using TextEffectCreator = Core::CreatorOf<TextEffect>;

} // namespace EFX
