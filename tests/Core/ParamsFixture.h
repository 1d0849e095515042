// A fresh class registry with the Core and Math classes for each test.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Math/MathRegistration.h"

#include <gtest/gtest.h>

#include <streambuf>
#include <string>

class ParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Core::ClassRegistry::destroyInstance();
        Core::ClassRegistry::instance().registerCoreClasses();
        Math::registerClasses();
    }
    void TearDown() override { Core::ClassRegistry::destroyInstance(); }
};

// Test names of a table of cases that carry a `name`.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// Bytes behind a stream buffer that cannot seek, so the stream cannot tell its length
// (like a gzip stream).
class UnseekableBuffer : public std::streambuf {
public:
    explicit UnseekableBuffer(std::string bytes) : bytes_(std::move(bytes))
    {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

private:
    std::string bytes_;
};
