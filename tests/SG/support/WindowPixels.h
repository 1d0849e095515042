// The whole window read back as RGBA bytes, row 0 at the bottom.
#pragma once

#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> windowPixels(const Rend::Renderer& renderer)
{
    const int width = renderer.getWindowWidth(), height = renderer.getWindowHeight();
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
