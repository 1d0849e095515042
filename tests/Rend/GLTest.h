// GLTest: a test fixture with the one window and OpenGL context that all tests of a binary
// share (opened on first use, closed after the last test), and pixel read-back helpers.
// The window and the show's picture are 640x480 (unless a binary asks for another size before
// it opens), with depth and stencil; reads come from the picture, where the tests draw.
#pragma once

#include "Rend/RecordingApp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace RendTest {

using Pixel = std::array<uint8_t, 4>;  // RGBA

// The shared renderer; its window is open with the context current.
RecordingApp& glRenderer();

// The size the shared window and its picture open with; no effect once it is open.
void setSharedWindowSize(int width, int height);

// Handles one round of the window's events, then waits 5 ms for the window system.
void pumpOnce(RecordingApp& renderer);

// Handles window events until `done` holds or at least ten seconds have passed (only a
// window system that never answers takes that long).
template <class Done>
bool pumpUntil(RecordingApp& renderer, Done done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        pumpOnce(renderer);
    return done();
}

class GLTest : public testing::Test {
public:
    static unsigned glError();  // the first pending OpenGL error, clearing all of them

protected:
    static void SetUpTestSuite() { glRenderer(); }
    void SetUp() override;  // whole-window viewport, identity matrices, no errors pending

    RecordingApp& renderer() { return glRenderer(); }

    static Pixel readPixel(int x, int y);  // window coordinates, origin bottom left
    static float readDepth(int x, int y);
    static int readStencil(int x, int y);

    template <class Done>
    bool pumpUntil(Done done)
    {
        return RendTest::pumpUntil(renderer(), done);
    }
};

} // namespace RendTest
