// Per-draw cost of a shader's begin and end (a typical mesh material: material colours,
// blending, depth, culling and one texture) against the bare GL calls with the same effect,
// and of the per-frame default-state reset. One shared window.
#include "BenchWindow.h"
#include "Rend/states/BlendState.h"
#include "Rend/states/CullState.h"
#include "Rend/states/MaterialState.h"
#include "Rend/programs/Shader.h"
#include "Rend/states/TextureState.h"
#include "Rend/states/ZBufferState.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace {

using BenchWindow::app;
using BenchWindow::smallTexture;

// Collects five states in one shader. Setters are called just where a state must differ from its
// defaults; the CullState is added as constructed. A change here needs the same change in
// BM_ShaderBareGL, or the two stop being comparable.
Core::Ref<Rend::Shader> materialShader(const Core::Ref<Rend::Texture>& texture)
{
    Core::Ref<Rend::Shader> shader(new Rend::Shader("material"));
    Core::Ref<Rend::MaterialState> material(new Rend::MaterialState);
    material->setColorMaterial(0);
    Core::Ref<Rend::BlendState> blend(new Rend::BlendState);
    blend->setEnabled(true);
    blend->setDestination(5);
    Core::Ref<Rend::ZBufferState> depth(new Rend::ZBufferState);
    depth->setDepthWrite(false);
    Core::Ref<Rend::TextureState> textureState(new Rend::TextureState);
    textureState->setEnabled(true);
    textureState->setTexture(texture);
    shader->addState(material);
    shader->addState(blend);
    shader->addState(depth);
    shader->addState(Core::Ref<Rend::State>(new Rend::CullState));
    shader->addState(textureState);
    return shader;
}

void BM_ShaderBeginEnd(benchmark::State& state)
{
    Rend::Renderer& renderer = app();
    // Built before the loop, so creating the states and the shader is not timed.
    const Core::Ref<Rend::Shader> shader = materialShader(smallTexture());
    for (auto _ : state) {
        shader->begin(renderer);
        shader->end(renderer);
    }
    glFinish();
}

// The same GL state changes, written out by hand as a fixed-function program would.
void BM_ShaderBareGL(benchmark::State& state)
{
    app();
    const Core::Ref<Rend::Texture> texture = smallTexture();
    const float ambient[] = {0, 0, 0, 1}, diffuse[] = {0.8f, 0.8f, 0.8f, 1}, black[] = {0, 0, 0, 1};
    for (auto _ : state) {
        // The first half of the loop stands for begin. Colour tracking goes off first, because
        // while it is on, glMaterialfv has no effect on the tracked colours.
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
        glEnable(GL_BLEND);
        glBlendEquationEXT(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // The depth test stays on while writes are off: nearer surfaces still hide the mesh, but
        // it leaves no depth of its own.
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture->getTextureId());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

        // The second half stands for end and returns to the defaults. The tracked colours are
        // chosen before tracking is enabled, so that no other material parameter picks up the
        // current colour.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        // With tracking on, this one call sets both the ambient and the diffuse material to 0.8
        // grey.
        glColor4fv(diffuse);
        glBlendEquationEXT(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        // Unit 0 is still active from the first half, so no second glActiveTextureARB is needed.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glFinish();
}

void BM_ApplyDefaultStates(benchmark::State& state)
{
    Rend::Renderer& renderer = app();
    // Nothing changes state between iterations, so from the second one on the reset meets states
    // that are already at their defaults.
    for (auto _ : state)
        renderer.applyDefaultStates();
    glFinish();
}

BENCHMARK(BM_ShaderBeginEnd);
BENCHMARK(BM_ShaderBareGL);
BENCHMARK(BM_ApplyDefaultStates);

} // namespace
