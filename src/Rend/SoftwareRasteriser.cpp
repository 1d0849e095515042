/*
 * Looks for Mesa's llvmpipe or softpipe in the GL_RENDERER string; without a string it answers
 * false.
 */
#include "Rend/SoftwareRasteriser.h"

#include <GL/glew.h>

#include <cstring>

namespace Rend {

bool drawsInSoftware()
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
}

} // namespace Rend
