// The loading bar's picture, read back from the frame it draws.
#include "Player/ReadProgress.h"

#include "Player/support/ManyResources.h"
#include "Rend/GLTest.h"

#include <GL/glew.h>

#include <chrono>
#include <memory>
#include <sstream>

namespace {

using RendTest::Pixel;

class ReadProgressTest : public RendTest::GLTest {
protected:
    // The 640 x 480 test window maps the virtual screen one to one; (x, y) from the bottom left.
    static bool white(int x, int y) { return readPixel(x, y) == Pixel{255, 255, 255, 255}; }
    // A one-pixel line on an integer coordinate lands on the row or column on either side.
    static bool lineNear(int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (white(x + dx, y + dy))
                    return true;
        return false;
    }
    static bool black(int x, int y)
    {
        const Pixel p = readPixel(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
    // The last white column of the bar's middle row, 31 for an empty bar.
    static int barEnd()
    {
        int x = 32;
        while (x < 608 && white(x, 240))
            ++x;
        return x - 1;
    }
    // Counts the frames presented from here on and notes the bar of the last one.
    void watchSwaps()
    {
        swapsBefore = renderer().swaps;
        renderer().swapHook = [this](RendTest::RecordingApp&) { lastBarEnd = barEnd(); };
    }
    int swapsSeen() { return renderer().swaps - swapsBefore; }
    void TearDown() override { renderer().swapHook = nullptr; }

    int swapsBefore = 0;
    int lastBarEnd = -1;
};

// The bar's clock in these cases: it stands still until a case moves it on.
ReadProgress::Clock::time_point testTime{};
ReadProgress::Clock::time_point testNow()
{
    return testTime;
}

TEST_F(ReadProgressTest, CallsWithinADisplayIntervalWaitForFinish)
{
    watchSwaps();
    ReadProgress bar(nullptr, testNow);
    bar.finish();
    EXPECT_EQ(swapsSeen(), 0) << "nothing to show yet";
    bar.progress(0.0f);
    EXPECT_EQ(swapsSeen(), 1) << "the first call is always shown";
    EXPECT_EQ(lastBarEnd, 31);
    testTime += ReadProgress::kMinFrameInterval - std::chrono::microseconds(1);
    bar.progress(0.25f);
    bar.progress(0.5f);
    EXPECT_EQ(swapsSeen(), 1) << "shown only a display interval after the last frame";
    bar.finish();
    EXPECT_EQ(swapsSeen(), 2);
    EXPECT_EQ(lastBarEnd, 319); // 32 + 576 * 0.5 = 320
    bar.finish();
    EXPECT_EQ(swapsSeen(), 2) << "the last fraction is on screen already";
}

TEST_F(ReadProgressTest, ACallADisplayIntervalAfterTheLastFrameIsShown)
{
    watchSwaps();
    ReadProgress bar(nullptr, testNow);
    bar.progress(0.0f);
    testTime += ReadProgress::kMinFrameInterval - std::chrono::microseconds(1);
    bar.progress(0.25f);
    EXPECT_EQ(swapsSeen(), 1);
    testTime += std::chrono::microseconds(1);
    bar.progress(0.5f);
    EXPECT_EQ(swapsSeen(), 2);
    EXPECT_EQ(lastBarEnd, 319);
    bar.finish();
    EXPECT_EQ(swapsSeen(), 2) << "the last fraction is on screen already";

    // While calls come quickly the clock is read on every few calls only: a frame that is
    // due is shown within that many calls.
    for (int i = 0; i < 4 * ReadProgress::kMaxCallsPerClockRead; ++i)
        bar.progress(0.5f);
    EXPECT_EQ(swapsSeen(), 2);
    testTime += ReadProgress::kMinFrameInterval;
    for (int calls = 0; calls < ReadProgress::kMaxCallsPerClockRead && swapsSeen() == 2; ++calls)
        bar.progress(0.75f);
    EXPECT_EQ(swapsSeen(), 3);
    EXPECT_EQ(lastBarEnd, 463); // 32 + 576 * 0.75 = 464
}

// A container of many tiny resources is read at the container's pace, not the display's:
// at most one frame per display interval, plus the first and the last.
TEST_F(ReadProgressTest, ManyResourcesSwapAtMostOncePerDisplayInterval)
{
    constexpr uint32_t resources = 100000;
    std::istringstream in(PlayerTest::emptyResourcesContainer(resources, resources));
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
    auto progress = std::make_unique<ReadProgress>();
    ReadProgress& bar = *progress;
    container->setProgressCallbacks(std::move(progress), nullptr);
    watchSwaps();

    const auto start = std::chrono::steady_clock::now();
    container->read(in);
    bar.finish();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    ASSERT_EQ(container->getEntries().size(), resources);
    EXPECT_GE(swapsSeen(), 2);
    EXPECT_LE(swapsSeen(), elapsed / ReadProgress::kMinFrameInterval + 2);
    EXPECT_EQ(lastBarEnd, 607) << "the last frame shows the last call's fraction, 99999/100000";
}

TEST_F(ReadProgressTest, BarGrowsWithTheFractionInsideItsFrame)
{
    ReadProgress::draw(0.75f); // the last call for four resources: the bar ends at x = 464
    EXPECT_TRUE(white(40, 240));
    EXPECT_TRUE(white(460, 240));
    EXPECT_TRUE(black(470, 240));
    EXPECT_TRUE(black(600, 240));
    // The frame, two units outside the full bar, and black everywhere else.
    EXPECT_TRUE(lineNear(300, 230));
    EXPECT_TRUE(lineNear(300, 250));
    EXPECT_TRUE(lineNear(610, 240));
    EXPECT_TRUE(black(300, 100));
    EXPECT_TRUE(black(5, 5));
    EXPECT_TRUE(black(300, 252));
}

TEST_F(ReadProgressTest, ZeroShowsOnlyTheFrameOnBlack)
{
    ReadProgress::draw(0.0f);
    EXPECT_TRUE(black(40, 240));
    EXPECT_TRUE(black(320, 240));
    EXPECT_TRUE(lineNear(320, 230));
}

TEST_F(ReadProgressTest, LeavesTheMatricesAndDepthWritesAsItFoundThem)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2, 2, 2);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    ReadProgress::draw(0.5f);

    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_EQ(projection[0], 2.0f);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glError(), 0u);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace
