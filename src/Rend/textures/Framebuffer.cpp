/*
 * Builds an off-screen target and switches drawing between it and the current screen. create
 * assembles a new set of GL objects, checks it and only then replaces the old set. begin saves the
 * matrices, viewport and scissor and sets up the target; end undoes that and refreshes the mip
 * levels. The active flag ties these together: it stops nested begins and keeps the colour texture
 * from being bound through bindTexture while it is drawn into.
 */
#include "Rend/textures/Framebuffer.h"

#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <stdexcept>

namespace Rend {

void Framebuffer::checkStatus()
{
    // The default case also takes 0, which GL returns when the query itself fails.
    switch (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT)) {
    case GL_FRAMEBUFFER_COMPLETE_EXT: return;
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
        throw std::runtime_error("GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT");
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        throw std::runtime_error("GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT");
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        throw std::runtime_error("GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT");
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        throw std::runtime_error("GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT");
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        throw std::runtime_error("GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT");
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        throw std::runtime_error("GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT");
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        throw std::runtime_error("GL_FRAMEBUFFER_UNSUPPORTED_EXT");
    default:
        throw std::runtime_error("FBO programmer error");
    }
}

void Framebuffer::bindScreen()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, currentRenderer ? currentRenderer->getScreenFramebuffer() : 0);
}

void Framebuffer::checkBoundStatus()
{
    try {
        checkStatus();
    } catch (...) {
        bindScreen(); // drawing stays on the screen
        throw;
    }
}

void Framebuffer::selectColorBuffer()
{
    // The draw and read buffer choice belongs to the bound framebuffer object, so call this after
    // binding the target; the window has no colour attachment 0 to select.
    if (GLEW_ARB_draw_buffers) {
        const GLenum buffer = GL_COLOR_ATTACHMENT0_EXT;
        glDrawBuffersARB(1, &buffer);
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
}

void Framebuffer::create(int32_t width, int32_t height, bool mipmap)
{
    if (!GLEW_EXT_framebuffer_object)
        return;
    GLint textureLimit = 0, renderbufferLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureLimit);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &renderbufferLimit);
    // One size serves both the colour texture and the depth-stencil renderbuffer, so the smaller
    // limit decides: with limits of 8192 and 4096, a width of 5000 is refused.
    const GLint limit = std::min(textureLimit, renderbufferLimit);
    if (width < 1 || height < 1 || width > limit || height > limit)
        throw std::runtime_error("render target '" + getName() + "': size " + std::to_string(width) + " x " +
                                 std::to_string(height) + " outside the driver's limit 1.." +
                                 std::to_string(limit));

    // Comes before anything is changed, so a refusal leaves the old target intact and still active
    // if it was.
    Core::MemoryBudget::Reservation memory = reserveMemory(getName(), width, height, mipmap);
    // Ending first restores the state that begin saved, while the framebuffer it belongs to still
    // exists.
    if (active)
        end();

    // Made aside and kept only when complete, so a failure leaves no GL object behind.
    GlTexture newTexture = makeGlTexture();
    glBindTexture(GL_TEXTURE_2D, newTexture.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Allocates the lower levels now: the mipmap filter set below needs a full chain before the
    // texture can be sampled. end fills them again after each drawing, unless the frame is cut.
    if (mipmap)
        glGenerateMipmapEXT(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);

    GlRenderbuffer newDepthStencil = makeGlRenderbuffer();
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, newDepthStencil.get());
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, width, height);

    GlFramebuffer newFramebuffer = makeGlFramebuffer();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, newFramebuffer.get());
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, newTexture.get(), 0);
    // The extension has no combined attachment point, so the one packed buffer is attached twice,
    // as depth and as stencil.
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 newDepthStencil.get());
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 newDepthStencil.get());
    selectColorBuffer();
    // Throws with the screen bound again, and the members are still untouched at this point; the
    // new objects go as their locals leave scope.
    checkBoundStatus();
    bindScreen();

    // The framebuffer is replaced first, so the old one goes before the texture and renderbuffer
    // attached to it.
    framebuffer = std::move(newFramebuffer);
    colorTexture = std::move(newTexture);
    depthStencil = std::move(newDepthStencil);
    setSize(width, height, mipmap, std::move(memory));
}

void Framebuffer::release()
{
    // Must come before the resets, since end may still build mip levels from the colour texture.
    // The size and mipmap flag keep their last values after a release.
    if (active)
        end();
    framebuffer.reset();
    depthStencil.reset();
    colorTexture.reset();
    releaseMemory();
}

void Framebuffer::begin()
{
    if (!GLEW_EXT_framebuffer_object || active || !framebuffer)
        return;
    // The matrices are copied into members and not pushed, so no matrix stack depth is used. One
    // set of copies is enough because begin returns early while active.
    glGetFloatv(GL_PROJECTION_MATRIX, savedProjection);
    glGetFloatv(GL_MODELVIEW_MATRIX, savedModelview);
    // Takes the target's own texture off the active unit, where it could otherwise be sampled
    // while being drawn into.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer.get());
    selectColorBuffer();
    // If this throws, active is still false and no attributes have been pushed, so there is
    // nothing for end to undo.
    checkBoundStatus();
    active = true;
    // Popped in end, so code drawing between the two must leave the attribute stack as it found
    // it. The matrix mode is not saved: it is GL_MODELVIEW after both begin and end.
    glPushAttrib(GL_VIEWPORT_BIT | GL_SCISSOR_BIT);
    glViewport(0, 0, getWidth(), getHeight());
    glScissor(0, 0, getWidth(), getHeight());
    glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Framebuffer::end()
{
    if (!GLEW_EXT_framebuffer_object || !active)
        return;
    // The screen is bound first, so the levels are built from a texture no longer being drawn
    // into. A 256 x 256 target counts as about 87381 pixels, 65536 for level 0 and a third more;
    // without a renderer the levels are built regardless.
    bindScreen();
    // The levels read the target and write a third of it again; skipped in a cut frame.
    if (hasMipmaps() && (!currentRenderer || currentRenderer->admitWork(currentRenderer->pixelViews(
                                                 4.0 / 3 * double(getWidth()) * double(getHeight()))))) {
        glBindTexture(GL_TEXTURE_2D, colorTexture.get());
        glGenerateMipmapEXT(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    active = false;
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(savedProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(savedModelview);
}

void Framebuffer::bindTexture()
{
    if (!GLEW_EXT_framebuffer_object || active)
        return;
    glBindTexture(GL_TEXTURE_2D, colorTexture.get());
    glEnable(GL_TEXTURE_2D);
}

void Framebuffer::releaseTexture()
{
    if (!GLEW_EXT_framebuffer_object || active)
        return;
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

} // namespace Rend
