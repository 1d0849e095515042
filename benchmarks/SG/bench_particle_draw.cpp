// Rend::Renderer::drawParticles with 100,000 live camera-facing quads, beside a bare loop
// that fills the same scratch buffer with the same corners and draws it in one call. Both
// wait for the drawing to finish. Runs in a real window (under Xvfb in CI).
#include "Math/Random.h"
#include "Rend/BenchWindow.h"
#include "SG/particles/Particles.h"
#include "AllocationCounter.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCount = 100000;

std::vector<SG::Particle> liveParticles()
{
    std::vector<SG::Particle> particles(kCount);
    for (SG::Particle& p : particles) {
        p.position = {Math::random() * 2 - 1, Math::random() * 2 - 1, Math::random() * 2 - 1};
        p.size = 0.004f;
        p.timeLeft = 1;
        p.colour = {1, 0.5f, 0.2f, 1};
    }
    return particles;
}

void setView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 1, 0, 0);
    glRotatef(20, 0, 1, 0);
}

void BM_DrawParticles(benchmark::State& state)
{
    Rend::Renderer& renderer = BenchWindow::app();
    setView();
    SG::Particles node;
    node.getParticles() = liveParticles();
    renderer.drawParticles(&node); // the scratch buffer grows once
    glFinish();
    const size_t before = Bench::allocationCount();
    size_t frames = 0;
    for (auto _ : state) {
        renderer.resetStatistics(); // each frame's, as the player zeroes them
        renderer.drawParticles(&node);
        glFinish();
        ++frames;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frames);
    state.SetItemsProcessed(int64_t(frames) * kCount);
}

// The floor: the view's axes from the model-view, four corners a particle, one draw.
void BM_PlainParticleDraw(benchmark::State& state)
{
    Rend::Renderer& renderer = BenchWindow::app();
    setView();
    const std::vector<SG::Particle> particles = liveParticles();
    static const float uv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (auto _ : state) {
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        const Math::Vector3 right(m[0], m[4], m[8]), up(m[1], m[5], m[9]);
        renderer.reserveVertexBuffer(4 * kCount);
        Rend::ColoredVertex* out = renderer.getVertexBuffer();
        for (const SG::Particle& p : particles) {
            const Math::Vector3 a = (right + up) * p.size, b = (right - up) * p.size;
            const Math::Vector3 corners[4] = {p.position + a, p.position - b, p.position - a, p.position + b};
            for (int i = 0; i < 4; ++i, ++out) {
                out->x = corners[i].x, out->y = corners[i].y, out->z = corners[i].z;
                out->u = uv[i][0], out->v = uv[i][1];
                out->r = p.colour.x, out->g = p.colour.y, out->b = p.colour.z, out->a = p.colour.w;
            }
        }
        renderer.setVertexCount(4 * kCount);
        renderer.flushVertexBuffer(GL_QUADS);
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

} // namespace

BENCHMARK(BM_DrawParticles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParticleDraw)->Unit(benchmark::kMillisecond);
