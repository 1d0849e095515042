// Font: a font file (any format FreeType reads) turned into one texture and one display list
// for each character code 0-127, so that a line of text draws with one glCallLists. No
// kerning, no Unicode. Keeps nothing of FreeType after loading. Text is drawn with y
// pointing down: a glyph hangs from its pen position's baseline upwards by its top bearing.
#pragma once

#include "Core/Countable.h"
#include "Core/Ref.h"
#include "Core/container/Resource.h"
#include "Rend/GlObject.h"

#include <string>
#include <string_view>
#include <vector>

namespace Rend {

class Font : public virtual Core::Countable {
public:
    static constexpr int kGlyphCount = 128;

    ~Font() override = default; // textures and lists go with it

    // Build the font at a pixel height. The memory form reads the resource's bytes and takes
    // its name. Throws std::runtime_error ("FT_New_Face failed ...", "FT_Load_Glyph failed",
    // ...) for data that is not a usable font and for a height whose glyphs no texture can
    // hold; the font then keeps what it had.
    void loadFromFile(const std::string& path, unsigned pixelHeight);
    void loadFromMemory(const Core::Ref<Core::Resource>& resource, unsigned pixelHeight);
    void release();

    void begin(); // pushes GL attributes; textured, blended, alpha-tested drawing with the lists
    void end();   // pops them; leaves depth test and writes off and 2D texturing off

    // Line by line, each line `height / 0.63` below the one before. Between begin and end.
    void print(float x, float y, const std::string& text);
    void print(float x, float y, const char* text);
    void print(float x, float y, std::string_view text);
    // How many characters from the start of `text` print(x, y, ...) can draw under the
    // current model-view, projection and viewport while their glyphs fill no more than
    // `maxViewports` times the viewport: each glyph counts the part of its on-screen
    // bounding box inside the viewport (what the rasteriser can fill). Reads GL state only.
    size_t lengthWithinFill(float x, float y, std::string_view text, double maxViewports,
                            double* filledViewports = nullptr) const; // what that many characters fill
    void printf(float x, float y, const char* format, ...); // at most 255 characters
    int printChar(float x, float y, char c);                  // returns the advance

    struct Glyph {               // as the character's display list draws it
        int advance;             // whole pixels
        float left, top;         // bearings of the bitmap from the pen position
        float width, rows;       // bitmap size in pixels
    };

    // Advance in whole pixels; 0 for codes 128-255. Throws std::runtime_error
    // "font width lookup error" on a font that was never loaded.
    int getCharWidth(int code) const;
    void measure(const std::string& text, int& width, int& heightOut) const;
    int measureWidth(const std::string& text) const;
    int measureHeight(const std::string& text) const;

    const std::string& getName() const { return name; }
    float getHeight() const { return height; }
    uint32_t getListBase() const { return lists.base(); }

private:
    void printLines(float x, float y, std::string_view text);
    double lineSpacing() const { return double(height) / double(0.63f); } // from one line to the next
    void load(const std::string& fontName, const void* data, size_t size, const char* path, unsigned pixelHeight);

    std::string name;
    std::vector<GlTexture> textures; // texture of character c at index c
    GlDisplayLists lists;            // list of character c is base + c
    float height = 0;
    std::vector<Glyph> glyphs;       // box and advance (whole pixels) by character
};

} // namespace Rend
