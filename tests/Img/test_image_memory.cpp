// Decoded pixels on the show's memory account: each loader reserves what the header says
// before it decodes, holds it while the image lives and gives back its decoding buffers;
// an account one byte short refuses the load, naming the image and the bytes.
#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "DDSWriter.h"
#include "Img/ImageLoaderDDS.h"
#include "Img/ImageLoaderJPEG.h"
#include "Img/ImageLoaderPNG.h"
#include "Img/PixelBuffer.h"
#include "Img/PixelFormat.h"
#include "JPEGWriter.h"
#include "PNGWriter.h"
#include "TestResource.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using Core::MemoryBudget;

struct MemoryCase {
    const char* name;
    std::function<Core::Ref<Img::Image>()> load;
    double peak;        // the account the load needs
    double held;        // what the image holds once made
    const char* refused; // what the account one byte short refuses
    double refusedBytes;
};

class ImageMemory : public testing::TestWithParam<MemoryCase> {
protected:
    void SetUp() override { MemoryBudget::reset(); }
    void TearDown() override
    {
        Core::FrameBudget::setScale(1);
        MemoryBudget::reset();
    }
    static void setAccount(double bytes) { Core::FrameBudget::setScale(bytes / MemoryBudget::kBytes); }
};

TEST_P(ImageMemory, ReservedFromTheHeaderAndHeldWhileTheImageLives)
{
    const MemoryCase& c = GetParam();
    setAccount(c.peak);
    Core::Ref<Img::Image> image = c.load();
    ASSERT_TRUE(image);
    EXPECT_EQ(MemoryBudget::held(), c.held);
    image = nullptr;
    EXPECT_EQ(MemoryBudget::held(), 0);

    setAccount(c.peak - 1);
    try {
        image = c.load();
        FAIL() << "loaded on an account one byte short";
    } catch (const std::runtime_error& e) {
        char figures[200];
        std::snprintf(figures, sizeof figures, ": %.0f bytes more would make the show hold %.0f bytes, over the budget of %.0f",
                      c.refusedBytes, c.peak, c.peak - 1);
        EXPECT_EQ(std::string(e.what()), c.refused + std::string(figures));
    }
    EXPECT_EQ(MemoryBudget::held(), 0);
}

Core::Ref<Img::Image> png(bool interlaced, int32_t format)
{
    const ImgTest::PNGPicture picture = ImgTest::makePNGPicture(64, 64, PNG_COLOR_TYPE_RGB, 8, interlaced);
    return Img::ImageLoaderPNG().load2D(ImgTest::makeResource("t.png", ImgTest::encodePNG(picture)), format);
}

Core::Ref<Img::Image> jpeg(bool progressive)
{
    const ImgTest::JPEGPicture picture = ImgTest::makeJPEGPicture(64, 64, 3, progressive);
    return Img::ImageLoaderJPEG().load2D(ImgTest::makeResource("t.jpg", ImgTest::encodeJPEG(picture)), Img::RGB);
}

Core::Ref<Img::Image> dds(uint32_t caps2, uint32_t faces)
{
    ImgTest::DDSFile file = ImgTest::makeDDS(64, 64, "", 32, faces * 64 * 64 * 4);
    file.caps2 = caps2;
    return Img::readDDS(ImgTest::makeResource("t.dds", ImgTest::encodeDDS(file)));
}

// 64 x 64: 16,384 bytes as RGBA, 12,288 as RGB.
const MemoryCase kCases[] = {
    {"PNG", [] { return png(false, Img::RGBA); }, 16384, 16384, "image 64 x 64", 16384},
    // Interlaced rows are decoded whole before they are converted: held while decoding.
    {"InterlacedPNG", [] { return png(true, Img::RGBA); }, 16384 + 12288, 16384, "image 64 x 64: interlaced passes",
     12288},
    {"JPEG", [] { return jpeg(false); }, 12288, 12288, "image 64 x 64", 12288},
    // A progressive file's coefficients, two bytes a sample, come first.
    {"ProgressiveJPEG", [] { return jpeg(true); }, 24576 + 12288, 12288, "image 64 x 64", 12288},
    {"DDS", [] { return dds(0, 1); }, 16384, 16384, "image 64 x 64", 16384},
    {"DDSCubeMap", [] { return dds(ImgTest::ddsCubeMap, 6); }, 6 * 16384, 6 * 16384, "image 64 x 64 cube face 5",
     16384},
};
INSTANTIATE_TEST_SUITE_P(Loaders, ImageMemory, testing::ValuesIn(kCases), ImgTest::CaseName());

// A made image reserves its pixels too, and one the account refuses keeps what it had.
TEST(ImageMemoryCreate, CreatedPixelsAreReservedAndReplacedOnce)
{
    MemoryBudget::reset();
    Img::PixelBuffer pixels;
    pixels.create(64, 64, 1, Img::RGBA);
    EXPECT_EQ(MemoryBudget::held(), 16384);
    pixels.create(32, 32, 1, Img::RGBA);
    EXPECT_EQ(MemoryBudget::held(), 4096);
    EXPECT_THROW(pixels.create(65536, 65536, 1, Img::RGBA), std::runtime_error); // 16 GB
    EXPECT_EQ(MemoryBudget::held(), 4096);
    EXPECT_NE(pixels.getData(), nullptr);
    MemoryBudget::reset();
}

} // namespace
