/*
 * Records the texture state on construction and writes it back on destruction, so a creation
 * function can bind and enable freely and leave by any path.
 */
#include "Rend/textures/ScopedTextureUpload.h"

#include <GL/glew.h>

namespace Rend {

namespace {

// GL asks for a binding under a different name than it binds with; targets not listed are treated
// as 2D.
GLenum bindingQuery(GLenum target)
{
    switch (target) {
    case GL_TEXTURE_1D: return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    default: return GL_TEXTURE_BINDING_2D;
    }
}

} // namespace

ScopedTextureUpload::ScopedTextureUpload(uint32_t target)
    : target_(target)
{
    glGetIntegerv(bindingQuery(target), &boundTexture_);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment_);
    enabled_ = glIsEnabled(target) == GL_TRUE;
}

ScopedTextureUpload::~ScopedTextureUpload()
{
    // A name deleted meanwhile was unbound by GL: binding it again would make a new texture.
    const GLuint previous = static_cast<GLuint>(boundTexture_);
    // Binding and enabling act on the active unit, so the scope must end on the unit it began on.
    glBindTexture(target_, previous != 0 && glIsTexture(previous) ? previous : 0);
    if (enabled_)
        glEnable(target_);
    else
        glDisable(target_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment_);
}

} // namespace Rend
