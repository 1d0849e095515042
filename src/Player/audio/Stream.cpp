/*
 * Copies decoded frames into the device's buffer and estimates which frame is being heard.
 * render() advances next_ and records each hand-over as first frame, count and time; position()
 * moves through that record with the clock. play(), stop() and setPosition() clear the record,
 * after which position() answers next_ itself.
 */
#include "Player/audio/Stream.h"

#include <algorithm>
#include <cstring>

namespace Audio {

// length_ reads the pcm_ member, not the moved-from argument, so pcm_ must stay declared before
// length_.
Stream::Stream(Pcm pcm) : pcm_(std::move(pcm)), length_(pcm_.frames()) {}

void Stream::play(bool restart)
{
    if (restart)
        next_ = 0;
    playing_ = true;
    handedFrames_ = 0;
}

void Stream::stop(Clock::time_point now)
{
    next_ = position(now); // what the device has not played yet is played again later
    playing_ = false;
    handedFrames_ = 0;
}

bool Stream::setPosition(uint64_t frame)
{
    if (frame > length_)
        return false;
    next_ = frame;
    handedFrames_ = 0;
    return true;
}

void Stream::setLoop(uint64_t startFrame, uint64_t endFrame)
{
    loopRegion_ = true;
    loopStart_ = std::min(startFrame, length_);
    loopEnd_ = std::min(endFrame, length_);
    loopWhole_ = true;
}

void Stream::clearLoop()
{
    loopRegion_ = false;
}

uint64_t Stream::position(Clock::time_point now) const
{
    if (handedFrames_ == 0)
        return next_;
    const double elapsedFrames = std::chrono::duration<double>(now - handedAt_).count() * kOutputRate;
    if (!(elapsedFrames > 0.0))
        return handedFrom_;
    // With 1024 frames handed from 5000, time for 300 frames gives 5300, and time for 2000 is
    // capped at 6024.
    if (elapsedFrames >= static_cast<double>(handedFrames_))
        return handedFrom_ + handedFrames_;
    return handedFrom_ + static_cast<uint64_t>(elapsedFrames);
}

void Stream::render(int16_t* out, size_t frames, Clock::time_point now)
{
    const uint64_t from = next_;
    size_t handed = 0;
    bool jumped = false;
    // Each pass copies at least one frame or jumps to a place from which the next one can.
    while (playing_ && handed < frames) {
        // With a region of 200 to 600 and next_ at 590, a request for 50 frames copies 10, jumps
        // to 200 and copies 40. A position at or past the region's end plays on to the end of the
        // music.
        const bool beforeLoopEnd = loopRegion_ && next_ < loopEnd_;
        const uint64_t stopAt = beforeLoopEnd ? loopEnd_ : length_;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(frames - handed, stopAt - next_));
        if (n > 0)
            std::memcpy(out + handed * kOutputChannels, samples() + next_ * kOutputChannels,
                        n * kOutputChannels * sizeof(int16_t));
        next_ += n;
        handed += n;
        if (beforeLoopEnd && next_ == loopEnd_) {
            next_ = loopStart_;
            jumped = true;
        } else if (next_ >= length_) {
            if (loopWhole_ && length_ > 0) {
                next_ = 0;
                jumped = true;
            } else {
                playing_ = false;
            }
        }
    }
    std::memset(out + handed * kOutputChannels, 0, (frames - handed) * kOutputChannels * sizeof(int16_t));
    handedFrom_ = from;
    // After a jump the frames handed out no longer run on from handedFrom_, so the record is
    // emptied and position() gives next_.
    handedFrames_ = jumped ? 0 : handed;
    handedAt_ = now;
}

} // namespace Audio
