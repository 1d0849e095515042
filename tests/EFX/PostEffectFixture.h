// PostEffectTest: the shared GL window with what the post effects draw from: small image
// textures made from a pixel function, internal textures, GLSL programs (from text or from
// the show's program files), named in the texture library and the renderer's program list
// and taken out again after each test; plus parameter setters and read-back statistics.
// The window is 640 x 480, so the effects' virtual screen falls one unit to one pixel.
#pragma once

#include "EFX/EffectTestHelpers.h"
#include "Rend/GLTest.h"
#include "Rend/ProgramText.h"

#include "Img/PixelFormat.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/textures/InternalTexture.h"
#include "Rend/textures/TextureImage.h"
#include "Rend/textures/TextureLibrary.h"

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace PostEffectTesting {

using namespace EffectTesting;
using RendTest::Pixel;
using RendTest::showProgramText;

// A picture read back from the frame buffer, row 0 at the bottom (window coordinates).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    Pixel at(int x, int y) const
    {
        const uint8_t* p = &rgba[4 * (size_t(y) * size_t(width) + size_t(x))];
        return {p[0], p[1], p[2], p[3]};
    }
    int red(int x, int y) const { return at(x, y)[0]; }

    // Sum of the red channel over [x0, x1) x [y0, y1).
    long redSum(int x0, int y0, int x1, int y1) const
    {
        long sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += red(x, y);
        return sum;
    }
    std::set<int> redValues(int x0, int y0, int x1, int y1) const
    {
        std::set<int> values;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                values.insert(red(x, y));
        return values;
    }
};

inline Picture readFrame(int x, int y, int width, int height)
{
    Picture picture{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    return picture;
}

// The texture's level 0, row 0 first (the frame buffer's bottom row for copies).
inline Picture readTexture(Rend::Texture& texture, int width, int height)
{
    Picture picture{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    glBindTexture(GL_TEXTURE_2D, texture.getTextureId());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return picture;
}

using PixelAt = std::function<Pixel(int x, int y)>; // image row 0 is the picture's top

class PostEffectTest : public RendTest::GLTest {
protected:

    void SetUp() override
    {
        GLTest::SetUp();
        if (!Rend::GLSLProgram::isSupported())
            GTEST_SKIP() << "no ARB shader objects";
        clearTo(0, 0, 0, 0);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
    }

    void TearDown() override
    {
        if (renderer().getCurrentProgram())
            renderer().unbindProgram(renderer().getCurrentProgram());
        renderer().unbindAllTextures();
        for (const auto& texture : textures_)
            Rend::TextureLibrary::instance().removeTexture(texture);
        for (const auto& program : programs_)
            renderer().removeProgram(program);
        glBlendFunc(GL_ONE, GL_ZERO);
    }

    static void clearTo(float r, float g, float b, float a)
    {
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
    }

    // An RGBA image texture; nearest filtering unless asked otherwise.
    Core::Ref<Rend::TextureImage> addImage(const std::string& name, int width, int height, const PixelAt& pixel,
                                           int32_t filter = 0)
    {
        Core::Ref<Rend::TextureImage> texture(new Rend::TextureImage);
        texture->setFilter(filter);
        texture->setImage(EffectTesting::rgbaImage(name, width, height, pixel));
        Rend::TextureLibrary::instance().addTexture(texture);
        textures_.push_back(texture);
        return texture;
    }

    Core::Ref<Rend::InternalTexture> addInternal(const std::string& name, int width, int height)
    {
        Core::Ref<Rend::InternalTexture> texture(new Rend::InternalTexture);
        texture->setName(name);
        texture->setSize(width, height, Img::RGBA);
        Rend::TextureLibrary::instance().addTexture(texture);
        textures_.push_back(texture);
        return texture;
    }

    // Given its weight rather than timed: no frame here is cut or drawn by how busy the machine
    // was when the program compiled.
    Core::Ref<Rend::GLSLProgram> addProgram(const std::string& name, const std::string& text,
                                            double weight = RendTest::kShowProgramWeight)
    {
        Core::Ref<Rend::GLSLProgram> program = RendTest::programFromText(name, text, weight);
        renderer().addProgram(program);
        programs_.push_back(program);
        return program;
    }

    // The show's program of that file name.
    Core::Ref<Rend::GLSLProgram> addShowProgram(const std::string& file)
    {
        const std::string text = showProgramText(file);
        EXPECT_FALSE(text.empty()) << file;
        return addProgram(file, text);
    }

    static Picture window() { return readFrame(0, 0, 640, 480); }

private:
    std::vector<Core::Ref<Rend::Texture>> textures_;
    std::vector<Core::Ref<Rend::Program>> programs_;
};

// A PostEffectTest whose frame starts grey `Background` (0..255) everywhere, so anything an
// effect draws, dark or bright, shows against it.
template <int Background>
class OnGreyTest : public PostEffectTest {
protected:
    void SetUp() override
    {
        PostEffectTest::SetUp();
        if (IsSkipped())
            return;
        clearTo(Background / 255.0f, Background / 255.0f, Background / 255.0f, 1);
    }

    // True when the frame's [0, width) x [0, height) holds only the background.
    static bool untouched(int width = 640, int height = 480)
    {
        return readFrame(0, 0, width, height).redValues(0, 0, width, height) == std::set<int>{Background};
    }
};

// Test pictures.
inline Pixel grey(int v) { return {uint8_t(v), uint8_t(v), uint8_t(v), 255}; }

} // namespace PostEffectTesting
