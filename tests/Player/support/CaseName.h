// caseName: names a parameterised test case after the `name` field of its parameter.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace PlayerTest {

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& test)
{
    return test.param.name;
}

} // namespace PlayerTest
