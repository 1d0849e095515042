// Pipes for the tests and benchmark: a pipe whose "Transform" controller's "Position" is a
// value plus the expression `time` on x, or follows per-axis envelopes.
#pragma once

#include "Core/Ref.h"
#include "Core/sel/SEL.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Envelope.h"
#include "Math/VectorEnvelope.h"
#include "SG/core/TransformController.h"
#include "SG/geometry/Pipe.h"

#include <utility>
#include <vector>

namespace PipeFixtures {

inline Core::Ref<Core::Vector3Variable> positionOf(const Core::Ref<SG::TransformController>& transform)
{
    return Core::refCast<Core::Vector3Variable>(transform->findVariable("Position"));
}

// A pipe with a transform controller and the window [start, end].
inline Core::Ref<SG::Pipe> pipe(float start, float end, int32_t samples, int32_t sides, float radius = 1)
{
    Core::Ref<SG::Pipe> p(new SG::Pipe);
    p->setName("pipe");
    p->addController(Core::Ref<SG::Controller>(new SG::TransformController));
    p->setTimeRange(start, end);
    p->setSamples(samples);
    p->setSides(sides);
    p->setShape(1, 1, 0, 1, 1, 1, radius);
    return p;
}

inline Core::Ref<SG::TransformController> transformOf(const Core::Ref<SG::Pipe>& p)
{
    return Core::refCast<SG::TransformController>(p->findController("Transform"));
}

// Position `at` with the expression `time` added to x.
inline void moveAlongX(const Core::Ref<SG::Pipe>& p, const Math::Vector3& at)
{
    const Core::Ref<Core::Vector3Variable> position = positionOf(transformOf(p));
    position->setValue(at);
    Core::Ref<Core::SEL> time(new Core::SEL);
    time->setSource("time");
    position->setFunction(0, time);
}

// Linear keys (time, value) per axis.
using Keys = std::vector<std::pair<float, float>>;
inline void followKeys(const Core::Ref<SG::Pipe>& p, const Keys& x, const Keys& y, const Keys& z)
{
    Core::Ref<Math::Vector3Envelope> envelope(new Math::Vector3Envelope);
    const Keys* axes[] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i) {
        Core::Ref<Math::Envelope> component(new Math::Envelope);
        for (const auto& [time, value] : *axes[i])
            component->insertKey(Math::Envelope::makeLinearKey(value, time));
        envelope->setComponent(i, component);
    }
    positionOf(transformOf(p))->setEnvelope(envelope);
}

// The tube worked by hand: at (0, 5, 0) plus time on x, window [0, 10], 1 sample a
// second, 4 sides, radius 1, the default round shape.
inline Core::Ref<SG::Pipe> handTube()
{
    Core::Ref<SG::Pipe> p = pipe(0, 10, 1, 4);
    moveAlongX(p, {0, 5, 0});
    return p;
}

} // namespace PipeFixtures
