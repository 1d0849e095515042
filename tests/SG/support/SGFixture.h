// A fresh class registry with the Core, Math, scene-graph and effects-track classes for
// each test (see SGFixtures::freshRegistry); SGProbeTest adds the probe classes.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "SG/support/Probes.h"
#include "SG/support/StreamFixtures.h"

#include <gtest/gtest.h>

#include <string>

class SGTest : public ::testing::Test {
protected:
    void SetUp() override { SGFixtures::freshRegistry(); }
    void TearDown() override { Core::ClassRegistry::destroyInstance(); }
};

class SGProbeTest : public SGTest {
protected:
    void SetUp() override
    {
        SGTest::SetUp();
        SGProbes::registerProbes();
    }
};


// Test names of a table of cases that carry a `name`.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}
