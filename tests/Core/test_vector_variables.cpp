/*
 * Checks that vector variables evaluate by component and that they and their envelopes pass
 * through a stream. The stored vector, or the envelope's in its place, supplies the components,
 * and a function set for an index then changes that component alone. In the stream a word of bits
 * says whether an envelope follows and which components have functions, and the objects come after
 * it in the same order. The tests read that layout field by field, compare rewritten bytes and
 * feed in an object of the wrong class.
 */
#include "AnimationFixtures.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/sel/SEL.h"
#include "Core/stream/Stream.h"
#include "Core/variables/VariableMap.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Envelope.h"
#include "Math/PeriodicFunction.h"
#include "Math/VectorEnvelope.h"
#include "ParamsFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Core::Ref;

using AnimationFixtures::constant;
using AnimationFixtures::ramp;

TEST(VectorValues, FreshValuesAndAbsentKeys)
{
    Ref<Core::VariableMap> map(new Core::VariableMap);
    Core::Vector4Value colour;
    // The map is empty, so the lookup finds no variable and the colour keeps what it was
    // constructed with.
    map->evaluate("Color", 0, &colour);
    EXPECT_EQ(colour.getValue().x, 0);
    EXPECT_EQ(colour.getValue().w, 1); // opaque by default
    Core::Vector2Value size;
    EXPECT_EQ(size.getValue().y, 0);
}

// An index past the last component is ignored by setFunction and gives an empty reference from
// getFunction. Multiplying y shows that the neighbours are left alone: (1, 2, 3) becomes (1, 20,
// 3).
TEST(VectorVariable, EnvelopeThenOneFunctionPerComponent)
{
    Ref<Core::Vector3Variable> position(new Core::Vector3Variable);
    position->setValue({1, 2, 3});
    position->setFunction(1, constant("10", Core::Function::Multiply));
    position->setFunction(7, constant("99")); // no component 7: ignored
    Core::Vector3Value out;
    position->evaluate(0, &out);
    EXPECT_EQ(out.getValue().x, 1);
    EXPECT_EQ(out.getValue().y, 20);
    EXPECT_EQ(out.getValue().z, 3);
    EXPECT_FALSE(position->getFunction(7));

    position->setEnvelope(Ref<Math::Vector3Envelope>(
        new Math::Vector3Envelope(ramp(0, 4), ramp(1, 1), ramp(8, 0))));
    // Halfway along the ramps the envelope gives (2, 1, 4). The function set earlier on y still
    // applies and makes it 10, while the stored y stays at 1.
    position->evaluate(0.5f, &out);
    EXPECT_EQ(out.getValue().x, 2);
    EXPECT_EQ(out.getValue().y, 10);
    EXPECT_EQ(out.getValue().z, 4);
    EXPECT_EQ(position->getValue().y, 1); // the stored vector is the envelope's

    // A three-component variable does not fill a two-component value, not even with its first two
    // components.
    Core::Vector2Value wrongKind;
    position->evaluate(0.5f, &wrongKind);
    EXPECT_EQ(wrongKind.getValue().x, 0);
}

using VectorVariableStream = ParamsTest;

TEST_F(VectorVariableStream, BitWordNamesEnvelopeAndComponentFunctions)
{
    Ref<Core::Vector4Variable> colour(new Core::Vector4Variable);
    colour->setName("Color");
    colour->setValue({0.25f, 0.5f, 0.75f, 1});
    colour->setEnvelope(Ref<Math::Vector4Envelope>(new Math::Vector4Envelope));
    colour->setFunction(0, constant("1"));
    colour->setFunction(3, Ref<Math::SinusFunction>(new Math::SinusFunction));
    std::stringstream s;
    Core::writeObject(s, colour);

    // Works on a copy of the bytes, so that s is still unread when the whole variable is read from
    // it further down.
    std::istringstream in(s.str());
    EXPECT_EQ(Core::readString(in), "Vector4Variable");
    EXPECT_EQ(Core::readString(in), "Color");
    Core::readString(in);
    for (int i = 0; i < 3; ++i)
        Core::readByte(in);
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_EQ(Core::readFloat(in), expected);
    // Component i has bit i + 1, so the word is 1 + 2 + 16 = 0x13, low byte first.
    EXPECT_EQ(Core::readByte(in), 0x13); // bits 0 (envelope), 1 (x) and 4 (w)
    EXPECT_EQ(Core::readByte(in), 0x00);
    // The objects follow in rising bit order: the envelope, then the function of x, then that of
    // w.
    EXPECT_TRUE(Core::readObject<Math::Vector4Envelope>(in));
    EXPECT_TRUE(Core::readObject<Core::SEL>(in));
    EXPECT_TRUE(Core::readObject<Math::SinusFunction>(in));

    const auto back = Core::readObject<Core::Vector4Variable>(s);
    Core::Vector4Value a, b;
    colour->evaluate(0.3f, &a);
    back->evaluate(0.3f, &b);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.getValue()[i], b.getValue()[i]) << i;
}

// One variable has a stored value and a function, the other just an envelope, so both kinds of
// attachment are written. Writing the reread variable again must give identical bytes.
TEST_F(VectorVariableStream, RoundTripOfEachVectorKind)
{
    Ref<Core::Vector2Variable> size(new Core::Vector2Variable);
    size->setValue({3, 4});
    size->setFunction(1, constant("time"));
    Ref<Core::Vector3Variable> position(new Core::Vector3Variable);
    position->setEnvelope(Ref<Math::Vector3Envelope>(new Math::Vector3Envelope(ramp(0, 1), ramp(2, 3), ramp(4, 5))));
    for (Ref<Core::Variable> variable : {Ref<Core::Variable>(size), Ref<Core::Variable>(position)}) {
        std::stringstream first;
        Core::writeObject(first, variable);
        const auto back = Core::readObject<Core::Variable>(first);
        std::stringstream second;
        Core::writeObject(second, back);
        EXPECT_EQ(second.str(), first.str());
    }
}

// The envelope's class name is followed by one object per component. The first is a proper ramp,
// so the failure comes from the second, and the message names the component class, Math::Envelope,
// not the vector envelope.
TEST_F(VectorVariableStream, EnvelopeComponentOfTheWrongClassFails)
{
    std::stringstream s;
    Core::writeString(s, "Vector2Envelope");
    Core::writeObject(s, ramp(0, 1));
    Core::writeObject(s, Ref<Math::SinusFunction>(new Math::SinusFunction));
    try {
        Core::readObject<Math::Vector2Envelope>(s);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("unable to read Math::Envelope but found", 0), 0u) << e.what();
    }
}

} // namespace
