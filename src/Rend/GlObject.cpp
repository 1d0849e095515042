/*
 * Creates and frees the GL names held by the owning handles. Each make function generates one name
 * and wraps it, and the handle's reset() calls the matching deleter, so a context must be current
 * at both ends. Display lists are freed as a range, so they keep their count.
 */
#include "Rend/GlObject.h"

#include <GL/glew.h>

namespace Rend {

void GlTextureDeleter::operator()(uint32_t name) const
{
    glDeleteTextures(1, &name);
}

void GlFramebufferDeleter::operator()(uint32_t name) const
{
    glDeleteFramebuffersEXT(1, &name);
}

void GlRenderbufferDeleter::operator()(uint32_t name) const
{
    glDeleteRenderbuffersEXT(1, &name);
}

void GlShaderObjectDeleter::operator()(uint32_t handle) const
{
    glDeleteObjectARB(handle);
}

GlTexture makeGlTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    return GlTexture(name);
}

GlFramebuffer makeGlFramebuffer()
{
    GLuint name = 0;
    glGenFramebuffersEXT(1, &name);
    return GlFramebuffer(name);
}

GlRenderbuffer makeGlRenderbuffer()
{
    GLuint name = 0;
    glGenRenderbuffersEXT(1, &name);
    return GlRenderbuffer(name);
}

GlDisplayLists::GlDisplayLists(int32_t count)
    : base_(glGenLists(count)), count_(count)
{
    if (base_ == 0)
        count_ = 0;
}

GlDisplayLists& GlDisplayLists::operator=(GlDisplayLists&& other) noexcept
{
    // The range held so far is deleted before the other is taken over, or it would leak; the test
    // keeps self-assignment from deleting it.
    if (this != &other) {
        reset();
        base_ = std::exchange(other.base_, 0);
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

void GlDisplayLists::reset()
{
    if (base_)
        glDeleteLists(base_, count_);
    base_ = 0;
    count_ = 0;
}

} // namespace Rend
