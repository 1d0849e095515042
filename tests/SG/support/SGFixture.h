// A fresh class registry with the Core, Math, scene-graph and effects-track classes for
// each test (the track's "Sequence" serves as a node that is no scene node).
#pragma once

#include "Core/ClassRegistry.h"
#include "EFX/EFXRegistration.h"
#include "Math/MathRegistration.h"
#include "SG/SGRegistration.h"
#include "SG/support/StreamFixtures.h"

#include <gtest/gtest.h>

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


// Test names of a table of cases that carry a `name`.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}
