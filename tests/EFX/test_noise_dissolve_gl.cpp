// The fixed-function post effects drawn for real: the noise effect tiles its texture one
// texel per viewport pixel (with the scale taken from each kind of texture), and the
// dissolve effect shows its picture only where the pattern's alpha is at most "Dissolve".
#include "EFX/PostEffectFixture.h"

#include "EFX/image/DissolveEffect.h"
#include "EFX/image/NoiseEffect.h"
#include "Img/Image1D.h"
#include "Img/Image3D.h"
#include "Rend/textures/PBufferTexture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace PostEffectTesting;

// Draws the noise and dissolve effects into a 640 x 480 window cleared to this grey and judges
// them by single pixels read back. The noise tests compare pixels with the texel that should lie
// there, and check the texel scale separately for each kind of texture. The dissolve tests stretch
// a four-step alpha pattern over the window and count how many quarters show the picture. Effects
// find their textures by name, so an image has to be registered before the parameter naming it is
// set. Read-back rows count from the bottom while texel rows count from the top, hence the 479 - y
// in the noise checks.
constexpr int kBackground = 40;

using FixedFunctionEffectTest = OnGreyTest<kBackground>;

// ---- Noise ---------------------------------------------------------------------------

// Texel (x, y) of a 64 x 64 tile: red 4x, green 4y.
Pixel tileAt(int x, int y)
{
    // The largest value is 4 * 63 = 252, so nothing wraps and each texel has its own colour. A
    // picture shifted by one texel differs by 4 in red or green.
    return {uint8_t(4 * x), uint8_t(4 * y), 0, 255};
}

TEST_F(FixedFunctionEffectTest, NoiseRepeatsOneTexelPerPixelFromTheTopLeft)
{
    addImage("tile", 64, 64, tileAt);
    Core::Ref<EFX::NoiseEffect> noise(new EFX::NoiseEffect);
    setString(*noise, "Noise", "tile");

    // With no offset, pixel (600, 450) from the top left must show texel (24, 2), since 600 = 9 *
    // 64 + 24 and 450 = 7 * 64 + 2. Pixel (64, 64) starts a new tile in both directions.
    noise->render(&renderer(), 0);

    // Window row 479 is the top of the screen, where texel row 0 lies.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 10}, std::pair{64, 64}, std::pair{600, 450},
                               std::pair{333, 127}})
        EXPECT_EQ(readPixel(x, 479 - y), tileAt(x % 64, y % 64)) << x << ',' << y;

    setVec2(*noise, "Offset", 64, 0); // one whole tile: the same picture
    noise->render(&renderer(), 0);
    EXPECT_EQ(readPixel(333, 479 - 127), tileAt(333 % 64, 127 % 64));

    // The offset is in texels and is added to the pixel position: pixel (10, 20) now shows texel
    // (15, 22), which is red 60, green 88. Color halves the green to 44, with a tolerance of 1 for
    // rounding, and leaves the red exact.
    setVec2(*noise, "Offset", 5, 2);
    setVec4(*noise, "Color", 1, 0.5f, 1, 1);
    noise->render(&renderer(), 0);
    const Pixel shifted = readPixel(10, 479 - 20);
    EXPECT_EQ(shifted[0], tileAt(15, 22)[0]);
    EXPECT_NEAR(shifted[1], tileAt(15, 22)[1] / 2, 1) << "tinted by Color";
}

struct ScaleCase {
    const char* name;
    // A function and not a finished texture: the table is built at program start, while the render
    // target case needs the renderer, so creation waits until the test body runs.
    Core::Ref<Rend::Texture> (*make)();
    float x, y; // the texel scale expected
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

class NoiseTexelScale : public FixedFunctionEffectTest, public testing::WithParamInterface<ScaleCase> {
public:
    // Registers a texture image named "noise" around the image.
    static Core::Ref<Rend::Texture> imageTexture(const Core::Ref<Img::Image>& image)
    {
        // The name is put on the image alone, so the lookup of "noise" depends on the texture
        // answering to the name of its image.
        image->setName("noise");
        Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
        texture->setImage(image);
        return texture;
    }
};

TEST_P(NoiseTexelScale, ComesFromTheSizeOfEachKindOfTexture)
{
    Core::Ref<Rend::Texture> texture = GetParam().make();
    Rend::TextureLibrary::instance().addTexture(texture);
    Core::Ref<EFX::NoiseEffect> noise(new EFX::NoiseEffect);
    setString(*noise, "Noise", "noise");
    // The scale was taken when the parameter was set, so the texture may leave the library before
    // the checks. It has to leave, as the following cases use the same name.
    Rend::TextureLibrary::instance().removeTexture(texture);

    EXPECT_FLOAT_EQ(noise->getTexelScale().x, GetParam().x);
    EXPECT_FLOAT_EQ(noise->getTexelScale().y, GetParam().y);

    // Without the old value being kept, the scale would fall back to something else here, for
    // example 1 instead of 1/32 in the first case.
    setString(*noise, "Noise", "absent"); // a texture not found keeps the last scale
    EXPECT_FLOAT_EQ(noise->getTexelScale().x, GetParam().x);
}

const ScaleCase kScales[] = {
    {"image2D",
     [] {
         Core::Ref<Img::Image2D> image(new Img::Image2D);
         image->create(32, 16, Img::RGBA);
         return NoiseTexelScale::imageTexture(image);
     },
     1 / 32.0f, 1 / 16.0f},
    {"image1DIsOneTexelHigh",
     [] {
         Core::Ref<Img::Image1D> image(new Img::Image1D);
         image->create(128, Img::RGBA);
         return NoiseTexelScale::imageTexture(image);
     },
     1 / 128.0f, 1.0f},
    {"image3D",
     [] {
         Core::Ref<Img::Image3D> image(new Img::Image3D);
         // The depth of 2 plays no part; width and height alone give 1/8 and 1/4.
         image->create(8, 4, 2, Img::RGBA);
         return NoiseTexelScale::imageTexture(image);
     },
     1 / 8.0f, 1 / 4.0f},
    {"imageTextureWithoutImage",
     [] { return Core::Ref<Rend::Texture>(new Rend::TextureImage); }, 1.0f, 1.0f},
    {"internal",
     [] {
         Core::Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
         texture->setName("noise");
         texture->setSize(100, 50, Img::RGBA);
         return Core::Ref<Rend::Texture>(texture);
     },
     1 / 100.0f, 1 / 50.0f},
    {"internalWithoutAreaCountsAsOneTexel",
     [] {
         // No size is set, and the expected scale of 1 shows that a zero size must not be divided
         // by.
         Core::Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
         texture->setName("noise");
         return Core::Ref<Rend::Texture>(texture);
     },
     1.0f, 1.0f},
    {"renderTarget",
     [] {
         Core::Ref<Rend::PBufferTexture> texture(new Rend::PBufferTexture);
         // The name and the size of 40 x 20 both come from the render target; the texture itself
         // is given neither.
         texture->setBuffer(RendTest::glRenderer().createRenderTarget("noise", 40, 20, false));
         return Core::Ref<Rend::Texture>(texture);
     },
     1 / 40.0f, 1 / 20.0f},
};
INSTANTIATE_TEST_SUITE_P(Kinds, NoiseTexelScale, testing::ValuesIn(kScales), caseName<ScaleCase>);

TEST_F(FixedFunctionEffectTest, NoiseWithoutItsTextureDrawsNothing)
{
    // Two ways of having no texture are covered: a name never set, and a name that is not found.
    // One check at the end serves both draws.
    Core::Ref<EFX::NoiseEffect> noise(new EFX::NoiseEffect);
    noise->init();
    noise->render(&renderer(), 0);
    setString(*noise, "Noise", "absent");
    noise->render(&renderer(), 0);
    EXPECT_TRUE(untouched());
}

// ---- Dissolve ------------------------------------------------------------------------

// A red picture, and a pattern whose alpha steps 0, 85, 170, 255 across the four quarters.
class Dissolve : public FixedFunctionEffectTest {
protected:
    void SetUp() override
    {
        FixedFunctionEffectTest::SetUp();
        // A skip in the base SetUp returns from that function only, so without this check the code
        // below would go on to create textures.
        if (IsSkipped())
            return;
        addImage("red", 4, 4, [](int, int) { return Pixel{255, 0, 0, 255}; });
        // Stretched over 640 pixels, each of the four texels covers 160 columns.
        addImage("steps", 4, 1, [](int x, int) { return Pixel{0, 0, 0, uint8_t(85 * x)}; });
        dissolve_ = new EFX::DissolveEffect;
        setString(*dissolve_, "Texture", "red");
        setString(*dissolve_, "Pattern", "steps");
    }

    // How many quarters, from the left, show the picture; -1 when that is not a prefix.
    static int quartersShown()
    {
        int shown = 0;
        for (int q = 0; q < 4; ++q) {
            // The picture's colour with the pattern's alpha.
            const Pixel p = readPixel(q * 160 + 80, 240);
            const bool drawn = p[0] == 255 && p[1] == 0 && p[2] == 0;
            if (!drawn && p[0] != kBackground)
                return -1;
            // Finds gaps: if quarters 0 and 2 were drawn, shown would be 1 when q is 2, and the
            // result is -1. A plain count would have returned 2 and hidden it.
            if (drawn && shown != q)
                return -1;
            shown += drawn ? 1 : 0;
        }
        return shown;
    }

    Core::Ref<EFX::DissolveEffect> dissolve_;
};

struct DissolveCase {
    const char* name;
    float dissolve;
    int quarters;
    friend void PrintTo(const DissolveCase& c, std::ostream* os) { *os << c.name; }
};

class DissolveAmount : public Dissolve, public testing::WithParamInterface<DissolveCase> {};

TEST_P(DissolveAmount, ShowsThePictureWherePatternAlphaIsAtMostDissolve)
{
    setFloat(*dissolve_, "Dissolve", GetParam().dissolve);
    dissolve_->render(&renderer(), 0);
    EXPECT_EQ(quartersShown(), GetParam().quarters);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST)) << "the alpha test ends with the effect";
}

// The amount is compared with alpha / 255. 0.34 is about 86.7 of 255 and lets 0 and 85 through;
// 0.67 is about 170.9 and adds 170. At 0 the first quarter still shows, because equality passes.
const DissolveCase kDissolves[] = {
    {"zeroShowsOnlyAlphaZero", 0, 1}, {"aThird", 0.34f, 2}, {"twoThirds", 0.67f, 3}, {"oneShowsAll", 1, 4},
    {"belowZeroCountsAsZero", -1, 1}, {"aboveOneShowsAll", 2, 4},
};
INSTANTIATE_TEST_SUITE_P(Amounts, DissolveAmount, testing::ValuesIn(kDissolves), caseName<DissolveCase>);

TEST_F(Dissolve, PutsTheTopLeftTexelAtTheTopLeftAndUsesTheFramesBlending)
{
    // One green texel among three blue ones tells a flip in either direction: green must appear 5
    // pixels below the top edge and blue near the bottom.
    addImage("corner", 2, 2, [](int x, int y) { return x == 0 && y == 0 ? Pixel{0, 255, 0, 255} : Pixel{0, 0, 255, 255}; });
    setString(*dissolve_, "Texture", "corner");
    setFloat(*dissolve_, "Dissolve", 1);
    dissolve_->render(&renderer(), 0);
    EXPECT_EQ(readPixel(5, 474)[1], 255);
    EXPECT_EQ(readPixel(5, 474)[2], 0);
    EXPECT_EQ(readPixel(5, 5)[2], 255);

    // No drawing mode: whatever blending the frame has applies (here additive).
    clearTo(kBackground / 255.0f, kBackground / 255.0f, kBackground / 255.0f, 1);
    // Adding blue to the grey leaves red at 40 and clamps blue at 255. Had the effect switched
    // blending off, red would be 0.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    dissolve_->render(&renderer(), 0);
    glDisable(GL_BLEND);
    EXPECT_EQ(readPixel(5, 5)[0], kBackground);
    EXPECT_EQ(readPixel(5, 5)[2], 255);
}

TEST_F(Dissolve, WithoutItsTextureOrPatternDrawsNothing)
{
    // Each draw lacks exactly one of the two textures, so either one missing must be enough to
    // stop the effect.
    setFloat(*dissolve_, "Dissolve", 1);
    setString(*dissolve_, "Pattern", "absent");
    dissolve_->render(&renderer(), 0);
    setString(*dissolve_, "Pattern", "steps");
    setString(*dissolve_, "Texture", "absent");
    dissolve_->render(&renderer(), 0);
    EXPECT_TRUE(untouched());
}

} // namespace
