// The text effect drawn for real in DejaVu Sans, loaded from a font resource: the
// measured block centred on the position, turned about its centre, printed in two passes
// under a two-pass mode; a font the library lacks draws nothing and touches no GL state.
#include "EFX/EffectGLTest.h"

#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/container/Resource.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/image/TextEffect.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using EFXTest::Pixel;

const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr unsigned kPixelHeight = 32;

// Where the ink is, in virtual-screen pixels (y downward).
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    double centreX = 0, centreY = 0; // mean position of the inked pixels
    int count = 0;
    int darkerThanBackground = 0;
};

Ink findInk(int background)
{
    std::vector<Pixel> pixels(640 * 480);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Ink ink;
    for (int row = 0; row < 480; ++row) {
        for (int x = 0; x < 640; ++x) {
            const int value = pixels[size_t(row) * 640 + size_t(x)][0];
            if (value < background - 8)
                ++ink.darkerThanBackground;
            if (value < background + 64)
                continue;
            const int y = 479 - row;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.centreX += x;
            ink.centreY += y;
            ++ink.count;
        }
    }
    if (ink.count) {
        ink.centreX /= ink.count;
        ink.centreY /= ink.count;
    }
    return ink;
}

class TextEffectTest : public EFXTest::EffectGLTest {
protected:
    void SetUp() override
    {
        EffectGLTest::SetUp();
        std::ifstream in(kFontPath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << kFontPath;
        Core::Ref<Core::Resource> resource(new Core::Resource);
        resource->setName("sans");
        resource->setData(bytes.data(), uint32_t(bytes.size()));
        font_ = new Rend::Font;
        font_->loadFromMemory(resource, kPixelHeight);
        Rend::FontLibrary::instance().addFont(font_);
    }

    Core::Ref<EFX::TextEffect> makeEffect(const std::string& text, const char* font = "sans")
    {
        Core::Ref<EFX::TextEffect> effect(new EFX::TextEffect);
        set<Core::StringVariable>(*effect, "Font", font);
        set<Core::StringVariable>(*effect, "Text", text);
        return effect;
    }

    Core::Ref<Rend::Font> font_;
};

TEST_F(TextEffectTest, MeasuredBlockIsCentredOnThePosition)
{
    const std::string text = "Hello";
    int width = 0, height = 0;
    font_->measure(text, width, height);
    ASSERT_GT(width, 0);
    Core::Ref<EFX::TextEffect> effect = makeEffect(text);
    ASSERT_TRUE(effect->getFont());
    effect->render(&renderer(), 0);
    const Ink centred = findInk(0);
    ASSERT_GT(centred.count, 0);
    // Across, the ink lies inside the measured block whose corner is the position less the
    // whole-pixel halves. The font prints a line on its baseline with the glyphs above it,
    // so the first line's ink stands on the block's top edge.
    const int left = 320 - width / 2, top = 240 - height / 2;
    EXPECT_GE(centred.left, left - 1);
    EXPECT_LE(centred.right, left + width);
    EXPECT_LE(centred.bottom, top);
    EXPECT_GE(centred.top, top - 2 * height);
    EXPECT_GT(centred.right - centred.left, width / 2);

    clearWindow(0, 0, 0);
    set<Core::Vector2Variable>(*effect, "Position", Math::Vector2(200, 100));
    effect->render(&renderer(), 0);
    const Ink moved = findInk(0);
    EXPECT_EQ(moved.left, centred.left - 120);
    EXPECT_EQ(moved.top, centred.top - 140);
    EXPECT_EQ(moved.count, centred.count);
}

TEST_F(TextEffectTest, OddWidthsAreHalvedToWholePixels)
{
    // A text of odd measured width printed by the font itself, under the same drawing mode,
    // at the position less the truncated halves gives the same pixels as the effect.
    std::string text;
    int width = 0, height = 0;
    for (char c = 'A'; c <= 'z' && text.empty(); ++c) {
        const std::string candidate = std::string("Hi") + c;
        font_->measure(candidate, width, height);
        if (width % 2)
            text = candidate;
    }
    ASSERT_FALSE(text.empty()) << "no candidate of odd width";
    std::vector<Pixel> reference(640 * 480), drawn(640 * 480);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    font_->begin();
    EFX::Node::beginBlend(1); // "src over", the effect's default mode
    glColor4f(1, 1, 1, 1);
    font_->print(float(320 - width / 2), float(240 - height / 2), text);
    EFX::Node::endBlend(1);
    font_->end();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, reference.data());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    clearWindow(0, 0, 0);
    makeEffect(text)->render(&renderer(), 0);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    EXPECT_GT(findInk(0).count, 0);
    EXPECT_TRUE(drawn == reference) << text << " measured " << width;
}

TEST_F(TextEffectTest, HalfTurnMirrorsTheInkThroughTheBlockCentre)
{
    Core::Ref<EFX::TextEffect> effect = makeEffect("L");
    effect->render(&renderer(), 0);
    const Ink upright = findInk(0);
    ASSERT_GT(upright.count, 0);
    EXPECT_LT(upright.centreX, 319.5); // the stem on the left
    EXPECT_LT(upright.bottom, 240);     // above the centre, on the block's top edge

    clearWindow(0, 0, 0);
    set<Core::FloatVariable>(*effect, "Angle", 180.0f);
    effect->render(&renderer(), 0);
    const Ink turned = findInk(0);
    // Pixel x covers [x, x + 1]: mirrored through 320 it is pixel 639 - x (rows: 479 - y).
    EXPECT_NEAR(turned.left, 639 - upright.right, 1);
    EXPECT_NEAR(turned.right, 639 - upright.left, 1);
    EXPECT_NEAR(turned.top, 479 - upright.bottom, 1);
    EXPECT_NEAR(turned.bottom, 479 - upright.top, 1);
    EXPECT_GT(turned.centreX, 319.5);
    EXPECT_GT(turned.top, 239);
}

TEST_F(TextEffectTest, TwoPassModePrintsTwice)
{
    // "screen" on grey: the first pass alone darkens (d - s d), the second brightens again
    // (+ s); printed in both the ink is brighter than the grey and never darker.
    clearWindow(128 / 255.0f, 128 / 255.0f, 128 / 255.0f);
    Core::Ref<EFX::TextEffect> effect = makeEffect("Hello");
    Core::refCast<Core::EnumVariable>(effect->findVariable("DrawMode"))->setValueByName("screen");
    effect->render(&renderer(), 0);
    const Ink ink = findInk(128);
    EXPECT_GT(ink.count, 20);
    EXPECT_EQ(ink.darkerThanBackground, 0);
}

TEST_F(TextEffectTest, FontTheLibraryLacksDrawsNothingAndLeavesTheState)
{
    for (const char* font : {"", "nowhere"}) {
        Core::Ref<EFX::TextEffect> effect = makeEffect("Hello", font);
        EXPECT_FALSE(effect->getFont());
        glDepthMask(GL_FALSE);
        glMatrixMode(GL_PROJECTION);
        effect->render(&renderer(), 0);
        GLboolean depthWrites = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glMatrixMode(GL_MODELVIEW);
        glDepthMask(GL_TRUE);
        EXPECT_FALSE(depthWrites) << font;
        EXPECT_EQ(matrixMode, GL_PROJECTION) << font;
        EXPECT_EQ(findInk(0).count, 0) << font;
    }
}

} // namespace
