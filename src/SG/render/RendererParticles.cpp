// Rend::Renderer::drawParticles and drawParticleMesh: camera-facing quads through the
// scratch vertex buffer in one draw, or one mesh copy per particle. The quads' fill is
// bounded here, where the camera is known: the frame's tally of the view they cover stops
// at kParticleFillViews, and every quad counts in the frame's tally (admitMore). So are the
// systems' quads (SG::Particles::kMaxQuadsPerFrame) and mesh copies (their triangles and
// draws, SG::Particles::kMeshCopyShare and kMeshCopyDrawShare of the budgets): past them,
// the frame's further particles are not drawn.
#include "Rend/Renderer.h"

#include "Rend/programs/Shader.h"
#include "SG/mesh/MeshCopy.h"
#include "SG/particles/ParticleMesh.h"
#include "SG/particles/Particles.h"
#include "SG/render/BillboardView.h"
#include "SG/render/LightingBracket.h"

#include "Core/budget/FrameBudget.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Rend {

namespace {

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
    if (nowSec != particleFillClockSec) {
        statistics.particleFill = 0;
        statistics.particleQuads = 0;
        statistics.meshCopyTriangles = 0;
        statistics.meshCopyDraws = 0;
    }
    particleFillClockSec = nowSec;
}

bool Renderer::takeMeshCopy(double triangles, double draws)
{
    if (statistics.meshCopyTriangles + triangles > SG::Particles::kMeshCopyShare * Core::FrameBudget::triangles() ||
        statistics.meshCopyDraws + draws > SG::Particles::kMeshCopyDrawShare * Core::FrameBudget::draws())
        return false;
    statistics.meshCopyTriangles += triangles;
    statistics.meshCopyDraws += draws;
    return true;
}

bool Renderer::takeFill(double views)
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
        startParticleFill();
        const Core::FrameCost copy = SG::meshCopyCost(*mesh);
        mesh->bindArrays();
        const size_t drawn = std::min(particles.size(), SG::Particles::kMaxMeshParticles);
        const Vis::BoundingSphere& bounds = mesh->getBounds();
        const double weightedLayers = mesh->getLayers() * programWeight(mesh->getBatches());
        for (size_t i = 0; i < drawn && takeMeshCopy(copy.triangles, copy.draws); ++i) {
            const SG::Particle& p = particles[i];
            glPushMatrix();
            glTranslatef(p.position.x, p.position.y, p.position.z);
            glScalef(p.size, p.size, p.size);
            const double fill = weightedLayers * screenFill(bounds.getCenter(), bounds.getRadius());
            const bool admitted = admitBatches(mesh->getBatches(), fill);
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
    startParticleFill();
    const double quadsLeft = std::max(0.0, double(SG::Particles::kMaxQuadsPerFrame) - statistics.particleQuads);
    const uint32_t reserve = quadVertices(std::min(particles.size(), size_t(quadsLeft)));
    if (!admitDraw(0, 0)) // the quads add their own triangles and area
        return;
    if (shader)
        shader->begin(*this);
    const double weight = programWeight();
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    const BillboardView view;
    reserveVertexBuffer(reserve);
    ColoredVertex* out = getVertexBuffer();
    uint32_t used = 0;
    if (reserve != 0)
        for (const SG::Particle& p : particles)
            if (p.timeLeft > 0 && takeFill(weight * view.coverage(p.position, p.size))) {
                out = view.emit(out, p.position, p.size, p.colour);
                used += 4;
                if (used == reserve)
                    break; // the frame's quads are all taken
            }
    statistics.particleQuads += used / 4;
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
    const double weight = programWeight();
    const BillboardView view;
    startParticleFill();
    const float s = node->getScale();
    reserveVertexBuffer(reserve);
    ColoredVertex* out = getVertexBuffer();
    const std::vector<Math::Vector3>& points = node->getPoints();
    const std::vector<int32_t>& order = node->getSortedIndices();
    const Math::Vector4 white(1, 1, 1, 1);
    uint32_t used = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (takeFill(weight * view.coverage(points[order[i]], s))) {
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
