// A fresh class registry with the Core, Math, scene-graph and effects-track classes for
// each test (the track's "Sequence" serves as a node that is no scene node), and small
// builders shared by the scene-graph tests.
#pragma once

#include "Core/ClassRegistry.h"
#include "Core/Ref.h"
#include "Core/VectorVariable.h"
#include "EFX/EFXRegistration.h"
#include "Math/Envelope.h"
#include "Math/MathRegistration.h"
#include "Math/VectorEnvelope.h"
#include "SG/SGRegistration.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

class SGTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
        SG::registerClasses();
        EFX::registerClasses();
    }
    void TearDown() override { Core::ClassRegistry::destroyInstance(); }
};

namespace SGFixtures {

// Linear from `from` at 0 s to `to` at 1 s, per component.
inline Core::Ref<Math::Vector3Envelope> ramp(const Math::Vector3& from, const Math::Vector3& to)
{
    Core::Ref<Math::Vector3Envelope> envelope(new Math::Vector3Envelope);
    for (int i = 0; i < 3; ++i) {
        Core::Ref<Math::Envelope> component(new Math::Envelope);
        component->insertKey(Math::Envelope::makeLinearKey(from[i], 0));
        component->insertKey(Math::Envelope::makeLinearKey(to[i], 1));
        envelope->setComponent(i, component);
    }
    return envelope;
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

// Test names of a table of cases that carry a `name`.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}
