// Small builders shared by the scene-graph tests and fuzzers: a linear vector envelope and
// one object frame written or read through the class registry.
#pragma once

#include "Core/ClassRegistry.h"
#include "Core/Ref.h"
#include "Math/Envelope.h"
#include "Math/VectorEnvelope.h"

#include <sstream>
#include <string>

namespace SGFixtures {

// Linear from `from` at 0 s to `to` at 1 s, per component.
template <class EnvelopeT, class V, int N>
Core::Ref<EnvelopeT> rampOf(const V& from, const V& to)
{
    Core::Ref<EnvelopeT> envelope(new EnvelopeT);
    for (int i = 0; i < N; ++i) {
        Core::Ref<Math::Envelope> component(new Math::Envelope);
        component->insertKey(Math::Envelope::makeLinearKey(from[i], 0));
        component->insertKey(Math::Envelope::makeLinearKey(to[i], 1));
        envelope->setComponent(i, component);
    }
    return envelope;
}

inline Core::Ref<Math::Vector3Envelope> ramp(const Math::Vector3& from, const Math::Vector3& to)
{
    return rampOf<Math::Vector3Envelope, Math::Vector3, 3>(from, to);
}

inline Core::Ref<Math::Vector4Envelope> ramp(const Math::Vector4& from, const Math::Vector4& to)
{
    return rampOf<Math::Vector4Envelope, Math::Vector4, 4>(from, to);
}

// One object frame: class name and fields.
template <class T>
std::string frameOf(const Core::Ref<T>& object)
{
    std::ostringstream out;
    Core::writeObject(out, object);
    return out.str();
}

template <class T>
Core::Ref<T> readFrame(const std::string& bytes)
{
    std::istringstream in(bytes);
    return Core::readObject<T>(in);
}

} // namespace SGFixtures
