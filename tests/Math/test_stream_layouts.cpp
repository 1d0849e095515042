// The byte layout of each envelope and time function, field by field, against objects
// whose fields all differ, so a swapped or missing field cannot go unnoticed.
#include "Core/stream/ClassRegistry.h"
#include "Core/ParamsFixture.h"
#include "Core/stream/Stream.h"
#include "Math/Envelope.h"
#include "Math/FFTFunction.h"
#include "Math/PeriodicFunction.h"
#include "Math/RandomFunction.h"
#include "Math/VectorEnvelope.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>

namespace {

using Core::Ref;
using Math::Envelope;

// Bytes as the stream conventions lay them out: a class name, then int32 and float fields.
struct Bytes {
    std::ostringstream s;
    // Each writer returns the object itself, so calls chain in field order. Single values go
    // through the Core writers, so what the expected bytes spell out is which fields appear and in
    // what order, not how one int or float is encoded.
    Bytes& name(const char* className)
    {
        Core::writeString(s, className);
        return *this;
    }
    Bytes& i32(std::initializer_list<int32_t> values)
    {
        for (int32_t v : values)
            Core::writeI32(s, v);
        return *this;
    }
    Bytes& f32(std::initializer_list<float> values)
    {
        for (float v : values)
            Core::writeFloat(s, v);
        return *this;
    }
    std::string str() const { return s.str(); }
};

Ref<Envelope> twoKeyEnvelope()
{
    Ref<Envelope> envelope(new Envelope);
    envelope->setBehaviours(Envelope::Behaviour::Repeat, Envelope::Behaviour::OffsetRepeat);
    envelope->setExtra(-9);
    // The key at 2.5 s goes in before the one at 0.25 s, so the expected bytes also show that
    // insertion sorts by time.
    envelope->insertKey(Envelope::makeKey(Envelope::KeyShape::Bezier2D, 1.5f, 2.5f, 0.1f, 0.2f, 0.3f, 4, 5, 6, 7));
    envelope->insertKey(Envelope::makeTCBKey(-1, 0.25f, 0.4f, 0.5f, 0.6f));
    return envelope;
}
std::string twoKeyEnvelopeBytes()
{
    // The four integers are the two behaviours, the extra value and the key count. Each key then
    // takes ten fields whatever its shape: value, time, shape number and seven parameters. The TCB
    // key sets only three parameters, and the other four are still written, as zeros.
    return Bytes()
        .name("Envelope")
        .i32({2, 4, -9, 2})
        .f32({-1, 0.25f}).i32({0}).f32({0.4f, 0.5f, 0.6f, 0, 0, 0, 0}) // keys in time order
        .f32({1.5f, 2.5f}).i32({5}).f32({0.1f, 0.2f, 0.3f, 4, 5, 6, 7})
        .str();
}

// A pointer to a function returning Ref<Envelope> does not fit the table's make field, so this
// wrapper converts the result to the base type.
Ref<Core::Streamable> envelope() { return twoKeyEnvelope(); }
std::string envelopeBytes() { return twoKeyEnvelopeBytes(); }

Ref<Core::Streamable> vector2Envelope()
{
    // The second component is left as constructed, which pins the defaults of an empty envelope
    // too: 1, 1, 0 and no keys.
    return Ref<Math::Vector2Envelope>(new Math::Vector2Envelope(twoKeyEnvelope(), new Envelope));
}
std::string vector2EnvelopeBytes()
{
    // Components follow the class name directly, each as a complete object with its own name and
    // with no count in front.
    return Bytes().name("Vector2Envelope").str() + twoKeyEnvelopeBytes() +
           Bytes().name("Envelope").i32({1, 1, 0, 0}).str();
}

// The five wave classes share one field layout, so one builder and one byte function serve them
// all; only the class name differs.
template <class F>
Ref<Core::Streamable> periodic()
{
    Ref<F> f(new F);
    f->setCombineMode(2);
    f->setMin(-0.5f);
    f->setMax(3);
    f->setFrequency(4);
    f->setPhase(0.125f);
    f->setPause(0.75f);
    return f;
}
template <const char* name>
std::string periodicBytes()
{
    return Bytes().name(name).i32({2}).f32({-0.5f, 3, 4, 0.125f, 0.75f}).str(); // frequency before phase
}
// A string literal cannot be a template argument, so the names are arrays with static storage,
// whose addresses can be.
constexpr char sinus[] = "SinusFunction";
constexpr char sawTooth[] = "SawToothFunction";
constexpr char invSawTooth[] = "InvSawToothFunction";
constexpr char triangle[] = "TriangleFunction";
constexpr char quad[] = "QuadFunction";

Ref<Core::Streamable> random()
{
    Ref<Math::RandomFunction> f(new Math::RandomFunction);
    f->setCombineMode(1);
    f->setMin(-2);
    f->setMax(6);
    f->setFrequency(0.5f);
    return f;
}
// Unlike the periodic functions, this one streams no phase or pause: the fields end with the
// frequency.
std::string randomBytes() { return Bytes().name("RandomFunction").i32({1}).f32({-2, 6, 0.5f}).str(); }

Ref<Core::Streamable> fft()
{
    Ref<Math::FFTFunction> f(new Math::FFTFunction);
    f->setCombineMode(7);
    f->setBand(33);
    f->setHistoryLength(5);
    f->setScale(2.5f);
    f->setOffset(-0.25f);
    return f;
}
// The integers, combine mode, band and history length, come before the floats. Of the history only
// its length is written, not its samples.
std::string fftBytes() { return Bytes().name("FFTFunction").i32({7, 33, 5}).f32({2.5f, -0.25f}).str(); }

// Holds function pointers rather than objects, so each object is built when its test runs and not
// while the table is initialised.
struct Layout {
    const char* name;
    Ref<Core::Streamable> (*make)();
    std::string (*bytes)();
    friend void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }
};

const Layout layouts[] = {
    {"Envelope", envelope, envelopeBytes},
    {"Vector2Envelope", vector2Envelope, vector2EnvelopeBytes},
    {"SinusFunction", periodic<Math::SinusFunction>, periodicBytes<sinus>},
    {"SawToothFunction", periodic<Math::SawToothFunction>, periodicBytes<sawTooth>},
    {"InvSawToothFunction", periodic<Math::InvSawToothFunction>, periodicBytes<invSawTooth>},
    {"TriangleFunction", periodic<Math::TriangleFunction>, periodicBytes<triangle>},
    {"QuadFunction", periodic<Math::QuadFunction>, periodicBytes<quad>},
    {"RandomFunction", random, randomBytes},
    {"FFTFunction", fft, fftBytes},
};

// ParamsTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class StreamLayout : public ParamsTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(StreamLayout, WritesAndReadsTheFieldsInOrder)
{
    const Layout& c = GetParam();
    std::ostringstream out;
    Core::ClassRegistry::instance().writeObject(out, c.make());
    EXPECT_EQ(out.str(), c.bytes());

    // Reads from the expected bytes rather than from the output above, so reading is checked on
    // its own. Writing the result again then compares all streamed fields at once, without a
    // getter for each: a field read into the wrong place changes the second output.
    std::istringstream in(c.bytes());
    const Ref<Core::Streamable> back = Core::ClassRegistry::instance().readObject(in);
    ASSERT_TRUE(back);
    std::ostringstream again;
    Core::ClassRegistry::instance().writeObject(again, back);
    EXPECT_EQ(again.str(), c.bytes());
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()); // every byte was read
}

INSTANTIATE_TEST_SUITE_P(Math, StreamLayout, ::testing::ValuesIn(layouts), caseName<Layout>);

} // namespace
