/*
 * Turns a font file or memory block into one texture and one display list per character code, then
 * draws text by calling those lists. Loading renders each glyph with FreeType, uploads its
 * coverage and records a quad that also moves the pen, so a line of text is a single glCallLists
 * over its bytes. Drawing belongs between begin and end, since begin sets the list base that turns
 * a byte into a list. Measuring and the fill estimate use the glyph boxes and advances kept from
 * loading, and must follow the same layout as the lists.
 */
#include "Rend/fonts/Font.h"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace Rend {

namespace {

// These deleters tie FreeType's handles to scope, so the exceptions thrown while loading leak none
// of them.
struct FtLibraryDeleter { void operator()(FT_Library library) const { FT_Done_FreeType(library); } };
struct FtFaceDeleter { void operator()(FT_Face face) const { FT_Done_Face(face); } };
struct FtGlyphDeleter { void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); } };
using FtLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>, FtLibraryDeleter>;
using FtFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, FtFaceDeleter>;
using FtGlyph = std::unique_ptr<std::remove_pointer_t<FT_Glyph>, FtGlyphDeleter>;

// Largest pixel height a font is built at, whatever textures the driver allows: at 96 dpi
// its glyphs still fit 4096 x 4096 textures (32 MB of texels each while being built).
constexpr unsigned kMaxPixelHeight = 2048;

// Gives the smallest power of two not below value: 20 becomes 32, 32 stays 32, and 0 becomes 1, so
// a blank glyph still gets a valid texture size. The value must not exceed 2^30, or the shift
// would overflow.
int nextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

// Coverage of column i in row j of a rendered glyph bitmap, 0-255.
uint8_t coverage(const FT_Bitmap& bitmap, unsigned i, unsigned j)
{
    const int pitch = bitmap.pitch;
    // A negative pitch stores the rows bottom first.
    const unsigned char* row =
        bitmap.buffer + (pitch >= 0 ? size_t(j) * size_t(pitch) : size_t(bitmap.rows - 1 - j) * size_t(-pitch));
    // One bit per pixel, leftmost in the high bit: column 10 is in byte 1 under mask 0x20. The
    // result is widened to 0 or 255 to match the grey bitmaps.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return (row[i / 8] & (0x80 >> (i % 8))) ? 255 : 0;
    return row[i];
}

// Used at upload and again inside each display list, because the environment mode belongs to the
// texture unit, not the texture, and may have changed by the time text is drawn. GL_MODULATE tints
// the glyph with the current colour. The linear minifying filter is needed as no mipmaps are
// uploaded; the default one would leave the texture incomplete.
void setGlyphTextureParameters()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Renders character c into texture and display list; returns its box and advance.
Font::Glyph createGlyph(FT_Face face, int c, GLuint texture, GLuint list, std::vector<uint8_t>& texels)
{
    // A character the font lacks has index 0, FreeType's missing-glyph shape, so it loads that
    // shape instead of failing.
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(c)), FT_LOAD_DEFAULT) != 0)
        throw std::runtime_error("FT_Load_Glyph failed");
    FT_Glyph rawGlyph = nullptr;
    // FT_Get_Glyph hands over a copy that the caller must free, so it goes into a FtGlyph at once.
    if (FT_Get_Glyph(face->glyph, &rawGlyph) != 0)
        throw std::runtime_error("FT_Get_Glyph failed");
    FtGlyph glyph(rawGlyph);
    // The last argument asks FreeType to destroy the outline once the bitmap is made. If the
    // conversion fails the outline survives, and the FtGlyph still owns and frees it.
    if (FT_Glyph_To_Bitmap(&rawGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0)
        throw std::runtime_error("FT_Glyph_To_Bitmap failed");
    // The held pointer now names the freed outline. It is let go before reset, which would
    // otherwise free it a second time.
    glyph.release();
    glyph.reset(rawGlyph); // the bitmap glyph replaced (and freed) the outline
    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(rawGlyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    // A bitmap without rows, such as a space's, has no pixels to read, so its format does not
    // matter.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows > 0)
        throw std::runtime_error("font glyph " + std::to_string(c) + ": unsupported bitmap pixel mode");

    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    const int textureWidth = nextPowerOfTwo(width);
    const int textureHeight = nextPowerOfTwo(rows);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (textureWidth > limit || textureHeight > limit)
        throw std::runtime_error("font glyph " + std::to_string(c) + " of " + std::to_string(width) + " x " +
                                 std::to_string(rows) + " pixels exceeds the texture limit " + std::to_string(limit));

    // Luminance = alpha = coverage inside the bitmap, 0 in the padding.
    texels.assign(size_t(textureWidth) * size_t(textureHeight) * 2, 0);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < width; ++i) {
            const uint8_t value = coverage(bitmap, unsigned(i), unsigned(j));
            uint8_t* texel = &texels[2 * (size_t(i) + size_t(j) * size_t(textureWidth))];
            texel[0] = value;
            texel[1] = value;
        }
    glBindTexture(GL_TEXTURE_2D, texture);
    setGlyphTextureParameters();
    // The rows are packed without gaps. At two bytes a texel, a texture one texel wide has 2-byte
    // rows, which the default alignment of 4 would read as padded.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                 texels.data());

    // The advance is in 1/64 pixel: 832 becomes 13 whole pixels. It comes from the face's own
    // slot, which the conversion of the copied glyph left alone.
    const int advance = static_cast<int>(face->glyph->advance.x >> 6);
    const float left = static_cast<float>(bitmapGlyph->left);
    const float top = static_cast<float>(bitmapGlyph->top);
    // The quad shows only the used part of the padded texture: a bitmap 20 wide in a 32 wide
    // texture ends at 0.625.
    const float tx = float(width) / float(textureWidth);
    const float ty = float(rows) / float(textureHeight);
    // GL_COMPILE records without drawing. The matrix push and pop undo the shift by left, but the
    // advance after them is meant to stay, so that the next list starts where this glyph ends. The
    // caller therefore has to save and restore the matrix around a run of lists.
    glNewList(list, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, texture);
    setGlyphTextureParameters();
    glPushMatrix();
    glTranslatef(left, 0, 0);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    // The origin is on the baseline and y grows downwards: a glyph with top 15 and 20 rows spans
    // -15 to 5. Bitmap row 0 is at texture coordinate 0, the upper edge.
    glVertex2f(0, -top);
    glTexCoord2f(0, ty);
    glVertex2f(0, float(rows) - top);
    glTexCoord2f(tx, ty);
    glVertex2f(float(width), float(rows) - top);
    glTexCoord2f(tx, 0);
    glVertex2f(float(width), -top);
    glEnd();
    glPopMatrix();
    glTranslatef(float(advance), 0, 0);
    glEndList();
    return Font::Glyph{advance, left, top, float(width), float(rows)};
}

// Each newline opens a line, even at the end: empty text has 1 line and "a\nb\n" has 3.
int countLines(std::string_view text)
{
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

} // namespace

void Font::loadFromFile(const std::string& path, unsigned pixelHeight)
{
    load(path, nullptr, 0, path.c_str(), pixelHeight);
}

void Font::loadFromMemory(const Core::Ref<Core::Resource>& resource, unsigned pixelHeight)
{
    if (!resource || !resource->getData() || resource->getSize() == 0)
        throw std::runtime_error("FT_New_Face failed (there is probably a problem with your font file)");
    load(resource->getName(), resource->getData(), resource->getSize(), nullptr, pixelHeight);
}

// Reads from path when it is given, else from data. FreeType reads a memory face in place, so data
// must stay valid until this returns, when the face is closed.
void Font::load(const std::string& fontName, const void* data, size_t size, const char* path, unsigned pixelHeight)
{
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
        throw std::runtime_error("FT_Init_FreeType failed");
    FtLibrary library(rawLibrary);

    FT_Face rawFace = nullptr;
    const FT_Error opened = path ? FT_New_Face(rawLibrary, path, 0, &rawFace)
                                 : FT_New_Memory_Face(rawLibrary, static_cast<const FT_Byte*>(data),
                                                      static_cast<FT_Long>(size), 0, &rawFace);
    if (opened != 0)
        throw std::runtime_error("FT_New_Face failed (there is probably a problem with your font file)");
    // Declared after library, so it is destroyed first: FT_Done_FreeType also closes the library's
    // faces, and the face must not be closed after that.
    FtFace face(rawFace);

    GLint textureLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureLimit);
    const unsigned limit = std::min(unsigned(std::max(textureLimit, 0)), kMaxPixelHeight);
    if (pixelHeight > limit)
        throw std::runtime_error("font '" + fontName + "': " + std::to_string(pixelHeight) +
                                 " pixels exceed the texture limit " + std::to_string(limit));
    // FreeType takes this as a size in 1/64 point, and at 96 dpi a point is 4/3 pixel. A
    // pixelHeight of 24 gives 1536, which is 24 points or an em of 32 pixels, while height below
    // keeps 24.
    const FT_F26Dot6 size26 = FT_F26Dot6(pixelHeight) * 64;
    if (pixelHeight == 0 || FT_Set_Char_Size(rawFace, size26, size26, 96, 96) != 0)
        throw std::runtime_error("font '" + fontName + "': cannot be set to " + std::to_string(pixelHeight) +
                                 " pixels");

    // Built aside and kept only when every glyph is made.
    std::vector<GlTexture> newTextures;
    newTextures.reserve(kGlyphCount);
    for (int c = 0; c < kGlyphCount; ++c)
        newTextures.push_back(makeGlTexture());
    // The lists must be one consecutive block, because glCallLists finds the list of a character
    // by adding its code to the base.
    GlDisplayLists newLists(kGlyphCount);
    if (!newLists.base())
        throw std::runtime_error("font '" + fontName + "': no display lists");
    std::vector<Glyph> newGlyphs;
    newGlyphs.reserve(kGlyphCount);
    std::vector<uint8_t> texels;
    // The texels vector is shared by the glyphs to reuse its memory; glTexImage2D has copied the
    // data before the next glyph overwrites it.
    for (int c = 0; c < kGlyphCount; ++c)
        newGlyphs.push_back(
            createGlyph(rawFace, c, newTextures[size_t(c)].get(), newLists.base() + GLuint(c), texels));
    glBindTexture(GL_TEXTURE_2D, 0);

    name = fontName;
    textures = std::move(newTextures);
    lists = std::move(newLists);
    height = static_cast<float>(pixelHeight);
    glyphs = std::move(newGlyphs);
}

// The glyph boxes and advances stay, so text can still be measured afterwards.
void Font::release()
{
    lists.reset();
    textures.clear();
}

// Needs a matching end, which pops the attributes saved here. The saved groups cover the current
// colour, the enable flags and the list base.
void Font::begin()
{
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LIST_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // Drops fragments with zero alpha, such as the padding and the empty parts of a glyph's box.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    glListBase(lists.base());
}

// Does not simply return to the state before begin: after the pop, depth testing, depth writes and
// 2D texturing are turned off whatever they were. Code that needs them must turn them on again.
void Font::end()
{
    glPopAttrib();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void Font::print(float x, float y, const std::string& text)
{
    printLines(x, y, text);
}

void Font::print(float x, float y, const char* text)
{
    if (text)
        printLines(x, y, text);
}

void Font::print(float x, float y, std::string_view text)
{
    printLines(x, y, text);
}

// Returns how many leading bytes of text can be printed before their quads fill more than
// maxViewports of the viewport. It reads the current matrices and viewport, so these must already
// be the ones print will use. Overlapping quads are each counted in full.
size_t Font::lengthWithinFill(float x, float y, std::string_view text, double maxViewports,
                              double* filledViewports) const
{
    // Set before the first return, so the caller finds a defined value on each path.
    if (filledViewports)
        *filledViewports = 0;
    if (glyphs.size() < size_t(kGlyphCount))
        return text.size(); // never loaded: print draws nothing
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double toClip[16]; // projection * modelview, column-major as GL keeps them
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + row] * modelview[column * 4 + k];
            toClip[column * 4 + row] = sum;
        }
    const double viewLeft = viewport[0], viewBottom = viewport[1];
    const double viewRight = viewLeft + viewport[2], viewTop = viewBottom + viewport[3];
    const double viewPixels = double(viewport[2]) * double(viewport[3]);

    // The pixels of the viewport that the bounding box of the quad with these corners (in
    // text coordinates) covers: all of it when a corner is behind the eye or not finite.
    auto visiblePixels = [&](double left, double top, double right, double bottom) {
        // The box starts inside out, so the first corner sets it. A quad wholly beyond an edge
        // ends with no width or height there and counts 0.
        double minX = viewRight, maxX = viewLeft, minY = viewTop, maxY = viewBottom;
        for (const double cx : {left, right})
            for (const double cy : {top, bottom}) {
                // Text lies at z = 0 with w = 1, so the matrix's third column drops out and the
                // fourth is added as it is.
                const double px = toClip[0] * cx + toClip[4] * cy + toClip[12];
                const double py = toClip[1] * cx + toClip[5] * cy + toClip[13];
                const double pw = toClip[3] * cx + toClip[7] * cy + toClip[15];
                const double wx = viewLeft + (px / pw + 1) * 0.5 * viewport[2];
                const double wy = viewBottom + (py / pw + 1) * 0.5 * viewport[3];
                // The test is negated so that a pw that is not a number fails it too. The
                // divisions above may already have given infinities, which the other two tests
                // catch.
                if (!(pw > 0) || !std::isfinite(wx) || !std::isfinite(wy))
                    return viewPixels;
                minX = std::min(minX, wx);
                maxX = std::max(maxX, wx);
                minY = std::min(minY, wy);
                maxY = std::max(maxY, wy);
            }
        // Only the part inside the viewport counts: with its left edge at 0, a quad from -10 to 30
        // is 30 pixels across.
        const double across = std::min(maxX, viewRight) - std::max(minX, viewLeft);
        const double down = std::min(maxY, viewTop) - std::max(minY, viewBottom);
        return across > 0 && down > 0 ? across * down : 0.0;
    };

    // The layout of printLines and of the glyphs' display lists.
    const double spacing = lineSpacing();
    const double maxPixels = maxViewports * viewPixels;
    double penX = x, filled = 0;
    int line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        // The pen returns to the starting x and the line number moves on, as printLines does by
        // starting each line from a fresh matrix.
        if (code == '\n') {
            penX = x;
            ++line;
            continue;
        }
        if (code >= kGlyphCount)
            continue; // no list: draws nothing, moves nothing
        const Glyph& glyph = glyphs[code];
        // A blank glyph such as a space fills nothing but still moves the pen below.
        if (glyph.width > 0 && glyph.rows > 0) {
            const double left = penX + glyph.left;
            const double top = y + line * spacing - glyph.top;
            const double pixels = visiblePixels(left, top, left + glyph.width, top + glyph.rows);
            // The glyph that would pass the limit is left out of both results. With a limit of 250
            // pixels and glyphs of 100 each, the third is refused and 2 is returned, with 200
            // pixels reported as filled.
            if (filled + pixels > maxPixels)
                return i;
            filled += pixels;
            if (filledViewports && viewPixels > 0)
                *filledViewports = filled / viewPixels;
        }
        penX += glyph.advance;
    }
    return text.size();
}

// Draws each line from its own translation, spacing further down each time: with y 10 and a
// spacing of 24, "ab\ncd" is drawn at 10 and 34. Relies on the list base set by begin.
void Font::printLines(float x, float y, std::string_view text)
{
    const double spacing = lineSpacing();
    std::string_view rest = text;
    for (int line = 0;; ++line) {
        const size_t end = rest.find('\n');
        // On the last line end is npos, and substr then takes all that is left.
        const std::string_view current = rest.substr(0, end);
        // The lists move the matrix along by each advance, so it is saved for each line and put
        // back before the next.
        glPushMatrix();
        glTranslatef(x, static_cast<float>(y + line * spacing), 0);
        // Codes 128-255 name lists that do not exist and draw nothing.
        glCallLists(static_cast<GLsizei>(current.size()), GL_UNSIGNED_BYTE, current.data());
        glPopMatrix();
        if (end == std::string_view::npos)
            break;
        // Skips the newline as well. Text that ends in one leaves an empty rest, which gives a
        // last pass that draws nothing.
        rest.remove_prefix(end + 1);
    }
}

void Font::printf(float x, float y, const char* format, ...)
{
    if (!format)
        return;
    // Longer results are cut to 255 characters and the terminating null.
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    print(x, y, buffer);
}

// Returns the advance so that the caller can place the next character. The width lookup throws if
// the font was never loaded.
int Font::printChar(float x, float y, char c)
{
    printLines(x, y, std::string_view(&c, 1));
    return getCharWidth(static_cast<unsigned char>(c));
}

int Font::getCharWidth(int code) const
{
    // The table is filled only by a completed load, so a short one means there are no widths to
    // give.
    if (glyphs.size() < size_t(kGlyphCount)) {
        std::cerr << "SIZE: " << glyphs.size() << " GLYPH:" << code << " " << static_cast<char>(code) << "\n";
        throw std::runtime_error("font width lookup error");
    }
    // Codes without a list have no width, in step with drawing, where they neither show nor move
    // the pen.
    if (code < 0 || code >= kGlyphCount)
        return 0;
    return glyphs[size_t(code)].advance;
}

// The width is that of the widest line: with advances of 10, "ab\nc" measures 20. Empty text is 0
// wide but one line high.
void Font::measure(const std::string& text, int& width, int& heightOut) const
{
    width = 0;
    int lineWidth = 0;
    for (char c : text) {
        if (c == '\n') {
            lineWidth = 0;
            continue;
        }
        lineWidth += getCharWidth(static_cast<unsigned char>(c));
        width = std::max(width, lineWidth);
    }
    heightOut = measureHeight(text);
}

// Adds up the whole text as a single line; for text with line breaks, measure gives the widest
// line instead.
int Font::measureWidth(const std::string& text) const
{
    int width = 0;
    for (char c : text)
        width += getCharWidth(static_cast<unsigned char>(c));
    return width;
}

// Counts lines by the nominal height, not by lineSpacing, which places the lines when drawing. At
// height 24, two lines give 48.
int Font::measureHeight(const std::string& text) const
{
    return countLines(text) * static_cast<int>(height);
}

} // namespace Rend
