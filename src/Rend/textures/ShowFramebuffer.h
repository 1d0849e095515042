// ShowFramebuffer: the picture the show draws, at the show's own size, in a framebuffer object
// with the colour, depth, stencil and samples the window settings ask for. It is "the screen"
// for every draw, clear, copy and capture; the window only ever receives present()'s copy,
// scaled to fill it with the picture's proportions kept, centred, the rest black. It knows
// nothing of the window layer: the caller says how large the window is.
#pragma once

#include "Rend/GlObject.h"
#include "Rend/textures/ScaledCopy.h"

#include <cstdint>

namespace Rend {

struct WindowSettings;

class ShowFramebuffer {
public:
    // Where a picture of pictureWidth x pictureHeight lands in a window of windowWidth x windowHeight
    // (GL's window coordinates, origin at the lower left).
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Placement& o) const
        {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
    };
    static Placement fit(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);

    // Makes the framebuffer in the settings' format with `samples` samples (1: none) and
    // leaves it bound; false, with nothing made and the window's framebuffer bound, where the
    // driver cannot make it complete or copy it (no GLSL). Throws std::runtime_error for a size outside 1..the
    // driver's limit.
    bool create(const WindowSettings& settings, int width, int height, int samples);
    void release(); // with the context current: everything it made goes
    bool exists() const { return bool(framebuffer); }

    // Draws and reads go to it again (after a render target, or the window's copy).
    void bind() const;
    uint32_t name() const { return framebuffer.get(); }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getSamples() const { return samples; }

    // Where it is bound for reading and multisampled, its samples are resolved and the
    // resolved picture is bound for reading in its place, so that copies and captures read
    // it; otherwise nothing.
    void prepareRead();

    // Copies the picture into the window's back buffer (framebuffer 0) at fit()'s place, the
    // rest black, and binds the picture again. 1:1 where the sizes match; scaled, it is
    // filtered linearly unless the driver draws in software, where the nearest texel costs it
    // less. Leaves every other GL state as it was.
    void present(int windowWidth, int windowHeight);

private:
    void dropPicture(); // everything but the copy's program

    GlFramebuffer framebuffer;
    GlTexture picture;            // the colour: drawn into, or a multisampled picture resolved into
    GlRenderbuffer color;         // a multisampled picture's colour
    GlRenderbuffer depthStencil;
    GlFramebuffer resolved;       // holds `picture` where the colour is multisampled
    ScaledCopy copy;
    int width = 0, height = 0, samples = 1;
    bool smoothScaling = true; // chosen by the driver at create()
};

} // namespace Rend
