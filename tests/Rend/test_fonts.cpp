// Fonts in a real GL context: glyph pixels land where FreeType's metrics put them and
// nowhere else, line spacing, measuring, bad font data, and the font library.
#include "Rend/GLTest.h"

#include "Core/container/Resource.h"
#include "Rend/fonts/Font.h"
#include "Rend/fonts/FontLibrary.h"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using RendTest::GLTest;

// A system font, read from disk at run time; tests on the Fonts fixture fail in SetUp when it is
// absent.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr unsigned kPixelHeight = 24;

// A file that cannot be opened gives an empty string and no error, which is what SetUp checks for.
std::string fontBytes()
{
    std::ifstream in(kFontPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Core::Ref<Core::Resource> fontResource(const std::string& name, const std::string& bytes)
{
    Core::Ref<Core::Resource> r(new Core::Resource);
    r->setName(name);
    r->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return r;
}

// Where FreeType itself puts a glyph relative to the pen, y downward.
struct GlyphBox {
    // In whole pixels. top counts upward from the baseline to the bitmap's first row, so that row
    // lies at y - top in a y-down window.
    int left, top, width, rows, advance;
    std::vector<uint8_t> coverage; // rows x width, top row first
};

// Renders the glyph with FreeType alone, so the tests have a reference that does not pass through
// Rend::Font.
GlyphBox freetypeBox(const std::string& bytes, char c)
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face);
    // Sizes are in 1/64 point, so this asks for 24 points, and at 96 dpi that is 24 * 96 / 72 = 32
    // pixels to the em. It has to agree with the size Font renders at, or the boxes would not
    // match the drawn glyphs.
    FT_Set_Char_Size(face, kPixelHeight * 64, kPixelHeight * 64, 96, 96);
    FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(c)), FT_LOAD_RENDER);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // The advance is in 1/64 pixel; the shift leaves whole pixels.
    GlyphBox box{face->glyph->bitmap_left, face->glyph->bitmap_top, int(bitmap.width), int(bitmap.rows),
                 int(face->glyph->advance.x >> 6), {}};
    // FreeType's rows lie pitch bytes apart, which can be more than the width. Copying pixel by
    // pixel packs them, so coverage can be indexed with the width alone.
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned col = 0; col < bitmap.width; ++col)
            box.coverage.push_back(bitmap.buffer[row * unsigned(bitmap.pitch) + col]);
    // bitmap refers to memory owned by the face, so the face may go only after the copy above.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return box;
}

// Loads the font anew for each test. printAndRead turns printed text into a map of lit pixels, and
// two checks compare that with FreeType's boxes from both sides: check finds pixels where none
// belong, checkCovered finds those that are missing.
class Fonts : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        bytes = fontBytes();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
        // font.
        ASSERT_FALSE(bytes.empty()) << kFontPath << " (package fonts-dejavu-core) is needed";
        font = new Rend::Font;
        font->loadFromMemory(fontResource("DejaVuSans.ttf", bytes), kPixelHeight);
    }

    // Prints in a window-sized projection with y down and reads the whole window back,
    // returning whether each pixel (x, y from the top) was drawn on.
    std::vector<bool> printAndRead(float x, float y, const std::string& text)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Bottom is the height and top is 0, which turns y downward and makes one unit one pixel,
        // with (0, 0) at the top left.
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
        font->begin();
        font->print(x, y, text);
        font->end();
        // Depth clears obey this mask, so it is set to true again for whatever is drawn after the
        // text.
        glDepthMask(GL_TRUE);

        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<bool> lit(size_t(width) * height);
        // glReadPixels gives the bottom row first, so row 0 of the result comes from row 479 of
        // the data. The text is white on black, so the red byte alone tells whether a pixel was
        // touched, however faintly.
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                lit[size_t(row) * width + col] = rgba[(size_t(height - 1 - row) * width + col) * 4] != 0;
        return lit;
    }

    // Lit pixels inside the boxes, and whether any lies outside all of them.
    static void check(const std::vector<bool>& lit, const std::vector<std::array<int, 4>>& boxes)
    {
        std::vector<int> inside(boxes.size(), 0);
        int outside = 0;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                if (!lit[size_t(row) * width + col])
                    continue;
                bool found = false;
                // The search ends at the first box that holds the pixel, so a pixel in two
                // overlapping boxes counts once, for the earlier one.
                for (size_t b = 0; b < boxes.size() && !found; ++b) {
                    const auto& box = boxes[b]; // x0, y0, x1, y1 (exclusive)
                    if (col >= box[0] && col < box[2] && row >= box[1] && row < box[3]) {
                        ++inside[b];
                        found = true;
                    }
                }
                outside += !found;
            }
        EXPECT_EQ(outside, 0) << "pixels drawn outside the glyph boxes";
        // At least 21 pixels per box, so a glyph that is missing or reduced to specks fails even
        // though nothing lies outside.
        for (size_t b = 0; b < boxes.size(); ++b)
            EXPECT_GT(inside[b], 20) << "glyph " << b << " left (almost) no pixels";
    }

    // Every pixel the glyph's bitmap covers well is drawn, at the pen (x, y) plus the bearings.
    static void checkCovered(const std::vector<bool>& lit, const GlyphBox& glyph, int x, int y)
    {
        // Only pixels with a coverage of 64 or more out of 255, about a quarter, have to be lit;
        // fainter edge pixels may vanish. The glyph must lie wholly inside the window, as the
        // index into lit is not checked. With y = 200 and a top of 23, for example, bitmap row 0
        // is looked up in window row 177.
        int missing = 0;
        for (int j = 0; j < glyph.rows; ++j)
            for (int i = 0; i < glyph.width; ++i)
                if (glyph.coverage[size_t(j) * glyph.width + i] >= 64)
                    missing += !lit[size_t(y - glyph.top + j) * width + (x + glyph.left + i)];
        EXPECT_EQ(missing, 0) << "covered pixels of the glyph bitmap left blank";
    }

    // The projection, the read-back and the indexing all rely on this being the window's size.
    static constexpr int width = 640, height = 480;
    std::string bytes;
    Core::Ref<Rend::Font> font;
};

TEST_F(Fonts, GlyphPixelsLieInsideTheBoxTheMetricsGiveAndNowhereElse)
{
    const GlyphBox h = freetypeBox(bytes, 'H');
    const GlyphBox g = freetypeBox(bytes, 'g');
    const int x = 100, y = 200;
    const auto lit = printAndRead(float(x), float(y), "Hg");
    // The second pen position is the first plus the advance of H, with no kerning between the two.
    const int gx = x + h.advance;
    check(lit, {{x + h.left, y - h.top, x + h.left + h.width, y - h.top + h.rows},
                {gx + g.left, y - g.top, gx + g.left + g.width, y - g.top + g.rows}});
    checkCovered(lit, h, x, y);
    checkCovered(lit, g, gx, y);
    EXPECT_EQ(font->getCharWidth('H'), h.advance);
    // Checks the test's own premise: without a descender, g would not show that rows below the
    // baseline are drawn.
    EXPECT_GT(y - g.top + g.rows, y) << "the descender reaches below the baseline";
}

TEST_F(Fonts, EachLineStandsHeightOverPointSixThreeBelowTheOneBefore)
{
    const GlyphBox h = freetypeBox(bytes, 'H');
    const int x = 300, y = 100;
    // 24 / 0.63 is 38.1, which rounds to 38, so the second baseline lies at y = 138.
    const int secondY = y + int(kPixelHeight / 0.63f + 0.5f);
    // The text ends in a line break, which must not add any pixels of its own.
    const auto lit = printAndRead(float(x), float(y), "H\nH\n");
    check(lit, {{x + h.left, y - h.top, x + h.left + h.width, y - h.top + h.rows},
                {x + h.left, secondY - h.top, x + h.left + h.width, secondY - h.top + h.rows}});
    checkCovered(lit, h, x, y);
    checkCovered(lit, h, x, secondY);
}

TEST_F(Fonts, CodesAbove127DrawNothingAndMeasureZero)
{
    // Both bytes are negative where char is signed, so a lookup that used them as they stand would
    // index before the start of a table.
    const auto lit = printAndRead(100, 100, "\xE9\xFF");
    EXPECT_EQ(std::count(lit.begin(), lit.end(), true), 0);
    EXPECT_EQ(font->getCharWidth(0xE9), 0);
    EXPECT_EQ(font->measureWidth("\xE9"), 0);
}

TEST_F(Fonts, MeasureTakesTheWidestLineAndWholeHeightsPerLine)
{
    int w = 0, h = 0;
    // The width is that of "abc", the wider line, and not the sum of both. The height is 2 * 24 =
    // 48: measuring counts pixel heights, not the 38 pixels between printed baselines.
    font->measure("ab\nabc", w, h);
    EXPECT_EQ(w, font->getCharWidth('a') + font->getCharWidth('b') + font->getCharWidth('c'));
    EXPECT_EQ(h, 2 * int(kPixelHeight));
    EXPECT_EQ(font->measureHeight("one line"), int(kPixelHeight));
    EXPECT_EQ(font->getName(), "DejaVuSans.ttf");
}

// How much of a text fits a fill limit, under the transform of each case on the window's
// y-down projection: each glyph counts its on-screen box inside the viewport, a whole
// viewport at most, and one whose corners are not finite counts a whole viewport.
TEST_F(Fonts, FillLimitCountsEachGlyphsBoxInsideTheViewport)
{
    // The transform is applied on top of a fresh modelview matrix, and length counts bytes of the
    // text, line breaks included.
    struct Case {
        const char* name;
        std::function<void()> transform;
        std::string text;
        size_t length; // of the start that fits 16 viewports
    };
    // More glyphs than the limit of 16 views, so a case that counts a whole view for each must be
    // cut.
    const std::string manyH(40, 'H');
    // The first text has 12 + 1 + 11 = 24 bytes and fits whole. With NAN each H counts one view,
    // so exactly 16 fit, while 40 blanks and two codes above 127 add nothing and all 42 bytes fit.
    const Case cases[] = {
        {"ordinary lines fit whole", [] { glTranslatef(100, 200, 0); }, "Hello, world\nsecond line", 24},
        {"glyphs off the view count nothing", [] { glTranslatef(1e5f, 0, 0); }, std::string(1000, 'H'), 1000},
        {"a glyph larger than the view counts it once",
         [] {
             // At this scale one advance is far wider than the 640 pixel view, so the glyphs after
             // the first lie off to the right and the total stays within the limit.
             glTranslatef(320, 240, 0);
             glScalef(1e4f, 1e4f, 1);
         },
         manyH, 40},
        {"glyphs that are not finite count a view each", [] { glScalef(NAN, 1, 1); }, manyH, 16},
        {"blanks and codes above 127 count nothing", [] { glScalef(NAN, 1, 1); }, std::string(40, ' ') + "\xE9\xFF",
         42},
    };
    for (const Case& c : cases) {
        // Both matrices are reset for each case, as the transforms multiply into the current one
        // and would otherwise add up.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        c.transform();
        EXPECT_EQ(font->lengthWithinFill(0, 0, c.text, 16), c.length) << c.name;
    }
}

// Thin glyphs turned across the view: each box covers much of it, so the limit cuts the
// text, though never before 16 glyphs (none counts more than the whole viewport).
TEST_F(Fonts, FillLimitCutsTheTextOnceItsGlyphsCouldFillTheViews)
{
    // One glyph per line: 40 glyphs in 80 bytes.
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "H\n";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-2000, -2000, 0); // the glyphs, 2000 to 16000 along the diagonal, cross the view
    glRotatef(45, 0, 0, 1);
    // The line distance of about 38 units shrinks to 3.8 pixels, while each glyph is stretched a
    // thousandfold along its line.
    glScalef(1000, 0.1f, 1); // lines a few pixels apart
    const size_t length = font->lengthWithinFill(0, 0, lines, 16);
    EXPECT_LT(length, lines.size());
    // The returned length includes line breaks, so the glyphs are counted by their letter. The
    // exact cut is left open between 16 glyphs and the whole text.
    EXPECT_GE(std::count(lines.begin(), lines.begin() + std::ptrdiff_t(length), 'H'), 16);
}

TEST_F(Fonts, FileFormIsNamedAfterItsPathAndFailsForAMissingFile)
{
    Rend::Font fromFile;
    fromFile.loadFromFile(kFontPath, kPixelHeight);
    // The name is the path as given, while a font loaded from memory takes the name of its
    // resource.
    EXPECT_EQ(fromFile.getName(), kFontPath);
    EXPECT_EQ(fromFile.getCharWidth('H'), font->getCharWidth('H'));

    Rend::Font missing;
    EXPECT_THROW(missing.loadFromFile("/nonexistent/font.ttf", kPixelHeight), std::runtime_error);
    // A list base of 0 means that the failed load left no display lists behind.
    EXPECT_EQ(missing.getListBase(), 0u);
}

// A plain TEST without the GL fixture: a font that was never loaded has no widths, and the lookup
// throws rather than returning 0 as it does for codes above 127.
TEST(FontWithoutGlyphs, WidthLookupFails)
{
    Rend::Font font;
    try {
        font.getCharWidth('a');
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "font width lookup error");
    }
}

// One row of the table: the bytes to load, the height to ask for and how the message must begin.
struct BadFont {
    const char* name;
    std::string bytes;
    unsigned pixelHeight;
    const char* error; // start of the message
    // gtest prints the parameter of a failing test through this, so it shows the name and not the
    // raw font bytes.
    friend void PrintTo(const BadFont& c, std::ostream* os) { *os << c.name; }
};

class BadFontData : public GLTest, public testing::WithParamInterface<BadFont> {};

TEST_P(BadFontData, FailsClearlyAndKeepsNoGlObjects)
{
    std::string bytes = GetParam().bytes;
    // The table holds markers in place of font data, so the file is read when the test runs and
    // not while the table is built at start-up.
    if (bytes == "<font>")
        bytes = fontBytes();
    else if (bytes == "<truncated font>")
        bytes = fontBytes().substr(0, 3000);
    Rend::Font font;
    try {
        font.loadFromMemory(fontResource("bad.ttf", bytes), GetParam().pixelHeight);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 matches only at the start, so this is a prefix test; the rest of
        // the message may vary.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().error, 0), 0u) << e.what();
    }
    // After a failed load the font must look as if it had never been loaded: no lists, no name, no
    // widths and no pending GL error.
    EXPECT_EQ(font.getListBase(), 0u);
    EXPECT_EQ(font.getName(), "");
    EXPECT_THROW(font.getCharWidth('a'), std::runtime_error);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// The truncated font expects just "FT_", which leaves open the FreeType call that notices the cut.
// The quoted name 'bad.ttf' is the one the test gives its resource.
const BadFont kBadFonts[] = {
    {"Empty", "", 24, "FT_New_Face failed"},
    {"NotAFont", "this is plain text, not a font file at all", 24, "FT_New_Face failed"},
    {"Truncated", "<truncated font>", 24, "FT_"},
    {"ZeroHeight", "<font>", 0, "font 'bad.ttf': cannot be set to 0 pixels"},
    {"GiantHeight", "<font>", 1000000, "font 'bad.ttf': 1000000 pixels exceed the texture limit"},
    // Within the driver's texture limit, but glyphs that large would take 512 MB each.
    {"HeightBeyondTheGlyphCap", "<font>", 8000, "font 'bad.ttf': 8000 pixels exceed the texture limit 2048"},
};

INSTANTIATE_TEST_SUITE_P(Data, BadFontData, testing::ValuesIn(kBadFonts),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(FontLibraryTest, KeepsEachFontOnceAndFindsTheFirstOfAName)
{
    Rend::FontLibrary& library = Rend::FontLibrary::instance();
    Core::Ref<Rend::Font> a(new Rend::Font);
    Core::Ref<Rend::Font> b(new Rend::Font);
    // Four calls leave two fonts: the repeated one and the null are ignored.
    library.addFont(a);
    library.addFont(a);
    library.addFont(b);
    library.addFont(nullptr);
    EXPECT_EQ(library.getFonts().size(), 2u);
    EXPECT_EQ(library.findFont(""), a); // both unnamed: the first wins
    EXPECT_FALSE(library.findFont("absent"));
    // With the first unnamed font gone, the same lookup has to reach the second.
    library.removeFont(a);
    EXPECT_FALSE(library.containsFont(a));
    EXPECT_EQ(library.findFont(""), b);

    Rend::FontLibrary::destroyInstance();
    EXPECT_TRUE(Rend::FontLibrary::instance().getFonts().empty());
    // Destroying the library released its reference, so only this test's own Ref is left.
    EXPECT_EQ(b->getRefCount(), 1);
    // The check above created a new instance, which is removed again so that no library outlives
    // the test.
    Rend::FontLibrary::destroyInstance();
}

} // namespace
