// The copy-texture effect on a frame buffer whose every pixel encodes its own window
// coordinates, so the texture's first and last texels tell exactly which rectangle was
// copied: centring on the virtual-screen position stretched over the viewport, whole-pixel
// halves, truncation; and destinations it cannot fill.
#include "EFX/EffectGLTest.h"

#include "Core/variables/StringVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/image/CopyTextureEffect.h"

#include <array>
#include <limits>
#include <ostream>
#include <vector>

namespace {

using EFXTest::Pixel;

constexpr int kWidth = 640, kHeight = 480;

// Red and green hold the low 8 bits of x and y; blue holds x >> 8 in its low four bits and y >> 8
// in its high four. Pixel (639, 479) becomes {127, 223, 18, 255}.
Pixel encode(int x, int y)
{
    return {uint8_t(x & 255), uint8_t(y & 255), uint8_t((x >> 8) | ((y >> 8) << 4)), 255};
}

// Inverse of encode: blue 18 gives back 2 << 8 and 1 << 8, so 127 and 223 become 639 and 479
// again.
std::array<int, 2> decode(const Pixel& p)
{
    return {p[0] | (p[2] & 15) << 8, p[1] | (p[2] >> 4) << 8};
}

struct CopyCase {
    const char* name;
    std::array<int, 4> viewport;
    // In 640 x 480 units with y counted down from the top, unlike the viewport and corner, whose y
    // counts up from the bottom.
    Math::Vector2 position;
    int width, height;
    std::array<int, 2> corner; // the window pixel that lands in texel (0, 0)
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

// The second case maps x to 100 + 320 * 320 / 640 = 260 and y to 280 - 240 * 240 / 480 = 160,
// where 280 is the viewport's top edge; half of 64 off each gives (228, 128). In the last case y
// is cut to 200 before the flip: 480 - 200 = 280, while cutting after it would give 279.
const CopyCase kCopies[] = {
    {"CentreOfTheWindow", {0, 0, 640, 480}, {320, 240}, 64, 64, {288, 208}},
    {"StretchedOverTheViewport", {100, 40, 320, 240}, {320, 240}, 64, 64, {100 + 160 - 32, 280 - 120 - 32}},
    {"TopLeftOfTheViewport", {100, 40, 320, 240}, {0, 0}, 64, 64, {100 - 32, 280 - 32}},
    {"OddWidthTakesTheSmallerHalf", {0, 0, 640, 480}, {320, 240}, 255, 63, {320 - 127, 240 - 31}},
    {"FractionsAreTruncated", {0, 0, 640, 480}, {100.9f, 200.7f}, 64, 64, {100 - 32, 280 - 32}},
};

class CopyTextureTest : public EFXTest::EffectGLTest {
protected:
    void SetUp() override
    {
        EffectGLTest::SetUp();
        std::vector<Pixel> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(encode(x, y));
        // glDrawPixels fills rows upwards from here, so the first row of the vector lands in
        // window row 0, as encode assumes.
        glRasterPos2f(-1, -1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glDrawPixels(kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    static Core::Ref<EFX::CopyTextureEffect> makeEffect(const char* destination)
    {
        Core::Ref<EFX::CopyTextureEffect> effect(new EFX::CopyTextureEffect);
        set<Core::StringVariable>(*effect, "Destination", destination);
        return effect;
    }
};

class CopyRectangle : public CopyTextureTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyRectangle, FillsTheTextureFromTheCentredRectangle)
{
    const CopyCase& c = GetParam();
    Core::Ref<Rend::InternalTexture> texture = addInternalTexture("grab", c.width, c.height);
    Core::Ref<EFX::CopyTextureEffect> effect = makeEffect("grab");
    set<Core::Vector2Variable>(*effect, "Position", c.position);
    // Set only after SetUp has painted: the viewport also maps the raster position, so an earlier
    // call would shift the pattern.
    glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
    effect->render(&renderer(), 0);
    const std::vector<Pixel> texels = readTexture(*texture);
    // The first texel proves the origin and the last the extent: for 255 x 63 they are (193, 209)
    // and (447, 271).
    EXPECT_EQ(decode(texels.front()), c.corner);
    EXPECT_EQ(decode(texels.back()), (std::array<int, 2>{c.corner[0] + c.width - 1, c.corner[1] + c.height - 1}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyRectangle, testing::ValuesIn(kCopies), EFXTest::caseName<CopyCase>);

TEST_F(CopyTextureTest, DestinationsItCannotFillAreLeftAlone)
{
    addImageTexture("picture", 1, 1, {EFXTest::rgba(1, 2, 3)});
    addInternalTexture("empty", 0, 0);
    for (const char* name : {"", "nowhere", "picture", "empty"}) {
        Core::Ref<EFX::CopyTextureEffect> effect = makeEffect(name);
        effect->render(&renderer(), 0);
        if (effect->getDestination()) {
            EXPECT_EQ(effect->getDestination()->getTextureId(), 0u) << name; // never made
        }
        EXPECT_EQ(glError(), unsigned(GL_NO_ERROR)) << name;
    }
}

TEST_F(CopyTextureTest, PositionsBeyondAnyPixelStayDefined)
{
    addInternalTexture("grab", 16, 16);
    Core::Ref<EFX::CopyTextureEffect> effect = makeEffect("grab");
    // None of these values fits an int, and converting one directly is undefined in C++. The test
    // has no expectation beyond render returning.
    for (float v : {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f}) {
        set<Core::Vector2Variable>(*effect, "Position", Math::Vector2(v, v));
        effect->render(&renderer(), 0); // the driver's business what a far-off copy yields
    }
    glError();
}

} // namespace
