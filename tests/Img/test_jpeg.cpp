// JPEG pictures (baseline, progressive, grey) encoded with libjpeg at run time, decoded
// through the JPEG loader into every pixel format; and damaged files.
#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/ImageLoaderJPEG.h"
#include "Img/PixelConversion.h"
#include "Img/PixelFormat.h"
#include "JPEGWriter.h"
#include "TestResource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>

using namespace Img;
using ImgTest::JPEGPicture;

namespace {

// Encodes small pictures with libjpeg, hands the bytes to ImageLoaderJPEG as in-memory resources
// and checks what comes back. For sound pictures the JPEGPictures fixture builds the source and
// its encoding anew for each test. JPEG is lossy, so only the RGB decode is compared with the
// source, within a tolerance. That decode then serves as the exact reference for the other pixel
// formats. The damage tests encode a sound file, overwrite bytes at offsets counted from a marker
// that findMarker locates, and expect a null image with nothing on stderr.
Core::Ref<Image2D> load2D(const std::vector<uint8_t>& bytes, int32_t format)
{
    return Core::refCast<Image2D>(ImageLoaderJPEG().load2D(ImgTest::makeResource("t.jpg", bytes), format));
}

// GoogleTest finds PrintTo by argument-dependent lookup, so a failing case is reported by its name
// instead of as a dump of its bytes.
struct PictureCase {
    const char* name;
    int components;
    bool progressive;
    friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
};

class JPEGPictures : public testing::TestWithParam<PictureCase> {
protected:
    void SetUp() override
    {
        // Neither side is a multiple of the 8-sample JPEG block (37 = 4 * 8 + 5, 21 = 2 * 8 + 5),
        // so the blocks on the right and bottom edges are only partly used and a decoder has to
        // crop them.
        picture = ImgTest::makeJPEGPicture(37, 21, GetParam().components, GetParam().progressive);
        bytes = ImgTest::encodeJPEG(picture);
    }
    // Red, green, blue of the source pixel (grey repeated three times).
    const uint8_t* sourceRGB(size_t i, uint8_t (&rgb)[3]) const
    {
        // Samples are interleaved, so pixel 5 starts at byte 15 of a colour picture but at byte 5
        // of a grey one.
        const uint8_t* p = &picture.pixels[i * picture.components];
        for (int c = 0; c < 3; ++c)
            rgb[c] = picture.components == 3 ? p[c] : p[0];
        return rgb;
    }

    JPEGPicture picture;
    std::vector<uint8_t> bytes;
};

TEST_P(JPEGPictures, DecodeCloseToWhatWasEncoded)
{
    const auto image = load2D(bytes, RGB);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->getWidth(), 37);
    ASSERT_EQ(image->getHeight(), 21);
    int worst = 0;
    long total = 0;
    for (size_t i = 0; i < size_t(37 * 21); ++i) {
        uint8_t rgb[3];
        sourceRGB(i, rgb);
        for (int c = 0; c < 3; ++c) {
            const int difference = std::abs(int(image->getData()[i * 3 + c]) - int(rgb[c]));
            worst = std::max(worst, difference);
            total += difference;
        }
    }
    // Two bounds work together over 37 * 21 * 3 = 2331 samples. The maximum catches a few badly
    // wrong pixels, while the mean catches a slight shift everywhere: every sample being off by 3
    // would pass the first bound and fail the second.
    EXPECT_LE(worst, 12);
    EXPECT_LT(double(total) / (37 * 21 * 3), 2.0);
}

TEST_P(JPEGPictures, EveryFormatIsTheConversionOfTheRGBDecode)
{
    const auto rgb = load2D(bytes, RGB);
    ASSERT_TRUE(rgb);
    // Walks the numeric values from RED to BGRA, so each value in that range has to be one the
    // loader can produce. The reference is the loader's own RGB decode, which carries the same
    // coding loss, so the pixels must match exactly.
    for (int32_t format = RED; format <= BGRA; ++format) {
        const auto image = load2D(bytes, format);
        ASSERT_TRUE(image) << format;
        ASSERT_EQ(image->getFormat(), format);
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 37; ++x)
                ASSERT_EQ(image->getPixel(x, y), convertRGBPixel(rgb->getData() + (y * 37 + x) * 3, format))
                    << "format " << format << " pixel " << x << "," << y;
    }
}

TEST_P(JPEGPictures, FirstRowAsOneDimensionalImage)
{
    // Row 0 of the two-dimensional decode is the reference for the one-dimensional load, again
    // free of any tolerance.
    const auto picture2D = load2D(bytes, RGBA);
    for (int32_t format : {RGBA, RGB, LUMINANCE}) {
        const auto row = Core::refCast<Image1D>(ImageLoaderJPEG().load1D(ImgTest::makeResource("t.jpg", bytes), format));
        ASSERT_TRUE(row);
        ASSERT_EQ(row->getWidth(), 37);
        for (int32_t x = 0; x < 37; ++x) {
            // getPixel returns one packed value, so it is split into bytes before being converted
            // again. Elsewhere convertRGBPixel is given pixels of three bytes, so the fourth byte
            // here plays no part in the result.
            uint8_t rgba[4];
            unpackRGBA(picture2D->getPixel(x, 0), rgba[0], rgba[1], rgba[2], rgba[3]);
            ASSERT_EQ(row->getPixel(x), convertRGBPixel(rgba, format)) << "format " << format << " column " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JPEGPictures,
                         testing::Values(PictureCase{"Baseline", 3, false}, PictureCase{"Progressive", 3, true},
                                         PictureCase{"Grey", 1, false}, PictureCase{"GreyProgressive", 1, true}),
                         ImgTest::CaseName());

TEST(JPEGConversion, LuminanceForOneByteFormats)
{
    // Pure red has the luminance 54. The one-byte formats, ALPHA included, hold just that, and
    // LUMINANCE_ALPHA holds it in both bytes: 54 * 256 + 54 = 13878. In BGRA the red lands in the
    // highest byte and an opaque alpha of 255 in the lowest. A compressed format converts to 0.
    const uint8_t red[] = {255, 0, 0};
    for (int32_t format : {ALPHA, LUMINANCE, INTENSITY})
        EXPECT_EQ(convertRGBPixel(red, format), 54u) << format;
    EXPECT_EQ(convertRGBPixel(red, LUMINANCE_ALPHA), (54u << 8) | 54u);
    EXPECT_EQ(convertRGBPixel(red, BGRA), 0xFF0000FFu);
    EXPECT_EQ(convertRGBPixel(red, DXT3), 0u);
}

TEST(JPEGLoader, GreyPicturesArriveAsEqualRedGreenBlue)
{
    // The file has one component, yet the image asked for has three bytes a pixel, so the loader
    // must spread the grey sample over all of them.
    const std::vector<uint8_t> bytes = ImgTest::encodeJPEG(ImgTest::makeJPEGPicture(16, 8, 1));
    const auto image = load2D(bytes, RGB);
    ASSERT_TRUE(image);
    for (int i = 0; i < 16 * 8; ++i) {
        const uint8_t* p = image->getData() + i * 3;
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << i;
    }
}

TEST(JPEGLoader, NoVolumesAndNoCompressedFormats)
{
    // The file is sound and RGB is a supported format, so the null from load3D is due to the call
    // alone. The casts below give the braced list the single element type it needs.
    const std::vector<uint8_t> bytes = ImgTest::encodeJPEG(ImgTest::makeJPEGPicture(8, 8, 3));
    EXPECT_FALSE(ImageLoaderJPEG().load3D(ImgTest::makeResource("t.jpg", bytes), RGB));
    for (int32_t format : {int32_t(DXT1), int32_t(DXT5), 14, -1})
        EXPECT_FALSE(load2D(bytes, format)) << format;
}

TEST(JPEGLoader, TruncatedFileDecodesAsIfComplete)
{
    const std::vector<uint8_t> bytes = ImgTest::encodeJPEG(ImgTest::makeJPEGPicture(64, 64, 3));
    // Keeps the first three quarters of the file, headers included, so the size is still known.
    // Only the size is checked, because the pixels of the lost part cannot be predicted.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() * 3 / 4));
    const auto image = load2D(cut, RGB);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 64);
    EXPECT_EQ(image->getHeight(), 64);
}

// Cut anywhere, a file gives no image or a picture of the encoded size.
TEST(JPEGLoader, EveryTruncationGivesNoImageOrTheWholeSize)
{
    for (bool progressive : {false, true}) {
        const std::vector<uint8_t> bytes = ImgTest::encodeJPEG(ImgTest::makeJPEGPicture(24, 16, 3, progressive));
        for (size_t length = 0; length < bytes.size(); ++length) {
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
            if (const auto image = load2D(cut, RGBA)) {
                EXPECT_EQ(image->getWidth(), 24);
                EXPECT_EQ(image->getHeight(), 16);
            }
            // The result is dropped on purpose, as either outcome is allowed. The call is there so
            // that a crash or an exception at some length fails the test.
            ImageLoaderJPEG().load1D(ImgTest::makeResource("t.jpg", cut), LUMINANCE);
        }
    }
}

// --- damaged files ---

size_t findMarker(const std::vector<uint8_t>& bytes, uint8_t marker)
{
    // Testing i + 1 against the size, not i against size() - 1, keeps an empty vector from
    // wrapping the unsigned bound. The first match wins, and a missing marker is reported as
    // bytes.size().
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker)
            return i;
    return bytes.size();
}

void put16BE(std::vector<uint8_t>& bytes, size_t offset, uint16_t value)
{
    // JPEG stores its 16-bit fields high byte first, so 65000 (0xFDE8) is written as FD, E8. Both
    // bytes must already exist, since the vector is not grown.
    bytes[offset] = uint8_t(value >> 8);
    bytes[offset + 1] = uint8_t(value);
}

// Marker of a baseline frame; a progressive file uses 0xC2 instead, so searches for this one need
// a picture encoded as baseline. Counted from the 0xFF, the segment length is at +2, the height at
// +5, the width at +7 and the number of components at +9.
constexpr uint8_t startOfFrame = 0xC0;

// The damage is a plain function pointer, so the lambdas in the table must not capture anything.
struct DamageCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class JPEGDamaged : public testing::TestWithParam<DamageCase> {};

TEST_P(JPEGDamaged, YieldsNoImage)
{
    std::vector<uint8_t> bytes = ImgTest::encodeJPEG(ImgTest::makeJPEGPicture(32, 32, 3));
    // Checked before the damage, because many of the cases write at offsets from this marker.
    ASSERT_LT(findMarker(bytes, startOfFrame), bytes.size());
    GetParam().damage(bytes);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load2D(bytes, RGB));
    EXPECT_FALSE(ImageLoaderJPEG().load1D(ImgTest::makeResource("t.jpg", bytes), RGBA));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "libjpeg's messages are kept quiet";
}

// Corrupt entropy-coded data is only a warning to libjpeg: the picture still decodes, and
// nothing is printed for it.
TEST(JPEGLoader, CorruptDataDecodesQuietly)
{
    std::vector<uint8_t> bytes = ImgTest::encodeJPEG(ImgTest::makeJPEGPicture(64, 64, 3));
    // 0xDA starts the scan. With three components its header takes 14 bytes, so offset 30 lies 16
    // bytes into the coded data, and the assertion keeps both writes inside the file.
    const size_t scan = findMarker(bytes, 0xDA);
    ASSERT_LT(scan + 40, bytes.size());
    std::memset(bytes.data() + scan + 30, 0xFF, 1); // a marker prefix inside the coded data
    bytes[scan + 31] = 0xD3;                         // an unexpected restart marker
    testing::internal::CaptureStderr();
    const auto image = load2D(bytes, RGB);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 64);
}

// Most cases change one header field and leave the rest valid. The Huffman case starts at +5,
// after the marker, length and table class, where the 16 code counts lie; sixteen times 255 claims
// 4080 codes, far over the 256 a table may have.
INSTANTIATE_TEST_SUITE_P(
    Files, JPEGDamaged,
    testing::Values(
        DamageCase{"WrongSignature", [](auto& b) { b[1] = 0xD9; }},
        DamageCase{"NotAJPEGAtAll", [](auto& b) { b.assign(100, 0x42); }},
        DamageCase{"Empty", [](auto& b) { b.clear(); }},
        DamageCase{"ZeroHeight", [](auto& b) { put16BE(b, findMarker(b, startOfFrame) + 5, 0); }},
        DamageCase{"ZeroWidth", [](auto& b) { put16BE(b, findMarker(b, startOfFrame) + 7, 0); }},
        DamageCase{"HugeSides",
                   [](auto& b) {
                       // 65000 fits the 16-bit field and stays under libjpeg's own limit of 65500,
                       // so that limit does not stop it. The two sides together claim
                       // 4,225,000,000 pixels.
                       put16BE(b, findMarker(b, startOfFrame) + 5, 65000);
                       put16BE(b, findMarker(b, startOfFrame) + 7, 65000);
                   }},
        DamageCase{"MorePixelsThanTheDataCanCode",
                   [](auto& b) { put16BE(b, findMarker(b, startOfFrame) + 5, 65000); }},
        DamageCase{"UnsupportedFrameType", [](auto& b) { b[findMarker(b, startOfFrame) + 1] = 0xC3; }},
        DamageCase{"FrameLengthTooShort", [](auto& b) { put16BE(b, findMarker(b, startOfFrame) + 2, 3); }},
        DamageCase{"QuantTableLengthZero", [](auto& b) { put16BE(b, findMarker(b, 0xDB) + 2, 0); }},
        DamageCase{"HuffmanTableCorrupt", [](auto& b) { std::memset(b.data() + findMarker(b, 0xC4) + 5, 0xFF, 16); }},
        DamageCase{"TwelveComponents", [](auto& b) { b[findMarker(b, startOfFrame) + 9] = 12; }}),
    ImgTest::CaseName());

// A progressive file that revisits the picture 190 times (one scan per coefficient and
// colour) is refused; the same picture in 64 scans still decodes.
std::vector<uint8_t> encodeWithScans(bool oneScanPerCoefficient)
{
    const JPEGPicture picture = ImgTest::makeJPEGPicture(16, 16, 3);
    std::vector<jpeg_scan_info> scans;
    // Progressive JPEG requires the DC coefficient first, and only DC scans may combine
    // components. Each AC scan below therefore names a single component.
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int component = 0; component < 3; ++component) {
        if (oneScanPerCoefficient) {
            for (int k = 1; k < 64; ++k)
                scans.push_back({1, {component, 0, 0, 0}, k, k, 0, 0});
        } else {
            // Bands of three coefficients run from 1-3 to 61-63, which is 21 scans per component
            // and 1 + 3 * 21 = 64 in all. One coefficient per scan gives 1 + 3 * 63 = 190.
            for (int k = 1; k < 64; k += 3)
                scans.push_back({1, {component, 0, 0, 0}, k, std::min(k + 2, 63), 0, 0});
        }
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer of size zero makes libjpeg allocate the output itself, and the
    // caller has to free it.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space to be set, and clears any scan script, so scan_info must be assigned
    // after it. The scans vector must then outlive the compression, since libjpeg keeps only the
    // pointer.
    jpeg_set_defaults(&info);
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.pixels.data() + info.next_scanline * picture.width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // The out and size variables are final only after this call, and destroying the compressor
    // does not free the buffer, so it is copied and then freed below.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

TEST(JPEGLoader, EndlessProgressiveScansAreRefused)
{
    // The accepted file has the same pixels and also uses a custom scan script, so the refusal of
    // the other one comes down to its number of scans.
    EXPECT_TRUE(load2D(encodeWithScans(false), RGB));
    EXPECT_FALSE(load2D(encodeWithScans(true), RGB));
}

} // namespace
