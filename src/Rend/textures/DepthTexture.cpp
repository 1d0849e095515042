/*
 * Makes the depth texture on first use: bind and beginCopy both call create, which returns at once
 * while a live texture exists. Depth comparison is set only in bind, so copying into the texture
 * does not depend on it.
 */
#include "Rend/textures/DepthTexture.h"

#include "Rend/textures/ScopedTextureUpload.h"

#include <GL/glew.h>

namespace Rend {

void DepthTexture::create()
{
    if (hasLiveTexture())
        return;
    checkTextureSize(describe(), width_, height_);
    // Puts back the earlier binding and enable state when create returns, which is why bind and
    // beginCopy bind the texture again after calling it.
    const ScopedTextureUpload keep(GL_TEXTURE_2D);
    texture = makeGlTexture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glEnable(GL_TEXTURE_2D);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width_, height_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

void DepthTexture::bind()
{
    create();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE_ARB, GL_INTENSITY);
    // Sampling now yields the result of comparing the r coordinate with the stored depth, and
    // GL_INTENSITY spreads it over all four channels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
}

void DepthTexture::unbind()
{
    glDisable(GL_TEXTURE_2D);
}

void DepthTexture::beginCopy()
{
    create();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glEnable(GL_TEXTURE_2D);
}

uint32_t DepthTexture::copyFormat() const
{
    return GL_DEPTH_COMPONENT;
}

} // namespace Rend
