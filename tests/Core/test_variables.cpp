/*
 * Checks how float, integer, enum and string variables evaluate, notify their owner and pass
 * through a stream. An evaluation takes the stored value, or the envelope's in its place, applies
 * the function by its combine mode and fills a value object of a matching kind. The stream tests
 * write a variable, read it back and compare fields, results and bytes; others assemble a broken
 * stream by hand and check the error text. Evaluating changes state, both the stored value under
 * an envelope and a function's history, so the order of calls matters. The music spectrum is
 * global and is reset by the test that sets it.
 */
#include "DynamicType.h"
#include "AnimationFixtures.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/sel/SEL.h"
#include "Core/Spectrum.h"
#include "Core/stream/Stream.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Math/Envelope.h"
#include "Math/FFTFunction.h"
#include "Math/PeriodicFunction.h"
#include "ParamsFixture.h"
#include "TestNode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Core::Ref;

using AnimationFixtures::constant;

Ref<Math::Envelope> flat(float value) // a two-key envelope that is `value` everywhere
{
    // Equal end values leave nothing to interpolate, so the tests can evaluate at whatever time
    // they like.
    return AnimationFixtures::ramp(value, value);
}

// ---- evaluation

struct CombineCase {
    const char* name;
    int32_t mode;
    float expected;
    // GoogleTest finds this by argument lookup and prints the case name in failures instead of the
    // struct's raw bytes.
    friend void PrintTo(const CombineCase& c, std::ostream* os) { *os << c.name; }
};

// The inputs are a stored 2 and a function giving 0.5, so the results are 2 + 0.5, 2 - 0.5 and 2 *
// 0.5. Mode 7 is none of the three and leaves the 2 as it was.
const CombineCase combineCases[] = {
    {"Add", Core::Function::Add, 2.5f},
    {"Subtract", Core::Function::Subtract, 1.5f},
    {"Multiply", Core::Function::Multiply, 1.0f},
    {"UnknownModeIgnoresTheFunction", 7, 2.0f},
};

class FloatCombine : public ::testing::TestWithParam<CombineCase> {};

TEST_P(FloatCombine, AppliesTheFunctionByItsMode)
{
    Ref<Core::FloatVariable> variable(new Core::FloatVariable);
    variable->setValue(2);
    variable->setFunction(constant("0.5", GetParam().mode));
    Core::FloatValue out;
    variable->evaluate(0, &out);
    // Exact comparison is sound here because the operands and results are all exact in binary
    // floating point.
    EXPECT_EQ(out.getValue(), GetParam().expected);
    EXPECT_EQ(variable->getValue(), 2.0f); // the function never changes the stored value
}

INSTANTIATE_TEST_SUITE_P(Variables, FloatCombine, ::testing::ValuesIn(combineCases), caseName<CombineCase>);

// The envelope's 3 takes the place of the stored 9 and the function then adds 1, giving 4.
// Evaluation also writes the 3 into the variable, before the function is applied, so the 9 is gone
// afterwards.
TEST(FloatVariable, EnvelopeReplacesTheStoredValue)
{
    Ref<Core::FloatVariable> variable(new Core::FloatVariable);
    variable->setValue(9);
    variable->setEnvelope(flat(3));
    variable->setFunction(constant("1"));
    Core::FloatValue out;
    variable->evaluate(0.5f, &out);
    EXPECT_EQ(out.getValue(), 4.0f);
    EXPECT_EQ(variable->getValue(), 3.0f);
}

// Both early evaluations must still feed the function a sample, although one has no output and the
// other an output of the wrong kind. If either were skipped, the history of three would be short
// at the last read.
TEST(FloatVariable, FunctionsAdvanceWithoutAValueAndOtherKindsStayUntouched)
{
    Core::musicGetSpectrum()[0] = 0.6f;
    Ref<Math::FFTFunction> fft(new Math::FFTFunction);
    fft->setHistoryLength(3);
    Ref<Core::FloatVariable> variable(new Core::FloatVariable);
    variable->setFunction(fft);
    variable->evaluate(0, nullptr);
    Core::IntegerValue wrongKind;
    wrongKind.setValue(5);
    variable->evaluate(0, &wrongKind);
    EXPECT_EQ(wrongKind.getValue(), 5);
    Core::FloatValue out;
    variable->evaluate(0, &out);
    EXPECT_NEAR(out.getValue(), 0.6f, 1e-6f); // the third sample fills the history
    // Other tests read the same global spectrum, so the band is put back to silence.
    Core::musicGetSpectrum()[0] = 0;
}

// Negative input tells flooring from truncation: -0.5 becomes -1, not 0. The second half tells it
// from rounding: 2 + 0.99 = 2.99 gives 2, not 3.
TEST(IntegerVariable, FloorsTheEnvelopeAndTheResult)
{
    Ref<Core::IntegerVariable> variable(new Core::IntegerVariable);
    variable->setEnvelope(flat(-0.5f));
    Core::IntegerValue out;
    variable->evaluate(0, &out);
    EXPECT_EQ(variable->getValue(), -1);
    EXPECT_EQ(out.getValue(), -1);

    // The envelope has to go first, or the next evaluation would overwrite the 2 set below.
    variable->setEnvelope(nullptr);
    variable->setValue(2);
    variable->setFunction(constant("0.99"));
    variable->evaluate(0, &out);
    EXPECT_EQ(out.getValue(), 2);
}

// Converting an out-of-range float or a NaN to an integer is undefined in C++, so the variable has
// to handle both itself: too large gives the maximum, too small the minimum and NaN gives 0.
TEST(IntegerVariable, ResultsOutsideInt32Saturate)
{
    Ref<Core::IntegerVariable> variable(new Core::IntegerVariable);
    Core::IntegerValue out;
    variable->setEnvelope(flat(1e20f));
    variable->evaluate(0, &out);
    EXPECT_EQ(out.getValue(), INT32_MAX);
    variable->setEnvelope(flat(-1e20f));
    variable->evaluate(0, &out);
    EXPECT_EQ(out.getValue(), INT32_MIN);
    variable->setEnvelope(nullptr);
    variable->setValue(0);
    variable->setFunction(constant("sqrt(0 - 1)")); // NaN
    variable->evaluate(0, &out);
    EXPECT_EQ(out.getValue(), 0);
}

// The entry values differ from the indices 0, 1 and 2, so a test can tell whether it was handed an
// index or an entry's value.
Ref<Core::EnumVariable> modes()
{
    Ref<Core::EnumVariable> variable(new Core::EnumVariable);
    variable->addEntry("Add", 10);
    variable->addEntry("Multiply", 20);
    variable->addEntry("Screen", 30);
    return variable;
}

// The envelope drives the index, which stays at 7 although there are three entries; getEntry then
// gives null and getEntryValue 0. The clamp happens as evaluate picks the entry to output, so 7
// yields the last one, Screen with 30. In the second half index -1 is clamped the other way, to
// Add.
TEST(EnumVariable, ClampsTheChosenEntryNotTheIndex)
{
    const auto variable = modes();
    variable->setEnvelope(flat(7));
    Core::IntegerValue value;
    Core::EnumValue entry;
    variable->evaluate(0, &value);
    variable->evaluate(0, &entry);
    EXPECT_EQ(variable->getIndex(), 7);
    EXPECT_EQ(variable->getEntry(), nullptr);
    EXPECT_EQ(variable->getEntryValue(), 0);
    EXPECT_EQ(value.getValue(), 30);
    EXPECT_EQ(entry.getValue(), 30);
    EXPECT_EQ(entry.getName(), "Screen");

    variable->setEnvelope(nullptr);
    variable->setValueByName("Add");
    variable->setFunction(constant("0.1", Core::Function::Subtract)); // -0.1 floors to -1
    variable->evaluate(0, &entry);
    EXPECT_EQ(entry.getName(), "Add");
    EXPECT_EQ(entry.getValue(), 10);
}

TEST(EnumVariable, WithoutEntriesLeavesTheValue)
{
    Ref<Core::EnumVariable> variable(new Core::EnumVariable);
    Core::IntegerValue out;
    // A preset other than the default shows that the output is not written at all, rather than
    // written as 0.
    out.setValue(4);
    variable->evaluate(0, &out);
    EXPECT_EQ(out.getValue(), 4);
}

// ---- owner notification

struct CountingNode : TestNode {
    // Must be set before the first notification, since init and release use it unchecked.
    std::vector<std::string>* calls = nullptr;
    void init() override { calls->push_back("init"); }
    void release() override { calls->push_back("release"); }
};

// A change with the flag set calls release and then init, in that order, so the owner drops what
// it built before building it again from the new value.
TEST(VariableNotify, ChangesReinitialiseTheOwnerOnlyWithTheFlag)
{
    // Declared before the owner, so it is destroyed after the node that points to it.
    std::vector<std::string> calls;
    Ref<CountingNode> owner(new CountingNode);
    owner->calls = &calls;
    const auto variable = modes();
    variable->setOwner(owner);

    variable->setValueByName("Screen"); // no notify flag
    EXPECT_TRUE(calls.empty());
    variable->setNotify(1);
    variable->setValueByName("Multiply");
    EXPECT_EQ(calls, (std::vector<std::string>{"release", "init"}));
    EXPECT_EQ(variable->getEntryValue(), 20);

    // Emptied so that the checks below count just the calls made from here on.
    calls.clear();
    variable->setValueByName("Overlay"); // no such entry: nothing changes
    // 99 fits none of the three entries either, so Multiply with its 20 stays chosen and the owner
    // is not called.
    variable->setValue(99);
    EXPECT_EQ(variable->getEntryValue(), 20);
    variable->setFunction(constant("1")); // functions never notify
    EXPECT_TRUE(calls.empty());
    variable->setEnvelope(flat(1));
    // One release and one init: setting an envelope counts as a change, unlike setting a function.
    EXPECT_EQ(calls.size(), 2u);

    Ref<Core::StringVariable> text(new Core::StringVariable);
    text->setNotify(1);
    text->setValue("no owner"); // nothing to notify
    EXPECT_EQ(text->getValue(), "no owner");
}

// ---- streams

using VariableStream = ParamsTest;

// The bytes as a string, so that tests can compare two variables whole or cut the stream at any
// length.
std::string bytesOf(const Ref<Core::Variable>& variable)
{
    std::stringstream s;
    Core::writeObject(s, variable);
    return s.str();
}

Ref<Core::Variable> reread(const Ref<Core::Variable>& variable)
{
    std::istringstream in(bytesOf(variable));
    return Core::readObject<Core::Variable>(in);
}

// The keys sit at times 0 and 2, so the round trip's sample times 0, 0.7 and 1.9 fall within the
// curve and depend on the TCB interpolation being restored.
Ref<Core::Variable> animatedFloat()
{
    Ref<Core::FloatVariable> v(new Core::FloatVariable);
    v->setValue(1.5f);
    Ref<Math::Envelope> envelope(new Math::Envelope);
    envelope->insertKey(Math::Envelope::makeTCBKey(0, 0));
    envelope->insertKey(Math::Envelope::makeTCBKey(4, 2));
    v->setEnvelope(envelope);
    v->setFunction(constant("sin(time)", Core::Function::Multiply));
    return v;
}
Ref<Core::Variable> functionInteger()
{
    Ref<Core::IntegerVariable> v(new Core::IntegerVariable);
    v->setValue(-7);
    Ref<Math::SawToothFunction> saw(new Math::SawToothFunction);
    saw->setMax(10);
    v->setFunction(saw);
    return v;
}
Ref<Core::Variable> plainEnum()
{
    auto v = modes();
    v->setValueByName("Screen");
    return v;
}
Ref<Core::Variable> text()
{
    Ref<Core::StringVariable> v(new Core::StringVariable);
    v->setValue("logo.png");
    return v;
}

struct KindCase {
    const char* name;
    // A function pointer, so the variable is made in the test body, after the fixture's set-up has
    // run.
    Ref<Core::Variable> (*make)();
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

const KindCase kinds[] = {
    {"FloatWithEnvelopeAndFunction", animatedFloat},
    {"IntegerWithFunction", functionInteger},
    {"Enum", plainEnum},
    {"String", text},
};

// WithParamInterface adds the parameter to an existing fixture. TestWithParam would bring in a
// second ::testing::Test base.
class VariableRoundTrip : public ParamsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(VariableRoundTrip, KeepsEveryFieldAndValue)
{
    const auto variable = GetParam().make();
    variable->setName("Radius");
    variable->setDescription("blur radius (in pixels)");
    // Three different flag values, so that two flags swapped on reading would show.
    variable->setFlag1(1);
    variable->setNotify(2);
    variable->setFlag3(3);
    const auto back = reread(variable);
    EXPECT_EQ(dynamicType(*back), dynamicType(*variable));
    EXPECT_EQ(back->getName(), "Radius");
    EXPECT_EQ(back->getDescription(), "blur radius (in pixels)");
    EXPECT_EQ(back->getFlag1(), 1);
    EXPECT_EQ(back->getNotify(), 2);
    EXPECT_EQ(back->getFlag3(), 3);
    // Also covers state that has no getter check above, such as the keys of the envelope and the
    // function's settings.
    EXPECT_EQ(bytesOf(back), bytesOf(variable));
    for (float t : {0.0f, 0.7f, 1.9f}) {
        Core::FloatValue f1, f2;
        Core::IntegerValue i1, i2;
        Core::StringValue s1, s2;
        // A value of a kind the variable does not fill keeps its default on both sides, so one
        // loop serves the whole table. The casts give the braced list a single element type. Both
        // variables see the same times in the same order, which keeps functions with state in
        // step.
        for (Core::Value* out : {(Core::Value*)&f1, (Core::Value*)&i1, (Core::Value*)&s1})
            variable->evaluate(t, out);
        for (Core::Value* out : {(Core::Value*)&f2, (Core::Value*)&i2, (Core::Value*)&s2})
            back->evaluate(t, out);
        EXPECT_EQ(f1.getValue(), f2.getValue());
        EXPECT_EQ(i1.getValue(), i2.getValue());
        EXPECT_EQ(s1.getValue(), s2.getValue());
    }
}

TEST_P(VariableRoundTrip, EveryTruncationFails)
{
    const std::string bytes = bytesOf(GetParam().make());
    // Runs from the empty stream to one byte short of the whole, so a read that ends early has to
    // throw instead of returning a half-filled variable.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
        std::istringstream in(bytes.substr(0, keep));
        EXPECT_THROW(Core::readObject<Core::Variable>(in), std::runtime_error) << keep << " of " << bytes.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Variables, VariableRoundTrip, ::testing::ValuesIn(kinds), caseName<KindCase>);

TEST_F(VariableStream, LayoutOfAFloatVariable)
{
    Ref<Core::FloatVariable> variable(new Core::FloatVariable);
    variable->setName("A");
    variable->setValue(1.0f);
    variable->setFunction(constant("2"));
    const std::string bytes = bytesOf(variable);
    // The length is given because the text contains zero bytes, at the first of which a plain C
    // string would end. In order: class name, name, empty description, three flag bytes, 1.0 as a
    // little-endian float, then a two-byte word whose bit 1 announces a function, and the
    // function's class name. The 30 bytes are 14 + 2 + 1 + 3 + 4 + 2 + 4.
    const std::string head("FloatVariable\0A\0\0\0\0\0\x00\x00\x80\x3f\x02\x00SEL\0", 30);
    EXPECT_EQ(bytes.substr(0, head.size()), head);
}

TEST_F(VariableStream, WrittenEnvelopeValueIsTheLastEvaluated)
{
    Ref<Core::FloatVariable> variable(new Core::FloatVariable);
    variable->setEnvelope(flat(3));
    // Needs no output to store the envelope's 3 in the variable. With the envelope then removed,
    // the 3 read back can come from the stored value alone.
    variable->evaluate(0.5f, nullptr);
    variable->setEnvelope(nullptr);
    const auto back = Core::refCast<Core::FloatVariable>(reread(variable));
    EXPECT_EQ(back->getValue(), 3.0f);
}

TEST_F(VariableStream, ObjectOfTheWrongClassFailsTheRead)
{
    // Follows the layout of a float variable by hand up to the word of bits, so the first thing
    // wrong is the class of the object after it.
    std::stringstream s;
    Core::writeString(s, "FloatVariable");
    Core::writeString(s, "Radius");
    Core::writeString(s, "");
    for (int i = 0; i < 3; ++i)
        Core::writeByte(s, 0);
    Core::writeFloat(s, 1);
    Core::writeByte(s, 0x01); // an envelope follows ...
    Core::writeByte(s, 0x00);
    Core::writeObject(s, Ref<Math::SinusFunction>(new Math::SinusFunction)); // ... but a function comes
    try {
        Core::readObject<Core::Variable>(s);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 tests for a prefix; the class name that was found is left out of
        // the comparison.
        EXPECT_EQ(std::string(e.what()).rfind("unable to read Math::Envelope but found", 0), 0u) << e.what();
    }
}

struct EnumStream {
    const char* name;
    int32_t count;
    bool seekable;
    const char* error;
    friend void PrintTo(const EnumStream& c, std::ostream* os) { *os << c.name; }
};

// The same count fails in two ways. With a seekable stream the message is about the count itself;
// with an unseekable one the entries are read until the data runs out, in the second.
const EnumStream enumStreams[] = {
    {"HugeCount", INT32_MAX, true, "enumeration entries: count 2147483647 exceeds"},
    {"HugeCountUnseekable", INT32_MAX, false, "EnumVariable Mode: stream ends inside entry 2 of 2147483647"},
};

class EnumBadStream : public ParamsTest, public ::testing::WithParamInterface<EnumStream> {};

TEST_P(EnumBadStream, FailsCleanly)
{
    std::stringstream s;
    Core::writeString(s, "EnumVariable");
    Core::writeString(s, "Mode");
    Core::writeString(s, "");
    for (int i = 0; i < 3; ++i)
        Core::writeByte(s, 0);
    Core::writeI32(s, 0);
    Core::writeI32(s, GetParam().count);
    // One complete entry follows the huge count, which is why the unseekable case ends inside
    // entry 2.
    Core::writeString(s, "Add");
    Core::writeI32(s, 1);
    UnseekableBuffer unseekable(s.str());
    // The cast gives both branches of the conditional the common type std::streambuf*.
    std::istream in(GetParam().seekable ? static_cast<std::streambuf*>(s.rdbuf()) : &unseekable);
    try {
        Core::readObject<Core::Variable>(in);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Variables, EnumBadStream, ::testing::ValuesIn(enumStreams), caseName<EnumStream>);

} // namespace
