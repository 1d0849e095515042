// Rend::Renderer::drawParticles and drawParticleMesh: camera-facing quads through the
// scratch vertex buffer in one draw, or one mesh copy per particle. The quads' fill is
// bounded here, where the camera is known: the frame's tally of the view they cover stops
// at kParticleFillViews, and every quad counts in the frame's tally (admitMore).
#include "Rend/Renderer.h"

#include "Rend/programs/Shader.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/Particles.h"
#include "SG/render/LightingBracket.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Rend {

namespace {

// The view's axes in the coordinates being drawn: the rows of the model-view's rotation;
// and what a quad covers of the view.
struct Billboard {
    Math::Vector3 right, up, normal;
    float clipW[4];     // the row of projection · model-view that gives a point's clip w
    float unitCoverage; // the share of the view a quad of half size 1 covers at clip w 1

    Billboard()
    {
        float m[16], p[16]; // OpenGL's column order: row r, column c at [c * 4 + r]
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        right = {m[0], m[4], m[8]};
        up = {m[1], m[5], m[9]};
        normal = {m[2], m[6], m[10]};
        for (int c = 0; c < 4; ++c)
            clipW[c] = p[3] * m[c * 4] + p[7] * m[c * 4 + 1] + p[11] * m[c * 4 + 2] + p[15] * m[c * 4 + 3];
        // The quad's edges in eye space, then on the screen: a view is 2 x 2 there.
        const auto eyeLength = [&m](const Math::Vector3& v) {
            return Math::Vector3(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                                 m[2] * v.x + m[6] * v.y + m[10] * v.z)
                .length();
        };
        unitCoverage = std::fabs(p[0] * p[5]) * eyeLength(right) * eyeLength(up);
    }

    // The share of the view the quad at p of half size s covers, at most 1 (it faces the
    // view, so it cannot cover a pixel twice): 0 behind the eye, 1 when not finite.
    float coverage(const Math::Vector3& p, float s) const
    {
        const float w = clipW[0] * p.x + clipW[1] * p.y + clipW[2] * p.z + clipW[3];
        if (!(w > 0))
            return 0;
        const float share = s * s * unitCoverage / (w * w);
        return share < 1 ? share : 1;
    }

    // The four corners of the quad at p, half size s, texture (0, 0) at the upper left.
    ColoredVertex* emit(ColoredVertex* out, const Math::Vector3& p, float s, const Math::Vector4& colour) const
    {
        const Math::Vector3 a = (right + up) * s, b = (right - up) * s;
        const Math::Vector3 corners[4] = {p + a, p - b, p - a, p + b};
        static const float uv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i, ++out) {
            out->x = corners[i].x, out->y = corners[i].y, out->z = corners[i].z;
            out->u = uv[i][0], out->v = uv[i][1];
            out->r = colour.x, out->g = colour.y, out->b = colour.z, out->a = colour.w;
        }
        return out;
    }
};

// 4 × count vertices, or 0 when that does not fit the buffer's count.
uint32_t quadVertices(size_t count)
{
    const uint64_t vertices = uint64_t(count) * 4;
    return vertices > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(vertices);
}

} // namespace

void Renderer::startParticleFill()
{
    const double nowSec = getTime();
    if (nowSec != particleFillClockSec)
        statistics.particleFill = 0;
    particleFillClockSec = nowSec;
}

bool Renderer::takeFill(float views)
{
    if (statistics.particleFill + views > kParticleFillViews || !admitMore(2, views))
        return false;
    statistics.particleFill += views;
    return true;
}

void Renderer::drawParticles(SG::Particles* node)
{
    if (!node)
        return;
    LightingBracket lighting(*node, lightSlotBits);
    std::vector<SG::Particle>& particles = node->getParticles();
    const Core::Ref<SG::Mesh> mesh = node->getMesh();
    if (mesh) {
        mesh->bindArrays();
        const size_t drawn = std::min(particles.size(), SG::Particles::kMaxMeshParticles);
        const Vis::BoundingSphere& bounds = mesh->getBounds();
        for (size_t i = 0; i < drawn; ++i) {
            const SG::Particle& p = particles[i];
            glPushMatrix();
            glTranslatef(p.position.x, p.position.y, p.position.z);
            glScalef(p.size, p.size, p.size);
            const bool admitted = admitBatches(mesh->getBatches(), screenFill(bounds.getCenter(), bounds.getRadius()));
            if (admitted) {
                ++statistics.objects;
                ++statistics.particles;
                drawBatches(mesh->getBatches());
            }
            glPopMatrix();
            if (!admitted)
                break;
        }
        mesh->unbindArrays();
        return;
    }

    const Core::Ref<Shader> shader = node->getShader();
    const uint32_t reserve = quadVertices(particles.size());
    if (!admitDraw(0, 0)) // the quads add their own triangles and area
        return;
    if (shader)
        shader->begin(*this);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    const Billboard view;
    startParticleFill();
    reserveVertexBuffer(reserve);
    ColoredVertex* out = getVertexBuffer();
    uint32_t used = 0;
    if (reserve != 0)
        for (const SG::Particle& p : particles)
            if (p.timeLeft > 0 && takeFill(view.coverage(p.position, p.size))) {
                out = view.emit(out, p.position, p.size, p.colour);
                used += 4;
            }
    setVertexCount(used);
    tallyVertices(used);
    statistics.particles += static_cast<int32_t>(used / 4);
    glNormal3f(view.normal.x, view.normal.y, view.normal.z);
    flushVertexBuffer(GL_QUADS);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    if (shader)
        shader->end(*this);
}

void Renderer::drawParticleMesh(SG::ParticleMesh* node)
{
    if (!node)
        return;
    const uint32_t count = node->getPointCount();
    const Core::Ref<Shader> shader = node->getShader();
    const uint32_t reserve = quadVertices(count);
    if (count == 0 || reserve == 0 || !shader)
        return;
    if (!admitDraw(0, 0))
        return;
    LightingBracket lighting(*node, lightSlotBits);
    // The quads are counted once, by the flush.
    statistics.drawCalls += 1;
    shader->begin(*this);
    const Billboard view;
    startParticleFill();
    const float s = node->getScale();
    reserveVertexBuffer(reserve);
    ColoredVertex* out = getVertexBuffer();
    const std::vector<Math::Vector3>& points = node->getPoints();
    const std::vector<int32_t>& order = node->getSortedIndices();
    const Math::Vector4 white(1, 1, 1, 1);
    uint32_t used = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (takeFill(view.coverage(points[order[i]], s))) {
            out = view.emit(out, points[order[i]], s, white);
            used += 4;
        }
    setVertexCount(used);
    tallyVertices(used);
    glNormal3f(view.normal.x, view.normal.y, view.normal.z);
    flushVertexBuffer(GL_QUADS);
    shader->end(*this);
}

} // namespace Rend
