// ColoredVertex: one vertex of the renderer's scratch buffer, laid out to be handed to
// OpenGL directly as an interleaved client array (position, texture coordinate, colour).
#pragma once

namespace Rend {

struct ColoredVertex {
    float x = 0, y = 0, z = 0;         // offset 0
    float u = 0, v = 0;                // offset 12
    float r = 0, g = 0, b = 0, a = 1;  // offset 20
};

static_assert(sizeof(ColoredVertex) == 36, "ColoredVertex is read by OpenGL with stride 36");

} // namespace Rend
