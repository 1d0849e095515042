// Small builders shared by the scene-graph tests and fuzzers: a fresh class registry, a
// linear vector envelope, one object frame written or read through the class registry, and
// the stream part of a plain node.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/stream/Stream.h"
#include "EFX/EFXRegistration.h"
#include "Math/MathRegistration.h"
#include "SG/SGRegistration.h"
#include "Math/Envelope.h"
#include "Math/VectorEnvelope.h"

#include <sstream>
#include <string>

namespace SGFixtures {

// A fresh class registry with the Core, Math, scene-graph and effects-track classes (the
// track's "Sequence" serves as a node that is no scene node).
inline void freshRegistry()
{
    Core::ClassRegistry::destroyInstance();
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    SG::registerClasses();
    EFX::registerClasses();
}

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

inline void writeVector(std::ostream& out, float x, float y, float z)
{
    Core::writeFloat(out, x);
    Core::writeFloat(out, y);
    Core::writeFloat(out, z);
}

// The node part after the children: lit, no shadows, the identity transform, no controllers.
inline void writeNodeFields(std::ostream& out)
{
    Core::writeBool(out, true);  // lit
    Core::writeBool(out, false); // casts shadows
    writeVector(out, 0, 0, 0);   // pivot
    writeVector(out, 0, 0, 0);   // position
    writeVector(out, 1, 1, 1);   // scale
    writeVector(out, 0, 0, 0);   // rotation
    Core::writeU32(out, 0);      // controllers
}

} // namespace SGFixtures
