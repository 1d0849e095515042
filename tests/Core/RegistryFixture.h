// A fresh class registry with the Core classes for each test.
#pragma once

#include "Core/stream/ClassRegistry.h"

#include <gtest/gtest.h>

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
    }
    void TearDown() override { Core::ClassRegistry::destroyInstance(); }
};
