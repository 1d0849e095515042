/*
 * Sets texture state and draws rectangles for the 2D effects, asking the renderer's leave before
 * each draw. drawTexturedRect goes through admitRectDraw, which turns corners into screen fill,
 * and then admitEffectDraw, which weighs the geometry. A refusal skips the quad and leaves GL
 * state alone.
 */
#include "EFX/draw/ScreenSpace.h"

#include "EFX/track/EffectCost.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

namespace EFX {

void setPlainTextureEnvironment()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void setTextureWrap(unsigned target, int wrap)
{
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
}

bool admitEffectDraw(Rend::Renderer* renderer, double triangles, double fillViews, double lineSegments)
{
    if (!renderer)
        renderer = Rend::currentRenderer;
    // The null test comes first, so with no renderer at all the draw goes ahead uncounted.
    return !renderer || renderer->admitDraw(triangles * EffectCost::kEffectTriangle +
                                                lineSegments * EffectCost::kLineSegment,
                                            fillViews);
}

bool admitRectDraw(Rend::Renderer* renderer, double triangles, float x0, float y0, float x1, float y1,
                   double fillWeight)
{
    // The fill is measured under the current matrices, so callers must set projection and
    // placement beforehand.
    return admitEffectDraw(renderer, triangles, fillWeight * Rend::Renderer::screenFillOfRect(x0, y0, x1, y1));
}

void drawTexturedRect(float x0, float y0, float x1, float y1, double fillWeight)
{
    if (!admitRectDraw(nullptr, 2, x0, y0, x1, y1, fillWeight))
        return;
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, 1);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y1);
    glTexCoord2f(1, 1);
    glVertex2f(x1, y1);
    glTexCoord2f(1, 0);
    glVertex2f(x1, y0);
    glEnd();
}

} // namespace EFX
