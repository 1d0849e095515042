// ReadProgress: the loading bar. The container calls it after each resource it reads with
// the fraction read so far; each call draws a whole frame (black screen, white bar in a
// white frame, on a 640 x 480 virtual screen stretched over the viewport) with OpenGL and
// swaps the global renderer's buffers. Draws nothing else, keeps no state.
#pragma once

#include "Core/ProgressCallback.h"

class FrameCapture;

class ReadProgress : public Core::ProgressCallback {
public:
    explicit ReadProgress(FrameCapture* frameCapture = nullptr) : capture(frameCapture) {}

    void progress(float fraction) override; // draw, then swap
    static void draw(float fraction);       // the frame only; the fraction is not clamped

private:
    FrameCapture* capture; // test hook, null in normal runs; not owned
};
