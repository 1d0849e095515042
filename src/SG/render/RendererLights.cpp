// Rend::Renderer's light slots: scene lights on OpenGL's light units, and a point light's
// flare. Members of the renderer defined here, beside the light kinds they tell apart.
#include "Rend/Renderer.h"

#include "Rend/programs/Shader.h"
#include "SG/light/DirectionalLight.h"
#include "SG/light/PointLight.h"
#include "SG/light/SpotLight.h"
#include "SG/render/BillboardView.h"
#include "SG/render/LightingBracket.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace Rend {

namespace {

// OpenGL takes a cutoff in 0 … 90 or exactly 180 (no cone).
float glCutoff(float degrees)
{
    if (std::isnan(degrees) || degrees >= 180)
        return 180;
    return std::clamp(degrees, 0.0f, 90.0f);
}

// OpenGL takes an exponent in 0 … 128.
float glExponent(float exponent)
{
    return std::isnan(exponent) ? 0 : std::clamp(exponent, 0.0f, 128.0f);
}

// OpenGL takes no negative attenuation.
float glAttenuation(float factor)
{
    return factor >= 0 ? factor : 0;
}

void setVector(GLenum unit, GLenum parameter, const Math::Vector3& v, float w)
{
    const GLfloat values[4] = {v.x, v.y, v.z, w};
    glLightfv(unit, parameter, values);
}

void setColour(GLenum unit, GLenum parameter, const Math::Vector4& colour)
{
    const GLfloat values[4] = {colour.x, colour.y, colour.z, colour.w};
    glLightfv(unit, parameter, values);
}

// The cone and attenuation: a kind that has none gives OpenGL's defaults, so a unit never
// keeps an earlier light's.
void setSpot(GLenum unit, const Math::Vector3& direction, float cutoff, float exponent)
{
    setVector(unit, GL_SPOT_DIRECTION, direction, 0);
    glLightf(unit, GL_SPOT_CUTOFF, glCutoff(cutoff));
    glLightf(unit, GL_SPOT_EXPONENT, glExponent(exponent));
}

void setAttenuation(GLenum unit, float constant, float linear, float quadratic)
{
    glLightf(unit, GL_CONSTANT_ATTENUATION, glAttenuation(constant));
    glLightf(unit, GL_LINEAR_ATTENUATION, glAttenuation(linear));
    glLightf(unit, GL_QUADRATIC_ATTENUATION, glAttenuation(quadratic));
}

const Math::Vector3 kDefaultSpotDirection{0, 0, -1};

} // namespace

void Renderer::addLight(SG::Light* light)
{
    if (lightSlotCount == 0 || lightSlots.empty()) {
        GLint units = 0;
        glGetIntegerv(GL_MAX_LIGHTS, &units);
        lightSlotCount = std::clamp<GLint>(units, 0, kMaxLightUnits);
        lightSlots.assign(lightSlotCount, nullptr);
        lightSlotBits = 0;
    }
    if (!light)
        return;
    for (int i = 0; i < lightSlotCount; ++i) {
        if (lightSlotBits & (1u << i))
            continue;
        lightSlotBits |= 1u << i;
        lightSlots[i] = light;
        setLightParameters(i, light);
        break;
    }
    if (lightSlotBits == 1)
        glEnable(GL_LIGHTING);
}

void Renderer::removeLight(SG::Light* light)
{
    if (!light)
        return;
    for (int i = 0; i < lightSlotCount; ++i) {
        if (lightSlots[i] == light) {
            freeLightSlot(i);
            break;
        }
    }
    if (lightSlotBits == 0)
        glDisable(GL_LIGHTING);
}

void Renderer::setLightParameters(int unit, SG::Light* light)
{
    const GLenum glUnit = GL_LIGHT0 + unit;
    // Positions and directions are in world space: OpenGL carries them through the
    // model-view in force, the camera's view.
    if (dynamic_cast<SG::DirectionalLight*>(light)) {
        setVector(glUnit, GL_POSITION, light->getWorldDirection(), 0);
        setSpot(glUnit, kDefaultSpotDirection, 180, 0);
        setAttenuation(glUnit, 1, 0, 0);
    } else if (auto* spot = dynamic_cast<SG::SpotLight*>(light)) {
        float constant, linear, quadratic;
        spot->getAttenuation(constant, linear, quadratic);
        setVector(glUnit, GL_POSITION, light->getWorldPosition(), 1);
        setSpot(glUnit, light->getWorldDirection(), spot->getCutoff(), spot->getExponent());
        setAttenuation(glUnit, constant, linear, quadratic);
    } else if (auto* point = dynamic_cast<SG::PointLight*>(light)) {
        float constant, linear, quadratic;
        point->getAttenuation(constant, linear, quadratic);
        setVector(glUnit, GL_POSITION, light->getWorldPosition(), 1);
        setSpot(glUnit, kDefaultSpotDirection, 180, 0);
        setAttenuation(glUnit, constant, linear, quadratic);
    } else {
        return; // a projective light holds its unit without lighting through it
    }
    setColour(glUnit, GL_AMBIENT, light->getAmbient());
    setColour(glUnit, GL_DIFFUSE, light->getDiffuse());
    setColour(glUnit, GL_SPECULAR, light->getSpecular());
    glEnable(glUnit);
}

void Renderer::drawFlare(SG::PointLight* light)
{
    const Core::Ref<Shader> shader = light ? light->getShader() : nullptr;
    float constant, linear, quadratic;
    if (shader)
        light->getAttenuation(constant, linear, quadratic);
    // The half-size is 1 / linear attenuation: nothing to draw without a finite one. A
    // negative factor flips right and up, which turns the quad half a turn.
    if (!shader || linear == 0 || !std::isfinite(1 / linear))
        return;
    // One draw in the frame's tally; its two triangles and its area go to the particle fill
    // tally, which adds them to the frame's: past either, no more flares.
    if (!admitDraw(0, 0))
        return;
    startParticleFill();
    if (!takeFill(programWeight(shader.get()) * BillboardView().coverage({0, 0, 0}, 1 / linear)))
        return;

    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);

    // The view's right and up in the node's space, scaled to the flare's half-size.
    const float s = 1 / linear;
    const Math::Vector3 right = Math::Vector3(m[0], m[4], m[8]) * s;
    const Math::Vector3 up = Math::Vector3(m[1], m[5], m[9]) * s;
    const Math::Vector3 normal = Math::Vector3(m[2], m[6], m[10]).normalized();
    const Math::Vector4& colour = light->getDiffuse();
    struct Corner {
        Math::Vector3 position;
        float u, v;
    };
    const Corner corners[4] = {
        {right + up, 1, 0}, {-right + up, 0, 0}, {-right - up, 0, 1}, {right - up, 1, 1}};
    statistics.flares += 1;
    const LightingBracket lighting(*light, lightSlotBits);
    shader->begin(*this);
    reserveVertexBuffer(4);
    ColoredVertex* vertices = getVertexBuffer();
    for (int i = 0; i < 4; ++i)
        vertices[i] = {corners[i].position.x, corners[i].position.y, corners[i].position.z, corners[i].u,
                       corners[i].v, colour.x, colour.y, colour.z, colour.w};
    setVertexCount(4);
    glNormal3f(normal.x, normal.y, normal.z);
    flushVertexBuffer(GL_QUADS); // counts the quad's two primitives

    shader->end(*this);
}

} // namespace Rend
