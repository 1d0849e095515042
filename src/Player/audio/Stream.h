// Stream: one decoded piece of music being played: its play position, pause, loop region
// and whole-stream looping, and the copying of frames to the device. Does not open the
// device or lock anything: the owner calls the main-thread members with the audio
// output locked, and render() runs on the audio thread under that same lock.
#pragma once

#include "Player/audio/Pcm.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace Audio {

class Stream {
public:
    using Clock = std::chrono::steady_clock;

    explicit Stream(Pcm pcm);

    // Main thread, output locked.
    void play(bool restart);            // from the start, or from where it stands
    void stop(Clock::time_point now);   // keeps the position heard so far
    bool setPosition(uint64_t frame);   // false (and no change) beyond the end
    void setLoop(uint64_t startFrame, uint64_t endFrame); // also loops the whole stream
    void clearLoop();                   // drops the region; whole-stream looping stays
    bool isPlaying() const { return playing_; }
    // Frames heard: the frames handed to the device, less what of the last hand-over
    // the device cannot have played yet, so the clock moves smoothly between hand-overs.
    uint64_t position(Clock::time_point now) const;

    // Any thread; the samples never change.
    uint64_t length() const { return length_; }
    const int16_t* samples() const { return pcm_.samples.data(); }

    // Audio thread: fills frames of interleaved stereo, silence where nothing plays.
    void render(int16_t* out, size_t frames, Clock::time_point now);

private:
    const Pcm pcm_;
    const uint64_t length_;
    uint64_t next_ = 0;           // next frame to hand to the device
    bool playing_ = false;
    bool loopRegion_ = false;     // jump from loopEnd_ back to loopStart_
    uint64_t loopStart_ = 0;
    uint64_t loopEnd_ = 0;
    bool loopWhole_ = false;      // at the end, go on from frame 0
    // The last hand-over, for position(); no frames after a jump, a seek or a stop.
    uint64_t handedFrom_ = 0;
    uint64_t handedFrames_ = 0;
    Clock::time_point handedAt_;
};

} // namespace Audio
