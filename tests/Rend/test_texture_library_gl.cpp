// The texture library's createAll in a real GL context: every kind of texture gets the GL
// texture its first bind would make, with the progress told after each, nothing more on
// the memory account, and nothing made again by a later bind or createAll; one GL cannot
// make is left for its first bind to report.
#include "Rend/GLTest.h"

#include "Core/budget/MemoryBudget.h"
#include "Core/container/ProgressCallback.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/textures/DepthTexture.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/PBufferTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using RendTest::GLTest;

struct RecordedProgress : Core::ProgressCallback {
    void progress(float fraction) override { fractions.push_back(fraction); }
    std::vector<float> fractions;
};

GLint levelWidth(GLuint texture, int level)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    return width;
}

// Level 0's first texel as RGBA.
std::vector<uint8_t> firstTexel(GLuint texture, int width, int height)
{
    std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return {texels.begin(), texels.begin() + 4};
}

void overwriteFirstTexel(GLuint texture, const std::vector<uint8_t>& rgba)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

class TextureLibraryGL : public GLTest {
protected:
    void TearDown() override { Rend::TextureLibrary::destroyInstance(); }

    Rend::TextureLibrary& library = Rend::TextureLibrary::instance();
};

TEST_F(TextureLibraryGL, CreateAllMakesWhatTheFirstBindWouldAndNothingAgain)
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    auto pixels = std::make_unique<uint8_t[]>(8 * 8 * 4);
    std::fill(pixels.get(), pixels.get() + 8 * 8 * 4, uint8_t(200));
    image->setData(8, 8, Img::RGBA, std::move(pixels));
    image->setName("picture.png");
    Core::Ref<Rend::TextureImage> picture(new Rend::TextureImage);
    picture->setFilter(5); // with every mip level
    picture->setImage(image);
    Core::Ref<Rend::InternalTexture> internal(new Rend::InternalTexture);
    internal->setName("grab");
    internal->setSize(16, 16, Img::RGBA);
    Core::Ref<Rend::DepthTexture> depth(new Rend::DepthTexture);
    depth->setName("shadow");
    depth->setSize(8, 8);
    library.addTexture(picture);
    library.addTexture(internal);
    library.addTexture(depth);
    library.addTexture(Core::Ref<Rend::Texture>(new Rend::PBufferTexture)); // no target: nothing to make

    const double heldBefore = Core::MemoryBudget::held();
    RecordedProgress progress;
    library.createAll(&progress);

    EXPECT_EQ(progress.fractions, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(Core::MemoryBudget::held(), heldBefore) << "the GL copies were on the account already";
    for (const Core::Ref<Rend::Texture>& made : {Core::Ref<Rend::Texture>(picture), Core::Ref<Rend::Texture>(internal),
                                                 Core::Ref<Rend::Texture>(depth)})
        EXPECT_TRUE(made->hasLiveTexture()) << made->getName();
    EXPECT_EQ(levelWidth(picture->getTextureId(), 0), 8);
    EXPECT_EQ(levelWidth(picture->getTextureId(), 3), 1) << "the mip levels were not made";
    EXPECT_EQ(levelWidth(internal->getTextureId(), 0), 16);
    EXPECT_EQ(levelWidth(depth->getTextureId(), 0), 8);
    ASSERT_EQ(glError(), GLenum(GL_NO_ERROR));

    // What is changed behind the textures' backs (a texel of the picture, the internal
    // texture's size) survives their binds and a second createAll: neither uploads the
    // picture nor defines the internal texture's level 0 again.
    const std::vector<uint8_t> marker = {1, 2, 3, 4};
    const GLuint pictureId = picture->getTextureId(), internalId = internal->getTextureId();
    overwriteFirstTexel(pictureId, marker);
    glBindTexture(GL_TEXTURE_2D, internalId);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    library.createAll();
    for (const Core::Ref<Rend::Texture>& texture : library.getTextures()) {
        texture->bind();
        texture->unbind();
    }
    EXPECT_EQ(picture->getTextureId(), pictureId);
    EXPECT_EQ(internal->getTextureId(), internalId);
    EXPECT_EQ(firstTexel(pictureId, 8, 8), marker) << "the picture was uploaded again";
    EXPECT_EQ(levelWidth(internalId, 0), 4) << "the internal texture was defined again";
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
}

// A show may hold a texture it never binds: one GL cannot make is left without its GL
// texture, the textures after it are made, and its first bind throws the error create gives.
TEST_F(TextureLibraryGL, CreateAllLeavesATextureGlCannotMakeToItsFirstBind)
{
    Core::Ref<Rend::InternalTexture> wide(new Rend::InternalTexture);
    wide->setName("wide");
    wide->setSize(1 << 16, 1, Img::RGBA); // past any driver's limit, 256 KB on the account
    Core::Ref<Rend::InternalTexture> grab(new Rend::InternalTexture);
    grab->setName("grab");
    grab->setSize(16, 16, Img::RGBA);
    library.addTexture(wide);
    library.addTexture(grab);
    RecordedProgress progress;
    EXPECT_NO_THROW(library.createAll(&progress));
    EXPECT_EQ(progress.fractions, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FALSE(wide->hasLiveTexture());
    EXPECT_TRUE(grab->hasLiveTexture());
    EXPECT_EQ(glError(), GLenum(GL_NO_ERROR));
    try {
        wide->bind();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("internal texture 'wide': size 65536 x 1 outside 1..", 0), 0u) << e.what();
    }
    EXPECT_FALSE(wide->hasLiveTexture());
}

} // namespace
