// ReadProgress: the loading bar. The container calls it after each resource it reads with
// the fraction read so far, and the texture library after each GL texture it makes at the
// load's end, each over its own span of the bar; a call draws a whole frame (black screen, white bar in a white
// frame, on a 640 x 480 virtual screen stretched over the viewport) with OpenGL and swaps
// the global renderer's buffers. Frames are shown at most once per display interval: a
// call that comes sooner only notes its fraction, and finish() shows the last one noted,
// so a container of many small resources is not held up by the display. Draws nothing else.
#pragma once

#include "Core/container/ProgressCallback.h"

#include <chrono>

class FrameCapture;

class ReadProgress : public Core::ProgressCallback {
public:
    using Clock = std::chrono::steady_clock;
    // Shortest time between two shown frames: one frame of a 60 Hz display.
    static constexpr Clock::duration kMinFrameInterval = std::chrono::microseconds(16667);
    // While calls come fast the clock is read on every few calls only (see progress()).
    static constexpr Clock::duration kClockReadInterval = std::chrono::milliseconds(1);
    static constexpr int kMaxCallsPerClockRead = 8;
    // Where the bar reads the time: the steady clock, or a test's own.
    using Now = Clock::time_point (*)();
    // The player's load draws the container's read over this share of the bar and the GL
    // copies of its textures, made at the load's end, over the rest.
    static constexpr float kReadShare = 0.8f;

    explicit ReadProgress(FrameCapture* frameCapture = nullptr, Now clock = &Clock::now)
        : capture(frameCapture), now(clock)
    {
    }

    void progress(float fraction) override; // shows the first call, then one a display interval
    void finish();                          // shows the last fraction unless it is on screen
    static void draw(float fraction);       // the frame only; the fraction is not clamped
    // Later fractions 0 to 1 are drawn from `start` to `end` of the bar; 0 to 1 until set.
    void setSpan(float start, float end)
    {
        spanStart = start;
        spanLength = end - start;
    }

private:
    void show(float fraction); // draw, then swap

    FrameCapture* capture; // test hook, null in normal runs; not owned
    Now now;
    Clock::time_point lastShown{};
    Clock::time_point lastClockRead{};
    int callsSinceClockRead = 0;
    int callsPerClockRead = 1;
    bool anyShown = false;
    bool pending = false; // a fraction came after the last frame shown
    float pendingFraction = 0.0f;
    float spanStart = 0.0f;
    float spanLength = 1.0f;
};
