#include "Rend/textures/ShowFramebuffer.h"

#include "Rend/SoftwareRasteriser.h"
#include "Rend/WindowSettings.h"

#include <GL/glew.h>

#include <algorithm>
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

// The picture's single-sampled colour: the texture the window's copy samples. With alpha it
// is asked for in the window's channel order (an unsized format given as BGRA), which a
// software rasteriser copies into the window without reordering; a multisampled picture's
// resolve needs the samples' own format.
GlTexture makePictureTexture(const WindowSettings& settings, bool resolving, int width, int height)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GlTexture texture = makeGlTexture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    const GLenum format = colorFormat(settings);
    if (format == GL_RGBA8 && !resolving)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST); // no mipmaps
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return texture;
}

// The depth-stencil format nearest the settings' bits: 0 for none, -1 for more bits than any
// format holds.
GLint depthStencilFormat(const WindowSettings& settings)
{
    if (settings.depthBits > 32 || settings.stencilBits > 8)
        return -1;
    if (settings.stencilBits > 0)
        return settings.depthBits > 24 ? GL_DEPTH32F_STENCIL8 : GL_DEPTH24_STENCIL8;
    if (settings.depthBits <= 0)
        return 0;
    if (settings.depthBits <= 16)
        return GL_DEPTH_COMPONENT16;
    return settings.depthBits <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32;
}

// Draws and reads go to the bound framebuffer's one colour attachment; true where the driver
// takes it as it is.
bool completeWithOneColor()
{
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

GlRenderbuffer makeStorage(GLenum format, int samples, int width, int height)
{
    GlRenderbuffer storage = makeGlRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, storage.get());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, format, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return storage;
}

// Clears the window outside the picture's rectangle to black. It comes after the picture's
// copy: a clear of the whole window before it would be drawn apart from the copy on a
// software rasteriser, whose draw flushes the commands before it as it samples a picture just
// drawn, and so would write every pixel once more.
void blackenAround(int x, int y, int width, int height, int windowWidth, int windowHeight)
{
    const int bars[4][4] = {{0, 0, x, windowHeight},
                            {x + width, 0, windowWidth - x - width, windowHeight},
                            {x, 0, width, y},
                            {x, y + height, width, windowHeight - y - height}};
    glPushAttrib(GL_ENABLE_BIT | GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    if (GLEW_VERSION_3_0)
        glDisable(GL_RASTERIZER_DISCARD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    for (const auto& bar : bars)
        if (bar[2] > 0 && bar[3] > 0) {
            glScissor(bar[0], bar[1], bar[2], bar[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    glPopAttrib();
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
    GLint renderbufferLimit = 0, textureLimit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferLimit);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureLimit);
    const GLint limit = std::min(renderbufferLimit, textureLimit);
    if (newWidth < 1 || newHeight < 1 || newWidth > limit || newHeight > limit)
        throw std::runtime_error("the show's picture: size " + std::to_string(newWidth) + " x " +
                                 std::to_string(newHeight) + " outside the driver's limit 1.." + std::to_string(limit));
    dropPicture();
    newSamples = std::max(newSamples, 1);
    GLint sampleLimit = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &sampleLimit);
    if (newSamples > 1 && newSamples > sampleLimit)
        return false;

    const GLint depthFormat = depthStencilFormat(settings);
    if (depthFormat < 0)
        return false;

    // Made aside and kept only when complete.
    const bool multisampled = newSamples > 1;
    GlTexture newPicture = makePictureTexture(settings, multisampled, newWidth, newHeight);
    GlRenderbuffer newColor;
    if (multisampled)
        newColor = makeStorage(colorFormat(settings), newSamples, newWidth, newHeight);
    GlRenderbuffer newDepthStencil;
    if (depthFormat)
        newDepthStencil = makeStorage(GLenum(depthFormat), newSamples, newWidth, newHeight);
    GlFramebuffer newFramebuffer = makeGlFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, newFramebuffer.get());
    if (multisampled)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, newColor.get());
    else
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, newPicture.get(), 0);
    if (depthFormat)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  settings.stencilBits > 0 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, newDepthStencil.get());
    bool complete = completeWithOneColor();

    GlFramebuffer newResolved;
    if (complete && multisampled) {
        newResolved = makeGlFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, newResolved.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, newPicture.get(), 0);
        complete = completeWithOneColor();
    }
    glGetError(); // a format or count the driver refused shows as an incomplete framebuffer
    if (!complete || (!copy.exists() && !copy.create())) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }

    framebuffer = std::move(newFramebuffer);
    picture = std::move(newPicture);
    color = std::move(newColor);
    depthStencil = std::move(newDepthStencil);
    resolved = std::move(newResolved);
    width = newWidth;
    height = newHeight;
    samples = newSamples;
    smoothScaling = !drawsInSoftware();
    bind();
    return true;
}

void ShowFramebuffer::release()
{
    dropPicture();
    copy.release(); // its program belongs to this context; a new one compiles it again
}

void ShowFramebuffer::dropPicture()
{
    if (!framebuffer)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    framebuffer.reset();
    picture.reset();
    color.reset();
    depthStencil.reset();
    resolved.reset();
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
    if (resolved) {
        glPushAttrib(GL_SCISSOR_BIT);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.get());
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glPopAttrib();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const bool sameSize = to.width == width && to.height == height;
    copy.draw(picture.get(), to.x, to.y, to.width, to.height, !sameSize && smoothScaling);

    if (to.width < windowWidth || to.height < windowHeight)
        blackenAround(to.x, to.y, to.width, to.height, windowWidth, windowHeight);
    bind();
}

} // namespace Rend
