#include "Rend/textures/ShowFramebuffer.h"

#include "Rend/WindowSettings.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Rend {

namespace {

GLenum colorFormat(const WindowSettings& settings)
{
    if (settings.colorBits >= 32)
        return GL_RGBA8; // the destination alpha some effects draw through
    return settings.colorBits >= 24 ? GL_RGB8 : GL_RGB5;
}

// The depth-stencil format nearest the settings' bits; 0 for none.
GLenum depthStencilFormat(const WindowSettings& settings)
{
    if (settings.stencilBits > 0)
        return settings.depthBits > 24 ? GL_DEPTH32F_STENCIL8 : GL_DEPTH24_STENCIL8;
    if (settings.depthBits <= 0)
        return 0;
    if (settings.depthBits <= 16)
        return GL_DEPTH_COMPONENT16;
    return settings.depthBits <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32;
}

GlRenderbuffer makeStorage(GLenum format, int samples, int width, int height)
{
    GlRenderbuffer storage = makeGlRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, storage.get());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, format, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return storage;
}

bool softwareRasteriser()
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                        std::strstr(renderer, "swrast"));
}

} // namespace

ShowFramebuffer::Placement ShowFramebuffer::fit(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return {};
    // The side that fills the window is the one whose ratio is the smaller; the other side
    // is scaled by it, rounded to the nearest pixel.
    Placement p;
    if (int64_t(windowWidth) * pictureHeight <= int64_t(windowHeight) * pictureWidth) {
        p.width = windowWidth;
        p.height = int((int64_t(pictureHeight) * windowWidth * 2 + pictureWidth) / (2 * int64_t(pictureWidth)));
    } else {
        p.height = windowHeight;
        p.width = int((int64_t(pictureWidth) * windowHeight * 2 + pictureHeight) / (2 * int64_t(pictureHeight)));
    }
    p.width = std::clamp(p.width, 1, windowWidth);
    p.height = std::clamp(p.height, 1, windowHeight);
    p.x = (windowWidth - p.width) / 2;
    p.y = (windowHeight - p.height) / 2;
    return p;
}

bool ShowFramebuffer::create(const WindowSettings& settings, int newWidth, int newHeight, int newSamples)
{
    if (!GLEW_ARB_framebuffer_object)
        return false;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    if (newWidth < 1 || newHeight < 1 || newWidth > limit || newHeight > limit)
        throw std::runtime_error("the show's picture: size " + std::to_string(newWidth) + " x " +
                                 std::to_string(newHeight) + " outside the driver's limit 1.." + std::to_string(limit));
    release();
    newSamples = std::max(newSamples, 1);
    GLint sampleLimit = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &sampleLimit);
    if (newSamples > 1 && newSamples > sampleLimit)
        return false;

    // Made aside and kept only when complete.
    GlRenderbuffer newColor = makeStorage(colorFormat(settings), newSamples, newWidth, newHeight);
    GlRenderbuffer newDepthStencil;
    const GLenum depthFormat = depthStencilFormat(settings);
    if (depthFormat)
        newDepthStencil = makeStorage(depthFormat, newSamples, newWidth, newHeight);
    GlFramebuffer newFramebuffer = makeGlFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, newFramebuffer.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, newColor.get());
    if (depthFormat)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  settings.stencilBits > 0 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, newDepthStencil.get());
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    GlFramebuffer newResolved;
    GlRenderbuffer newResolvedColor;
    if (complete && newSamples > 1) {
        newResolvedColor = makeStorage(colorFormat(settings), 1, newWidth, newHeight);
        newResolved = makeGlFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, newResolved.get());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, newResolvedColor.get());
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glGetError(); // a format or count the driver refused shows as an incomplete framebuffer
    if (!complete) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }

    framebuffer = std::move(newFramebuffer);
    color = std::move(newColor);
    depthStencil = std::move(newDepthStencil);
    resolved = std::move(newResolved);
    resolvedColor = std::move(newResolvedColor);
    width = newWidth;
    height = newHeight;
    samples = newSamples;
    smooth = !softwareRasteriser();
    bind();
    return true;
}

void ShowFramebuffer::release()
{
    if (!framebuffer)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    framebuffer.reset();
    color.reset();
    depthStencil.reset();
    resolved.reset();
    resolvedColor.reset();
    width = height = 0;
    samples = 1;
}

void ShowFramebuffer::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
}

void ShowFramebuffer::prepareRead()
{
    if (!resolved)
        return;
    GLint reading = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    if (GLuint(reading) != framebuffer.get() && GLuint(reading) != resolved.get())
        return; // a render target: read as it is
    GLint drawing = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
    glPushAttrib(GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.get());
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glPopAttrib();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawing));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved.get());
}

void ShowFramebuffer::present(int windowWidth, int windowHeight)
{
    if (!framebuffer)
        return;
    const Placement to = fit(width, height, windowWidth, windowHeight);
    glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLuint source = framebuffer.get();
    if (resolved) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.get());
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = resolved.get();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);

    // The bars: black. The whole window is cleared, which a driver does at once, faster than
    // the bars alone through the scissor (a draw on a software rasteriser).
    if (to.width < windowWidth || to.height < windowHeight) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const bool sameSize = to.width == width && to.height == height;
    glBlitFramebuffer(0, 0, width, height, to.x, to.y, to.x + to.width, to.y + to.height, GL_COLOR_BUFFER_BIT,
                      smooth && !sameSize ? GL_LINEAR : GL_NEAREST);
    bind(); // first: the colour buffer's attributes are the picture's draw buffer
    glPopAttrib();
}

} // namespace Rend
