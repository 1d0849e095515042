// One frame of a 1,000-node track (update walk, then render walk) with drawing stubbed
// out: every effect evaluates five animated parameters in its render, as the drawing
// effects do, and issues no GL call. The track is written by our writer and read back
// from a container first, so it is the loaded form. Counts heap allocations per frame
// through a replaced operator new.
#include "AllocationCounter.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/track/Effect.h"
#include "EFX/TrackFixture.h" // from tests/: the writer helpers
#include "Math/MathRegistration.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// An effect with five animated parameters, evaluated at each render like a drawing
// effect's; the values feed a checksum instead of GL.
struct StubEffect : EFX::Effect {
    static inline bool evaluating = true;
    static inline size_t rendered = 0;
    float checksum = 0;

    StubEffect()
    {
        addParameter<Core::Vector4Variable>("Color", "RGBA Color", Math::Vector4(1, 1, 1, 1));
        addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(320, 240));
        addParameter<Core::FloatVariable>("Angle", "rotation", 0.0f);
        addParameter<Core::FloatVariable>("Scale", "scale", 1.0f);
        addParameter<Core::IntegerVariable>("Width", "width (in pixels)", 320);
    }

    void init() override { storeDrawMode(); }
    void release() override {}
    void render(Rend::Renderer*, float t) override
    {
        ++rendered;
        if (!evaluating)
            return;
        Core::Vector4Value color;
        Core::Vector2Value position;
        Core::FloatValue angle, scale;
        Core::IntegerValue width;
        evaluate("Color", t, &color);
        evaluate("Position", t, &position);
        evaluate("Angle", t, &angle);
        evaluate("Scale", t, &scale);
        evaluate("Width", t, &width);
        checksum += color.getValue().w + position.getValue().x + angle.getValue() + scale.getValue() +
                    float(width.getValue());
    }
};

enum class Layout { Mixed, AllActive };

// 20 sequences of 49 effects over a 300-second show. Mixed: each sequence and effect
// lasts 50 to 250 seconds from a random start, so about half the tree takes part in a
// frame; AllActive: every interval covers the whole show.
Core::Ref<EFX::Track> makeTrack(Layout layout)
{
    using namespace TrackFixture;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    auto interval = [&](float& start, float& end) {
        start = layout == Layout::AllActive ? 0 : unit(rng) * 250;
        end = layout == Layout::AllActive ? 300 : start + 50 + unit(rng) * 200;
    };
    auto track = node<EFX::Track>("show", 0, 300);
    for (int s = 0; s < 20; ++s) {
        float start = 0, end = 0;
        interval(start, end);
        auto sequence = node<EFX::Sequence>("sequence", start, end);
        for (int e = 0; e < 49; ++e) {
            interval(start, end);
            auto effect = node<StubEffect>("effect", start, end);
            parameter<Core::FloatVariable>(*effect, "Angle")
                ->setEnvelope(linearEnvelope(start, 0, start + 5, 360));
            parameter<Core::FloatVariable>(*effect, "Scale")->setFunction(sine(2, 0.5f, 1.5f));
            parameter<Core::IntegerVariable>(*effect, "Width")->setFunction(expression("sin(time * 3) * 40"));
            parameter<Core::Vector2Variable>(*effect, "Position")->setFunction(0, sine(0.5f, -100, 100));
            parameter<Core::Vector4Variable>(*effect, "Color")
                ->setFunction(3, expression("time % 1", Core::Function::Multiply));
            sequence->addChild(effect);
        }
        track->addChild(sequence);
    }
    return track; // 1 + 20 + 980 = 1001 nodes
}

Core::Ref<EFX::Track> loadTrack(Layout layout)
{
    Core::ClassRegistry::destroyInstance();
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    registry.registerCoreClasses();
    Math::registerClasses();
    EFX::registerClasses();
    registry.registerClass<StubEffect>("StubEffect");
    Core::Ref<EFX::Track> track = TrackFixture::readTrack(TrackFixture::containerBytes(makeTrack(layout)));
    track->initTree();
    return track;
}

// Frames at 60 per second through the show; `evaluate` false measures the walks alone.
void frames(benchmark::State& state, Layout layout, bool evaluate)
{
    const Core::Ref<EFX::Track> track = loadTrack(layout);
    StubEffect::evaluating = evaluate;
    for (int i = 0; i < 10; ++i) { // warm up: the walk's work stack reaches its depth
        track->updateTree(float(i));
        track->renderTree(nullptr, float(i));
    }
    float t = 0;
    size_t active = 0, frameCount = 0;
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        StubEffect::rendered = 0;
        track->updateTree(t);
        track->renderTree(nullptr, t);
        active += StubEffect::rendered;
        ++frameCount;
        t += 1.0f / 60;
        if (t > 300)
            t = 0;
    }
    state.counters["allocs/frame"] = double(Bench::allocationCount() - before) / double(frameCount);
    state.counters["effects/frame"] = double(active) / double(frameCount);
}

void BM_FrameMixedIntervals(benchmark::State& state)
{
    frames(state, Layout::Mixed, true);
}
void BM_FrameAllActive(benchmark::State& state)
{
    frames(state, Layout::AllActive, true);
}
void BM_WalkOnlyAllActive(benchmark::State& state)
{
    frames(state, Layout::AllActive, false);
}

BENCHMARK(BM_FrameMixedIntervals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameAllActive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkOnlyAllActive)->Unit(benchmark::kMicrosecond);

} // namespace
