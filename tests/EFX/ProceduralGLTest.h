// ProceduralGLTest: the shared 640 x 480 GL window set up as the player draws a frame
// (state mask reset, default render states applied, colour and depth cleared to black and
// 1), with the procedural-effect helpers, a whole-window read-back and its comparisons.
#pragma once

#include "EFX/ProceduralFixture.h"
#include "Rend/GLTest.h"

#include <GL/glew.h>

#include <cstdlib>
#include <vector>

namespace ProceduralTest {

constexpr int kWidth = 640, kHeight = 480;

// The window's pixels, row 0 at the top (as the effects' unit square has it).
struct Frame {
    std::vector<RGBA> pixels;

    const RGBA& at(int x, int y) const { return pixels[size_t(y) * kWidth + size_t(x)]; }

    static Frame read()
    {
        std::vector<RGBA> bottomUp(size_t(kWidth) * kHeight);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        Frame frame;
        frame.pixels.resize(bottomUp.size());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                frame.pixels[size_t(y) * kWidth + size_t(x)] = bottomUp[size_t(kHeight - 1 - y) * kWidth + size_t(x)];
        return frame;
    }

    // Pixels whose colour channels all lie within the tolerance of the other frame's.
    double fractionEqual(const Frame& other, int tolerance = 1) const
    {
        size_t same = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(int(pixels[i][size_t(c)]) - int(other.pixels[i][size_t(c)])) <= tolerance;
            same += near;
        }
        return double(same) / double(pixels.size());
    }

    size_t countLit() const
    {
        size_t lit = 0;
        for (const RGBA& p : pixels)
            lit += p[0] > 8 || p[1] > 8 || p[2] > 8;
        return lit;
    }
};

class ProceduralGLTest : public RendTest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        renderer().resetStateMask();
        renderer().applyDefaultStates();
        clear();
    }
    void TearDown() override
    {
        renderer().unbindAllTextures();
        Rend::TextureLibrary::destroyInstance();
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glClearDepth(1);
        EXPECT_EQ(glError(), unsigned(GL_NO_ERROR));
    }

    static void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

} // namespace ProceduralTest
