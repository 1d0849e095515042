// The playing stream: which frames reach the device, in which order, through the end,
// the loop region and whole-stream looping; seeking; the smoothed position.
#include "Player/audio/Stream.h"

#include "Player/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

#include <utility>
#include <vector>

namespace {

using Audio::Stream;
using Clock = Stream::Clock;
using Segments = std::vector<std::pair<int, int>>; // [from, to) frame runs

// Two whole hand-overs of 1024 make 2048 frames, so the end at 3000 falls inside the third one.
constexpr int kLength = 3000;

// Left channel holds the frame number + 1 (0 is silence), right its negation.
Audio::Pcm numberedFrames(int frames)
{
    Audio::Pcm pcm;
    // Keep `frames` at 32767 or below: the stored number is i + 1, and it must fit a signed 16-bit
    // sample.
    for (int i = 0; i < frames; ++i) {
        pcm.samples.push_back(static_cast<int16_t>(i + 1));
        pcm.samples.push_back(static_cast<int16_t>(-(i + 1)));
    }
    return pcm;
}

// Renders frames in device-sized pieces; returns the frame numbers (-1 for silence).
std::vector<int> handOver(Stream& stream, int frames, int piece = 1024)
{
    std::vector<int> numbers;
    std::vector<int16_t> buffer(static_cast<size_t>(piece) * 2);
    // Each render asks for a whole piece, even when fewer frames are wanted. The stream may
    // therefore move further than the returned numbers show: 4 frames with the default piece
    // render 1024. Pass a piece equal to `frames` when the position afterwards matters.
    for (int done = 0; done < frames; done += piece) {
        stream.render(buffer.data(), static_cast<size_t>(piece), Clock::now());
        // Samples are interleaved, so the left channel sits at even indexes; taking 1 off turns
        // silence (0) into -1.
        for (int i = 0; i < piece && done + i < frames; ++i)
            numbers.push_back(buffer[2 * i] - 1);
    }
    return numbers;
}

std::vector<int> expand(const Segments& segments)
{
    std::vector<int> numbers;
    for (auto [from, to] : segments)
        for (int i = from; i < to; ++i)
            numbers.push_back(i);
    return numbers;
}

struct PlayCase {
    const char* name;
    bool loop;
    int loopStart, loopEnd;
    int startAt;
    int frames;
    // In a silent run the second number is a count, not an end: {-1, 524} means 524 silent frames.
    Segments expected; // runs of frame numbers; -1 runs are silence
};

// Lets gtest print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const PlayCase& c) { return out << c.name; }

class StreamPlayTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(StreamPlayTest, HandsTheExpectedFrames)
{
    const PlayCase& c = GetParam();
    Stream stream(numberedFrames(kLength));
    if (c.loop)
        stream.setLoop(static_cast<uint64_t>(c.loopStart), static_cast<uint64_t>(c.loopEnd));
    ASSERT_TRUE(stream.setPosition(static_cast<uint64_t>(c.startAt)));
    // play(false) goes on from the position just set; play(true) would begin at frame 0.
    stream.play(false);

    std::vector<int> expected;
    for (auto [from, to] : c.expected) {
        if (from < 0)
            expected.insert(expected.end(), static_cast<size_t>(to), -1);
        else
            for (int i = from; i < to; ++i)
                expected.push_back(i);
    }
    EXPECT_EQ(handOver(stream, c.frames), expected);
}

// The runs of a case must add up to its `frames`: LoopRegionRepeats has 300 + 300 + 300 + 100 =
// 1000. With a region of 200 to 100, playback wraps from 3000 to 0, meets the loop end at 100,
// jumps ahead to 200 and carries on. With a region end of 5000 the stream's own end acts as the
// loop end, and playback returns to 2990, not to 0.
const PlayCase kPlayCases[] = {
    {"ToTheEndThenSilence", false, 0, 0, 2500, 1024, {{2500, 3000}, {-1, 524}}},
    {"LoopRegionRepeats", true, 100, 400, 100, 1000, {{100, 400}, {100, 400}, {100, 400}, {100, 200}}},
    {"LoopRegionReachedFromBefore", true, 1000, 1100, 900, 400, {{900, 1100}, {1000, 1100}, {1000, 1100}}},
    {"WholeStreamLoopsAfterTheRegionEnds", true, 200, 100, 2900, 400, {{2900, 3000}, {0, 100}, {200, 400}}},
    {"EmptyRegionPlaysThrough", true, 500, 500, 400, 300, {{400, 700}}},
    {"RegionPastTheEndLoopsTheWhole", true, 2990, 5000, 2990, 40, {{2990, 3000}, {2990, 3000}, {2990, 3000}, {2990, 3000}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StreamPlayTest, ::testing::ValuesIn(kPlayCases),
                         PlayerTest::caseName<PlayCase>);

TEST(Stream, EndsAndStaysSilentUntilPlayedAgain)
{
    Stream stream(numberedFrames(kLength));
    stream.play(true);
    // 3072 is three pieces: 3000 frames of music, then 72 of silence.
    handOver(stream, 3072);
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_EQ(handOver(stream, 4), (std::vector<int>{-1, -1, -1, -1}));
    stream.play(true);
    EXPECT_EQ(handOver(stream, 3, 3), expand({{0, 3}}));
}

TEST(Stream, ClearLoopKeepsWholeStreamLooping)
{
    Stream stream(numberedFrames(kLength));
    stream.setLoop(10, 20);
    stream.clearLoop();
    ASSERT_TRUE(stream.setPosition(2995));
    stream.play(false);
    // 5 frames up to the end and 25 after the wrap. The second run passes frame 20, so a region
    // still in force would show as a jump back to 10.
    EXPECT_EQ(handOver(stream, 30, 30), expand({{2995, 3000}, {0, 25}}));
}

TEST(Stream, RefusesPositionsPastTheEnd)
{
    Stream stream(numberedFrames(kLength));
    ASSERT_TRUE(stream.setPosition(100));
    // A refused position leaves the old one in place. The length itself is accepted, as the point
    // just after the last frame.
    EXPECT_FALSE(stream.setPosition(kLength + 1));
    EXPECT_EQ(stream.position(Clock::now()), 100u);
    EXPECT_TRUE(stream.setPosition(kLength));
}

TEST(Stream, PositionMovesSmoothlyThroughTheLastHandOver)
{
    Stream stream(numberedFrames(kLength));
    stream.play(true);
    std::vector<int16_t> buffer(2 * 1024);
    // Times are counted from this fixed t0, so the result does not depend on how fast the test
    // runs. At 441 frames per 10 ms, the 1024 frames handed over last about 23 ms.
    const Clock::time_point t0 = Clock::now();
    stream.render(buffer.data(), 1024, t0);

    EXPECT_EQ(stream.position(t0), 0u);
    EXPECT_NEAR(static_cast<double>(stream.position(t0 + std::chrono::milliseconds(10))), 441.0, 1.0);
    EXPECT_EQ(stream.position(t0 + std::chrono::seconds(1)), 1024u); // never past what was handed

    // Stopping keeps what was heard; the rest of that hand-over plays again on resume.
    stream.stop(t0 + std::chrono::milliseconds(5));
    // Asked a second later, the position must still be where stop left it: 5 ms is 220.5 frames,
    // hence the tolerance of 1.
    const uint64_t heard = stream.position(t0 + std::chrono::seconds(1));
    EXPECT_NEAR(static_cast<double>(heard), 220.0, 1.0);
    stream.play(false);
    EXPECT_EQ(handOver(stream, 1, 1).front(), static_cast<int>(heard));
}

TEST(Stream, EmptyMusicNeverSpinsWhenLooping)
{
    Stream stream(Audio::Pcm{});
    stream.setLoop(0, 0);
    stream.play(true);
    // With no frames, going back to the start makes no progress, so render has to fill the buffer
    // with silence and end playback although looping was asked for.
    EXPECT_EQ(handOver(stream, 8, 8), std::vector<int>(8, -1));
    EXPECT_FALSE(stream.isPlaying());
}

} // namespace
