/*
 * Collects decoded 16-bit samples and converts them through an SDL audio stream to stereo at the
 * output rate. A decoder calls setFormat() before its first non-empty put() and finish() once at
 * the end; in between, each put() moves what is already converted into pcm_. The count of source
 * frames drives the length limit, the time named in a damage report and the final trimming.
 */
#include "Player/audio/PcmConverter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace Audio {

namespace {
constexpr long kMinRate = 8000;
constexpr long kMaxRate = 192000;
constexpr int kMaxChannels = 2; // decoders mix anything wider down first
// SDL's resampler holds back the last few frames even when flushed; this much silence
// pushes them out, and the result is then cut to the exact converted length.
constexpr size_t kResamplerTailFrames = 4096;
} // namespace

PcmConverter::PcmConverter(std::string what, double maxSeconds)
    : what_(std::move(what)), maxSeconds_(maxSeconds)
{
}

PcmConverter::~PcmConverter()
{
    if (stream_)
        SDL_FreeAudioStream(stream_);
}

void PcmConverter::fail(const std::string& message) const
{
    throw std::runtime_error(what_ + ": " + message);
}

void PcmConverter::damaged(const std::string& reason) const
{
    // Frames are counted only once a format is set, so past this check rate_ is known and can
    // divide: 66150 frames at 44100 Hz read as 1.50 seconds.
    if (sourceFrames_ == 0)
        throw std::runtime_error(what_ + " data is damaged before its first sound (" + reason + ")");
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(sourceFrames_) / static_cast<double>(rate_));
    throw std::runtime_error(what_ + " data is damaged after " + seconds + " seconds (" + reason + ")");
}

void PcmConverter::setFormat(int channels, long rate)
{
    // A decoder may announce its format again, as the Ogg loop does for each block. The same one
    // is accepted; another is refused, since the stream converts from a single format.
    if (stream_) {
        if (channels != channels_ || rate != rate_)
            fail("the format changes midway (" + std::to_string(channels_) + " channels at " +
                 std::to_string(rate_) + " Hz, then " + std::to_string(channels) +
                 " channels at " + std::to_string(rate) + " Hz)");
        return;
    }
    if (channels < 1 || channels > kMaxChannels)
        fail("unsupported channel count " + std::to_string(channels));
    if (rate < kMinRate || rate > kMaxRate)
        fail("unsupported sample rate " + std::to_string(rate) + " Hz");
    stream_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate),
                                 AUDIO_S16SYS, kOutputChannels, kOutputRate);
    if (!stream_)
        fail(std::string("cannot convert the format: ") + SDL_GetError());
    channels_ = channels;
    rate_ = rate;
}

void PcmConverter::put(const int16_t* samples, size_t frames)
{
    if (frames == 0)
        return;
    if (!stream_)
        fail("audio data before its format");
    sourceFrames_ += frames;
    // Checked before converting, so refused music takes no more memory. For 1800 seconds at 44100
    // Hz, exactly 79380000 frames still pass.
    if (static_cast<double>(sourceFrames_) > maxSeconds_ * static_cast<double>(rate_))
    {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", maxSeconds_);
        fail(std::string("longer than ") + limit + " seconds");
    }
    const size_t bytes = frames * static_cast<size_t>(channels_) * sizeof(int16_t);
    if (SDL_AudioStreamPut(stream_, samples, static_cast<int>(bytes)) != 0)
        fail(std::string("conversion failed: ") + SDL_GetError());
    drain();
}

void PcmConverter::drain()
{
    const int available = SDL_AudioStreamAvailable(stream_);
    if (available <= 0)
        return;
    const size_t old = pcm_.samples.size();
    // Room is accounted for first, so that resize() stays within the capacity and never
    // reallocates by itself.
    makeRoom(old + static_cast<size_t>(available) / sizeof(int16_t));
    pcm_.samples.resize(old + static_cast<size_t>(available) / sizeof(int16_t));
    const int got = SDL_AudioStreamGet(stream_, pcm_.samples.data() + old, available);
    // Cuts back to what SDL delivered; an error counts as nothing.
    pcm_.samples.resize(old + static_cast<size_t>(got > 0 ? got : 0) / sizeof(int16_t));
}

void PcmConverter::makeRoom(size_t count)
{
    std::vector<int16_t>& samples = pcm_.samples;
    if (count <= samples.capacity())
        return;
    // Half as much again each time, so that the copies stay linear in the music's length;
    // the old room and the new are both held while the samples move.
    const size_t capacity = std::max(count, samples.capacity() + samples.capacity() / 2);
    // Growing from 1000 samples to 1200 gives a capacity of 1500: 5000 bytes are requested during
    // the move, then 3000.
    const double before = static_cast<double>(samples.capacity()) * sizeof(int16_t);
    const double after = static_cast<double>(capacity) * sizeof(int16_t);
    pcm_.memory.reserve(before + after, "decoded " + what_);
    samples.reserve(capacity);
    pcm_.memory.reserve(after, "decoded " + what_);
}

Pcm PcmConverter::finish()
{
    if (stream_) {
        uint64_t frames = sourceFrames_;
        if (rate_ != kOutputRate) {
            const std::vector<int16_t> silence(kResamplerTailFrames * static_cast<size_t>(channels_), 0);
            SDL_AudioStreamPut(stream_, silence.data(), static_cast<int>(silence.size() * sizeof(int16_t)));
            // Rounded to the nearest frame: 48000 frames at 48000 Hz become 44100.
            frames = static_cast<uint64_t>(static_cast<double>(sourceFrames_) * kOutputRate / rate_ + 0.5);
        }
        SDL_AudioStreamFlush(stream_);
        drain();
        // Drops the converted silence after the music; if SDL gave fewer frames, none are added.
        pcm_.samples.resize(std::min(pcm_.frames(), frames) * kOutputChannels);
    }
    if (pcm_.frames() == 0)
        fail("no audio in the stream");
    // A member is not moved on return by itself; the samples leave with their reservation.
    return std::move(pcm_);
}

} // namespace Audio
