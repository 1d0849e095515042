// EffectDrawScope: the GL set-up every drawing effect brackets its work with: enable bits
// saved, lighting, depth test and face culling off, depth writes off; on leaving, depth
// writes on (whatever they were before) and the enable bits restored. Nothing else is
// saved: texture parameters, texture environments and the blend function stay as set.
#pragma once

#include <GL/glew.h>

namespace EFX {

class EffectDrawScope {
public:
    EffectDrawScope()
    {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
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
