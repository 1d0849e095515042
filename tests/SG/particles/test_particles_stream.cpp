// The particle classes in streams: the emitter settings record laid out field by field,
// byte-exact round trips of the node, every emitter kind and the controller, and short
// or hostile streams.
#include "Core/stream/Stream.h"
#include "SG/particles/emitters/BrownianEmitter.h"
#include "SG/particles/ParticleEmitterController.h"
#include "SG/particles/Particles.h"
#include "SG/particles/emitters/SphereEmitter.h"
#include "SG/particles/operators/Force.h"
#include "SG/support/ParticleFixtures.h"
#include "SG/support/SGFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using SGFixtures::frameOf;
using SGFixtures::readFrame;

// Overwrites four bytes already in the string and never grows it, so the caller must size the
// record first and keep offset + 4 within it.
void putFloat(std::string& record, size_t offset, float value)
{
    std::memcpy(&record[offset], &value, 4); // little-endian host, as the stream
}

// The 124-byte record with a distinct value in every field and junk in the reserved bytes.
std::string propsRecord()
{
    std::string r(124, '\0');
    // Non-zero junk is what makes the reserved bytes testable: the reader must skip it, and a
    // writer that copied it through would differ from the expected output, which has zeros here.
    r[0] = 'J', r[1] = 'U', r[2] = 'N', r[3] = 'K';
    putFloat(r, 4, 30);     // spawnRate
    putFloat(r, 8, 2.5f);   // accumulator
    const int32_t flags = 0x7f; // unknown bits kept, ignored
    std::memcpy(&r[12], &flags, 4);
    r[16] = 9, r[17] = 8, r[18] = 7, r[19] = 6; // reserved byte, padding
    // Five base/range pairs in the order timeLeft, mass, speed, size, life. Entry i lands at 20 +
    // 4 * i, so speed.base (i = 4) is at 36 and life.range (i = 9) at 56, just before lifeDecay.
    const float pairs[] = {3, 0.5f, 0.2f, 0.1f, 4, 2, 0.25f, 0.05f, 0.9f, 0.1f};
    for (int i = 0; i < 10; ++i)
        putFloat(r, 20 + 4 * i, pairs[i]);
    putFloat(r, 60, 0.75f); // lifeDecay
    putFloat(r, 64, -0.5f); // sizeChange
    // Two arrays of four floats back to back: colour fills 68 to 83 and colourVariation 84 to 99.
    // The reading test repeats these same expressions, so it can compare the floats exactly.
    for (int i = 0; i < 4; ++i) {
        putFloat(r, 68 + 4 * i, 0.1f * (i + 1));  // colour
        putFloat(r, 84 + 4 * i, 0.01f * (i + 1)); // colourVariation
    }
    putFloat(r, 100, 1.5f); // turbulence
    putFloat(r, 104, -1), putFloat(r, 108, -2), putFloat(r, 112, -3); // wind
    putFloat(r, 116, 12);                 // upper
    putFloat(r, 120, std::nanf(""));      // lower: NaN read as it stands
    return r;
}

// The start of a node's stream: the class name, then the part SG::Node writes. A caller appends
// the bytes of the derived class, which for the emitters here is the 124-byte record alone.
std::string nodeOnly(const char* className, const std::string& name)
{
    Core::Ref<SG::Node> node(new SG::Node);
    node->setName(name);
    std::ostringstream out;
    Core::writeString(out, className);
    node->SG::Node::write(out);
    return out.str();
}

class ParticleStream : public SGTest {};

TEST_F(ParticleStream, PropsRecordReadsEveryFieldAtItsOffset)
{
    const std::string record = propsRecord();
    const auto e = readFrame<SG::SphereEmitter>(nodeOnly("SphereEmitter", "e") + record);
    ASSERT_TRUE(e);
    const SG::ParticleEmitterProps& p = e->getProps();
    EXPECT_EQ(p.spawnRate, 30);
    EXPECT_EQ(p.accumulator, 2.5f);
    EXPECT_EQ(p.flags, 0x7f);
    EXPECT_TRUE(p.isBurst());
    EXPECT_TRUE(p.recycles());
    EXPECT_EQ(p.timeLeft.base, 3);
    EXPECT_EQ(p.timeLeft.range, 0.5f);
    EXPECT_EQ(p.mass.base, 0.2f);
    EXPECT_EQ(p.mass.range, 0.1f);
    EXPECT_EQ(p.speed.base, 4);
    EXPECT_EQ(p.speed.range, 2);
    EXPECT_EQ(p.size.base, 0.25f);
    EXPECT_EQ(p.size.range, 0.05f);
    EXPECT_EQ(p.life.base, 0.9f);
    EXPECT_EQ(p.life.range, 0.1f);
    EXPECT_EQ(p.lifeDecay, 0.75f);
    EXPECT_EQ(p.sizeChange, -0.5f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.colour[i], 0.1f * (i + 1));
        EXPECT_EQ(p.colourVariation[i], 0.01f * (i + 1));
    }
    EXPECT_EQ(p.turbulence, 1.5f);
    EXPECT_EQ(p.wind.x, -1);
    EXPECT_EQ(p.wind.z, -3);
    EXPECT_EQ(p.upper, 12);
    // NaN is unequal to itself, so EXPECT_EQ would fail even on a correct read. The byte
    // comparison below still checks that its bits survive.
    EXPECT_TRUE(std::isnan(p.lower));

    // Written back: the same bytes with the reserved ones zeroed.
    std::string expected = nodeOnly("SphereEmitter", "e") + record;
    // The record ends the stream, so counting back from the end finds its start whatever the
    // lengths of the class and node names.
    const size_t at = expected.size() - 124;
    for (size_t i : {0, 1, 2, 3, 16, 17, 18, 19})
        expected[at + i] = 0;
    EXPECT_EQ(frameOf(e), expected);
}

TEST_F(ParticleStream, ShortPropsRecordIsAnError)
{
    // Cutting at 100 keeps every field through colourVariation and drops turbulence onwards, so
    // the read fails partway through the record, not at its first field.
    const std::string bytes = nodeOnly("FireEmitter", "f") + propsRecord().substr(0, 100);
    EXPECT_THROW(readFrame<SG::ParticleEmitter>(bytes), std::runtime_error);
}

TEST_F(ParticleStream, EveryEmitterKindAndTheControllerRoundTrip)
{
    for (const char* kind : {"BubbleEmitter", "FireEmitter", "NewtonEmitter", "RainEmitter", "SmokeEmitter",
                             "SphereEmitter", "BrownianEmitter", "SplineEmitter"}) {
        SCOPED_TRACE(kind);
        std::string bytes = nodeOnly(kind, kind) + propsRecord();
        // The reserved bytes are zeroed before reading because the writer zeroes them; with the
        // junk left in, input and output could not match.
        for (size_t i : {0, 1, 2, 3, 16, 17, 18, 19})
            bytes[bytes.size() - 124 + i] = 0;
        const auto e = readFrame<SG::ParticleEmitter>(bytes);
        ASSERT_TRUE(e);
        // Equality also shows that no kind writes anything after the shared record: a class that
        // gains a field of its own in the stream fails here.
        EXPECT_EQ(frameOf(e), bytes);
    }
    // Its input is its own output, so this shows that reading and writing agree with each other
    // but pins no byte layout, unlike the hand-built emitter streams above.
    Core::Ref<SG::ParticleEmitterController> controller(new SG::ParticleEmitterController);
    const std::string bytes = frameOf(controller);
    const auto back = readFrame<SG::ParticleEmitterController>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getName(), "Emitter");
    EXPECT_EQ(frameOf(back), bytes);
}

TEST_F(ParticleStream, NodeRoundTripsBeforeAndAfterResolve)
{
    Core::Ref<SG::Node> root(new SG::Node);
    auto emitter = SGFixtures::namedNode<SG::SphereEmitter>("spray");
    root->addChild(emitter);

    std::ostringstream out;
    Core::writeString(out, "Particles");
    // The qualified call bypasses virtual dispatch and writes the SG::Node part alone. The fields
    // that follow are then written by hand, in stream order: two strings, the emitter count and
    // names, the operator count.
    SG::Particles().SG::Node::write(out);
    Core::writeString(out, "no such shader");
    Core::writeString(out, "");
    Core::writeU32(out, 2);
    // The same name twice must give two list entries, not one; the size of 2 after resolve depends
    // on it.
    Core::writeString(out, "spray");
    Core::writeString(out, "spray");
    Core::writeU32(out, 0);
    const auto particles = readFrame<SG::Particles>(out.str());
    ASSERT_TRUE(particles);
    EXPECT_FALSE(particles->getShader());
    EXPECT_TRUE(particles->isDrawable());
    EXPECT_TRUE(particles->isTransparent());

    // Before resolve: counts of 0.
    std::ostringstream unresolved;
    Core::writeString(unresolved, "Particles");
    SG::Particles().SG::Node::write(unresolved);
    Core::writeString(unresolved, "");
    Core::writeString(unresolved, "");
    Core::writeU32(unresolved, 0);
    Core::writeU32(unresolved, 0);
    EXPECT_EQ(frameOf(particles), unresolved.str());

    particles->resolve(root);
    ASSERT_EQ(particles->getEmitters().size(), 2u);
    const std::string resolved = frameOf(particles);
    const auto again = readFrame<SG::Particles>(resolved);
    // Needed before writing: without it the second node would write counts of 0 and differ from
    // the first.
    again->resolve(root);
    EXPECT_EQ(frameOf(again), resolved);
}

TEST_F(ParticleStream, NameCountsBeyondTheStreamAreErrors)
{
    // Pass 0 puts the huge count on the emitter list; pass 1 writes an empty emitter list first,
    // so the same count falls on the operator list.
    for (int which = 0; which < 2; ++which) {
        std::ostringstream out;
        Core::writeString(out, "Particles");
        SG::Particles().SG::Node::write(out);
        Core::writeString(out, "");
        Core::writeString(out, "");
        if (which == 1)
            Core::writeU32(out, 0);
        Core::writeU32(out, 0xffffffffu);
        Core::writeString(out, "a");
        // The exception type matters: reserving room for the claimed count up front could throw
        // std::bad_alloc or std::length_error, and neither is a std::runtime_error.
        EXPECT_THROW(readFrame<SG::Particles>(out.str()), std::runtime_error);
    }
}

// A stream naming more emitters and operators than a system keeps: resolve keeps the first
// ones it finds (names it cannot find take no place), repeated names counted each time, and
// ignores the rest; the node writes what it kept.
TEST_F(ParticleStream, ResolveKeepsTheFirstListEntriesUpToTheLimit)
{
    const size_t limit = SG::Particles::kMaxListEntries;
    Core::Ref<SG::Node> root(new SG::Node);
    root->addChild(SGFixtures::namedNode<SG::SphereEmitter>("spray"));
    std::vector<std::string> operatorNames;
    for (size_t i = 0; i < limit + 8; ++i) {
        operatorNames.push_back("force " + std::to_string(i));
        root->addChild(SGFixtures::namedNode<SG::Force>(operatorNames.back()));
    }

    std::ostringstream out;
    Core::writeString(out, "Particles");
    SG::Particles().SG::Node::write(out);
    Core::writeString(out, "");
    Core::writeString(out, "");
    // A third of the names are "missing", which leaves 2 * limit that can be found, still twice
    // what is kept.
    Core::writeU32(out, uint32_t(3 * limit));
    for (size_t i = 0; i < 3 * limit; ++i)
        Core::writeString(out, i % 3 == 0 ? "missing" : "spray");
    Core::writeU32(out, uint32_t(operatorNames.size() + 1));
    // Placed first so that a name not found would show if it took a place: the last force kept
    // would then be limit - 2 instead of limit - 1.
    Core::writeString(out, "missing");
    for (const std::string& name : operatorNames)
        Core::writeString(out, name);
    const auto particles = readFrame<SG::Particles>(out.str());
    ASSERT_TRUE(particles);
    particles->resolve(root);

    EXPECT_EQ(particles->getEmitters().size(), limit) << "one emitter, repeated up to the limit";
    ASSERT_EQ(particles->getOperators().size(), limit);
    // Entry 0 is "force limit-1" and the last entry is "force 0", so this checks both which
    // operators were kept and their reversal.
    for (size_t i = 0; i < limit; ++i) // run in the reverse of their stream order
        EXPECT_EQ(particles->getOperators()[i]->getName(), operatorNames[limit - 1 - i]);
    const auto again = readFrame<SG::Particles>(frameOf(particles));
    again->resolve(root);
    EXPECT_EQ(again->getEmitters().size(), limit);
    EXPECT_EQ(again->getOperators().size(), limit);
}

} // namespace
