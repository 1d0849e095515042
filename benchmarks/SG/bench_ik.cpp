// One joint-chain solve per frame: SG::IKController::update on a ten-bone arm whose joints
// turn about z and slide along x, reaching for a goal that circles in front of it, beside
// a floor that runs the same solve (the same step formulas, refreshes and goal path) on
// plain arrays of matrices, without nodes.
#include "Math/Matrix4.h"
#include "SG/support/IKChains.h"
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Both benchmarks start from the same arm and move the goal once per iteration, so equal iteration
// numbers give equal targets. One refreshes the goal's node and calls the controller. The other
// copies the chain's transforms once into arrays, then for each frame sets the goal and solves by
// trying a slide and a turn on each joint. Every trial reads the world matrices, so they are
// rebuilt from the changed bone onward after each accepted step.
constexpr int kJoints = 10;
constexpr int kBones = kJoints + 1; // the last one is the tip
constexpr int kIterations = 128;

Math::Vector3 goalAt(int frame)
{
    // The goal runs round a circle of radius 0.5 about (2, 1, 0), one turn in about 126 frames.
    // The wrap from frame 999 to 1000 jumps about 0.3 radians instead of 0.05.
    const float a = 0.05f * static_cast<float>(frame % 1000);
    return {2 + 0.5f * std::cos(a), 1 + 0.5f * std::sin(a), 0};
}

IKChains::Chain arm()
{
    IKChains::Chain c = IKChains::tenBones(goalAt(0));
    for (SG::IKJoint* joint : c.ik->getJoints())
        joint->setTranslateEnabled(0, true);
    return c;
}

// The same arm as arrays: bone i's local transform values and its world matrix, built
// by the scene node's formula T(position) T(pivot) R S T(-pivot).
struct FlatArm {
    Math::Vector3 position[kBones], pivot[kBones], rotation[kBones], scale[kBones];
    Math::Matrix4 world[kBones];
    Math::Vector3 goal;
    float weight = 1;

    explicit FlatArm(const IKChains::Chain& c)
    {
        for (int i = 0; i < kBones; ++i) {
            const SG::Node& bone = c.bone(static_cast<size_t>(i));
            position[i] = bone.getPosition();
            pivot[i] = bone.getPivotPoint();
            rotation[i] = bone.getRotation();
            scale[i] = bone.getScale();
        }
    }

    // Rebuilds the world matrices from bone `from` to the tip, each from its parent's. Those
    // before `from` must already be current.
    void refresh(int from)
    {
        for (int i = from; i < kBones; ++i) {
            Math::Matrix4 move, toPivot, fromPivot, turn, size;
            Math::Matrix4::translation(move, position[i]);
            Math::Matrix4::translation(toPivot, pivot[i]);
            Math::Matrix4::translation(fromPivot, -pivot[i]);
            Math::Matrix4::rotationYXZ(turn, rotation[i].x, rotation[i].y, rotation[i].z);
            Math::Matrix4::scaling(size, scale[i]);
            const Math::Matrix4 local = move * toPivot * turn * size * fromPivot;
            world[i] = i == 0 ? local : world[i - 1] * local;
        }
    }
    Math::Vector3 tip() const { return {world[kBones - 1].get(0, 3), world[kBones - 1].get(1, 3), world[kBones - 1].get(2, 3)}; }
    Math::Vector3 column(int bone, int axis) const
    {
        return {world[bone].get(0, axis), world[bone].get(1, axis), world[bone].get(2, axis)};
    }

    // Clamps the new value and cuts `step` to the change really made, so the caller predicts the
    // tip from the applied step: value 9.5, step 2, hi 10 returns 10 with step 0.5.
    static float limit(float value, float& step, float lo, float hi)
    {
        const float next = value + step;
        if (next <= lo) {
            step = lo - value;
            return lo;
        }
        if (next >= hi) {
            step = hi - value;
            return hi;
        }
        return next;
    }

    bool slide(int k)
    {
        const Math::Vector3 a = column(k, 0);
        const Math::Vector3 d = goal - tip();
        const float before = d.dot(d);
        if (std::fabs(weight) <= 1e-8f)
            return false;
        float step = a.dot(d) * weight / weight;
        const float value = limit(position[k].x, step, -10, 10);
        const Math::Vector3 after = goal - (tip() + a * step);
        // The negated test also rejects a NaN distance. A refused step leaves the position
        // untouched, so the caller needs no refresh.
        if (!(std::isfinite(after.dot(after)) && after.dot(after) < before))
            return false;
        position[k].x = value;
        return true;
    }

    bool turn(int k)
    {
        const Math::Vector3 a = column(k, 2).normalize();
        const Math::Vector3 at = world[k] * pivot[k];
        const Math::Vector3 e = tip();
        const Math::Vector3 g = goal - at, r = e - at, d = g - r;
        const float before = d.dot(d);
        // s and c are the sine and cosine parts of the angle about a from r to g, both seen across
        // the axis. With a = z, r = x and g = y, s is 1 and c is 0, so change is -pi/2.
        const float s = g.dot(a.cross(r).normalize()) * weight;
        const float c = -g.dot(a.cross(a.cross(r)).normalize()) * weight;
        // A goal almost on the axis gives no direction to turn towards.
        if (s * s + c * c <= 1e-8f)
            return false;
        float change = -std::atan2(s, c);
        const float value = limit(rotation[k].z, change, -10, 10);
        Math::Matrix4 m;
        Math::Matrix4::rotationAxis(m, a, -change);
        const Math::Vector3 after = goal - (at + m * r);
        if (!(std::isfinite(after.dot(after)) && after.dot(after) < before))
            return false;
        rotation[k].z = value;
        return true;
    }

    void solve()
    {
        // Turns restart from zero on each solve, but slid positions carry over from the previous
        // frame. The tip's rotation is left alone.
        for (int i = 0; i < kJoints; ++i)
            rotation[i] = Math::Vector3();
        refresh(0);
        // There is no early exit: a solve tries 128 x 10 x 2 = 2,560 steps, however close the tip
        // already is.
        for (int pass = 0; pass < kIterations; ++pass) {
            for (int k = kJoints - 1; k >= 0; --k) { // order 0: last to first
                if (slide(k))
                    refresh(k);
                if (turn(k))
                    refresh(k);
            }
        }
    }
};

void BM_IKControllerUpdate(benchmark::State& state)
{
    const IKChains::Chain c = arm();
    c.root->updateTree(0);
    int frame = 0;
    // Counting starts after the tree's first update, which keeps setup allocations out of the
    // figure.
    const size_t before = Bench::allocationCount();
    for (auto _ : state) {
        c.moveGoal(goalAt(++frame));
        c.goal->updateTransform();
        c.ik->update(0);
    }
    state.counters["allocs/update"] = double(Bench::allocationCount() - before) / double(frame);
    c.tip()->updateTransform();
    state.counters["final error"] = c.error();
}

void BM_FlatArraySolve(benchmark::State& state)
{
    const IKChains::Chain c = arm();
    FlatArm flat(c);
    int frame = 0;
    for (auto _ : state) {
        flat.goal = goalAt(++frame);
        flat.solve();
        benchmark::DoNotOptimize(flat.world);
    }
    // The last solve left the tip's matrix current, so it can be read without another refresh.
    state.counters["final error"] = flat.tip().distance(flat.goal);
}

BENCHMARK(BM_IKControllerUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatArraySolve)->Unit(benchmark::kMicrosecond);

} // namespace
