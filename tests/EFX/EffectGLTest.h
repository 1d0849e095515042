// EffectGLTest: the shared GL window (640 x 480, so the effects' virtual screen maps one
// to one onto window pixels, y flipped) with helpers for the image-effect tests: setting
// parameters, textures made from pixels and put in the texture library, internal
// textures, reading pixels by virtual-screen position and reading textures back.
#pragma once

#include "Rend/GLTest.h"

#include "Core/Ref.h"
#include "EFX/track/Node.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/fonts/FontLibrary.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace EFXTest {

using RendTest::Pixel;

constexpr int kWindowHeight = 480;

inline Pixel rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return {r, g, b, a};
}

// Channels equal within a tolerance (alpha ignored: the window may have none).
inline bool near(const Pixel& a, const Pixel& b, int tolerance = 3)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > tolerance)
            return false;
    return true;
}

// Test names of a table of cases that carry a `name`.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

inline std::string show(const Pixel& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

class EffectGLTest : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColor4f(1, 1, 1, 1);
        clearWindow(0, 0, 0);
    }
    void TearDown() override
    {
        renderer().setRenderTarget("screen");
        renderer().unbindAllTextures();
        Rend::TextureLibrary::destroyInstance();
        Rend::FontLibrary::destroyInstance();
        EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    }

    static void clearWindow(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // The pixel at a virtual-screen position (origin top left, y downward).
    static Pixel screenPixel(int x, int y) { return readPixel(x, kWindowHeight - 1 - y); }

    template <class V, class T>
    static void set(EFX::Node& node, const char* key, const T& value)
    {
        Core::Ref<V> variable = Core::refCast<V>(node.findVariable(key));
        if (!variable)
            throw std::logic_error(std::string("no parameter ") + key);
        variable->setValue(value);
    }

    // A texture of RGBA pixels (row 0 at the top), nearest filtering, in the library.
    static Core::Ref<Rend::TextureImage> addImageTexture(const std::string& name, int width, int height,
                                                         const std::vector<Pixel>& pixels)
    {
        Core::Ref<Img::Image2D> image(new Img::Image2D);
        auto data = std::make_unique<uint8_t[]>(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            for (int c = 0; c < 4; ++c)
                data[4 * i + c] = pixels[i][c];
        image->setData(width, height, Img::RGBA, std::move(data));
        image->setName(name);
        Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
        texture->setFilter(0);
        texture->setImage(image);
        Rend::TextureLibrary::instance().addTexture(texture);
        return texture;
    }

    static Core::Ref<Rend::InternalTexture> addInternalTexture(const std::string& name, int width, int height)
    {
        Core::Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
        texture->setName(name);
        texture->setFilter(0);
        texture->setSize(width, height, Img::RGBA);
        Rend::TextureLibrary::instance().addTexture(texture);
        return texture;
    }

    // Level 0 of a 2D texture, bottom row first (as copied from the frame buffer).
    static std::vector<Pixel> readTexture(const Rend::InternalTexture& texture)
    {
        std::vector<Pixel> pixels(size_t(texture.getWidth()) * size_t(texture.getHeight()));
        glBindTexture(GL_TEXTURE_2D, texture.getTextureId());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }
};

} // namespace EFXTest
