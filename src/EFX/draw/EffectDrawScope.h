// EffectDrawScope: the GL set-up every drawing effect brackets its work with: enable bits
// saved, lighting, depth test and (unless the effect keeps it) face culling off, depth
// writes off; on leaving, depth writes on (whatever they were before) and the enable bits
// restored. Nothing else is saved: texture parameters, texture environments and the blend
// function stay as set.
#pragma once

#include <GL/glew.h>

namespace EFX {

// Whether an effect's draw turns face culling off or leaves it as the frame has it (then
// its faces are culled as the frame's front-face and cull-face settings say).
enum class FaceCulling { Off, Unchanged };

class EffectDrawScope {
public:
    explicit EffectDrawScope(FaceCulling culling = FaceCulling::Off)
    {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        if (culling == FaceCulling::Off)
            glDisable(GL_CULL_FACE);
    }
    ~EffectDrawScope()
    {
        glDepthMask(GL_TRUE);
        glPopAttrib();
    }
    EffectDrawScope(const EffectDrawScope&) = delete;
    EffectDrawScope& operator=(const EffectDrawScope&) = delete;
};

} // namespace EFX
