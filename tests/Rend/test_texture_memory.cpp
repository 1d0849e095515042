// Textures on the show's memory account: read from a renderer resource's texture list, each
// holds what its GL texture will hold, every mip level counted, before the driver is asked
// for any; one the account refuses fails the read, naming the texture and the bytes.
#include "Core/budget/MemoryBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Img/Image2D.h"
#include "Img/ImageLibrary.h"
#include "Img/PixelFormat.h"
#include "Rend/RendRegistration.h"
#include "Rend/SizedTarget.h"
#include "Rend/textures/DepthTexture.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/PBufferTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

namespace {

using Core::MemoryBudget;
using Core::Ref;

struct TextureCase {
    const char* name;
    std::function<Ref<Rend::Texture>()> make;
    double held;
};

class TextureMemory : public testing::TestWithParam<TextureCase> {
protected:
    void SetUp() override
    {
        Core::ClassRegistry::instance().registerCoreClasses();
        Rend::registerClasses();
        for (const int32_t format : {Img::RGB, Img::DXT1}) {
            Ref<Img::Image2D> image(new Img::Image2D);
            image->create(64, 64, format);
            image->setName(format == Img::RGB ? "stone.png" : "stone.dds");
            Img::ImageLibrary::instance().addImage(image);
        }
    }
    void TearDown() override
    {
        Rend::TextureLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
        Core::ClassRegistry::destroyInstance();
        MemoryBudget::reset();
    }

    // The texture written and read back on an account that holds nothing else.
    static void readBack(const Ref<Rend::Texture>& texture)
    {
        Rend::TextureLibrary& library = Rend::TextureLibrary::instance();
        library.addTexture(texture);
        std::stringstream stream;
        library.write(stream);
        MemoryBudget::reset();
        library.read(stream);
    }
};

Ref<Rend::Texture> imageTexture(const char* image, int32_t filter)
{
    Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    texture->setFilter(filter);
    texture->setImage(Img::ImageLibrary::instance().findImage(image));
    return texture;
}

Ref<Rend::Texture> internal(const char* name, int32_t width, int32_t height, int32_t filter)
{
    Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
    texture->setName(name);
    texture->setFilter(filter);
    texture->setSize(width, height, Img::RGB);
    return texture;
}

TEST_P(TextureMemory, ReadTextureHoldsItsLevels)
{
    readBack(GetParam().make());
    EXPECT_EQ(MemoryBudget::held(), GetParam().held);
    Rend::TextureLibrary::destroyInstance();
    EXPECT_EQ(MemoryBudget::held(), 0);
}

// Four bytes a texel (RGB is padded); filter 5 asks for mip levels, every one down to 1 x 1.
const TextureCase kCases[] = {
    {"Image", [] { return imageTexture("stone.png", 1); }, 64 * 64 * 4},
    {"ImageWithMipLevels", [] { return imageTexture("stone.png", 5); }, 4 * (4096 + 1024 + 256 + 64 + 16 + 4 + 1)},
    {"CompressedImageHasLevelZeroOnly", [] { return imageTexture("stone.dds", 5); }, 64 * 64 / 2},
    {"Internal", [] { return internal("grab", 64, 64, 1); }, 64 * 64 * 4},
    // 300, 150, 75, 37, 18, 9, 4, 2, 1: a third more than level 0 would fall short.
    {"NarrowInternalWithMipLevels", [] { return internal("strip", 1, 300, 5); }, 4 * 596},
    {"Depth",
     [] {
         Ref<Rend::DepthTexture> texture(new Rend::DepthTexture);
         texture->setName("shadow");
         texture->setSize(512, 512);
         return Ref<Rend::Texture>(texture);
     },
     512 * 512 * 4},
    // Read without a renderer, the target is not made, but its colour and depth-stencil count.
    {"RenderTarget", [] { return Ref<Rend::Texture>(RendTest::targetTexture("target", 64, 64)); }, 64 * 64 * 8},
};
INSTANTIATE_TEST_SUITE_P(Kinds, TextureMemory, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TextureCase>& info) { return info.param.name; });

// A file names an internal texture of 65536 x 65536 (16 GB): refused at its size, before
// the driver is asked, and the textures read before it keep theirs.
TEST_F(TextureMemory, TextureTheAccountRefusesFailsTheReadNamingItsBytes)
{
    Rend::TextureLibrary::instance().addTexture(internal("grab", 64, 64, 1));
    Rend::TextureLibrary::instance().addTexture(internal("vast", 16, 16, 1));
    std::stringstream stream;
    Rend::TextureLibrary::instance().write(stream);
    std::string bytes = stream.str();
    const std::string small = std::string("vast") + '\0' + std::string("\x10\0\0\0\x10\0\0\0", 8);
    const size_t at = bytes.find(small);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + 5, 8, std::string("\0\0\1\0\0\0\1\0", 8));

    MemoryBudget::reset();
    std::istringstream in(bytes);
    try {
        Rend::TextureLibrary::instance().read(in);
        FAIL() << "the texture was read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "internal texture 'vast' 65536 x 65536: 17179869184 bytes more would make the show hold "
                               "17179885568 bytes, over the budget of 1073741824");
    }
    EXPECT_EQ(MemoryBudget::held(), 64 * 64 * 4);
}

} // namespace
