// What the frame in progress is doing, as another thread reads it: the innermost scope of
// each level, the names it reads alive however the frame thread races it, and an interrupt
// that the frame thread's next scope throws.
#include "Core/budget/FrameActivity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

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
