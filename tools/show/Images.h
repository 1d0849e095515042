// Images for generated shows: procedural RGBA pictures and a PNG encoder (libpng) for
// them. Writes no files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Show {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgba> pixels; // rows top to bottom

    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    Rgba& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture solid(int width, int height, Rgba colour);
Picture plasma(int width, int height);                // smooth interfering colour waves
Picture rings(int width, int height);                 // concentric rings, bright centre
Picture ringSprite(int width, int height);            // the rings as a round sprite, alpha 0 well inside its square
Picture checker(int width, int height, int cells);    // two-tone checkerboard
Picture stripes(int width, int height, int period);   // diagonal warm stripes
Picture noise(int width, int height);                 // grey static, the same every time
Picture radialFade(int width, int height);            // white; alpha 0 at the centre, 255 at the corners
Picture glow(int width, int height);                  // a soft round white glow on black, for additive flares
Picture softDot(int width, int height);               // white; alpha 255 at the centre, 0 from the edge out
Picture halo(int width, int height);                  // a soft round glow, warm core, blue rim, black outside
Picture tiles(int size);                              // warm sandstone tiles, two by two, darker joints; tiles seamlessly
Picture clouds(int width, int height);                // fractal clouds, navy through violet to amber; tiles seamlessly
Picture pearl(int width, int height);                 // pale, softly clouded warm white; tiles seamlessly
Picture sunburst(int width, int height);              // golden rays from the centre, fading out to black
Picture hills(int width, int height);                 // grey smooth rolling hills: the grey level is the height

std::vector<uint8_t> encodePng(const Picture& picture); // 8-bit RGBA

} // namespace Show
