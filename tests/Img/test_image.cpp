// Pixel formats, packed pixel values, bounds of the three image kinds and cube-map faces.
#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/Image3D.h"
#include "Img/ImageCubeMap.h"
#include "Img/PixelFormat.h"
#include "TestResource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace Img;

namespace {

// Checks how pixel values are packed into bytes and where those bytes lie in 1D, 2D and 3D images,
// then which faces a cube map accepts. The image tests create an image, write through setPixel or
// straight into getData, and read back through the other route, so an error shared by both
// accessors still shows. Out-of-range coordinates read as zero and write nothing, while oversized
// volumes and unusable cube faces throw and leave the object as it was.
TEST(PixelFormat, BytesPerPixelFollowTheFormatTable)
{
    // Indexed by the format value itself, so the order of the format constants matters. The zeros
    // at the end belong to compressed formats, whose smallest unit is a block rather than a pixel.
    const int32_t expected[] = {1, 1, 1, 1, 1, 1, 2, 3, 4, 3, 4, 0, 0, 0};
    for (int32_t format = 0; format <= DXT5; ++format)
        EXPECT_EQ(Image::getBytesPerPixel(format), expected[format]) << "format " << format;
    // One past the table and one before it: both answer 0 instead of reading outside it.
    EXPECT_EQ(Image::getBytesPerPixel(14), 0);
    EXPECT_EQ(Image::getBytesPerPixel(-1), 0);
    EXPECT_EQ(getBlockSize(DXT1), 8);
    EXPECT_EQ(getBlockSize(DXT3), 16);
    EXPECT_EQ(getBlockSize(DXT5), 16);
}

TEST(PixelFormat, LevelSizeRoundsCompressedBlocksUp)
{
    // 256 / 4 is 64 blocks each way, and 64 * 64 * 8 bytes is 32768.
    EXPECT_EQ(getLevelSize(256, 256, DXT1), 32768u);
    EXPECT_EQ(getLevelSize(1, 1, DXT1), 8u);
    // 6 and 5 pixels both round up to 2 blocks, so 4 blocks are needed, where plain division would
    // give 1.
    EXPECT_EQ(getLevelSize(6, 5, DXT5), 4u * 16u);
    EXPECT_EQ(getLevelSize(3, 2, RGB), 18u);
    EXPECT_EQ(getLevelSize(3, 2, 99), 0u);
}

TEST(PixelFormat, LuminanceAndAlphaScaleTruncate)
{
    // The single-channel results below, 54 + 182 + 19, add up to 255, in step with white keeping
    // its full value.
    EXPECT_EQ(luminance(255, 255, 255), 255u);
    EXPECT_EQ(luminance(1, 1, 1), 1u);
    EXPECT_EQ(luminance(255, 0, 0), 54u);
    EXPECT_EQ(luminance(0, 255, 0), 182u);
    EXPECT_EQ(luminance(0, 0, 255), 19u);
    EXPECT_EQ(scaleByAlpha(255, 128), 128u);
    // 100 * 254 / 255 is about 99.6, so rounding to nearest would give 100 here.
    EXPECT_EQ(scaleByAlpha(100, 254), 99u);
}

TEST(PixelFormat, UnpackRGBASplitsMostSignificantFirst)
{
    uint8_t r, g, b, a;
    unpackRGBA(0x11223344u, r, g, b, a);
    EXPECT_EQ(r, 0x11);
    EXPECT_EQ(g, 0x22);
    EXPECT_EQ(b, 0x33);
    EXPECT_EQ(a, 0x44);
}

struct PackingCase {
    const char* name;
    int32_t format;
    std::vector<uint8_t> stored;  // bytes of one pixel
    uint32_t value;               // packed value of those bytes
    std::vector<uint8_t> written; // bytes that setPixel(0x11223344) stores
    // GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const PackingCase& c, std::ostream* os) { *os << c.name; }
};

class Packing : public testing::TestWithParam<PackingCase> {};

TEST_P(Packing, ReadsAndWritesBytesInMemoryOrder)
{
    const PackingCase& c = GetParam();
    Core::Ref<Image2D> image(new Image2D());
    image->create(2, 1, c.format);
    // Fatal on mismatch, because the copy below relies on the stored bytes being exactly one pixel
    // long.
    ASSERT_EQ(image->getBytesPerPixel(), int32_t(c.stored.size()));
    std::memcpy(image->getData(), c.stored.data(), c.stored.size());
    EXPECT_EQ(image->getPixel(0, 0), c.value);

    // Narrow formats keep the low bytes of the value: one byte stores 0x44, two bytes store 0x33,
    // 0x44.
    image->setPixel(1, 0, 0x11223344u);
    const uint8_t* second = image->getData() + c.stored.size();
    EXPECT_EQ(std::vector<uint8_t>(second, second + c.written.size()), c.written);
    EXPECT_EQ(image->getPixel(0, 0), c.value) << "the neighbour must be untouched";
}

// The BGR and BGRA cases expect the same numbers as RGB and RGBA: the packed value follows memory
// order, not channel meaning.
INSTANTIATE_TEST_SUITE_P(Formats, Packing,
                         testing::Values(PackingCase{"Luminance", LUMINANCE, {0x80}, 0x80, {0x44}},
                                         PackingCase{"Alpha", ALPHA, {0x07}, 0x07, {0x44}},
                                         PackingCase{"LuminanceAlpha", LUMINANCE_ALPHA, {0x80, 0xFF}, 0x80FF, {0x33, 0x44}},
                                         PackingCase{"RGB", RGB, {0x11, 0x22, 0x33}, 0x112233, {0x22, 0x33, 0x44}},
                                         PackingCase{"BGRIsNotSwapped", BGR, {0x11, 0x22, 0x33}, 0x112233, {0x22, 0x33, 0x44}},
                                         PackingCase{"RGBA", RGBA, {1, 2, 3, 4}, 0x01020304, {0x11, 0x22, 0x33, 0x44}},
                                         PackingCase{"BGRAIsNotSwapped", BGRA, {1, 2, 3, 4}, 0x01020304, {0x11, 0x22, 0x33, 0x44}}),
                         ImgTest::CaseName());

TEST(Image2D, OutsideReadsZeroAndWritesNothing)
{
    Core::Ref<Image2D> image(new Image2D());
    image->create(3, 2, RGB);
    std::memset(image->getData(), 0xAB, 18);
    // Each point is one step past one edge. (3, 0) matters most: its offset, 9 bytes, is that of
    // pixel (0, 1), so a missing x check would silently hit the next row.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        EXPECT_EQ(image->getPixel(x, y), 0u) << x << "," << y;
        image->setPixel(x, y, 0x010203);
    }
    for (int i = 0; i < 18; ++i)
        ASSERT_EQ(image->getData()[i], 0xAB) << "byte " << i;
    EXPECT_EQ(image->getPixel(2, 1), 0xABABABu);
}

TEST(Image2D, CreateZeroesAndRowsFollowWithoutGaps)
{
    Core::Ref<Image2D> image(new Image2D());
    image->create(3, 2, LUMINANCE_ALPHA);
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(image->getData()[i], 0);
    image->setPixel(1, 1, 0xBEEF);
    // Pixel (1, 1) is pixel 4, at bytes 8 and 9. Rows of 6 bytes padded to 8 would put it at byte
    // 10 instead.
    EXPECT_EQ(image->getData()[(1 + 1 * 3) * 2], 0xBE);
    EXPECT_EQ(image->getData()[(1 + 1 * 3) * 2 + 1], 0xEF);
}

TEST(Image, WithoutArrayOrPixelsReadsZero)
{
    Core::Ref<Image2D> empty(new Image2D());
    EXPECT_EQ(empty->getPixel(0, 0), 0u);
    // Writing to an image that was never created is ignored and does not allocate an array.
    empty->setPixel(0, 0, 1);
    EXPECT_EQ(empty->getData(), nullptr);

    Core::Ref<Image2D> compressed(new Image2D());
    compressed->create(4, 4, DXT1);
    EXPECT_EQ(compressed->getBytesPerPixel(), 0);
    // With 0 bytes per pixel there is no single pixel to address, so the write is dropped even
    // though the coordinates are inside.
    compressed->setPixel(1, 1, 0xFFFFFFFFu);
    EXPECT_EQ(compressed->getPixel(1, 1), 0u);
}

TEST(Image1D, PixelXIsAtXTimesBytesPerPixel)
{
    Core::Ref<Image1D> image(new Image1D());
    image->create(4, RGBA);
    image->setPixel(2, 0xA1B2C3D4u);
    // Pixel 2 starts at byte 2 * 4 = 8, with the most significant byte first and the last one at
    // byte 11.
    EXPECT_EQ(image->getData()[8], 0xA1);
    EXPECT_EQ(image->getData()[11], 0xD4);
    EXPECT_EQ(image->getPixel(2), 0xA1B2C3D4u);
    EXPECT_EQ(image->getPixel(4), 0u);
    EXPECT_EQ(image->getPixel(-1), 0u);
}

TEST(Image3D, VoxelsLieSliceAfterSlice)
{
    Core::Ref<Image3D> volume(new Image3D());
    volume->create(4, 4, 4, LUMINANCE);
    volume->setPixel(1, 2, 3, 0x57);
    volume->setPixel(0, 1, 0, 0x04);
    volume->setPixel(0, 0, 1, 0x10);
    // The index is x + y * 4 + z * 16, here 1 + 8 + 48 = 57 in decimal; the stored 0x57 is only a
    // marker value.
    EXPECT_EQ(volume->getData()[57], 0x57);
    EXPECT_EQ(volume->getData()[4], 0x04);
    EXPECT_EQ(volume->getData()[16], 0x10);
    EXPECT_EQ(volume->getPixel(1, 2, 3), 0x57u);
    EXPECT_EQ(volume->getPixel(0, 0, 4), 0u);
    volume->setPixel(4, 0, 0, 0xFF); // would land on (0, 1, 0) if x were not checked
    EXPECT_EQ(volume->getPixel(0, 1, 0), 0x04u);
}

// 2^30 cubed bytes wraps a 64-bit size to 0: an array that small would take every write.
TEST(Image3D, SizeBeyondTheAddressSpaceFailsBeforeAnythingChanges)
{
    Core::Ref<Image3D> volume(new Image3D());
    volume->create(2, 2, 2, RGB);
    EXPECT_THROW(volume->create(1 << 30, 1 << 30, 1 << 30, LUMINANCE), std::bad_alloc);
    // The old size and format must survive the failed create, since they describe the array that
    // is still in place.
    EXPECT_EQ(volume->getWidth(), 2);
    EXPECT_EQ(volume->getFormat(), RGB);
    // The last voxel of the old volume is still writable, so its 24 bytes were not released or
    // replaced.
    volume->setPixel(1, 1, 1, 0x0A0B0C);
    EXPECT_EQ(volume->getPixel(1, 1, 1), 0x0A0B0Cu);
}

Core::Ref<Image2D> makeFace(int32_t width, int32_t height, int32_t format)
{
    Core::Ref<Image2D> face(new Image2D());
    face->create(width, height, format);
    return face;
}

TEST(ImageCubeMap, FirstFaceFixesSizeAndFormat)
{
    Core::Ref<ImageCubeMap> cube(new ImageCubeMap());
    const Core::Ref<Image2D> first = makeFace(8, 8, RGBA);
    // Slot 3 is filled first on purpose: the size comes from whichever face arrives first, not
    // from slot 0.
    cube->setFace(3, first);
    EXPECT_EQ(cube->getWidth(), 8);
    EXPECT_EQ(cube->getHeight(), 8);
    EXPECT_EQ(cube->getFormat(), RGBA);
    EXPECT_EQ(cube->getFace(3), Core::Ref<Image>(first));
    EXPECT_EQ(cube->getFace(0), nullptr);
    EXPECT_EQ(first->getRefCount(), 2) << "the cube shares the face";
}

TEST(ImageCubeMap, RefusedFacesLeaveTheCubeAsItWas)
{
    Core::Ref<ImageCubeMap> cube(new ImageCubeMap());
    const Core::Ref<Image2D> first = makeFace(8, 8, RGB);
    cube->setFace(0, first);

    // Adds nothing to Image2D and is still refused, so the kind check asks for the exact type, not
    // for a base class.
    struct Derived : Image2D {};
    // The first two faces differ from 8 x 8 in one dimension each, so width and height must both
    // be compared.
    const std::pair<const char*, Core::Ref<Image>> refused[] = {
        {"CubeMap sides must have same size", makeFace(4, 8, RGB)},
        {"CubeMap sides must have same size", makeFace(8, 4, RGB)},
        {"CubeMap can only use 2D images", Core::Ref<Image>(new Image1D())},
        {"CubeMap can only use 2D images", Core::Ref<Image>(new Derived())},
        {"CubeMap can only use 2D images", Core::Ref<Image>(new ImageCubeMap())},
    };
    for (const auto& [message, face] : refused) {
        try {
            // Slot 0 is already taken, so the checks have to finish before the old face is
            // replaced.
            cube->setFace(0, face);
            ADD_FAILURE() << "accepted a face that should throw " << message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
        EXPECT_EQ(cube->getFace(0), Core::Ref<Image>(first));
        EXPECT_EQ(cube->getWidth(), 8);
    }
    // The face itself would fit, which leaves the index as the only reason to throw. Reading the
    // same index gives null instead.
    EXPECT_THROW(cube->setFace(6, makeFace(8, 8, RGB)), std::runtime_error);
    EXPECT_EQ(cube->getFace(6), nullptr);
}

TEST(ImageCubeMap, WrongKindIsRefusedEvenOnAnEmptyCube)
{
    Core::Ref<ImageCubeMap> cube(new ImageCubeMap());
    // An empty cube has no size to compare with, so the kind must be checked on its own, and a
    // refused face must not set the size.
    EXPECT_THROW(cube->setFace(0, Core::Ref<Image>(new Image1D())), std::runtime_error);
    EXPECT_EQ(cube->getWidth(), 0);
}

TEST(ImageCubeMap, FacesOfAnotherFormatButSameSizeAreAccepted)
{
    Core::Ref<ImageCubeMap> cube(new ImageCubeMap());
    cube->setFace(0, makeFace(2, 2, RGB));
    // setFace compares sizes only and the cube keeps reporting the first format. The stricter rule
    // for mixed formats belongs to the library's cube-map loading.
    cube->setFace(1, makeFace(2, 2, RGBA));
    EXPECT_EQ(cube->getFormat(), RGB);
}

} // namespace
