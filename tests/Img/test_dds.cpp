// DDS files of every supported layout, written by the test writer, and broken headers.
#include "DDSWriter.h"
#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/Image3D.h"
#include "Img/ImageCubeMap.h"
#include "Img/ImageLoaderDDS.h"
#include "Img/PixelFormat.h"
#include "TestResource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <typeinfo>

using namespace Img;
using ImgTest::DDSFile;
using ImgTest::makeDDS;

namespace {

// Selects the exact image class that a layout must produce, and with it the checks to run.
enum class Kind { Row, Picture, Volume, Cube };

struct LayoutCase {
    const char* name;
    DDSFile file;
    Kind kind;
    int32_t format;
    // Lets GoogleTest print the name instead of dumping the raw bytes of the struct.
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

// Changes only the header count; the caller must already have sized the pixels for all levels. 256
// x 256 in DXT1 with 9 levels needs 43704 bytes, from 32768 at level 0 down to three levels of 8.
DDSFile withMips(DDSFile file, uint32_t mips)
{
    file.mipCount = mips;
    return file;
}

DDSFile volume(uint32_t w, uint32_t h, uint32_t d, const std::string& fourCC, uint32_t bits)
{
    // A first description without pixels exists only so ddsFaceSize can size the second one.
    // makeDDS returns a fresh struct, so depth and caps2 are set again afterwards.
    DDSFile file = makeDDS(w, h, fourCC, bits, 0);
    file.depth = d;
    file.caps2 = ImgTest::ddsVolume;
    // ddsFaceSize ignores depth, so one slice is multiplied here: 8 x 8 at 8 bits with 4 slices is
    // 64 * 4 = 256 bytes. This holds because the volume has a single level.
    file = makeDDS(w, h, fourCC, bits, uint32_t(ImgTest::ddsFaceSize(file) * d));
    file.depth = d;
    file.caps2 = ImgTest::ddsVolume;
    return file;
}

DDSFile cube(uint32_t size, const std::string& fourCC, uint32_t bits, uint32_t mips)
{
    DDSFile file = makeDDS(size, size, fourCC, bits, 0);
    // Has to precede ddsFaceSize, which would otherwise count level 0 alone. With 8 x 8 in 32 bits
    // and 4 levels a face is 256 + 64 + 16 + 4 = 340 bytes, and six faces are 2040.
    file.mipCount = mips;
    file = makeDDS(size, size, fourCC, bits, uint32_t(ImgTest::ddsFaceSize(file) * 6));
    file.mipCount = mips;
    file.caps2 = ImgTest::ddsCubeMap;
    return file;
}

Core::Ref<Image> read(const DDSFile& file) { return readDDS(ImgTest::makeResource("t.dds", ImgTest::encodeDDS(file))); }

class DDSLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(DDSLayout, StoredBytesLandUnchangedInTheRightImage)
{
    const LayoutCase& c = GetParam();
    const Core::Ref<Image> image = read(c.file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFormat(), c.format);
    // The resource is called "t.dds", but the reader must not pass that name on to the image.
    EXPECT_TRUE(image->getName().empty());
    const std::vector<uint8_t>& pixels = c.file.pixels;
    const int32_t w = int32_t(c.file.width), h = int32_t(c.file.height);

    switch (c.kind) {
    case Kind::Row: {
        // The exact class is asserted before the static_cast, which would be undefined on another
        // type.
        ASSERT_TRUE(ImgTest::hasExactType<Image1D>(image));
        const auto& row = static_cast<const Image1D&>(*image);
        EXPECT_EQ(row.getWidth(), w);
        EXPECT_EQ(0, std::memcmp(row.getData(), pixels.data(), pixels.size()));
        break;
    }
    case Kind::Picture: {
        ASSERT_TRUE(ImgTest::hasExactType<Image2D>(image));
        const auto& picture = static_cast<const Image2D&>(*image);
        EXPECT_EQ(picture.getWidth(), w);
        EXPECT_EQ(picture.getHeight(), h);
        EXPECT_EQ(0, std::memcmp(picture.getData(), pixels.data(), pixels.size())) << "all levels, level 0 first";
        break;
    }
    case Kind::Volume: {
        ASSERT_TRUE(ImgTest::hasExactType<Image3D>(image));
        const auto& vol = static_cast<const Image3D&>(*image);
        EXPECT_EQ(vol.getWidth(), w);
        EXPECT_EQ(vol.getHeight(), h);
        EXPECT_EQ(vol.getDepth(), int32_t(c.file.depth));
        EXPECT_EQ(0, std::memcmp(vol.getData(), pixels.data(), pixels.size()));
        break;
    }
    case Kind::Cube: {
        ASSERT_TRUE(ImgTest::hasExactType<ImageCubeMap>(image));
        const auto& cubeMap = static_cast<const ImageCubeMap&>(*image);
        EXPECT_EQ(cubeMap.getWidth(), w);
        // The stride between faces covers all their levels, while the comparison below covers
        // level 0 only. For 64 x 64 DXT5 with 7 levels, face 2 starts at 2 * 5488 = 10976 and 4096
        // bytes are compared.
        const uint64_t faceBytes = ImgTest::ddsFaceSize(c.file);
        const uint64_t level0 = getLevelSize(c.file.width, c.file.height, c.format);
        for (int k = 0; k < 6; ++k) {
            const Core::Ref<Image> face = cubeMap.getFace(k);
            ASSERT_TRUE(face) << "face " << k;
            ASSERT_TRUE(ImgTest::hasExactType<Image2D>(face));
            const auto& side = static_cast<const Image2D&>(*face);
            EXPECT_EQ(side.getFormat(), c.format);
            EXPECT_EQ(0, std::memcmp(side.getData(), pixels.data() + k * faceBytes, level0)) << "face " << k;
        }
        break;
    }
    }
}

// The byte counts given to makeDDS follow from the layout. 5 x 3 in 24 bits is 45 bytes, so rows
// of 15 are not padded to a multiple of 4. 6 x 5 in DXT3 rounds up to 2 x 2 blocks of 16 bytes,
// which is 64. Height 1 is what turns a picture into a row, compressed or not.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DDSLayout,
    testing::Values(LayoutCase{"Row32Bit", makeDDS(4, 1, "", 32, 16), Kind::Row, RGBA},
                    LayoutCase{"RowDXT1", makeDDS(8, 1, "DXT1", 0, 16), Kind::Row, DXT1},
                    LayoutCase{"Picture24Bit", makeDDS(5, 3, "", 24, 45), Kind::Picture, RGB},
                    LayoutCase{"Picture8Bit", makeDDS(4, 4, "", 8, 16), Kind::Picture, INTENSITY},
                    LayoutCase{"PictureDXT1NineMips", withMips(makeDDS(256, 256, "DXT1", 0, 43704), 9),
                               Kind::Picture, DXT1},
                    LayoutCase{"PictureDXT3OddSize", makeDDS(6, 5, "DXT3", 0, 64), Kind::Picture, DXT3},
                    LayoutCase{"PictureDXT5", makeDDS(8, 8, "DXT5", 0, 64), Kind::Picture, DXT5},
                    LayoutCase{"Volume8Bit", volume(8, 8, 4, "", 8), Kind::Volume, INTENSITY},
                    LayoutCase{"VolumeDXT5", volume(8, 8, 2, "DXT5", 0), Kind::Volume, DXT5},
                    LayoutCase{"CubeDXT5", cube(64, "DXT5", 0, 1), Kind::Cube, DXT5},
                    LayoutCase{"CubeDXT5SevenMips", cube(64, "DXT5", 0, 7), Kind::Cube, DXT5},
                    LayoutCase{"CubeDXT1AllMips", cube(16, "DXT1", 0, 5), Kind::Cube, DXT1},
                    LayoutCase{"Cube24BitThreeMips", cube(4, "", 24, 3), Kind::Cube, RGB},
                    LayoutCase{"Cube32Bit", cube(2, "", 32, 0), Kind::Cube, RGBA}),
    ImgTest::CaseName());

TEST(DDSReader, CubeFacesStartAfterEveryLevelOfTheFaceBefore)
{
    const DDSFile file = cube(64, "DXT5", 0, 7);
    EXPECT_EQ(ImgTest::ddsFaceSize(file), 5488u);
    const Core::Ref<Image> image = read(file);
    const auto face1 = Core::refCast<Image2D>(static_cast<ImageCubeMap&>(*image).getFace(1));
    ASSERT_TRUE(face1);
    // 5616 is the header of 128 plus one face of 5488. The pattern holds 38 there but 17 at 128 +
    // 4096, so a reader that skipped only level 0 of the first face would fail.
    EXPECT_EQ(face1->getData()[0], ImgTest::encodeDDS(file)[5616]);
}

TEST(DDSReader, TheFileDecidesWhateverTheLoaderSlotAndFormat)
{
    const auto resource = ImgTest::makeResource("t.dds", ImgTest::encodeDDS(withMips(makeDDS(256, 256, "DXT1", 0, 43704), 9)));
    ImageLoaderDDS loader;
    // Each slot is asked with a format that does not match the file, and all must still return the
    // same 2D DXT1 image.
    for (const Core::Ref<Image>& image :
         {loader.load1D(resource, RGBA), loader.load2D(resource, LUMINANCE), loader.load3D(resource, 99)}) {
        ASSERT_TRUE(ImgTest::hasExactType<Image2D>(image));
        EXPECT_EQ(image->getFormat(), DXT1);
        EXPECT_EQ(static_cast<Image2D&>(*image).getWidth(), 256);
    }
}

TEST(DDSReader, CubeFlagInTheFirstCapsFieldIsNotACubeMap)
{
    std::vector<uint8_t> bytes = ImgTest::encodeDDS(makeDDS(4, 4, "", 32, 64));
    // The field is little-endian, so 0x02 in its second byte is 0x200.
    bytes[108 + 1] |= 0x02; // 0x200 in caps, not caps2
    const Core::Ref<Image> image = readDDS(ImgTest::makeResource("t.dds", bytes));
    EXPECT_TRUE(ImgTest::hasExactType<Image2D>(image));
}

TEST(DDSReader, PitchAndLinearSizeAreNotConsulted)
{
    const DDSFile file = makeDDS(4, 4, "", 24, 48);
    std::vector<uint8_t> bytes = ImgTest::encodeDDS(file);
    // The true pitch is 4 * 3 = 12. A reader relying on the field would find far too little data
    // instead of the 48 bytes checked below.
    std::memset(bytes.data() + 20, 0xFF, 4); // pitch claims 4 GB per row
    const auto image = Core::refCast<Image2D>(readDDS(ImgTest::makeResource("t.dds", bytes)));
    ASSERT_TRUE(image);
    EXPECT_EQ(0, std::memcmp(image->getData(), file.pixels.data(), 48));
}

struct BrokenCase {
    const char* name;
    // Edits the encoded file in place and may also shorten or empty it.
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message; // start of the expected error text
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

// Same byte order as the writer's helper, which is private to its own source file.
void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

class DDSBroken : public testing::TestWithParam<BrokenCase> {};

// Every case damages one valid 8 x 8 RGBA cube map with four levels per face.
TEST_P(DDSBroken, ThrowsAClearError)
{
    // Six faces of 340 bytes make 2040 bytes of pixels and a file of 2168, the size the cases are
    // measured against.
    std::vector<uint8_t> bytes = ImgTest::encodeDDS(cube(8, "", 32, 4));
    GetParam().damage(bytes);
    try {
        readDDS(ImgTest::makeResource("t.dds", bytes));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 matches only at the start, so the rest of the message may vary. An
        // exception of another type is not caught and fails the test.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0u) << e.what();
    }
}

const char* const tooShort = "DDS file too short";
const char* const badSize = "DDS file has";

// The cases separate sizes refused outright from sizes the data cannot fill: sides of 100000 are a
// bad size, while 60000 gets as far as the data check. Forty mip levels add 36 levels of 4 bytes
// to each face, 484 instead of 340. A volume of depth 100 needs 25600 bytes for level 0, and a 64
// x 64 picture 16384, both beyond 2040. An empty file must fail the signature test, not the length
// test.
INSTANTIATE_TEST_SUITE_P(
    Headers, DDSBroken,
    testing::Values(
        BrokenCase{"ZeroAfterDDS", [](auto& b) { b[3] = 0; }, "This is not an DDS file."},
        BrokenCase{"LowerCase", [](auto& b) { b[0] = 'd'; }, "This is not an DDS file."},
        BrokenCase{"SixteenBits", [](auto& b) { put32(b, 88, 16); }, "Unsupported pixel format in DDS file."},
        BrokenCase{"DXT2", [](auto& b) { std::memcpy(b.data() + 84, "DXT2", 4), put32(b, 88, 0); },
                   "Unsupported pixel format in DDS file."},
        BrokenCase{"ZeroWidth", [](auto& b) { put32(b, 16, 0); }, badSize},
        BrokenCase{"ZeroHeight", [](auto& b) { put32(b, 12, 0); }, badSize},
        BrokenCase{"HugeSides", [](auto& b) { put32(b, 12, 100000), put32(b, 16, 100000); }, badSize},
        BrokenCase{"LargeSidesSmallData", [](auto& b) { put32(b, 12, 60000), put32(b, 16, 60000); }, tooShort},
        BrokenCase{"MipCountBeyondData", [](auto& b) { put32(b, 28, 40); }, tooShort},
        BrokenCase{"MipCountHuge", [](auto& b) { put32(b, 28, 0xFFFFFFFF); }, tooShort},
        BrokenCase{"OneFaceByteMissing", [](auto& b) { b.pop_back(); }, tooShort},
        BrokenCase{"VolumeDepthBeyondData", [](auto& b) { put32(b, 112, ImgTest::ddsVolume), put32(b, 24, 100); },
                   tooShort},
        BrokenCase{"VolumeDepthZero", [](auto& b) { put32(b, 112, ImgTest::ddsVolume), put32(b, 24, 0); }, badSize},
        BrokenCase{"VolumeDepthHuge", [](auto& b) { put32(b, 112, ImgTest::ddsVolume), put32(b, 24, 0xFFFFFFFF); },
                   badSize},
        BrokenCase{"PictureBeyondData", [](auto& b) { put32(b, 112, 0), put32(b, 12, 64), put32(b, 16, 64); },
                   tooShort},
        BrokenCase{"HeaderCut", [](auto& b) { b.resize(127); }, tooShort},
        BrokenCase{"Empty", [](auto& b) { b.clear(); }, "This is not an DDS file."}),
    ImgTest::CaseName());

// A cut anywhere either throws std::runtime_error or, once level 0 is whole, loads.
TEST(DDSReader, EveryTruncationThrowsOrKeepsLevelZeroWhole)
{
    const std::vector<uint8_t> cubeBytes = ImgTest::encodeDDS(cube(8, "DXT1", 0, 4));
    // A cube must be complete: six faces of 32 + 8 + 8 + 8 = 56 bytes plus the header make 464,
    // and every shorter length has to throw. The full length is left out because it is valid.
    for (size_t length = 0; length < cubeBytes.size(); ++length) {
        const std::vector<uint8_t> cut(cubeBytes.begin(), cubeBytes.begin() + length);
        EXPECT_THROW(readDDS(ImgTest::makeResource("t.dds", cut)), std::runtime_error) << length;
    }

    // Levels of 8, 4, 2 and 1 pixels a side at 3 bytes each, 255 bytes in all.
    const DDSFile file = withMips(makeDDS(8, 8, "", 24, 192 + 48 + 12 + 3), 4);
    const std::vector<uint8_t> bytes = ImgTest::encodeDDS(file);
    for (size_t length = 0; length <= bytes.size(); ++length) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
        // Unlike a cube, a plain picture may lose its smaller levels. The limit is 128 + 192 = 320
        // bytes, so lengths 320 to 383 load, the last being the whole file.
        if (length < 128 + 192) {
            EXPECT_THROW(readDDS(ImgTest::makeResource("t.dds", cut)), std::runtime_error) << length;
        } else {
            const auto image = Core::refCast<Image2D>(readDDS(ImgTest::makeResource("t.dds", cut)));
            ASSERT_TRUE(image) << length;
            // Only level 0 is compared, since later levels may have been cut off.
            EXPECT_EQ(0, std::memcmp(image->getData(), file.pixels.data(), 192));
        }
    }
}

TEST(DDSReader, ResourceWithoutDataIsNotADDSFile)
{
    Core::Ref<Core::Resource> empty(new Core::Resource());
    EXPECT_THROW(readDDS(empty), std::runtime_error);
    // A null reference must end in the same exception type as a resource without data, not in a
    // crash.
    EXPECT_THROW(readDDS(nullptr), std::runtime_error);
}

} // namespace
