// Framebuffer: a render target made of a framebuffer object with an RGBA8 colour texture and
// a packed depth-stencil renderbuffer. begin/end switch drawing into it and back, saving and
// restoring the viewport, scissor and both matrices. Does nothing without
// GL_EXT_framebuffer_object.
#pragma once

#include "Rend/GlObject.h"
#include "Rend/textures/PBuffer.h"

namespace Rend {

class Framebuffer : public PBuffer {
public:
    ~Framebuffer() override { release(); } // ends drawing into it first when still active

    // Throws std::runtime_error for a size outside 1..the driver's texture and renderbuffer
    // limits, for memory the show's account refuses (before the driver is asked for any;
    // the target it replaces counts until then) and for an incomplete framebuffer; the
    // target then keeps what it had before.
    void create(int32_t width, int32_t height, bool mipmap) override;
    void release() override;
    void begin() override; // nothing when already active; throws for an incomplete framebuffer
    void end() override;   // nothing when not active
    void bindTexture() override;
    void releaseTexture() override;

    bool isActive() const { return active; }
    uint32_t getColorTexture() const { return colorTexture.get(); }
    uint32_t getFramebuffer() const { return framebuffer.get(); }

    // Throws std::runtime_error naming the status unless the bound framebuffer is complete.
    static void checkStatus();

private:
    static void selectColorBuffer();
    static void bindScreen();       // the current renderer's screen, or the window without one
    static void checkBoundStatus(); // checkStatus, returning to the window when it throws

    bool active = false;
    GlFramebuffer framebuffer;
    GlTexture colorTexture;
    GlRenderbuffer depthStencil;
    float savedProjection[16] = {};
    float savedModelview[16] = {};
};

} // namespace Rend
