// What a frame throws, as the player passes it on: the file, what the frame was updating or
// drawing where it was thrown and the show's time before the message, the standard type
// kept; the watchdog's interrupt and a message that names the file already go on as they are.
#include "Player/FrameError.h"

#include "Player/support/CaseName.h"

#include "Core/budget/FrameActivity.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

using Core::FrameActivity;
using Verb = Core::FrameActivity::Verb;

const std::string kTrack = "show", kEffect = "scene1", kScene = "stage", kNode = "torus", kFloor = "floor",
                  kTunnel = "tunnel";

struct FrameErrorCase {
    std::string name;
    Verb outside;                 // what rethrowFrameError is told the frame was doing
    std::function<void()> frame;  // throws as a frame would
    const std::type_info& type;   // what the player throws on
    std::string message;
};

void PrintTo(const FrameErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

[[noreturn]] void wideTexture()
{
    throw std::runtime_error("texture of image 'wide.png': size 32768 x 1 outside 1..16384");
}

const FrameErrorCase kCases[] = {
    {"DrawingAnEffect", Verb::Drawing,
     [] {
         const FrameActivity::Scope track(FrameActivity::kTrackNode, Verb::Drawing, "track", kTrack);
         const FrameActivity::Scope effect(FrameActivity::kTrackNode, Verb::Drawing, "effect", kEffect);
         wideTexture();
     },
     typeid(std::runtime_error),
     "demo.ppc: drawing effect \"scene1\" at 10.79 s of the show: texture of image 'wide.png': size 32768 x 1 "
     "outside 1..16384"},
    // The innermost scope of each level where it was thrown, though every scope has ended by
    // the time the player catches it.
    {"UpdatingASceneNode", Verb::Drawing,
     [] {
         const FrameActivity::Scope effect(FrameActivity::kTrackNode, Verb::Drawing, "effect", kEffect);
         const FrameActivity::Scope scene(FrameActivity::kScene, Verb::Updating, "scene", kScene);
         {
             const FrameActivity::Scope earlier(FrameActivity::kSceneNode, Verb::Updating, "node", kFloor);
         }
         const FrameActivity::Scope node(FrameActivity::kSceneNode, Verb::Updating, "node", kNode);
         throw std::out_of_range("bone 7 of 4");
     },
     typeid(std::out_of_range),
     "demo.ppc: updating node \"torus\" in scene \"stage\" in effect \"scene1\" at 10.79 s of the show: bone 7 of 4"},
    // Thrown where no scope is: after the effect's scope ended, the frame itself.
    {"OutsideEveryScope", Verb::Drawing,
     [] {
         {
             const FrameActivity::Scope effect(FrameActivity::kTrackNode, Verb::Drawing, "effect", kEffect);
         }
         throw std::runtime_error("overlay");
     },
     typeid(std::runtime_error), "demo.ppc: drawing the frame at 10.79 s of the show: overlay"},
    // An exception an effect caught and handled is not where the frame failed.
    {"AfterAnErrorTheFrameHandled", Verb::Updating,
     [] {
         try {
             const FrameActivity::Scope effect(FrameActivity::kTrackNode, Verb::Updating, "effect", kEffect);
             wideTexture();
         } catch (const std::runtime_error&) {
         }
         const FrameActivity::Scope next(FrameActivity::kTrackNode, Verb::Updating, "effect", kTunnel);
         throw std::length_error("spline");
     },
     typeid(std::length_error), "demo.ppc: updating effect \"tunnel\" at 10.79 s of the show: spline"},
    {"UpdatingOutsideEveryScope", Verb::Updating, [] { throw std::runtime_error("spectrum"); },
     typeid(std::runtime_error), "demo.ppc: updating the frame at 10.79 s of the show: spectrum"},
    {"NamingTheFileAlready", Verb::Drawing,
     [] {
         const FrameActivity::Scope effect(FrameActivity::kTrackNode, Verb::Drawing, "effect", kEffect);
         throw std::runtime_error("demo.ppc: resource \"scenes.sg\": gone");
     },
     typeid(std::runtime_error), "demo.ppc: resource \"scenes.sg\": gone"},
    {"WatchdogInterrupt", Verb::Drawing,
     [] {
         const FrameActivity::Scope effect(FrameActivity::kTrackNode, Verb::Drawing, "effect", kEffect);
         throw Core::FrameInterrupted("demo.ppc: a frame ran past 10 s while drawing effect \"scene1\" at 10.79 s "
                                      "of the show: the show is too heavy for this machine");
     },
     typeid(Core::FrameInterrupted),
     "demo.ppc: a frame ran past 10 s while drawing effect \"scene1\" at 10.79 s of the show: the show is too heavy "
     "for this machine"},
};

class FrameErrorTest : public testing::TestWithParam<FrameErrorCase> {};

TEST_P(FrameErrorTest, NamesTheFileWhatTheFrameWasDoingAndTheTime)
{
    const FrameErrorCase& c = GetParam();
    FrameActivity::startFrame();
    FrameActivity::setShowTime(10.79f);
    try {
        try {
            c.frame();
        } catch (...) {
            rethrowFrameError("demo.ppc", c.outside);
        }
        FAIL() << "nothing was thrown";
    } catch (const std::exception& e) {
        EXPECT_EQ(typeid(e), c.type) << typeid(e).name();
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameErrorTest, testing::ValuesIn(kCases), PlayerTest::caseName<FrameErrorCase>);

// Whatever is no std::exception goes on untouched.
TEST(FrameError, OtherExceptionsGoOnUnchanged)
{
    FrameActivity::startFrame();
    try {
        try {
            throw 42;
        } catch (...) {
            rethrowFrameError("demo.ppc", Verb::Drawing);
        }
    } catch (int thrown) {
        EXPECT_EQ(thrown, 42);
        return;
    } catch (...) {
    }
    FAIL() << "the int did not come through";
}

} // namespace
