// What the frame in progress is doing, as another thread reads it: the innermost scope of
// each level, or outside every scope and in the swap the frame's drawn nodes, the names it
// reads alive however the frame thread races it, an interrupt that the frame thread's next
// scope throws, and where an exception the frame threw left its scopes.
#include "Core/budget/FrameActivity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Core::FrameActivity;
using Verb = Core::FrameActivity::Verb;

std::string described()
{
    char text[1024];
    const size_t length = FrameActivity::describe(text, sizeof text);
    EXPECT_EQ(length, std::string(text).size());
    return text;
}

TEST(FrameActivity, NamesTheInnermostScopeOfEachLevel)
{
    EXPECT_EQ(described(), "drawing the frame");
    const std::string track = "show", effect = "scene1", scene = "stage", node = "torus", light = "lamp";
    {
        const FrameActivity::Scope outer(FrameActivity::kTrackNode, Verb::Drawing, "node", track);
        const FrameActivity::Scope inner(FrameActivity::kTrackNode, Verb::Drawing, "effect", effect);
        EXPECT_EQ(described(), "drawing effect \"scene1\"");
        {
            const FrameActivity::Scope updating(FrameActivity::kScene, Verb::Updating, "scene", scene);
            const FrameActivity::Scope updatingNode(FrameActivity::kSceneNode, Verb::Updating, "node", node);
            EXPECT_EQ(described(), "updating node \"torus\" in scene \"stage\" in effect \"scene1\"");
        }
        const FrameActivity::Scope drawing(FrameActivity::kScene, Verb::Drawing, "scene", scene);
        {
            const FrameActivity::Scope drawingNode(FrameActivity::kSceneNode, Verb::Drawing, "node", light);
            EXPECT_EQ(described(), "drawing node \"lamp\" in scene \"stage\" in effect \"scene1\"");
        }
        EXPECT_EQ(described(), "drawing scene \"stage\" in effect \"scene1\"");
    }
    EXPECT_EQ(described(), "drawing the frame");
}

TEST(FrameActivity, LongNamesAndSmallBuffersAreCut)
{
    const std::string longName(5000, 'x');
    const FrameActivity::Scope scope(FrameActivity::kTrackNode, Verb::Drawing, "effect", longName);
    EXPECT_EQ(described(), "drawing effect \"" + std::string(200, 'x') + "\"");
    char small[10];
    EXPECT_EQ(FrameActivity::describe(small, sizeof small), 9u);
    EXPECT_STREQ(small, "drawing e");
}

std::string failedAt(Verb outside)
{
    char text[1024];
    const size_t length = FrameActivity::describeFailure(outside, text, sizeof text);
    EXPECT_EQ(length, std::string(text).size());
    return text;
}

// A destructor that runs a scope of its own while an exception unwinds past it.
struct DrawsWhenDestroyed {
    ~DrawsWhenDestroyed()
    {
        const std::string name = "cleanup";
        const FrameActivity::Scope drawing(FrameActivity::kTrackNode, Verb::Drawing, "effect", name);
    }
};

// Whoever catches what a frame threw finds where it was thrown, though every scope has ended
// by then; what the frame does next (the watchdog's reading) is untouched.
TEST(FrameActivity, NotesWhereAnExceptionLeftItsScopes)
{
    const std::string effect = "scene1", scene = "stage", node = "torus";
    FrameActivity::startFrame();
    EXPECT_EQ(failedAt(Verb::Updating), "updating the frame");
    try {
        const FrameActivity::Scope drawing(FrameActivity::kTrackNode, Verb::Drawing, "effect", effect);
        const FrameActivity::Scope drawingScene(FrameActivity::kScene, Verb::Drawing, "scene", scene);
        const DrawsWhenDestroyed cleanup; // ends after the innermost scope noted where it failed
        const FrameActivity::Scope drawingNode(FrameActivity::kSceneNode, Verb::Drawing, "node", node);
        throw std::runtime_error("unmade");
    } catch (const std::runtime_error&) {
        EXPECT_EQ(failedAt(Verb::Drawing), "drawing node \"torus\" in scene \"stage\" in effect \"scene1\"");
        char small[10];
        EXPECT_EQ(FrameActivity::describeFailure(Verb::Drawing, small, sizeof small), 9u);
        EXPECT_STREQ(small, "drawing n");
    }
    EXPECT_EQ(described(), "drawing the frame");
    EXPECT_EQ(failedAt(Verb::Drawing), "drawing node \"torus\" in scene \"stage\" in effect \"scene1\"");

    // Handled: the frame goes on, and its next scope forgets it; so does the next frame.
    {
        const FrameActivity::Scope updating(FrameActivity::kTrackNode, Verb::Updating, "effect", effect);
    }
    EXPECT_EQ(failedAt(Verb::Drawing), "drawing the frame");
    try {
        const FrameActivity::Scope updating(FrameActivity::kTrackNode, Verb::Updating, "effect", effect);
        throw std::runtime_error("again");
    } catch (const std::runtime_error&) {
    }
    FrameActivity::startFrame();
    EXPECT_EQ(failedAt(Verb::Updating), "updating the frame");
}

struct DrawnCase {
    const char* name;
    std::vector<std::pair<const char*, std::string>> drawn; // kind, name
    bool inScope;     // of effect "scene1"
    bool presenting;  // in the swap
    std::string expected;
};

std::vector<std::pair<const char*, std::string>> effects(int count)
{
    std::vector<std::pair<const char*, std::string>> list;
    for (int i = 1; i <= count; ++i)
        list.emplace_back("effect", "e" + std::to_string(i));
    return list;
}

const DrawnCase kDrawnCases[] = {
    {"NothingDrawn", {}, false, false, "drawing the frame"},
    {"OneEffect", {{"effect", "filter1"}}, false, false, "the GPU drew effect \"filter1\""},
    {"EffectsOfOneKind", {{"effect", "filter1"}, {"effect", "scene1"}}, false, false,
     "the GPU drew effects \"filter1\", \"scene1\""},
    {"KindsThatDiffer", {{"effect", "filter1"}, {"node", "group"}}, false, false,
     "the GPU drew effect \"filter1\", node \"group\""},
    {"InANodesScopeTheNodeIsNamed", {{"effect", "filter1"}}, true, false, "drawing effect \"scene1\""},
    {"TheSwapNamesTheDrawnNodes", {{"effect", "filter1"}}, true, true, "the GPU drew effect \"filter1\""},
    {"TheSwapWithNothingDrawn", {}, false, true, "the GPU drew the frame"},
    {"LongNamesAreCut", {{"effect", std::string(100, 'x')}}, false, false,
     "the GPU drew effect \"" + std::string(64, 'x') + "\""},
    {"PastTheListTheRestAreCounted", effects(FrameActivity::kDrawnNames + 3), false, false,
     "the GPU drew effects \"e1\", \"e2\", \"e3\", \"e4\", \"e5\", \"e6\", \"e7\", \"e8\", \"e9\", \"e10\", "
     "\"e11\", \"e12\", \"e13\", \"e14\", \"e15\", \"e16\" and 3 more"},
};

// Outside every scope, and in the swap, the time goes into what the GPU still has to draw:
// the frame's drawn nodes are named; inside a node's scope the node is.
TEST(FrameActivity, NamesWhatTheGpuDrewOutsideEveryScope)
{
    const std::string scene = "scene1";
    for (const DrawnCase& c : kDrawnCases) {
        FrameActivity::startFrame();
        for (const auto& [kind, name] : c.drawn)
            FrameActivity::noteDrawn(kind, name);
        std::optional<FrameActivity::Scope> scope;
        if (c.inScope)
            scope.emplace(FrameActivity::kTrackNode, Verb::Drawing, "effect", scene);
        std::optional<FrameActivity::Presenting> presenting;
        if (c.presenting)
            presenting.emplace();
        EXPECT_EQ(described(), c.expected) << c.name;
    }
    FrameActivity::startFrame();
    EXPECT_EQ(described(), "drawing the frame") << "a new frame has drawn nothing yet";
}

// The drawn nodes' names are copies: a reader racing new frames never sees a name that
// died (the sanitizers report it) nor a list torn between two frames.
TEST(FrameActivity, ReadingTheDrawnNodesRacesNewFramesSafely)
{
    std::atomic<bool> done{false};
    std::thread reader([&done] {
        while (!done.load()) {
            const std::string text = described();
            if (text == "drawing the frame")
                continue;
            // One frame's list: every name carries the same frame number.
            ASSERT_EQ(text.rfind("the GPU drew effect", 0), 0u) << text;
            std::string frame;
            for (size_t open = text.find('"'), close = 0; open != std::string::npos; open = text.find('"', close + 1)) {
                close = text.find('"', open + 1);
                ASSERT_NE(close, std::string::npos) << text;
                const std::string name = text.substr(open + 1, close - open - 1);
                if (frame.empty())
                    frame = name.substr(0, name.find('.'));
                ASSERT_EQ(name.rfind(frame + ".node ", 0), 0u) << text;
            }
            ASSERT_FALSE(frame.empty()) << text;
        }
    });
    for (int i = 0; i < 20000; ++i) {
        FrameActivity::startFrame();
        for (int node = 0; node < 3; ++node) {
            const std::string name = "f" + std::to_string(i) + ".node " + std::to_string(node) + std::string(40, '.');
            FrameActivity::noteDrawn("effect", name);
        }
    }
    FrameActivity::startFrame();
    done.store(true);
    reader.join();
}

// Each scope's name dies with it; a reader racing the scopes must never see a dead one (the
// sanitizers report it) nor a torn record.
TEST(FrameActivity, ReadingRacesTheFrameThreadSafely)
{
    std::atomic<bool> done{false};
    std::thread reader([&done] {
        while (!done.load()) {
            const std::string text = described();
            EXPECT_TRUE(text == "drawing the frame" || text.rfind("drawing effect \"effect ", 0) == 0 ||
                        text.rfind("updating node \"node ", 0) == 0)
                << text;
        }
    });
    for (int i = 0; i < 20000; ++i) {
        const std::string effect = "effect " + std::to_string(i) + std::string(40, '.');
        const FrameActivity::Scope drawing(FrameActivity::kTrackNode, Verb::Drawing, "effect", effect);
        const std::string node = "node " + std::to_string(i) + std::string(40, '.');
        const FrameActivity::Scope updating(FrameActivity::kSceneNode, Verb::Updating, "node", node);
    }
    done.store(true);
    reader.join();
}

TEST(FrameActivity, AnInterruptIsThrownByTheNextScopeOnce)
{
    const std::string name = "filter1";
    FrameActivity::interrupt("demo.ppc: a frame ran past 2 s");
    EXPECT_FALSE(FrameActivity::interruptTaken());
    try {
        const FrameActivity::Scope scope(FrameActivity::kTrackNode, Verb::Drawing, "effect", name);
        ADD_FAILURE() << "no interrupt";
    } catch (const Core::FrameInterrupted& e) {
        EXPECT_STREQ(e.what(), "demo.ppc: a frame ran past 2 s");
    }
    EXPECT_TRUE(FrameActivity::interruptTaken());
    EXPECT_FALSE(FrameActivity::withdrawInterrupt()) << "the frame thread has taken it";
    // While the error unwinds the frame, scopes and checkpoints go on.
    EXPECT_NO_THROW(FrameActivity::checkpoint());
    EXPECT_NO_THROW(FrameActivity::Scope(FrameActivity::kTrackNode, Verb::Drawing, "effect", name));
    EXPECT_EQ(described(), "drawing the frame");
    FrameActivity::clearInterrupt();

    FrameActivity::interrupt("again");
    EXPECT_THROW(FrameActivity::checkpoint(), Core::FrameInterrupted);
    FrameActivity::clearInterrupt();

    // Withdrawn before the frame thread came by: the watchdog ends the process itself.
    FrameActivity::interrupt("withdrawn");
    EXPECT_TRUE(FrameActivity::withdrawInterrupt());
    EXPECT_FALSE(FrameActivity::interruptTaken());
    FrameActivity::clearInterrupt();
}

} // namespace
