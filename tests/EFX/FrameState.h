// FrameState: the GL state an effect must leave as it found it (enable bits, depth writes
// and test, matrix mode and stack depths, viewport), read back in one go.
#pragma once

#include <GL/glew.h>

namespace EffectTesting {

struct FrameState {
    bool depthTest, cull, lighting, blend, scissor, alphaTest, texture2D, lineSmooth;
    GLboolean depthWrites;
    GLint depthFunc, matrixMode, projectionDepth, modelviewDepth, viewport[4];

    static FrameState read()
    {
        FrameState s{};
        s.depthTest = glIsEnabled(GL_DEPTH_TEST);
        s.cull = glIsEnabled(GL_CULL_FACE);
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.blend = glIsEnabled(GL_BLEND);
        s.scissor = glIsEnabled(GL_SCISSOR_TEST);
        s.alphaTest = glIsEnabled(GL_ALPHA_TEST);
        s.texture2D = glIsEnabled(GL_TEXTURE_2D);
        s.lineSmooth = glIsEnabled(GL_LINE_SMOOTH);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrites);
        glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        return s;
    }
};

} // namespace EffectTesting
