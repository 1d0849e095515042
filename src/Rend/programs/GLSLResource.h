// GLSLResource: a container entry holding one GLSL program text ("#vertexprogram" and
// "#fragmentprogram" sections). Reading it compiles the program, names it after the
// resource and adds it to the current renderer's program list, so it needs the renderer
// and its GL context. Load order 0.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/container/Resource.h"

namespace Rend {

class GLSLResource : public Core::Resource {
public:
    // Throws std::runtime_error for a malformed text, a compile or link failure ("GLSL
    // LOG:" ...) and when no renderer exists to take the program.
    void read(std::istream& in) override;
};

using GLSLResourceCreator = Core::CreatorOf<GLSLResource>;

} // namespace Rend
