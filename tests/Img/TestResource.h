// Helpers shared by the image tests: resources around bytes, and readable case names.
#pragma once

#include "DynamicType.h"
#include "Core/Ref.h"
#include "Core/container/Resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

namespace ImgTest {

inline Core::Ref<Core::Resource> makeResource(const std::string& name, const std::vector<uint8_t>& bytes)
{
    Core::Ref<Core::Resource> resource(new Core::Resource());
    resource->setName(name);
    resource->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return resource;
}

inline Core::Ref<Core::Resource> makeResource(const std::string& name, const std::string& text)
{
    return makeResource(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// True when the object is exactly a T (not a subclass).
template <class T, class U>
bool hasExactType(const Core::Ref<U>& ref)
{
    const U* object = ref.get();
    return object && dynamicType(*object) == typeid(T);
}

// Names TEST_P cases after their `name` field.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

} // namespace ImgTest
