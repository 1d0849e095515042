// LibraryFixture: registers the classes a mesh or scene stream names and leaves the mesh and
// shader libraries empty before and after each test.
#pragma once

#include <gtest/gtest.h>

namespace SGTest {

class LibraryFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace SGTest
