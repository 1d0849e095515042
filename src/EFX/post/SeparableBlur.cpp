/*
 * Runs the blur as alternating horizontal and vertical passes inside one FeedbackPasses scope.
 * Each pass draws into the frame buffer and copies the result to the destination, which the next
 * pass reads, so the passes depend on their order. Uniforms change between passes while the
 * program stays bound.
 */
#include "EFX/post/SeparableBlur.h"

#include "EFX/post/FeedbackPasses.h"
#include "EFX/draw/ScreenSpace.h"

#include <GL/glew.h>

#include <algorithm>

namespace EFX {

namespace {

const std::string kSampler = "Texture0";
const std::string kFactor = "factor";
const std::string kScale = "scale";
const std::string kColor = "color";

} // namespace

void renderSeparableBlur(Rend::Renderer& renderer, const Core::Ref<Rend::GLSLProgram>& program,
                         const Core::Ref<Rend::Texture>& source, const Core::Ref<Rend::Texture>& destination,
                         Rend::InternalTexture& target, const SeparableBlurSettings& settings)
{
    FeedbackPasses frame(target);
    const float w = frame.width();
    const float h = frame.height();
    renderer.bindProgram(program);
    program->setUniform1f(kFactor, settings.factor);
    if (settings.glow)
        program->setUniform3f(kColor, settings.glowColor.x, settings.glowColor.y, settings.glowColor.z);
    const int unit = program->findSamplerUnit(kSampler);

    auto pass = [&](const Core::Ref<Rend::Texture>& texture) {
        renderer.bindTexture(unit, texture);
        // Clamping keeps samples beyond one border from bringing in the opposite side.
        setTextureWrap(GL_TEXTURE_2D, GL_CLAMP_TO_EDGE);
        setPlainTextureEnvironment();
        drawTexturedRect(0, 0, w, h, program->getWeight());
        renderer.unbindTexture(unit, texture);
        frame.copy();
    };
    // A program without the sampler gives zero iterations, so the pass never binds to a negative
    // unit; a negative count also skips the loop.
    const int32_t iterations = unit < 0 ? 0 : std::min(settings.iterations, kMaxBlurIterations);
    for (int32_t k = 0; k < iterations; ++k) {
        program->setUniform2f(kScale, 1.0f / w, 0.0f);
        pass(k == 0 ? source : destination);
        if (k == 0 && settings.glow) {
            program->setUniform1f(kFactor, settings.laterFactor);
            program->setUniform3f(kColor, 0, 0, 0);
        }
        program->setUniform2f(kScale, 0.0f, 1.0f / h);
        pass(destination);
    }
    renderer.unbindProgram(program);
}

} // namespace EFX
