// Textures in a real GL context: uploads of every pixel format sampled back, mip levels,
// 1D/3D/cube-map images, copies from the frame and depth buffers, bad sizes and GL object
// lifetimes.
#include "Rend/GLTest.h"
#include "Rend/TexturedQuad.h"

#include "Core/budget/MemoryBudget.h"
#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/Image3D.h"
#include "Img/ImageCubeMap.h"
#include "Img/PixelFormat.h"
#include "Rend/textures/DepthTexture.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureImage.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

using RendTest::GLTest;
using RendTest::Pixel;
using Rgb = std::array<int, 3>;

// Drops the alpha byte and widens the rest to int, so expected values can be written as plain
// numbers and a failed comparison prints them as numbers, not characters.
Rgb rgbOf(const Pixel& p)
{
    return {p[0], p[1], p[2]};
}

// Copies the bytes into a buffer the image then owns. The buffer is as long as `bytes`, whatever
// the size and format need, so a caller must pass enough for both. The name and alias are the ones
// NamesComeFromTheImageAndItsAlias looks for.
Core::Ref<Img::Image2D> makeImage2D(int width, int height, int format, const std::vector<uint8_t>& bytes)
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    auto data = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    image->setData(width, height, format, std::move(data));
    image->setName("picture.png");
    image->setAlias("picture");
    return image;
}

// Prepares a texture without asking GL for one; that waits for create or the first bind. The
// bad-image test counts on this, as it calls makeTexture outside its try block.
Core::Ref<Rend::TextureImage> makeTexture(const Core::Ref<Img::Image>& image, int filter)
{
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setFilter(filter);
    texture->setImage(image);
    return texture;
}

// Draws the texture over the whole window on black, blended by its alpha, colour replaced.
void drawBlended(Rend::Texture& texture)
{
    // Over opaque black the blend leaves the texture's colour times its alpha: a luminance of 200
    // shows as 200 with alpha 255 and as 0 with alpha 0.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Replacing keeps the vertex colour out of the result, except for an alpha-only texture: it
    // has no colour of its own and shows the current one, so the white set below is what the Alpha
    // case expects to see.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1, 1, 1, 1);
    texture.bind();
    RendTest::drawViewportQuad();
    texture.unbind();
    glDisable(GL_BLEND);
    // GL_MODULATE is GL's initial mode; leaving GL_REPLACE on would change how later textured
    // draws treat their vertex colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// A 2 x 2 image whose top-left texel differs from the other three.
struct FormatCase {
    const char* name;
    int format;
    // `others` stays empty for the compressed formats, because one 4 x 4 block in `topLeft`
    // already covers the whole 2 x 2 image.
    std::vector<uint8_t> topLeft, others; // bytes of one pixel (for compressed: the whole block)
    Rgb topLeftSeen, othersSeen;          // colour on black after alpha blending
    // googletest finds this when it prints a parameter; without it a failure would show the struct
    // as raw bytes.
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

// A DXT colour block: colour0 red, colour1 blue (4-colour mode); top-left texel colour0.
const std::vector<uint8_t> kDxtColour = {0x00, 0xF8, 0x1F, 0x00, 0x54, 0x55, 0x55, 0x55};

// Takes `a` by value, so the append works on a copy and the shared colour block stays unchanged.
// The DXT3 and DXT5 cases use it to put the 8 alpha bytes ahead of the 8 colour bytes.
std::vector<uint8_t> join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Where a format carries alpha, the cases use 0 or 255 alone, so the blend gives exact colours and
// needs no tolerance. An intensity of 200, for example, would be multiplied by itself and show as
// about 157.
const FormatCase kFormats[] = {
    {"Red", Img::RED, {200}, {50}, {200, 0, 0}, {50, 0, 0}},
    {"Green", Img::GREEN, {200}, {50}, {0, 200, 0}, {0, 50, 0}},
    {"Blue", Img::BLUE, {200}, {50}, {0, 0, 200}, {0, 0, 50}},
    {"Alpha", Img::ALPHA, {255}, {0}, {255, 255, 255}, {0, 0, 0}},
    {"Luminance", Img::LUMINANCE, {200}, {50}, {200, 200, 200}, {50, 50, 50}},
    {"Intensity", Img::INTENSITY, {255}, {0}, {255, 255, 255}, {0, 0, 0}},
    {"LuminanceAlpha", Img::LUMINANCE_ALPHA, {200, 255}, {200, 0}, {200, 200, 200}, {0, 0, 0}},
    {"Rgb", Img::RGB, {10, 20, 30}, {200, 100, 50}, {10, 20, 30}, {200, 100, 50}},
    {"Rgba", Img::RGBA, {10, 20, 30, 255}, {200, 100, 50, 0}, {10, 20, 30}, {0, 0, 0}},
    {"Bgr", Img::BGR, {30, 20, 10}, {50, 100, 200}, {10, 20, 30}, {200, 100, 50}},
    {"Bgra", Img::BGRA, {30, 20, 10, 255}, {50, 100, 200, 0}, {10, 20, 30}, {0, 0, 0}},
    {"Dxt1", Img::DXT1, kDxtColour, {}, {255, 0, 0}, {0, 0, 255}},
    {"Dxt3", Img::DXT3, join(std::vector<uint8_t>(8, 0xFF), kDxtColour), {}, {255, 0, 0}, {0, 0, 255}},
    {"Dxt5", Img::DXT5, join({0xFF, 0x00, 0, 0, 0, 0, 0, 0}, kDxtColour), {}, {255, 0, 0}, {0, 0, 255}},
};

// The parameter comes through WithParamInterface because GLTest is already a fixture;
// TestWithParam would bring in a second testing::Test base.
class TextureFormat : public GLTest, public testing::WithParamInterface<FormatCase> {};

// Sends one small image per format through upload, sampling and blending, then compares a pixel
// from each quarter of the window with the expected colour.
TEST_P(TextureFormat, UploadsAndSamplesBackItsTexels)
{
    const FormatCase& c = GetParam();
    // S3TC is an extension a driver may lack, so its absence skips the compressed cases instead of
    // failing them.
    if (Rend::isCompressedFormat(c.format) && !GLEW_EXT_texture_compression_s3tc)
        GTEST_SKIP() << "no S3TC on this driver";
    // One pixel of `topLeft` and three of `others` make the four texels, with no padding between
    // rows. An RGB row is 6 bytes, so an upload left at GL's default 4-byte row alignment would
    // look for the second row at byte 8 and give wrong colours.
    std::vector<uint8_t> bytes = c.topLeft;
    for (int i = 0; i < 3 && !c.others.empty(); ++i)
        bytes.insert(bytes.end(), c.others.begin(), c.others.end());
    // Filter 0 samples the nearest texel, so each one fills a quarter of the window without mixing
    // with its neighbours.
    Core::Ref<Rend::TextureImage> texture = makeTexture(makeImage2D(2, 2, c.format, bytes), 0);

    drawBlended(*texture);

    EXPECT_EQ(texture->getTarget(), GLenum(GL_TEXTURE_2D));
    // The sample points are the quarter centres of a 640 x 480 window, far from the edges between
    // texels. Rows count from the bottom as in GL, so y = 360 lies in the upper half.
    EXPECT_EQ(rgbOf(readPixel(160, 360)), c.topLeftSeen); // top-left quarter of the window
    EXPECT_EQ(rgbOf(readPixel(480, 360)), c.othersSeen);
    EXPECT_EQ(rgbOf(readPixel(160, 120)), c.othersSeen);
    EXPECT_EQ(rgbOf(readPixel(480, 120)), c.othersSeen);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// The case name becomes part of the test name, so googletest needs it unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, TextureFormat, testing::ValuesIn(kFormats),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Returns the width GL holds for one level. A level that was never defined reads as 0, which is
// how the tests tell that no mip level was made. Leaves nothing bound to the target.
GLint levelWidth(GLenum target, GLuint texture, int level)
{
    glBindTexture(target, texture);
    GLint width = 0;
    // A cube map is bound as a whole, but its level sizes are asked per face; GL rejects the cube
    // target in this query. The +X face stands for the six.
    glGetTexLevelParameteriv(target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target, level,
                             GL_TEXTURE_WIDTH, &width);
    glBindTexture(target, 0);
    return width;
}

class ImageTexture : public GLTest {};

// Checks both sides of the limit: filters 0 and 1 make level 0 alone, while higher ones, the
// unknown 7 included, make the chain.
TEST_F(ImageTexture, FilterModesAboveOneBuildMipLevels)
{
    const std::vector<uint8_t> pixels(8 * 8 * 3, 128);
    for (int filter : {0, 1, 2, 5, 7}) {
        Core::Ref<Rend::TextureImage> texture = makeTexture(makeImage2D(8, 8, Img::RGB, pixels), filter);
        texture->create();
        EXPECT_EQ(levelWidth(GL_TEXTURE_2D, texture->getTextureId(), 0), 8) << "filter " << filter;
        // Level 3 is the last of an 8-wide image: 8, 4, 2, 1.
        EXPECT_EQ(levelWidth(GL_TEXTURE_2D, texture->getTextureId(), 3), filter > 1 ? 1 : 0) << "filter " << filter;
    }
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// The levels are the image's own size halved down to 1 x 1, not a copy scaled to powers of
// two (12 x 6 would become 16 x 8), and they hold what the account counted; each is its
// level above averaged: white and black columns give grey.
TEST_F(ImageTexture, MipLevelsHalveTheImageAndHoldWhatTheAccountCounts)
{
    std::vector<uint8_t> pixels(12 * 6 * 4);
    // Fills all four channels of a texel alike. The width is even, so each row starts with white
    // again and the alternating texels line up as columns.
    for (size_t texel = 0; texel < 12 * 6; ++texel)
        std::fill_n(pixels.begin() + std::ptrdiff_t(4 * texel), 4, texel % 2 == 0 ? 255 : 0);
    const double heldBefore = Core::MemoryBudget::held();
    Core::Ref<Rend::TextureImage> texture = makeTexture(makeImage2D(12, 6, Img::RGBA, pixels), 5);
    // Taken before create, so this is what the texture put on the account when it got its image: 4
    // * (72 + 18 + 3 + 1) = 376 bytes.
    const double counted = Core::MemoryBudget::held() - heldBefore;
    texture->create();

    // Each side is halved, rounded down and kept at 1 or more, so 6 x 3 gives 3 x 1 and then 1 x
    // 1. The closing 0 x 0 shows that the chain ends there.
    const GLint sizes[][2] = {{12, 6}, {6, 3}, {3, 1}, {1, 1}, {0, 0}};
    double held = 0;
    glBindTexture(GL_TEXTURE_2D, texture->getTextureId());
    for (GLint level = 0; level < GLint(std::size(sizes)); ++level) {
        GLint width = -1, height = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, sizes[level][0]) << "level " << level;
        EXPECT_EQ(height, sizes[level][1]) << "level " << level;
        held += 4.0 * width * height;
    }
    // The bytes are whole numbers small enough for a double to hold exactly, so plain equality
    // works.
    EXPECT_EQ(held, counted);

    std::vector<uint8_t> level1(6 * 3 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // A level 1 texel covers two white and two black texels, which average 127.5; the tolerance
    // accepts rounding either way.
    for (uint8_t channel : level1)
        EXPECT_NEAR(channel, 128, 1);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

struct FilterCase {
    const char* name;
    int mode;
    GLint minFilter, magFilter;
    // Kept apart from `minFilter` because the two can disagree: mode 6 samples with GL_LINEAR and
    // still has mip levels.
    bool mipLevels;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

// Mode 4 repeats mode 3 (no mode gives linear-mipmap-nearest); magnification takes no mipmap
// value and stays linear; unknown modes filter linearly but still ask for mip levels above 1.
const FilterCase kFilters[] = {
    {"Negative", -1, GL_LINEAR, GL_LINEAR, false},
    {"Nearest", 0, GL_NEAREST, GL_NEAREST, false},
    {"Linear", 1, GL_LINEAR, GL_LINEAR, false},
    {"NearestMipmapNearest", 2, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR, true},
    {"NearestMipmapLinear", 3, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, true},
    {"FourIsThree", 4, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, true},
    {"LinearMipmapLinear", 5, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true},
    {"UnknownAboveFive", 6, GL_LINEAR, GL_LINEAR, true},
};

class TextureFilter : public GLTest, public testing::WithParamInterface<FilterCase> {};

// Reads the filters back from the GL texture object itself, then checks whether the mip levels
// exist, for each mode in the table.
TEST_P(TextureFilter, ModeSetsTheGlFiltersOfTheNewTexture)
{
    const FilterCase& c = GetParam();
    Core::Ref<Rend::TextureImage> texture =
        makeTexture(makeImage2D(4, 4, Img::RGB, std::vector<uint8_t>(4 * 4 * 3, 90)), c.mode);
    texture->create();
    glBindTexture(GL_TEXTURE_2D, texture->getTextureId());
    // 0 is no filter value, so a query that fails cannot pass for a right answer.
    GLint minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(minFilter, c.minFilter);
    EXPECT_EQ(magFilter, c.magFilter);
    // Level 2 is the last of a 4-wide image: 4, 2, 1.
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, texture->getTextureId(), 2), c.mipLevels ? 1 : 0);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Modes, TextureFilter, testing::ValuesIn(kFilters),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Asks for mip levels with filter 5 and expects the request to be ignored: level 1 must be
// undefined. The memory tests count a compressed image the same way, by level 0 alone.
TEST_F(ImageTexture, CompressedImagesKeepLevelZeroOnlyWhateverTheFilter)
{
    if (!GLEW_EXT_texture_compression_s3tc)
        GTEST_SKIP() << "no S3TC on this driver";
    Core::Ref<Rend::TextureImage> texture = makeTexture(makeImage2D(4, 4, Img::DXT1, kDxtColour), 5);
    texture->create();
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, texture->getTextureId(), 0), 4);
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, texture->getTextureId(), 1), 0);
}

// Two texels, red then blue, stretch over the window's width, so a point in each half is enough to
// show their order.
TEST_F(ImageTexture, OneDimensionalImageSamplesAlongS)
{
    Core::Ref<Img::Image1D> image(new Img::Image1D);
    image->create(2, Img::RGB);
    const uint8_t bytes[] = {255, 0, 0, 0, 0, 255};
    // create comes first, since it gives the image the 6 bytes (two RGB texels) filled here.
    std::memcpy(image->getData(), bytes, sizeof bytes);
    Core::Ref<Rend::TextureImage> texture = makeTexture(image, 0);

    drawBlended(*texture);

    EXPECT_EQ(texture->getTarget(), GLenum(GL_TEXTURE_1D));
    EXPECT_EQ(rgbOf(readPixel(100, 240)), (Rgb{255, 0, 0}));
    EXPECT_EQ(rgbOf(readPixel(540, 240)), (Rgb{0, 0, 255}));
}

// Checks targets and level sizes rather than texels. Neither texture is created explicitly: the
// first bind has to make it.
TEST_F(ImageTexture, ThreeDimensionalAndCubeMapImagesUpload)
{
    Core::Ref<Img::Image3D> volume(new Img::Image3D);
    volume->create(4, 4, 2, Img::LUMINANCE);
    Core::Ref<Rend::TextureImage> volumeTexture = makeTexture(volume, 5);
    volumeTexture->bind();
    volumeTexture->unbind();
    EXPECT_EQ(volumeTexture->getTarget(), GLenum(GL_TEXTURE_3D));
    EXPECT_EQ(levelWidth(GL_TEXTURE_3D, volumeTexture->getTextureId(), 0), 4);

    Core::Ref<Img::ImageCubeMap> cube(new Img::ImageCubeMap);
    // Every face has to be set, as a missing one makes the bind throw (see CubeMapWithoutFaces).
    // setSize is not called here, so the width of 8 read back below has to come from the faces.
    for (int face = 0; face < Img::ImageCubeMap::faceCount; ++face) {
        Core::Ref<Img::Image2D> image(new Img::Image2D);
        image->create(8, 8, Img::RGBA);
        cube->setFace(face, image);
    }
    Core::Ref<Rend::TextureImage> cubeTexture = makeTexture(cube, 5);
    cubeTexture->bind();
    cubeTexture->unbind();
    EXPECT_EQ(cubeTexture->getTarget(), GLenum(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(levelWidth(GL_TEXTURE_CUBE_MAP, cubeTexture->getTextureId(), 0), 8);
    EXPECT_EQ(levelWidth(GL_TEXTURE_CUBE_MAP, cubeTexture->getTextureId(), 3), 1);
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(ImageTexture, NamesComeFromTheImageAndItsAlias)
{
    Core::Ref<Rend::TextureImage> texture = makeTexture(makeImage2D(1, 1, Img::LUMINANCE, {1}), 1);
    EXPECT_TRUE(texture->hasName("picture.png"));
    EXPECT_TRUE(texture->hasName("picture"));
    EXPECT_FALSE(texture->hasName("other"));
    EXPECT_EQ(texture->getName(), "picture.png");

    // A texture without an image is a valid state, unlike the bad images further down: asking for
    // its name and binding it must work without an error.
    Core::Ref<Rend::TextureImage> empty(new Rend::TextureImage);
    EXPECT_FALSE(empty->hasName(""));
    EXPECT_EQ(empty->getName(), "");
    empty->bind(); // nothing to bind, nothing made
    EXPECT_EQ(empty->getTextureId(), 0u);
}

// Follows one texture object through two GL textures: the first ends with release, the second with
// the object's destruction.
TEST_F(ImageTexture, ReleaseAndDestructionDeleteTheGlTextureOnce)
{
    Core::Ref<Rend::TextureImage> texture = makeTexture(makeImage2D(1, 1, Img::LUMINANCE, {1}), 1);
    texture->create();
    const GLuint first = texture->getTextureId();
    // glIsTexture is true only for a name that has been bound at least once, so this also shows
    // that create did more than reserve a name.
    ASSERT_TRUE(glIsTexture(first));
    texture->release();
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_EQ(texture->getTextureId(), 0u);

    texture->create(); // made again on demand
    // Not compared with `first`, because GL may hand out a freed name again.
    const GLuint second = texture->getTextureId();
    ASSERT_TRUE(glIsTexture(second));
    // `texture` holds the last reference, so clearing it runs the destructor, which has to delete
    // the GL texture.
    texture = nullptr;
    EXPECT_FALSE(glIsTexture(second));
}

struct BadImage {
    const char* name;
    // A function rather than a ready image, because the table is filled before there is a GL
    // context and one case has to ask the driver for its limit. It runs inside the test, and must
    // not throw there: the error is expected from bind.
    std::function<Core::Ref<Img::Image>()> make;
    const char* error; // part of the message
    friend void PrintTo(const BadImage& c, std::ostream* os) { *os << c.name; }
};

// Needs a current GL context, so it may be called from a test or a case's `make`, but not while
// the tables are being initialised.
GLint maxTextureSize()
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    return limit;
}

// Each case breaks one thing and expects the part of the message that names it, so a failure for
// another reason does not pass.
const BadImage kBadImages[] = {
    {"ZeroSize", [] { return Core::Ref<Img::Image>(makeImage2D(0, 0, Img::RGB, {})); }, "size 0 x 0"},
    {"WiderThanTheDriverAllows",
     [] {
         // One texel past the limit in width and a single row of one-byte texels: with a limit of
         // 16384 that is 16385 bytes, so size is the sole ground for refusal.
         Core::Ref<Img::Image2D> image(new Img::Image2D);
         image->create(maxTextureSize() + 1, 1, Img::LUMINANCE);
         return Core::Ref<Img::Image>(image);
     },
     "outside 1.."},
    {"NoPixels",
     [] {
         Core::Ref<Img::Image2D> image(new Img::Image2D);
         // Size and format are valid here, which leaves the null pixels as the thing to report.
         image->setData(4, 4, Img::RGB, nullptr);
         return Core::Ref<Img::Image>(image);
     },
     "no pixels"},
    {"UnknownFormat", [] { return Core::Ref<Img::Image>(makeImage2D(1, 1, 99, {0, 0, 0, 0})); }, "pixel format 99"},
    {"CompressedCubeMap",
     [] {
         // This cube has no faces either, yet the message must name the format, so the format has
         // to be checked before the faces.
         Core::Ref<Img::ImageCubeMap> cube(new Img::ImageCubeMap);
         cube->setSize(4, 4, Img::DXT1);
         return Core::Ref<Img::Image>(cube);
     },
     "pixel format 11"},
    {"CubeMapWithoutFaces",
     [] {
         Core::Ref<Img::ImageCubeMap> cube(new Img::ImageCubeMap);
         cube->setSize(4, 4, Img::RGB);
         return Core::Ref<Img::Image>(cube);
     },
     "cube face 0 is missing"},
    {"EmptyVolume",
     [] {
         // One zero side is enough to make a volume invalid, and the message must give all three.
         Core::Ref<Img::Image3D> volume(new Img::Image3D);
         volume->create(4, 0, 4, Img::RGB);
         return Core::Ref<Img::Image>(volume);
     },
     "size 4 x 0 x 4"},
};

class BadImageTexture : public GLTest, public testing::WithParamInterface<BadImage> {};

// A bind that throws must leave things as if it had not been called: no texture name kept, no
// target enabled and no GL error pending.
TEST_P(BadImageTexture, FailsClearlyAndLeavesNoTexture)
{
    Core::Ref<Rend::TextureImage> texture = makeTexture(GetParam().make(), 1);
    try {
        texture->bind();
        // Reached when bind did not throw; FAIL then ends the test, so the checks below run just
        // after a caught error.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
    EXPECT_EQ(texture->getTextureId(), 0u);
    // `enabled` ends up true when none of the four targets is on. The throw means no unbind
    // follows, so a target switched on by bind would stay on and texture later draws.
    GLboolean enabled = GL_TRUE;
    for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP})
        enabled = enabled && !glIsEnabled(target);
    EXPECT_TRUE(enabled) << "a texture target was left enabled";
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Images, BadImageTexture, testing::ValuesIn(kBadImages),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class InternalTextureTest : public GLTest {};

// The bottom half of the window red, the top half green; then the copy drawn over the
// window must show green at the top again (the bind flips the rows copied bottom first).
TEST_F(InternalTextureTest, CopiedPictureShowsUprightThroughTheFlippedTextureMatrix)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    RendTest::fillRect(-1, -1, 1, 0, 1, 0, 0);
    RendTest::fillRect(-1, 0, 1, 1, 0, 1, 0);

    Core::Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
    texture->setName("frame");
    texture->setFilter(0);
    texture->setSize(64, 64, Img::RGB);
    // Covers rows 208 to 271 around the middle row 240: 32 red rows below and 32 green above. No
    // create comes before it, so the copy has to make the GL texture itself.
    texture->copyImage(288, 208, 64, 64); // straddles the middle row of the window
    glClear(GL_COLOR_BUFFER_BIT);
    drawBlended(*texture);

    // The quad shows a texture's first row at the top, as the format test relies on. The copy's
    // first row is the lowest one of the frame, red, so without the flip red would appear here.
    EXPECT_EQ(rgbOf(readPixel(320, 400)), (Rgb{0, 255, 0}));
    EXPECT_EQ(rgbOf(readPixel(320, 80)), (Rgb{255, 0, 0}));
    GLfloat matrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    // Element 13 is the translation along t in GL's column-major order. A flip of the form 1 - t
    // needs a 1 there, so 0 shows it was undone.
    EXPECT_EQ(matrix[13], 0.0f) << "unbind leaves the identity texture matrix";
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// A setSize after create must change neither width, height nor format and must not throw, so the
// object keeps describing the GL texture it has.
TEST_F(InternalTextureTest, SizeIsFrozenOnceTheGlTextureExistsAndMipmapsFollowTheFilter)
{
    for (int filter : {1, 5}) {
        Rend::InternalTexture texture;
        texture.setFilter(filter);
        texture.setSize(256, 128, Img::RGB);
        texture.create();
        texture.setSize(16, 16, Img::RGBA);
        EXPECT_EQ(texture.getWidth(), 256);
        EXPECT_EQ(texture.getHeight(), 128);
        EXPECT_EQ(texture.getFormat(), Img::RGB);
        glBindTexture(GL_TEXTURE_2D, texture.getTextureId());
        GLint generate = -1;
        // With GL_GENERATE_MIPMAP on, the driver rebuilds the lower levels whenever level 0
        // changes, which suits a texture refilled by copies.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &generate);
        EXPECT_EQ(generate, filter > 1 ? GL_TRUE : GL_FALSE) << "filter " << filter;
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

struct BadInternal {
    const char* name;
    int width, height, format;
    const char* error;
    friend void PrintTo(const BadInternal& c, std::ostream* os) { *os << c.name; }
};

// The errors come from two places. 65536 x 1 takes 256 KB, which the account accepts, so the
// driver's limit stops it at bind; Giant is 2^40 texels of 4 bytes and fails in setSize.
const BadInternal kBadInternals[] = {
    {"ZeroSize", 0, 0, Img::RGBA, "size 0 x 0"},
    {"NegativeHeight", 16, -4, Img::RGBA, "size 16 x -4"},
    {"PastTheDriversLimit", 1 << 16, 1, Img::RGBA, "outside 1.."},
    // 4 TB: the show's memory account refuses it when the size is set.
    {"Giant", 1 << 20, 1 << 20, Img::RGBA, "4398046511104 bytes more would make the show hold"},
    {"CompressedFormat", 16, 16, Img::DXT1, "pixel format 11"},
    {"UnknownFormat", 16, 16, 42, "pixel format 42"},
};

class BadInternalTexture : public GLTest, public testing::WithParamInterface<BadInternal> {};

TEST_P(BadInternalTexture, FailsClearlyAndLeavesNoTexture)
{
    Rend::InternalTexture texture;
    // Set before the size, because setSize may already throw and the message has to quote this
    // name.
    texture.setName("target");
    try {
        texture.setSize(GetParam().width, GetParam().height, GetParam().format);
        texture.bind();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("'target'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(texture.getTextureId(), 0u);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Sizes, BadInternalTexture, testing::ValuesIn(kBadInternals),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class DepthTextureTest : public GLTest {};

TEST_F(DepthTextureTest, CopiesTheDepthBufferAndAttachesToAFramebuffer)
{
    // 0.25 differs from GL's initial clear depth of 1, so finding it in the texture shows that the
    // copy took place.
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    Rend::DepthTexture texture;
    texture.setName("shadow");
    texture.setSize(32, 32);
    texture.copyImage(0, 0, 32, 32);
    // getTarget gives 0 for a depth texture, so the calls below name GL_TEXTURE_2D themselves.
    EXPECT_EQ(texture.getTarget(), 0u);

    // -1 lies outside the depth range of 0 to 1, so a texel that was not read back would stand
    // out. The first and last texels are opposite corners of the copy.
    std::vector<float> depth(32 * 32, -1.0f);
    glBindTexture(GL_TEXTURE_2D, texture.getTextureId());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_NEAR(depth[0], 0.25f, 1e-3);
    EXPECT_NEAR(depth.back(), 0.25f, 1e-3);

    GLuint framebuffer = 0;
    glGenFramebuffersEXT(1, &framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, texture.getTextureId(), 0);
    // This framebuffer has no colour attachment; under the EXT rules it counts as complete only
    // when its draw and read buffers are both set to none.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    // Goes back to the framebuffer the renderer names as its screen, which need not be 0. Deleting
    // ours while bound would make GL fall back to 0.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, renderer().getScreenFramebuffer());
    glDeleteFramebuffersEXT(1, &framebuffer);

    texture.bind();
    // Read while the texture is bound, since the query goes to whatever GL_TEXTURE_2D holds. In
    // this mode sampling compares the r coordinate with the stored depth instead of returning the
    // depth.
    GLint compare = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, &compare);
    EXPECT_EQ(compare, GL_COMPARE_R_TO_TEXTURE_ARB);
    texture.unbind();
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

TEST_F(DepthTextureTest, ZeroOrGiantSizeFailsWithoutTexture)
{
    for (int side : {0, 1 << 20}) { // a giant size is refused by the memory account when it is set
        Rend::DepthTexture texture;
        // Both calls sit in one block because the giant size throws in setSize, before bind is
        // reached.
        EXPECT_THROW(
            {
                texture.setSize(side, side);
                texture.bind();
            },
            std::runtime_error);
        EXPECT_EQ(texture.getTextureId(), 0u);
    }
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

} // namespace

namespace {

class GlHandles : public GLTest {};

// Covers move construction, move assignment and reset: at each step one handle owns the name, and
// the name is deleted when that owner lets go.
TEST_F(GlHandles, MovingHandsTheNameOverAndItIsFreedOnce)
{
    Rend::GlTexture first = Rend::makeGlTexture();
    const GLuint name = first.get();
    glBindTexture(GL_TEXTURE_2D, name); // a generated name becomes a texture when first bound
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_TRUE(glIsTexture(name));

    Rend::GlTexture second(std::move(first));
    // The emptied handle must read 0, or its destructor would delete a name that `second` now
    // owns.
    EXPECT_EQ(first.get(), 0u);
    EXPECT_EQ(second.get(), name);
    Rend::GlTexture third = Rend::makeGlTexture();
    const GLuint replaced = third.get();
    glBindTexture(GL_TEXTURE_2D, replaced);
    glBindTexture(GL_TEXTURE_2D, 0);
    third = std::move(second); // frees what `third` held
    EXPECT_FALSE(glIsTexture(replaced));
    EXPECT_TRUE(glIsTexture(name));
    third.reset();
    EXPECT_FALSE(glIsTexture(name));
    third.reset(); // nothing left to free
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));

    Rend::GlDisplayLists lists(4);
    const GLuint base = lists.base();
    ASSERT_NE(base, 0u);
    // Uses the last of the four lists, base + 3, so the check after reset shows that the whole
    // range is deleted and not just its first list.
    glNewList(base + 3, GL_COMPILE);
    glEndList();
    Rend::GlDisplayLists moved(std::move(lists));
    EXPECT_EQ(lists.base(), 0u);
    EXPECT_TRUE(glIsList(base + 3));
    moved.reset();
    EXPECT_FALSE(glIsList(base + 3));
}

} // namespace
