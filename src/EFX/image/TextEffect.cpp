#include "EFX/draw/ScreenSpace.h"
#include "EFX/image/TextEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/draw/ScreenPlacement.h"
#include "Rend/Renderer.h"
#include "Rend/fonts/FontLibrary.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace EFX {

TextEffect::TextEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Font", "font", std::string(), kFlag1 | kNotify);
    addParameter<Core::StringVariable>("Text", "text", std::string(), kFlag1);
    addParameter<Core::Vector4Variable>("Color", "RGBA color", Math::Vector4(1, 1, 1, 1));
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(320, 240));
    addParameter<Core::Vector2Variable>("PivotPoint", "pivot point", Math::Vector2(0, 0));
    addParameter<Core::Vector2Variable>("Scale", "scale", Math::Vector2(1, 1));
    addParameter<Core::FloatVariable>("Angle", "rotation", 0.0f);
}

void TextEffect::init()
{
    Core::StringValue name;
    evaluate("Font", 0.0f, &name);
    font_ = Rend::FontLibrary::instance().findFont(name.getValue());
    storeDrawMode();
}

void TextEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!font_ || !renderer)
        return;
    Core::Vector2Value position, pivot, scale;
    Core::FloatValue angle;
    Core::Vector4Value color;
    evaluate("Text", timeSec, &text_);
    evaluate("Position", timeSec, &position);
    evaluate("PivotPoint", timeSec, &pivot);
    evaluate("Scale", timeSec, &scale);
    evaluate("Angle", timeSec, &angle);
    evaluate("Color", timeSec, &color);
    const std::string& text = text_.getValue();
    const Math::Vector4& c = color.getValue();

    const EffectDrawScope drawScope;
    const ScreenScope screen;

    // Centre the measured block on the position (whole-pixel halves), keeping the pivot
    // relative to the block's centre.
    int width = 0, height = 0;
    font_->measure(text, width, height);
    const int halfWidth = width / 2, halfHeight = height / 2;
    const Math::Vector2 corner(position.getValue().x - halfWidth, position.getValue().y - halfHeight);
    const Math::Vector2 pivotFromCorner(pivot.getValue().x + halfWidth, pivot.getValue().y + halfHeight);
    placeOnScreen(corner, pivotFromCorner, scale.getValue(), angle.getValue());

    // The scale and the text come from the file, unbounded, and glyphs may overlap (a font's
    // bitmaps may reach past its advances): what they fill depends on the view, so it is
    // bounded here where the quads are drawn. The glyphs past kMaxFillViews viewports of
    // fill are left out.
    double filledViews = 0;
    const std::string_view shown(text.data(), font_->lengthWithinFill(0, 0, text, kMaxFillViews, &filledViews));

    font_->begin(); // before the drawing mode, so the mode's blend is the one in force
    drawWithMode(getDrawMode(), [&] {
        // A quad per character at most; the fill in viewports of the current target.
        if (!admitEffectDraw(renderer, 2.0 * double(shown.size()), filledViews * Rend::Renderer::viewportViews()))
            return;
        glColor4f(c.x, c.y, c.z, c.w);
        font_->print(0, 0, shown);
    });
    font_->end();
}

Core::FrameCost TextEffect::frameCost(SharedCosts&) const
{
    if (!font_)
        return {};
    const Core::Ref<Core::StringVariable> variable = Core::refCast<Core::StringVariable>(findVariable("Text"));
    if (!variable)
        return {};
    const std::string& text = variable->getValue();
    const double glyphs = double(text.size() - size_t(std::count(text.begin(), text.end(), '\n')));
    // A glyph's box is taken as two font heights square (bitmaps may pass their advances);
    // an animated scale counts at the most it reaches; past the draw-time bound, the bound.
    const double scale = EffectCost::reach(*this, "Scale", INFINITY);
    const double side = 2.0 * double(font_->getHeight()) * scale;
    const double fill = glyphs > 0 ? std::min(glyphs * side * side / EffectCost::kViewPixels, kMaxFillViews) : 0;
    Core::FrameCost cost;
    cost.triangles = 2 * glyphs * EffectCost::kEffectTriangle;
    cost.draws = glyphs; // a display list each
    cost.fill = std::isnan(fill) ? kMaxFillViews : fill;
    cost = cost * double(EffectCost::passes(getDrawMode()));
    cost.updates = 3 * double(text.size()); // measured, bounded by the fill, laid out
    return cost;
}

} // namespace EFX
