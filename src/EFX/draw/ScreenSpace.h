// ScreenSpace: the small drawing steps the 2D post effects share (plain texture
// environment, wrap modes, the textured rectangle). The GL set-up they draw in is
// EffectDrawScope's and OrthoScope's, the drawing mode's passes drawWithMode's; what to
// draw is each effect's.
#pragma once

namespace Rend {
class Renderer;
}

namespace EFX {

// On the active unit: GL_MODULATE, and texture-coordinate generation off for Q, R, S, T.
void setPlainTextureEnvironment();

// GL_TEXTURE_WRAP_S and GL_TEXTURE_WRAP_T of the texture bound to the target.
void setTextureWrap(unsigned target, int wrap);

// A white quad from (x0, y0) to (x1, y1) with texture coordinates (0, 0) at (x0, y0),
// (0, 1) at (x0, y1), (1, 1) at (x1, y1) and (1, 0) at (x1, y0), in that order; admitted
// (admitRectDraw) with its fill times `fillWeight`, the weight of the program it runs.
void drawTexturedRect(float x0, float y0, float x1, float y1, double fillWeight = 1);

// Asks the renderer (Rend::currentRenderer when null) to admit one draw of an effect's
// `triangles` and smooth `lineSegments`, weighed as the effect's frame is counted at load
// (EffectCost::kEffectTriangle, kLineSegment), covering `fillViews`; true without a renderer.
bool admitEffectDraw(Rend::Renderer* renderer, double triangles, double fillViews, double lineSegments = 0);

// Asks the renderer (Rend::currentRenderer when null) to admit one draw of `triangles` over
// the rectangle, in the current model space at z = 0, its fill counted `fillWeight` times;
// true without a renderer.
bool admitRectDraw(Rend::Renderer* renderer, double triangles, float x0, float y0, float x1, float y1,
                   double fillWeight = 1);

// 1 / x, or 0 for x = 0, so a zero size gives no offset instead of an infinite one.
inline float reciprocalOrZero(float x)
{
    return x != 0.0f ? 1.0f / x : 0.0f;
}

} // namespace EFX
