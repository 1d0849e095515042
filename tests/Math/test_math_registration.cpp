/*
 * Checks that each listed Math class is known to the class registry under its own name, with its
 * own creator. A table row carries the name and two type checks, so the same two tests run for
 * every row without being templates. One follows an object from creation through writing to
 * reading back, the other registers everything a second time and checks who still owns the old
 * creator. Both work on the single registry instance.
 */
#include "DynamicType.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/ParamsFixture.h"
#include "Math/Envelope.h"
#include "Math/FFTFunction.h"
#include "Math/MathRegistration.h"
#include "Math/PeriodicFunction.h"
#include "Math/RandomFunction.h"
#include "Math/VectorEnvelope.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The type checks are plain function pointers, which lets rows for different classes share one
// array.
struct Registered {
    const char* name;
    bool (*isOwnCreator)(const Core::Ref<Core::Creator>&);
    bool (*isOwnClass)(const Core::Ref<Core::Streamable>&);
    friend void PrintTo(const Registered& c, std::ostream* os) { *os << c.name; }
};

// Builds a row whose captureless lambdas have T and TCreator compiled in. A null creator fails the
// dynamic_cast and a null object is tested first, so both give false instead of a crash. The
// object must be exactly a T, since typeid does not accept a derived class.
template <class T, class TCreator>
Registered registered(const char* name)
{
    return {name, [](const Core::Ref<Core::Creator>& c) { return dynamic_cast<TCreator*>(c.get()) != nullptr; },
            [](const Core::Ref<Core::Streamable>& o) { return o && dynamicType(*o) == typeid(T); }};
}

// Both tests run once per row, so a newly registered class is covered only after it gets a row
// here.
const Registered mathClasses[] = {
    registered<Math::Envelope, Math::EnvelopeCreator>("Envelope"),
    registered<Math::Vector2Envelope, Math::Vector2EnvelopeCreator>("Vector2Envelope"),
    registered<Math::Vector3Envelope, Math::Vector3EnvelopeCreator>("Vector3Envelope"),
    registered<Math::Vector4Envelope, Math::Vector4EnvelopeCreator>("Vector4Envelope"),
    registered<Math::RandomFunction, Math::RandomFunctionCreator>("RandomFunction"),
    registered<Math::SinusFunction, Math::SinusFunctionCreator>("SinusFunction"),
    registered<Math::SawToothFunction, Math::SawToothFunctionCreator>("SawToothFunction"),
    registered<Math::InvSawToothFunction, Math::InvSawToothFunctionCreator>("InvSawToothFunction"),
    registered<Math::TriangleFunction, Math::TriangleFunctionCreator>("TriangleFunction"),
    registered<Math::QuadFunction, Math::QuadFunctionCreator>("QuadFunction"),
    registered<Math::FFTFunction, Math::FFTFunctionCreator>("FFTFunction"),
};

// The unnamed namespace gives this helper internal linkage, so another test source may define the
// same name.
std::string bytesOf(const Core::Ref<Core::Streamable>& object)
{
    std::stringstream s;
    Core::ClassRegistry::instance().writeObject(s, object);
    return s.str();
}

class MathRegistration : public ParamsTest, public ::testing::WithParamInterface<Registered> {};

// Each class is created by its own creator, is written under its plain name and reads
// back from that name into the same bytes.
TEST_P(MathRegistration, CreatesWritesAndReadsByClassName)
{
    const Registered& c = GetParam();
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    EXPECT_TRUE(c.isOwnCreator(registry.getCreator(c.name)));
    const Core::Ref<Core::Streamable> object = registry.create(c.name);
    // Has to stop the test on failure, because the next check dereferences the object.
    ASSERT_TRUE(c.isOwnClass(object));
    EXPECT_EQ(registry.className(dynamicType(*object)), c.name);

    const std::string bytes = bytesOf(object);
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test. The terminator is part of the match: a longer name that merely begins with this one
    // would fail.
    EXPECT_EQ(bytes.rfind(std::string(c.name) + '\0', 0), 0u);
    std::istringstream in(bytes);
    const Core::Ref<Core::Streamable> back = registry.readObject(in);
    EXPECT_TRUE(c.isOwnClass(back));
    EXPECT_EQ(bytesOf(back), bytes);
}

TEST_P(MathRegistration, RegisteringAgainReplacesTheCreator)
{
    Core::ClassRegistry& registry = Core::ClassRegistry::instance();
    // Holding this reference matters twice: it keeps the old creator alive for the count below,
    // and it prevents its address from being reused, which would make the pointer comparison
    // meaningless.
    const Core::Ref<Core::Creator> first = registry.getCreator(GetParam().name);
    Math::registerClasses();
    const Core::Ref<Core::Creator> second = registry.getCreator(GetParam().name);
    EXPECT_TRUE(GetParam().isOwnCreator(second));
    EXPECT_NE(first.get(), second.get());
    // A count of 1 is the local reference alone; a registry that kept the old creator would make
    // it at least 2.
    EXPECT_EQ(first->getRefCount(), 1); // the registry let go of the old one
}

INSTANTIATE_TEST_SUITE_P(Math, MathRegistration, ::testing::ValuesIn(mathClasses), caseName<Registered>);

} // namespace
