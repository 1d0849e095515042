// PNG pictures of every colour type and depth, encoded with libpng at run time, decoded
// through the PNG loader into every pixel format; and damaged files.
#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/ImageLoaderPNG.h"
#include "Img/PixelConversion.h"
#include "Img/PixelFormat.h"
#include "PNGWriter.h"
#include "TestResource.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

using namespace Img;
using ImgTest::PNGPicture;

namespace {

// Encodes pictures with libpng, decodes them through ImageLoaderPNG and compares the result with
// pixels computed from the source picture. PNG is lossless, so the comparisons are exact. A
// PictureCase becomes a picture in makePicture, ImgTest::expectedRGBA supplies its reference
// pixels, and convertPixel carries these into the format under test, with carriesAlpha saying
// whether their alpha counts. The damage tests alter a sound file at fixed chunk offsets, often
// repairing the checksum so that the altered value itself gets examined, and expect a null image
// from both the 2D and the 1D load.
Core::Ref<Image> load2D(const std::vector<uint8_t>& bytes, int32_t format)
{
    return ImageLoaderPNG().load2D(ImgTest::makeResource("t.png", bytes), format);
}

// The pixel values a decoder must deliver: each expected red, green, blue, alpha pixel
// converted to `format` (alpha counts only when the picture carries one).
void expectPixels(const Image2D& image, const std::vector<uint8_t>& rgba, bool hasAlpha, int32_t format,
                  uint32_t width, uint32_t height)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The size is checked
    // first so that getPixel is not asked for coordinates the image lacks.
    ASSERT_EQ(image.getWidth(), int32_t(width));
    ASSERT_EQ(image.getHeight(), int32_t(height));
    ASSERT_EQ(image.getFormat(), format);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The reference has four bytes a pixel and no row padding: in a picture 13 wide, pixel
            // (2, 1) starts at (13 + 2) * 4 = 60.
            const uint32_t expected = convertPixel(&rgba[(y * width + x) * 4], hasAlpha, format);
            ASSERT_EQ(image.getPixel(int32_t(x), int32_t(y)), expected) << "pixel " << x << "," << y;
        }
}

// The anonymous namespace keeps this type apart from others of the same name in the test program,
// and PrintTo lets GoogleTest report a case by its name.
struct PictureCase {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    bool transparency; // a tRNS chunk: palette alpha, or a transparent grey or RGB colour
    friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
};

PNGPicture makePicture(const PictureCase& c)
{
    // Neither side is a multiple of 8, so rows of low bit depth end inside a byte (13 one-bit
    // pixels take two bytes and leave three bits unused) and the interlace passes are uneven.
    PNGPicture picture = ImgTest::makePNGPicture(13, 11, c.colorType, c.bitDepth, c.interlaced);
    // PNG treats palette entries beyond the end of the alpha list as opaque, so leaving out the
    // last one tests that rule too. Four colours would get the alphas 0, 29 and 58; from the tenth
    // entry on the byte wraps, 9 * 29 = 261 becoming 5. For grey and RGB the key is taken from a
    // pixel of the picture itself, so at least that pixel matches it.
    if (c.transparency && c.colorType == PNG_COLOR_TYPE_PALETTE)
        for (size_t i = 0; i < picture.palette.size() / 3 - 1; ++i) // the last entry stays opaque
            picture.paletteAlpha.push_back(uint8_t(i * 29));
    else if (c.transparency)
        picture.transparentKey = ImgTest::keyOfPixel(picture, 1, 1);
    return picture;
}

bool carriesAlpha(const PictureCase& c)
{
    // The mask bit is set only for the colour types that store alpha with each pixel. A tRNS chunk
    // adds alpha to the others, which is why the flag counts as well.
    return c.colorType & PNG_COLOR_MASK_ALPHA || c.transparency;
}

class PNGPictures : public testing::TestWithParam<PictureCase> {};

TEST_P(PNGPictures, DecodeExactlyAsRGBA)
{
    const PNGPicture picture = makePicture(GetParam());
    const auto image = Core::refCast<Image2D>(load2D(ImgTest::encodePNG(picture), RGBA));
    ASSERT_TRUE(image);
    const std::vector<uint8_t> rgba = ImgTest::expectedRGBA(picture);
    // Compares 13 * 11 * 4 = 572 bytes in one go, which also requires the image to store its rows
    // without padding. Pictures of 16 bits a sample are held to the 8-bit values that expectedRGBA
    // gives.
    ASSERT_EQ(0, std::memcmp(image->getData(), rgba.data(), rgba.size()));
}

// The expected values go through convertPixel, so this checks that the loader applies that
// conversion with the right alpha flag. The values of the conversion itself are pinned separately
// in PixelValuesOfTheConversionTable.
TEST_P(PNGPictures, ConvertToEveryPixelFormat)
{
    const PNGPicture picture = makePicture(GetParam());
    const std::vector<uint8_t> bytes = ImgTest::encodePNG(picture);
    const std::vector<uint8_t> rgba = ImgTest::expectedRGBA(picture);
    for (int32_t format = RED; format <= BGRA; ++format) {
        // Adds the format to failures reported inside expectPixels, whose own messages name only
        // the pixel.
        SCOPED_TRACE(testing::Message() << "format " << format);
        const auto image = Core::refCast<Image2D>(load2D(bytes, format));
        ASSERT_TRUE(image);
        expectPixels(*image, rgba, carriesAlpha(GetParam()), format, picture.width, picture.height);
    }
}

TEST_P(PNGPictures, FirstRowAsOneDimensionalImage)
{
    const PNGPicture picture = makePicture(GetParam());
    const std::vector<uint8_t> rgba = ImgTest::expectedRGBA(picture);
    // LUMINANCE_ALPHA is in the list because its result depends on whether the picture carries
    // alpha. In interlaced files even this one row is spread over several passes: columns 0 and 8
    // come in the first, while the odd columns come only in the sixth.
    for (int32_t format : {RGBA, RGB, LUMINANCE_ALPHA}) {
        const auto row = Core::refCast<Image1D>(
            ImageLoaderPNG().load1D(ImgTest::makeResource("t.png", ImgTest::encodePNG(picture)), format));
        ASSERT_TRUE(row);
        ASSERT_EQ(row->getWidth(), int32_t(picture.width));
        for (uint32_t x = 0; x < picture.width; ++x)
            ASSERT_EQ(row->getPixel(int32_t(x)), convertPixel(&rgba[x * 4], carriesAlpha(GetParam()), format))
                << "format " << format << " column " << x;
    }
}

// Depths follow what PNG permits: RGB and the alpha types have 8 or 16 bits, palettes at most 8.
// The transparency flag is never combined with a type that stores alpha, because PNG forbids a
// tRNS chunk there. The interlaced cases cover samples smaller than a byte, whole bytes and 16
// bits, since each is laid out differently within a pass.
INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PNGPictures,
    testing::Values(PictureCase{"Grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
                    PictureCase{"Grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
                    PictureCase{"Grey4", PNG_COLOR_TYPE_GRAY, 4, false, false},
                    PictureCase{"Grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
                    PictureCase{"Grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
                    PictureCase{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
                    PictureCase{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
                    PictureCase{"RGB8", PNG_COLOR_TYPE_RGB, 8, false, false},
                    PictureCase{"RGB16", PNG_COLOR_TYPE_RGB, 16, false, false},
                    PictureCase{"RGBA8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
                    PictureCase{"RGBA16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
                    PictureCase{"Palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
                    PictureCase{"Palette4", PNG_COLOR_TYPE_PALETTE, 4, false, false},
                    PictureCase{"Palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
                    PictureCase{"Palette8WithAlpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
                    PictureCase{"Palette2WithAlpha", PNG_COLOR_TYPE_PALETTE, 2, false, true},
                    PictureCase{"Grey4WithTransparentGrey", PNG_COLOR_TYPE_GRAY, 4, false, true},
                    PictureCase{"Grey16WithTransparentGrey", PNG_COLOR_TYPE_GRAY, 16, false, true},
                    PictureCase{"RGB8WithTransparentColour", PNG_COLOR_TYPE_RGB, 8, false, true},
                    PictureCase{"RGB16WithTransparentColour", PNG_COLOR_TYPE_RGB, 16, false, true},
                    PictureCase{"InterlacedGrey4", PNG_COLOR_TYPE_GRAY, 4, true, false},
                    PictureCase{"InterlacedRGB8", PNG_COLOR_TYPE_RGB, 8, true, false},
                    PictureCase{"InterlacedRGBA16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
                    PictureCase{"InterlacedPaletteWithAlpha", PNG_COLOR_TYPE_PALETTE, 4, true, true}),
    ImgTest::CaseName());

TEST(PNGConversion, PixelValuesOfTheConversionTable)
{
    // Only three bytes long, so convertPixel must not read a fourth when told there is no alpha.
    // For LUMINANCE the result is the blue byte, 0, where the JPEG conversion gives 54 for the
    // same red.
    const uint8_t red[] = {255, 0, 0};
    EXPECT_EQ(convertPixel(red, false, RED), 0xFFu);
    EXPECT_EQ(convertPixel(red, false, LUMINANCE), 0u) << "PNG keeps the third byte";
    EXPECT_EQ(convertPixel(red, false, INTENSITY), 0u);
    EXPECT_EQ(convertPixel(red, false, ALPHA), 54u) << "no alpha: the luminance";
    EXPECT_EQ(convertPixel(red, false, RGBA), 0xFF0000FFu);
    EXPECT_EQ(convertPixel(red, false, DXT1), 0u);
    const uint8_t grey[] = {200, 200, 200, 128};
    // With alpha the luminance is scaled by it: 200 * 128 / 255 is about 100.4, stored as 100
    // above the alpha 128.
    EXPECT_EQ(convertPixel(grey, true, LUMINANCE_ALPHA), (100u << 8) | 128u);
    // Without alpha the fourth byte is ignored, and the unscaled luminance 200 fills both bytes.
    EXPECT_EQ(convertPixel(grey, false, LUMINANCE_ALPHA), (200u << 8) | 200u);
    EXPECT_EQ(convertPixel(grey, true, ALPHA), 128u);
    // BGRA leaves the colour unscaled: 200 is 0xC8, and the alpha 128 (0x80) takes the lowest
    // byte.
    EXPECT_EQ(convertPixel(grey, true, BGRA), 0xC8C8C880u);
}

TEST(PNGLoader, PaletteAlphaOnlyWithTransparencyChunk)
{
    for (bool withAlpha : {false, true}) {
        // Both rounds use the same kind of picture and differ only in the tRNS chunk, so a change
        // in the ALPHA result can come only from that chunk.
        PNGPicture picture = makePicture({"", PNG_COLOR_TYPE_PALETTE, 4, false, withAlpha});
        const std::vector<uint8_t> rgba = ImgTest::expectedRGBA(picture);
        const auto image = Core::refCast<Image2D>(load2D(ImgTest::encodePNG(picture), ALPHA));
        ASSERT_TRUE(image);
        for (uint32_t i = 0; i < picture.width * picture.height; ++i) {
            const uint8_t* p = &rgba[i * 4];
            // With the chunk the byte is the alpha of the pixel's palette entry. Without it the
            // luminance is stored, not a constant 255.
            ASSERT_EQ(image->getData()[i], withAlpha ? p[3] : luminance(p[0], p[1], p[2])) << i;
        }
    }
}

TEST(PNGLoader, NoVolumesAndNoCompressedFormats)
{
    // A sound file, so the refusals below stem from the request and not from the data.
    const std::vector<uint8_t> bytes = ImgTest::encodePNG(ImgTest::makePNGPicture(4, 4, PNG_COLOR_TYPE_RGB, 8));
    EXPECT_FALSE(ImageLoaderPNG().load3D(ImgTest::makeResource("t.png", bytes), RGB));
    // A compressed format has no pixels to convert into; an image claiming one would
    // promise texture data it does not hold.
    for (int32_t format : {int32_t(DXT1), int32_t(DXT5), 14, -1})
        EXPECT_FALSE(load2D(bytes, format)) << format;
}

// --- damaged files ---

std::vector<uint8_t> validFile(bool interlaced = false)
{
    // Small and not interlaced by default. It has four bytes a pixel, so each row is 9 * 4 = 36
    // bytes plus one filter byte before compression.
    return ImgTest::encodePNG(ImgTest::makePNGPicture(9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, interlaced));
}

using ImgTest::insertChunk;
using ImgTest::put32BE;

// The PNG signature takes the first 8 bytes. A chunk is a 4-byte length, a 4-byte type, its data
// and a 4-byte CRC, so from here the width is at +8, the height at +12, the bit depth at +16 and
// the colour type at +17.
constexpr size_t ihdr = 8;  // offset of the IHDR chunk
// IHDR has 13 bytes of data, which gives 8 + 4 + 4 + 13 + 4 = 33.
constexpr size_t idat = 33; // offset of the first chunk after IHDR (the writer puts IDAT there)

// A plain function pointer, so a case can only be a lambda without captures; everything it needs
// must come from the constants above or from the bytes.
struct DamageCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class PNGDamaged : public testing::TestWithParam<DamageCase> {};

TEST_P(PNGDamaged, YieldsNoImage)
{
    std::vector<uint8_t> bytes = validFile();
    // Guards the fixed offset: if the writer put another chunk first, the image data cases would
    // damage the wrong bytes and might pass for the wrong reason.
    ASSERT_EQ(std::string(bytes.begin() + idat + 4, bytes.begin() + idat + 8), "IDAT");
    GetParam().damage(bytes);
    EXPECT_FALSE(load2D(bytes, RGBA));
    // Both entry points get the same damaged bytes, since a refusal in one does not show that the
    // other refuses too.
    EXPECT_FALSE(ImageLoaderPNG().load1D(ImgTest::makeResource("t.png", bytes), RGB));
}

// Cases that call fixChunkCRC make the checksum match the altered value, so the checksum cannot be
// what rejects them; HeaderCRC and ImageDataCRC leave it stale on purpose. With 60000 rows of 37
// bytes the header claims 2,220,000 bytes, more than deflate, at roughly 1032 to 1, can yield from
// so small a stream. 0x7FFFFFF0 is 15 below the largest chunk length PNG allows, so the length is
// legal in itself. Renaming IDAT to JDAT keeps the capital first letter, which marks an unknown
// chunk as one a decoder may not skip.
INSTANTIATE_TEST_SUITE_P(
    Files, PNGDamaged,
    testing::Values(
        DamageCase{"WrongSignature", [](auto& b) { b[1] = 'p'; }},
        DamageCase{"HeaderCRC", [](auto& b) { b[ihdr + 8] ^= 1; }},
        DamageCase{"ZeroWidth", [](auto& b) { put32BE(b, ihdr + 8, 0), ImgTest::fixChunkCRC(b, ihdr); }},
        DamageCase{"ZeroHeight", [](auto& b) { put32BE(b, ihdr + 12, 0), ImgTest::fixChunkCRC(b, ihdr); }},
        DamageCase{"HundredThousandSquared",
                   [](auto& b) { put32BE(b, ihdr + 8, 100000), put32BE(b, ihdr + 12, 100000), ImgTest::fixChunkCRC(b, ihdr); }},
        DamageCase{"MoreRowsThanDeflateCanHold", [](auto& b) { put32BE(b, ihdr + 12, 60000), ImgTest::fixChunkCRC(b, ihdr); }},
        DamageCase{"BitDepthThree", [](auto& b) { b[ihdr + 16] = 3, ImgTest::fixChunkCRC(b, ihdr); }},
        DamageCase{"ColourTypeFive", [](auto& b) { b[ihdr + 17] = 5, ImgTest::fixChunkCRC(b, ihdr); }},
        DamageCase{"ImageDataCRC", [](auto& b) { b[idat + 10] ^= 0x55; }},
        DamageCase{"ImageDataStream", [](auto& b) { b[idat + 8] ^= 0xFF, ImgTest::fixChunkCRC(b, idat); }},
        DamageCase{"ImageDataLengthHuge", [](auto& b) { put32BE(b, idat, 0x7FFFFFF0); }},
        DamageCase{"ImageDataChunkRenamed", [](auto& b) { b[idat + 4] = 'J'; }},
        // A text chunk claiming almost 2 GB: nothing may be allocated for it.
        DamageCase{"TextChunkLengthHuge", [](auto& b) { insertChunk(b, idat, "tEXt", 0x7FFFFFF0, "Comment"); }},
        DamageCase{"FileEndsInsideHugeTextChunk",
                   [](auto& b) { insertChunk(b, idat, "tEXt", 0x7FFFFFF0, "Comment"), b.resize(77); }},
        DamageCase{"CompressedTextLengthHuge", [](auto& b) { insertChunk(b, idat, "zTXt", 0x7FFFFFF0, "Comment"); }},
        DamageCase{"ColourProfileLengthHuge", [](auto& b) { insertChunk(b, idat, "iCCP", 0x7FFFFFF0, "ICC"); }}),
    ImgTest::CaseName());

// Cut anywhere, a file gives no image, or (when only the trailing chunk is lost) the
// picture it still holds in full.
TEST(PNGLoader, EveryTruncationGivesNoImageOrTheWholePicture)
{
    // Interlaced files matter here because an early cut can leave a picture of full size with only
    // its coarse passes filled in; that must not be returned as an image.
    for (bool interlaced : {false, true}) {
        const PNGPicture picture = ImgTest::makePNGPicture(9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, interlaced);
        const std::vector<uint8_t> bytes = ImgTest::encodePNG(picture);
        const std::vector<uint8_t> rgba = ImgTest::expectedRGBA(picture);
        for (size_t length = 0; length < bytes.size(); ++length) {
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
            const auto image = Core::refCast<Image2D>(load2D(cut, RGBA));
            if (image) {
                // IEND has no data, so it is 4 + 4 + 4 = 12 bytes long. A cut that removes more
                // than that reaches into the chunk before it, and no image may come back.
                EXPECT_GE(length, bytes.size() - 12) << "only IEND may be missing";
                EXPECT_EQ(0, std::memcmp(image->getData(), rgba.data(), rgba.size()));
            }
            // Either outcome is accepted, so the result is ignored; the call only has to return
            // for each length without crashing or throwing.
            ImageLoaderPNG().load1D(ImgTest::makeResource("t.png", cut), LUMINANCE);
        }
    }
}

TEST(PNGLoader, ResourceWithoutDataGivesNoImage)
{
    // A resource object that was never given data and a null reference are separate conditions,
    // and the loader must answer both with a null image.
    EXPECT_FALSE(ImageLoaderPNG().load2D(Core::Ref<Core::Resource>(new Core::Resource()), RGB));
    EXPECT_FALSE(ImageLoaderPNG().load2D(nullptr, RGB));
}

} // namespace
