/*
 * Paints procedural RGBA pictures and packs them into PNG bytes held in memory. Apart from tiles,
 * which works in whole pixels, the picture functions hand a colour function of (u, v) to paint,
 * which calls it once for each pixel. Channel values worked out as fractions go through byte,
 * which clips and rounds them. No seed comes from outside, so the same arguments give the same
 * picture each time. encodePng takes a finished Picture and has libpng append its output to a
 * vector through appendBytes.
 */
#include "show/Images.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Show {

namespace {

// Clipping comes before the cast, so light that adds up to more than 1 saturates at 255 instead of
// wrapping round. Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t byte(double v)
{
    return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
}

// Samples at each pixel's top left corner: with a width of 256 the last column gets u = 255/256.
// Shades that need pixel centres add half a pixel themselves. Rows run top to bottom and pixels
// left to right, an order noise depends on.
template <class Shade> // Shade(u, v) -> Rgba, u and v in [0, 1)
Picture paint(int width, int height, Shade shade)
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.at(x, y) = shade(static_cast<double>(x) / width, static_cast<double>(y) / height);
    return p;
}

// libpng's write callback, called repeatedly as output becomes ready; the io pointer is the vector
// that encodePng registered.
void appendBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Value noise on a lattice of `cells` squares that wraps at the edges, smoothly
// interpolated; the lattice values come from a fixed hash, so the picture is always the same.
double latticeNoise(double u, double v, int cells)
{
    // The double modulo also brings negative coordinates into range. With 4 cells, x = 4 reads the
    // value of x = 0, which is what makes the right edge meet the left.
    auto value = [cells](int x, int y) {
        uint32_t h = uint32_t((x % cells + cells) % cells) * 73856093u ^ uint32_t((y % cells + cells) % cells) * 19349663u;
        h = (h ^ (h >> 13)) * 0x5bd1e995u;
        return double((h ^ (h >> 15)) & 0xffff) / 65535.0;
    };
    const double x = u * cells, y = v * cells;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // The weights 3f² - 2f³ have zero slope at 0 and 1, so no creases show along the lattice
    // lines.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = value(x0, y0) + (value(x0 + 1, y0) - value(x0, y0)) * sx;
    const double bottom = value(x0, y0 + 1) + (value(x0 + 1, y0 + 1) - value(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

} // namespace

Picture solid(int width, int height, Rgba colour)
{
    return paint(width, height, [&](double, double) { return colour; });
}

Picture plasma(int width, int height)
{
    return paint(width, height, [](double u, double v) {
        // Three waves of -1 to 1 each, so s stays within -1 to 1 after the division.
        const double a = std::sin(u * 12.0) + std::sin(v * 9.0 + u * 4.0) + std::sin(std::hypot(u - 0.5, v - 0.5) * 20.0);
        const double s = a / 3.0;
        // The offsets 2.1 and 4.2 are about a third and two thirds of a turn, so the channels peak
        // in different places.
        return Rgba{byte(0.5 + 0.5 * std::sin(s * 3.1)), byte(0.5 + 0.5 * std::sin(s * 3.1 + 2.1)),
                    byte(0.5 + 0.5 * std::sin(s * 3.1 + 4.2)), 255};
    });
}

namespace {

// The rings' colour at distance d from the centre (0.5 at the middle of an edge), opaque:
// black from there out.
Rgba ringsAt(double d)
{
    // One ring every 2π/60, about 0.105, which gives nearly five between the centre and the middle
    // of an edge.
    const double ring = 0.5 + 0.5 * std::cos(d * 60.0);
    const double glow = std::max(0.0, 1.0 - d * 2.0);
    return Rgba{byte(ring * glow + 0.2 * glow), byte(ring * 0.6 * glow), byte(glow), 255};
}

} // namespace

Picture rings(int width, int height)
{
    return paint(width, height, [](double u, double v) { return ringsAt(std::hypot(u - 0.5, v - 0.5)); });
}

Picture ringSprite(int width, int height)
{
    return paint(width, height, [width, height](double u, double v) {
        // At pixel centres, so the picture is symmetric. Clear from 0.42 out: grown by an
        // eighth (the spiral blur's passes), it still ends inside its square.
        const double d = std::hypot(u + 0.5 / width - 0.5, v + 0.5 / height - 0.5);
        // Full up to d = 0.30 and zero from 0.42; at 0.36 it is one half, which the smoothing
        // below leaves at one half.
        const double edge = std::clamp((0.42 - d) / 0.12, 0.0, 1.0);
        Rgba colour = ringsAt(d);
        colour.a = byte(edge * edge * (3 - 2 * edge));
        return colour;
    });
}

Picture checker(int width, int height, int cells)
{
    return paint(width, height, [cells](double u, double v) {
        // The casts number the squares. With 8 cells, u = 0.3 and v = 0.1 fall in column 2, row 0:
        // an even sum, so the dark colour, as in the top left square.
        const bool odd = (static_cast<int>(u * cells) + static_cast<int>(v * cells)) % 2 != 0;
        return odd ? Rgba{240, 240, 250, 255} : Rgba{30, 40, 90, 255};
    });
}

Picture stripes(int width, int height, int period)
{
    return paint(width, height, [period](double u, double v) {
        // A full light and dark cycle takes 2/period of u + v, so a period of 8 gives four cycles
        // along an edge. An even period meets itself at the edges.
        const double s = 0.5 + 0.5 * std::sin((u + v) * period * 3.14159265);
        return Rgba{byte(0.9 * s + 0.1), byte(0.5 * s), byte(0.2 * (1 - s)), 255};
    });
}

Picture noise(int width, int height)
{
    // The seed must not be 0, because xorshift would then stay at 0. The colour function holds the
    // state by reference and advances it one step per pixel.
    uint32_t state = 2463534242u;
    return paint(width, height, [&state](double, double) {
        state ^= state << 13; // xorshift: a fixed sequence, so every show is the same
        state ^= state >> 17;
        state ^= state << 5;
        const uint8_t grey = static_cast<uint8_t>(state >> 24);
        return Rgba{grey, grey, grey, 255};
    });
}

Picture radialFade(int width, int height)
{
    return paint(width, height, [](double u, double v) {
        // 0.7072 is just above half the diagonal of the unit square, so alpha reaches 255 only at
        // the very corner.
        return Rgba{255, 255, 255, byte(std::hypot(u - 0.5, v - 0.5) / 0.7072)};
    });
}

Picture glow(int width, int height)
{
    return paint(width, height, [width, height](double u, double v) {
        // At pixel centres, so the picture is symmetric; a wide soft halo and a hot core.
        const double d = std::min(1.0, 2.0 * std::hypot(u + 0.5 / width - 0.5, v + 0.5 / height - 0.5));
        // The limit on d above keeps this base from going negative, where a fractional power would
        // give NaN.
        const double halo = std::pow(1.0 - d, 1.6);
        const double core = std::exp(-d * d * 25.0);
        const uint8_t level = byte(0.7 * halo + 0.3 * core);
        return Rgba{level, level, level, 255};
    });
}

Picture softDot(int width, int height)
{
    return paint(width, height, [](double u, double v) {
        // Held at 1, where the cosine term reaches zero; beyond that the cosine would rise again
        // and draw a second ring.
        const double r = std::min(1.0, std::hypot(u - 0.5, v - 0.5) / 0.5);
        return Rgba{255, 255, 255, byte(0.5 + 0.5 * std::cos(r * 3.14159265))};
    });
}

Picture halo(int width, int height)
{
    return paint(width, height, [width, height](double u, double v) {
        const double d = std::min(1.0, 2.0 * std::hypot(u + 0.5 / width - 0.5, v + 0.5 / height - 0.5));
        const double rim = std::pow(1.0 - d, 2.0);
        const double core = std::exp(-d * d * 14.0);
        // The two weights in each channel add up to 1, so the centre tends to white, while further
        // out the rim term dominates and blue is strongest.
        return Rgba{byte(0.3 * rim + 0.7 * core), byte(0.55 * rim + 0.45 * core), byte(0.9 * rim + 0.1 * core), 255};
    });
}

Picture tiles(int size)
{
    Picture picture(size, size);
    // A size of 256 gives tiles of 128 pixels and joints of 4. The size must be at least 2, since
    // the loop divides by the tile's width.
    const int tile = size / 2, joint = std::max(2, size / 64);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int tx = x / tile, ty = y / tile;
            // Joints run along the left and top edges of a tile only, so pictures laid side by
            // side have a single joint between them.
            const bool inJoint = x % tile < joint || y % tile < joint;
            // The remainder gives the tiles different base shades: 0.86 and 0.93 in the top row,
            // 1.00 and 0.86 in the bottom one. The sine adds a faint grain.
            const double shade = inJoint ? 0.62 : 0.93 + 0.07 * ((tx + 2 * ty) % 3 - 1) +
                                                      0.025 * std::sin(x * 0.21 + y * 0.13);
            const auto level = [shade](double full) { return static_cast<uint8_t>(std::clamp(full * shade, 0.0, 255.0)); };
            picture.at(x, y) = Rgba{level(236), level(214), level(180), 255};
        }
    return picture;
}

Picture clouds(int width, int height)
{
    return paint(width, height, [](double u, double v) {
        // Five layers, of 4 to 64 cells, each half as strong as the one before. Whole cell counts
        // let every layer wrap at the edges.
        double n = 0, amplitude = 0.5;
        for (int cells = 4; cells <= 64; cells *= 2, amplitude *= 0.5)
            n += amplitude * latticeNoise(u, v, cells);
        const double t = std::clamp((n - 0.2) / 0.65, 0.0, 1.0); // about 0.1 to 0.9 used
        // navy (0.05, 0.04, 0.2) -> violet (0.45, 0.15, 0.6) -> amber (1.0, 0.65, 0.25)
        const double a = std::min(t * 2, 1.0), b = std::max(t * 2 - 1, 0.0);
        return Rgba{byte(0.05 + 0.4 * a + 0.55 * b), byte(0.04 + 0.11 * a + 0.5 * b), byte(0.2 + 0.4 * a - 0.35 * b),
                    255};
    });
}

Picture pearl(int width, int height)
{
    return paint(width, height, [](double u, double v) {
        // The weights add up to 1, so n stays within 0 to 1 and the channels never fall below
        // 0.72.
        const double n = 0.6 * latticeNoise(u, v, 4) + 0.4 * latticeNoise(u, v, 16);
        return Rgba{byte(0.8 + 0.2 * n), byte(0.76 + 0.2 * n), byte(0.72 + 0.25 * n), 255};
    });
}

Picture sunburst(int width, int height)
{
    return paint(width, height, [](double u, double v) {
        const double d = std::hypot(u - 0.5, v - 0.5) * 2;
        const double angle = std::atan2(v - 0.5, u - 0.5);
        // Twelve rays, narrowed by the cube. The count must be whole, or a break would show where
        // atan2 jumps from π to -π.
        const double rays = std::pow(0.5 + 0.5 * std::cos(angle * 12), 3);
        const double fade = std::max(0.0, 1.0 - d);
        const double core = std::exp(-d * d * 18);
        const double light = rays * fade * fade + core;
        // Light can pass 1: at the exact centre it is 2, so all three channels clip to 255 and the
        // core turns white.
        return Rgba{byte(light), byte(light * 0.75), byte(light * 0.35 + core * 0.5), 255};
    });
}

Picture hills(int width, int height)
{
    return paint(width, height, [](double u, double v) {
        const double x = u * 6.2831853, z = v * 6.2831853;
        const double rolling = 0.22 * std::sin(2 * x + 0.7) * std::cos(1.5 * z + 0.3) + 0.12 * std::sin(3 * x + 2 * z + 1.1) +
                               0.07 * std::sin(7 * x + 1.3) * std::sin(6 * z + 0.4);
        // A crest running down the picture near u = 0.62, swaying by up to 0.07 to either side.
        const double ridge = 0.3 * std::exp(-std::pow((u - 0.62) * 5.0 + 0.35 * std::sin(z * 1.3), 2));
        const double knoll = 0.25 * std::exp(-(std::pow(u - 0.3, 2) + std::pow(v - 0.35, 2)) * 40.0);
        // The sum can leave 0 to 1, and byte then flattens the peaks and hollows.
        const uint8_t level = byte(0.3 + rolling + ridge + knoll);
        return Rgba{level, level, level, 255};
    });
}

std::vector<uint8_t> encodePng(const Picture& picture)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        throw std::runtime_error("png_create_write_struct failed");
    png_infop info = png_create_info_struct(png);
    // Both vectors are built before setjmp, so a jump back there skips no constructor and the
    // throw below frees them.
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
    // setjmp returns 0 at first; a later libpng error jumps back here with a nonzero value and
    // becomes an exception. The test on info comes first, so no jump target is set without it.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The row pointers refer straight into the picture, whose four bytes per pixel in r, g, b, a
    // order are the layout declared above. The const_cast only suits libpng's signature, as
    // writing leaves the rows unchanged.
    for (int y = 0; y < picture.height; ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(const_cast<Rgba*>(&picture.pixels[static_cast<size_t>(y) * picture.width]));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace Show
