// ScaledCopy: draws a 2D texture over a rectangle of the bound draw framebuffer through a
// shader that only samples it. This is how the show's picture reaches the window. A blit
// would be the obvious tool, but a window's rows run top-down while a texture's run
// bottom-up, so even a 1:1 glBlitFramebuffer into a window is a flipping draw; a software
// rasteriser does this pass-through draw, from a picture in the window's own channel order
// into a window without depth, in about half a blit's time.
#pragma once

#include "Rend/GlObject.h"

#include <cstdint>

namespace Rend {

class ScaledCopy {
public:
    // Compiles the shader; false where the driver has no GLSL or refuses it.
    bool create();
    void release() { program.reset(); }
    bool exists() const { return bool(program); }

    // Fills x, y, width, height (window coordinates of the bound draw framebuffer) with the
    // whole of `texture`, sampled linearly where `smooth`, else the nearest texel. Every GL
    // state it changes is as it was afterwards, but for the texture's own filters.
    void draw(uint32_t texture, int x, int y, int width, int height, bool smooth);

private:
    GlShaderObject program;
    int clipPlanes = 0; // GL_MAX_CLIP_PLANES, each switched off for the draw
};

} // namespace Rend
