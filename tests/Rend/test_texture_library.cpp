// The texture library's stream form and lookups, without a GL context: textures are only
// read, written and found here, never made on the GPU.
#include "Core/stream/ClassRegistry.h"
#include "Core/container/Property.h"
#include "Core/stream/Stream.h"
#include "Img/Image2D.h"
#include "Img/ImageLibrary.h"
#include "Img/PixelFormat.h"
#include "Rend/textures/DepthTexture.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/PBufferTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

// Sets up the class registry and an image library holding one image, which reading textures back
// depends on.
class TextureLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The stream names each object's class, and reading looks that name up here, so every
        // texture class a test reads must be registered first.
        Core::ClassRegistry& registry = Core::ClassRegistry::instance();
        registry.registerCoreClasses();
        registry.registerClass<Rend::InternalTexture>("InternalTexture");
        registry.registerClass<Rend::TextureImage>("TextureImage");
        registry.registerClass<Rend::DepthTexture>("DepthTexture");
        registry.registerClass<Rend::PBufferTexture>("PBufferTexture");

        Core::Ref<Img::Image2D> image(new Img::Image2D);
        image->create(4, 4, Img::RGB);
        // Name and alias differ on purpose: the tests look the image up by one and check it by the
        // other.
        image->setName("stone.png");
        image->setAlias("stone");
        Img::ImageLibrary::instance().addImage(image);
    }
    // The libraries and the registry are singletons, so without this a texture or image from one
    // test would still be found in the next.
    void TearDown() override
    {
        Rend::TextureLibrary::destroyInstance();
        Img::ImageLibrary::destroyInstance();
        Core::ClassRegistry::destroyInstance();
    }

    // Width and height differ, so a mix-up of the two in the stream would show.
    static Core::Ref<Rend::Texture> internal(const std::string& name, int filter)
    {
        Core::Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
        texture->setName(name);
        texture->setFilter(filter);
        texture->setSize(256, 128, Img::RGB);
        return texture;
    }

    // Writes a texture's record by hand, which allows an image name that no loaded image answers
    // to.
    static void writeImageTexture(std::ostream& out, const std::string& imageName)
    {
        Core::writeString(out, "TextureImage");
        Core::writeI32(out, 1);
        Core::writeString(out, imageName);
    }

    // Bound anew for each test, because GoogleTest constructs a fixture object per test. That
    // matters, since TearDown destroys the instance this refers to.
    Rend::TextureLibrary& library = Rend::TextureLibrary::instance();
};

TEST_F(TextureLibraryTest, WrittenLibraryReadsBackTheSameTexturesInOrder)
{
    Core::Ref<Rend::DepthTexture> depth(new Rend::DepthTexture);
    depth->setName("shadow");
    depth->setSize(512, 512);
    Core::Ref<Rend::TextureImage> image(new Rend::TextureImage);
    image->setFilter(5);
    // Found by alias here and compared by file name after reading, so both must lead to the same
    // image.
    image->setImage(Img::ImageLibrary::instance().findImage("stone"));
    library.addTexture(internal("frame", 2));
    library.addTexture(image);
    library.addTexture(depth);
    library.addTexture(Core::Ref<Rend::Texture>(new Rend::PBufferTexture)); // no target
    std::stringstream stream;
    library.write(stream);

    // Reads into the library that wrote the stream. The size check then expects 4 textures, not 8,
    // because reading replaces what was there.
    library.read(stream);
    const auto& textures = library.getTextures();
    ASSERT_EQ(textures.size(), 4u);
    const auto frame = Core::refCast<Rend::InternalTexture>(textures[0]);
    // The cast gives null for another class, so this stops the test before the pointer is used.
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getName(), "frame");
    EXPECT_EQ(frame->getFilter(), 2);
    EXPECT_EQ(frame->getWidth(), 256);
    EXPECT_EQ(frame->getHeight(), 128);
    EXPECT_EQ(frame->getFormat(), Img::RGB);
    const auto stone = Core::refCast<Rend::TextureImage>(textures[1]);
    ASSERT_TRUE(stone);
    EXPECT_EQ(stone->getImage(), Img::ImageLibrary::instance().findImage("stone.png"));
    EXPECT_EQ(stone->getFilter(), 5);
    const auto shadow = Core::refCast<Rend::DepthTexture>(textures[2]);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->getWidth(), 512);
    EXPECT_TRUE(Core::refCast<Rend::PBufferTexture>(textures[3]));

    std::stringstream again;
    library.write(again);
    // str() returns the whole buffer even after it has been read, so this compares two complete
    // writes byte for byte.
    EXPECT_EQ(again.str(), stream.str());
}

TEST_F(TextureLibraryTest, ImageTexturesWithoutTheirImageAreDropped)
{
    std::stringstream stream;
    Core::writeU32(stream, 3);
    writeImageTexture(stream, "missing.png");
    // The record before this one is dropped but must still be consumed in full, or this one would
    // be read from the wrong position.
    writeImageTexture(stream, "stone");
    writeImageTexture(stream, "");
    library.read(stream);
    ASSERT_EQ(library.getTextures().size(), 1u);
    // The record named the alias, yet the texture answers to the image's file name.
    EXPECT_TRUE(library.findTexture("stone.png"));
}

TEST_F(TextureLibraryTest, FindReturnsTheFirstTextureAnsweringToTheName)
{
    Core::Ref<Rend::Texture> first = internal("glow", 1);
    Core::Ref<Rend::Texture> second = internal("glow", 1);
    library.addTexture(first);
    library.addTexture(second);
    // A null texture is ignored, which the size of 2 below confirms.
    library.addTexture(nullptr);
    EXPECT_EQ(library.getTextures().size(), 2u);
    EXPECT_EQ(library.findTexture("glow"), first);
    // Names are matched with case.
    EXPECT_FALSE(library.findTexture("Glow"));
    library.removeTexture(first);
    // With the first one gone, the lookup falls through to the later texture of the same name.
    EXPECT_EQ(library.findTexture("glow"), second);
    EXPECT_FALSE(library.containsTexture(first));
}

TEST_F(TextureLibraryTest, AnEmptyNameFindsNothing)
{
    Core::Ref<Img::Image2D> plain(new Img::Image2D); // no alias: an empty alias must not match ""
    plain->create(2, 2, Img::RGB);
    plain->setName("plain.png");
    Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
    // The texture gets no name of its own; the lookup below finds it through its image.
    texture->setImage(plain);
    library.addTexture(texture);
    EXPECT_EQ(library.findTexture("plain.png").get(), texture.get());
    EXPECT_FALSE(library.findTexture(""));
}

TEST_F(TextureLibraryTest, ReadingReplacesEverythingAndCountZeroEmpties)
{
    // Something has to be there beforehand, or an empty result would not show that reading clears
    // the library.
    library.addTexture(internal("old", 1));
    std::stringstream stream;
    Core::writeU32(stream, 0);
    library.read(stream);
    EXPECT_TRUE(library.getTextures().empty());
}

TEST_F(TextureLibraryTest, ObjectThatIsNoTextureStopsTheReadKeepingWhatCameBefore)
{
    std::stringstream stream;
    Core::writeU32(stream, 2);
    Core::writeObject(stream, internal("kept", 1));
    // A well-formed stream object of the wrong kind, so the failure comes from its type and not
    // from damaged data.
    Core::Ref<Core::IntegerProperty> property(new Core::IntegerProperty);
    Core::writeObject(stream, property);
    EXPECT_THROW(library.read(stream), std::runtime_error);
    // The read is not undone on failure: whoever catches the exception finds a library with the
    // textures read so far.
    ASSERT_EQ(library.getTextures().size(), 1u);
    EXPECT_TRUE(library.findTexture("kept"));
}

TEST_F(TextureLibraryTest, CountBeyondTheStreamFailsBeforeReading)
{
    std::stringstream stream;
    // The count promises far more objects than the stream can hold. One valid texture follows, yet
    // the library must end up empty, so the count is checked before any object is read.
    Core::writeU32(stream, 0xFFFFFFFFu);
    Core::writeObject(stream, internal("one", 1));
    EXPECT_THROW(library.read(stream), std::runtime_error);
    EXPECT_TRUE(library.getTextures().empty());
}

} // namespace
