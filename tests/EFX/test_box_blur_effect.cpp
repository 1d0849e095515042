// The box blur drawn for real: a 64 x 64 picture of one-pixel stripes blurred into an
// internal texture through the two-unit combiner. Each pass averages the picture with a
// copy narrowed about the centre, so the stripes turn grey towards the left and right
// edges and stay sharp in the middle. Also: the pass count from the radius, radii that
// give no pass or absurd counts, the rectangle it draws into, and the textures it needs.
#include "EFX/EffectGLTest.h"

#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "EFX/post/BoxBlurEffect.h"

#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using EFXTest::near;
using EFXTest::Pixel;
using EFXTest::rgba;
using EFXTest::show;

constexpr int kSize = 64;

std::vector<Pixel> stripes()
{
    std::vector<Pixel> pixels;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            pixels.push_back(x % 2 ? rgba(0, 0, 0) : rgba(255, 255, 255));
    return pixels;
}

// One row of the stripes after the passes up to the last spacing, worked out on the CPU:
// each horizontal pass averages texel c with the nearest texel under the second unit's
// coordinate d + u (1 - 2d), u = (c + 0.5) / 64, d = i / 128 (wrapping). On vertical
// stripes the vertical passes change nothing.
std::vector<int> modelRow(int lastSpacing)
{
    std::vector<int> row(kSize);
    for (int c = 0; c < kSize; ++c)
        row[size_t(c)] = c % 2 ? 0 : 255;
    for (int i = 1; i <= lastSpacing; i *= 2) {
        const double d = i / (2.0 * kSize);
        std::vector<int> next(row.size());
        for (int c = 0; c < kSize; ++c) {
            const double u = (c + 0.5) / kSize;
            const int other = (int(std::floor((d + u * (1 - 2 * d)) * kSize)) % kSize + kSize) % kSize;
            next[size_t(c)] = (row[size_t(c)] + row[size_t(other)] + 1) / 2;
        }
        row = next;
    }
    return row;
}

class BoxBlurTest : public EFXTest::EffectGLTest {
protected:
    void SetUp() override
    {
        EffectGLTest::SetUp();
        clearWindow(1, 0, 0);
        addImageTexture("stripes", kSize, kSize, stripes());
        destination_ = addInternalTexture("blurred", kSize, kSize);
    }

    Core::Ref<EFX::BoxBlurEffect> makeEffect(int radius, const char* source = "stripes",
                                             const char* destination = "blurred")
    {
        Core::Ref<EFX::BoxBlurEffect> effect(new EFX::BoxBlurEffect);
        set<Core::IntegerVariable>(*effect, "Radius", radius);
        set<Core::StringVariable>(*effect, "Source", source);
        set<Core::StringVariable>(*effect, "Destination", destination);
        return effect;
    }

    std::vector<Pixel> blurred(int radius)
    {
        makeEffect(radius)->render(&renderer(), 0);
        return readTexture(*destination_);
    }

    // Row 32 of the destination at column x.
    Pixel at(const std::vector<Pixel>& texture, int x) { return texture[size_t(32 * kSize + x)]; }

    static std::array<GLint, 4> get(GLenum what)
    {
        std::array<GLint, 4> v{};
        glGetIntegerv(what, v.data());
        return v;
    }

    Core::Ref<Rend::InternalTexture> destination_;
};

TEST_F(BoxBlurTest, StripesTurnGreyAtTheEdgesAndStaySharpInTheMiddle)
{
    glViewport(100, 50, 300, 300);
    const std::vector<Pixel> texture = blurred(8);
    for (int x : {0, 1, 62, 63}) {
        const int value = at(texture, x)[0];
        EXPECT_GT(value, 40) << "column " << x;
        EXPECT_LT(value, 215) << "column " << x;
    }
    EXPECT_TRUE(near(at(texture, 32), rgba(255, 255, 255))) << show(at(texture, 32));
    EXPECT_TRUE(near(at(texture, 31), rgba(0, 0, 0))) << show(at(texture, 31));

    // The last pass stays in the frame buffer, at the viewport's origin in the
    // destination's size; the rest of the frame buffer is untouched.
    EXPECT_TRUE(near(readPixel(100 + 32, 50 + 32), at(texture, 32)));
    EXPECT_TRUE(near(readPixel(100, 50 + 32), at(texture, 0))) << show(readPixel(100, 82));
    for (const std::array<int, 2>& outside : {std::array<int, 2>{99, 60}, {164, 60}, {110, 49}, {110, 114}})
        EXPECT_TRUE(near(readPixel(outside[0], outside[1]), rgba(255, 0, 0))) << outside[0] << ", " << outside[1];

    EXPECT_EQ(get(GL_VIEWPORT), (std::array<GLint, 4>{100, 50, 300, 300}));
    EXPECT_EQ(get(GL_SCISSOR_BOX), (std::array<GLint, 4>{100, 50, 300, 300}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_FALSE(renderer().getBoundTexture(0));
    EXPECT_FALSE(renderer().getBoundTexture(1));
}

TEST_F(BoxBlurTest, PassesDoubleUpToTheLargestPowerOfTwoInTheRadius)
{
    const std::vector<Pixel> eight = blurred(8);
    EXPECT_EQ(blurred(15), eight); // 1, 2, 4, 8 again
    EXPECT_NE(blurred(16), eight); // one pass more
    EXPECT_NE(blurred(4), eight);  // one pass less
    const std::vector<Pixel> one = blurred(1);
    EXPECT_EQ(one, stripes()) << "a half-pixel spacing picks the same nearest texels";
}

TEST_F(BoxBlurTest, EveryPassAveragesTheDestinationAsWorkedOutOnTheCpu)
{
    for (int radius : {2, 8, 16}) {
        const std::vector<Pixel> texture = blurred(radius);
        const std::vector<int> expected = modelRow(radius);
        for (int c = 0; c < kSize; ++c)
            EXPECT_NEAR(at(texture, c)[0], expected[size_t(c)], 4) << "radius " << radius << ", column " << c;
    }
}

TEST_F(BoxBlurTest, RadiusBelowOneChangesNeitherTheFrameBufferNorTheDestination)
{
    clearWindow(0, 0, 1);
    destination_->copySubImage(0, 0, 0, 0, kSize, kSize); // blue
    clearWindow(1, 0, 0);
    for (int radius : {0, -3, std::numeric_limits<int>::min()}) {
        makeEffect(radius)->render(&renderer(), 0);
        EXPECT_TRUE(near(readPixel(10, 10), rgba(255, 0, 0))) << radius;
        EXPECT_TRUE(near(readTexture(*destination_)[0], rgba(0, 0, 255))) << radius;
        EXPECT_EQ(get(GL_VIEWPORT), (std::array<GLint, 4>{0, 0, 640, 480})) << radius;
    }
}

TEST_F(BoxBlurTest, LargestRadiusEndsAfterThirtyOneDoublings)
{
    const std::vector<Pixel> texture = blurred(std::numeric_limits<int>::max());
    EXPECT_LT(at(texture, 0)[0], 215);
    EXPECT_GT(at(texture, 0)[0], 40);
}

struct MissingCase {
    const char* name;
    const char* source;
    const char* destination;
};

void PrintTo(const MissingCase& c, std::ostream* os)
{
    *os << c.name;
}

const MissingCase kMissing[] = {
    {"NoSource", "nowhere", "blurred"},
    {"NoDestination", "stripes", "nowhere"},
    {"DestinationNotInternal", "stripes", "stripes"},
    {"DestinationWithoutArea", "stripes", "empty"},
};

class BoxBlurMissing : public BoxBlurTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(BoxBlurMissing, DrawsNothing)
{
    addInternalTexture("empty", 0, 0);
    makeEffect(8, GetParam().source, GetParam().destination)->render(&renderer(), 0);
    EXPECT_TRUE(near(readPixel(10, 10), rgba(255, 0, 0)));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(BoxBlurTest, DriverWithoutTheCombinerDrawsNothing)
{
    const GLboolean saved = __GLEW_ARB_texture_env_combine;
    __GLEW_ARB_texture_env_combine = GL_FALSE;
    makeEffect(8)->render(&renderer(), 0);
    __GLEW_ARB_texture_env_combine = saved;
    EXPECT_TRUE(near(readPixel(10, 10), rgba(255, 0, 0)));
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxBlurMissing, testing::ValuesIn(kMissing), EFXTest::caseName<MissingCase>);

} // namespace
