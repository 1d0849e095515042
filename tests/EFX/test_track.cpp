// The track resource: round trip through the container, the init walk, bad input.
#include "EFX/EFXFixture.h"
#include "EFX/ProbeNode.h"
#include "EFX/TrackFixture.h"

#include "Core/stream/Stream.h"
#include "EFX/track/Sequence.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

using Core::Ref;
using EFXTestText::describeTree;

// Writes the resource as a single object with no container around it, so that a test can patch its
// bytes and hand them straight to readResource.
std::string resourceBytes(const Ref<EFX::TrackResource>& resource)
{
    std::ostringstream out;
    Core::writeObject(out, resource);
    return out.str();
}

Ref<EFX::TrackResource> readResource(const std::string& bytes)
{
    std::istringstream in(bytes);
    return Core::readObject<EFX::TrackResource>(in);
}

TEST_F(EFXTest, SampleTrackSurvivesTheContainer)
{
    const Ref<EFX::Track> written = TrackFixture::makeSampleTrack();
    const Ref<EFX::Track> read = TrackFixture::readTrack(TrackFixture::containerBytes(written));
    ASSERT_TRUE(read);
    // Same classes, names, intervals and parameters, also where envelopes, periodic
    // functions and expressions animate them.
    for (float t : {0.0f, 3.3f, 9.0f, 22.5f, 40.5f, 57.0f})
        EXPECT_EQ(describeTree(*read, t), describeTree(*written, t)) << "at " << t;
    EXPECT_EQ(read->getBPM(), 120);
    EXPECT_EQ(read->getTimeInterval(), EFX::TimeInterval(0, 60));
}

TEST_F(EFXTest, ReadTrackInitialisesOnceAndWalksActiveNodes)
{
    Ref<EFX::Track> track(new EFX::Track);
    auto group = TrackFixture::node<EFX::Sequence>("group", 0, 10);
    group->addChild(ProbeNode::make("first", 0, 5));
    group->addChild(ProbeNode::make("second", 5, 10));
    track->addChild(group);
    track->addChild(ProbeNode::make("third", 0, 10));

    // Reading alone has to run init, in tree order: the group's children come before the group's
    // later sibling. The Ref keeps the track alive after the temporary resource is gone.
    Ref<EFX::Track> read = readResource(resourceBytes(new EFX::TrackResource(track)))->getTrack();
    EXPECT_EQ(ProbeNode::log(), (std::vector<std::string>{"init first", "init second", "init third"}));

    ProbeNode::log().clear();
    read->initTree(); // the application's own walk: init runs again, with no release between
    EXPECT_EQ(ProbeNode::log(), (std::vector<std::string>{"init first", "init second", "init third"}));

    // The log is shared and keeps growing, so it is emptied before each step. At 7 "first" (0 to
    // 5) is over, while "second" and "third" are running; update and render are separate walks, so
    // both updates come before the first render.
    ProbeNode::log().clear();
    read->updateTree(7);
    read->renderTree(nullptr, 7);
    EXPECT_EQ(ProbeNode::log(), (std::vector<std::string>{"update second", "update third", "render second",
                                                           "render third"}));
}

TEST_F(EFXTest, ResourceIsNamedTrackAfterReading)
{
    Ref<EFX::TrackResource> resource(new EFX::TrackResource(new EFX::Track));
    EXPECT_EQ(resource->getName(), "track.efx");
    EXPECT_EQ(resource->getOrder(), 100000);

    // Both names are nine characters long, so the swap leaves every later byte in place. The
    // stored name must not survive the read: the resource calls itself "track.efx" whatever the
    // stream says.
    std::string bytes = resourceBytes(resource);
    const size_t at = bytes.find("track.efx");
    bytes.replace(at, 9, "other.efx");
    EXPECT_EQ(readResource(bytes)->getName(), "track.efx");
}

TEST_F(EFXTest, TrackAndSequenceDefaults)
{
    Ref<EFX::Track> track(new EFX::Track);
    EXPECT_EQ(track->getBPM(), 60);
    // A tempo of zero or less is ignored rather than clamped, so the default of 60 stays.
    track->setBPM(0);
    track->setBPM(-5);
    EXPECT_EQ(track->getBPM(), 60);
    track->setBPM(140);
    EXPECT_EQ(track->getBPM(), 140);
    const Ref<Core::Variable> bpm = track->findVariable("BPM");
    EXPECT_EQ(bpm->getDescription(), "Beats per minute");
    EXPECT_EQ(bpm->getFlag1(), 1);
    EXPECT_EQ(bpm->getNotify(), 0);

    EXPECT_EQ(Ref<EFX::Sequence>(new EFX::Sequence)->getName(), "Sequence");
}

TEST_F(EFXTest, WritingWithoutATrackFailsBeforeWritingAnything)
{
    // The missing track has to be noticed before the first byte goes out; otherwise the output
    // would be left with half a resource.
    std::ostringstream out;
    Ref<EFX::TrackResource> empty(new EFX::TrackResource);
    EXPECT_THROW(empty->write(out), std::runtime_error);
    EXPECT_TRUE(out.str().empty());
}

// Bad input: each case patches or cuts the bytes of one valid resource.
struct BadTrack {
    const char* name;
    std::string (*patch)(std::string bytes, size_t header); // header: offset of "EFX "
    const char* error;                                       // a part of the message
    friend void PrintTo(const BadTrack& c, std::ostream* os) { *os << c.name; }
};

// The patches rely on this layout from the header offset: four bytes of magic, the version at 4,
// the flags at 5 and the track's class name from 6. Version17 sets the flags byte as well, so its
// expected message also shows that the version is checked first. The root's interval ends the
// stream, which is why cutting a single byte is reported against "show".
const BadTrack kBadTracks[] = {
    {"MagicWithZero", [](std::string b, size_t h) { b[h + 3] = '\0'; return b; },
     "unable to read effect resource"},
    {"Version17", [](std::string b, size_t h) { b[h + 4] = 17; b[h + 5] = 1; return b; },
     "unsupported effect resource version"},
    {"Flags1", [](std::string b, size_t h) { b[h + 5] = 1; return b; }, "unsupporte effect resource flags"},
    {"CutInMagic", [](std::string b, size_t h) { return b.substr(0, h + 2); }, "unable to read effect resource"},
    {"CutBeforeTrack", [](std::string b, size_t h) { return b.substr(0, h + 6); }, "unable to read EFX::Track"},
    {"UnknownEffectClass",
     [](std::string b, size_t) {
         // The replacement has the same twelve characters, so the stream keeps its shape and only
         // the class lookup can fail.
         const size_t at = b.find("TunnelEffect");
         b.replace(at, 12, "TunnelEffecX");
         return b;
     },
     "unable to read Core::Node"},
    {"RootIsASequence",
     [](std::string b, size_t h) {
         // Replaces the six bytes of "Track" and its terminator. The explicit length of 9 keeps
         // the zero after "Sequence", which a plain literal would lose.
         b.replace(h + 6, 6, std::string("Sequence\0", 9)); // same stream form, another class
         return b;
     },
     "unable to read EFX::Track"},
    {"CutInsideParameters", [](std::string b, size_t) { return b.substr(0, b.size() - 40); }, "variables"},
    {"CutInsideLastInterval", [](std::string b, size_t) { return b.substr(0, b.size() - 1); },
     "track node \"show\": stream ends inside its time interval"},
};

class BadTrackInput : public EFXTest, public ::testing::WithParamInterface<BadTrack> {};

TEST_P(BadTrackInput, FailsWithAClearError)
{
    // The object's own preamble comes before the header, so its offset is searched for and passed
    // to the patch instead of being assumed to be zero.
    const std::string valid = resourceBytes(new EFX::TrackResource(TrackFixture::makeSampleTrack()));
    const size_t header = valid.find("EFX ");
    ASSERT_NE(header, std::string::npos);
    try {
        readResource(GetParam().patch(valid, header));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Only a part of the message is compared, so a case can name the failing step without
        // spelling out the context around it.
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadTrackInput, ::testing::ValuesIn(kBadTracks), caseName<BadTrack>);

// A resource whose tree nests sequences far deeper than the object stream allows.
TEST_F(EFXTest, DeeplyNestedStreamIsRefused)
{
    std::string bytes = resourceBytes(new EFX::TrackResource(new EFX::Track));
    // The terminating zero is part of the search, so a longer name that merely begins with "Track"
    // cannot match.
    const size_t track = bytes.find(std::string("Track\0", 6));
    // Eleven bytes: six for the class name with its zero, one for the empty name and four for a
    // child count of one, lowest byte first. The sequences below take fourteen, as their class
    // name is three letters longer.
    const std::string nested("Track\0\0\x01\0\0\0", 11); // class, empty name, one child
    const int levels = 100000;
    std::string deep;
    deep.reserve(levels * 14);
    // Each sequence announces one child, and the next one is that child, so 1.4 million bytes
    // describe a chain 100,000 levels deep. A reader that recursed without a limit could exhaust
    // the stack before reaching the end.
    for (int i = 0; i < levels; ++i)
        deep += std::string("Sequence\0\0\x01\0\0\0", 14);
    bytes = bytes.substr(0, track) + nested + deep;
    EXPECT_THROW(readResource(bytes), std::runtime_error);
}

TEST_F(EFXTest, WrongKindOrReversedIntervalIsTolerated)
{
    // "DrawMode" stored as a string and an interval that ends before it starts: the
    // effect reads as stored, evaluates to the value's default and never takes part.
    auto tunnel = TrackFixture::node<EFX::TunnelEffect>("odd", 9, 3);
    // The string variable takes the place of a drawing mode that is otherwise an enumeration, so
    // the stored kind no longer matches what the effect expects.
    Ref<Core::StringVariable> wrong(new Core::StringVariable);
    wrong->setValue("additive");
    tunnel->addVariable("DrawMode", wrong, "drawing modes");
    Ref<EFX::Track> track(new EFX::Track);
    track->setTimeInterval({0, 10});
    track->addChild(tunnel);

    Ref<EFX::Track> read = TrackFixture::readTrack(TrackFixture::containerBytes(track));
    auto odd = Core::refCast<EFX::TunnelEffect>(read->getChildren().front());
    ASSERT_TRUE(odd);
    Core::IntegerValue mode;
    odd->evaluate("DrawMode", 0, &mode);
    EXPECT_EQ(mode.getValue(), 0);
    EXPECT_EQ(odd->getTimeInterval(), EFX::TimeInterval(9, 3));
    // The times are the two stored ends and an instant between them. None can be both at least 9
    // and at most 3: 3 and 5 come before the start, and 9 is past the end.
    for (float t : {3.0f, 5.0f, 9.0f})
        EXPECT_FALSE(odd->isActive(t));
    // Time 5 lies inside the track's 0 to 10, so both walks do run, but they pass over the
    // inactive tunnel; nothing is drawn, and the null renderer is enough.
    read->updateTree(5);
    read->renderTree(nullptr, 5);
}

} // namespace
