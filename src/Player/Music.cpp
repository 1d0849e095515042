/*
 * Plays one track held in a single process-wide state. musicLoad decodes the resource in full,
 * measures its spectrum peaks and hands a Stream to the output device; the other calls steer or
 * query that stream, and do nothing or return zero or false while there is none. Positions are
 * frames at Audio::kOutputRate inside and seconds at the interface. The device callback uses the
 * stream too, so its position, loop and play state are touched only under AudioOutput::Lock. The
 * tempo is a separate setting that loading does not change.
 */
#include "Player/Music.h"

#include "Core/ErrorContext.h"

#include "Core/Spectrum.h"

#include "Player/audio/AudioOutput.h"
#include "Player/audio/MusicDecoder.h"
#include "Player/audio/SpectrumAnalyzer.h"
#include "Player/audio/Stream.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

using Audio::AudioOutput;
using Audio::Stream;

struct MusicState {
    AudioOutput output;
    std::unique_ptr<Stream> stream;
    Core::Ref<Core::Resource> resource;
    std::optional<uint64_t> remembered; // frame kept by a pause or the last seek
    int beatsPerMinute = 60;
    Audio::SpectrumAnalyzer analyzer;

    // The device goes first: its callback must not outlive the stream it plays.
    ~MusicState() { output.close(); }
};

// Built on first use and destroyed at program exit, where the destructor closes the device.
MusicState& state()
{
    static MusicState s;
    return s;
}

// The spectrum lives in Core, where the spectrum functions and expressions read it.
static_assert(kMusicSpectrumSize == Core::spectrumSize, "one spectrum size");

// Seconds to a frame in [0, lastFrame]; false for NaN, negative or too large a time.
bool toFrame(float seconds, uint64_t lastFrame, uint64_t& frame)
{
    const double f = static_cast<double>(seconds) * Audio::kOutputRate;
    // Negated so that NaN, for which every comparison is false, is refused as well.
    if (!(f >= 0.0) || f > static_cast<double>(lastFrame))
        return false;
    // Rounds to the nearest frame: 10.4 gives 10 and 10.5 gives 11.
    frame = std::min(static_cast<uint64_t>(f + 0.5), lastFrame);
    return true;
}

// Never fails, unlike toFrame: negative times and NaN give 0, times past the end give lastFrame.
uint64_t clampToFrame(float seconds, uint64_t lastFrame)
{
    uint64_t frame = 0;
    if (!toFrame(seconds, lastFrame, frame) && seconds > 0.0f)
        frame = lastFrame;
    return frame;
}

float toSeconds(uint64_t frame)
{
    return static_cast<float>(static_cast<double>(frame) / Audio::kOutputRate);
}

// In seconds: 120 beats per minute are 2 per second, so 0.5. The divisor cannot be 0, because
// musicSetBPM refuses tempos below 1.
double beatLength()
{
    return 1.0 / (state().beatsPerMinute / 60.0);
}

} // namespace

void musicInit()
{
    MusicState& s = state();
    s.output.open(); // without any device the music stands still; nothing else changes
    // Picks up a stream loaded before the device was opened; null if there is none.
    s.output.attach(s.stream.get());
}

// A missing resource or a failed decode throws before the current stream is touched, so the old
// track stays in place.
bool musicLoad(const Core::Ref<Core::Resource>& resource)
{
    if (!resource)
        throw std::runtime_error("music: no resource given");
    Audio::Pcm pcm;
    try {
        pcm = Audio::decodeMusic(resource->getData(), resource->getSize());
    } catch (...) {
        Core::rethrowWithContext("music \"" + resource->getName() + "\"");
    }
    MusicState& s = state();
    float peaks[Audio::SpectrumAnalyzer::kBands];
    // Has to come before the samples are moved into the stream below.
    s.analyzer.peaks(pcm.samples.data(), pcm.frames(), peaks);
    auto stream = std::make_unique<Stream>(std::move(pcm));
    s.output.attach(stream.get());
    s.stream.swap(stream); // the old stream dies here, after the callback let go of it
    // A remembered frame belongs to the old track and means nothing in the new one.
    s.remembered.reset();
    s.resource = resource;
    Core::setSpectrumReach(peaks, Audio::SpectrumAnalyzer::kBands);
    return true;
}

void musicPlay()
{
    MusicState& s = state();
    if (!s.stream)
        return;
    AudioOutput::Lock lock(s.output);
    s.stream->play(true);
    // With no frame remembered, the next musicTogglePause pauses.
    s.remembered.reset();
}

// A time outside the track returns false and changes nothing; the exact end is accepted. The
// remembered frame is where the next musicTogglePause starts playing.
bool musicSeek(float seconds)
{
    MusicState& s = state();
    uint64_t frame = 0;
    if (!s.stream || !toFrame(seconds, s.stream->length(), frame))
        return false;
    AudioOutput::Lock lock(s.output);
    s.stream->setPosition(frame);
    s.remembered = frame;
    return true;
}

float musicGetPosition()
{
    MusicState& s = state();
    if (!s.stream)
        return 0.0f;
    AudioOutput::Lock lock(s.output);
    return toSeconds(s.stream->position(Stream::Clock::now()));
}

// While the stream is not playing, the last spectrum is left as it is.
void musicUpdateSpectrum()
{
    MusicState& s = state();
    if (!s.stream)
        return;
    uint64_t heard = 0;
    {
        // The lock covers only the position query; the analysis runs after its release, so it does
        // not hold the lock for long.
        AudioOutput::Lock lock(s.output);
        if (!s.stream->isPlaying())
            return;
        heard = s.stream->position(Stream::Clock::now());
    }
    // The window is centred on what is heard now; the samples themselves never change.
    const int64_t first = static_cast<int64_t>(heard) - Audio::SpectrumAnalyzer::kSize / 2;
    // The first sample index is signed because it goes below zero near the start: with frame 0
    // heard it is -kSize / 2.
    s.analyzer.analyse(s.stream->samples(), s.stream->length(), first, Core::musicGetSpectrum());
}

// The same Core buffer that musicUpdateSpectrum passes to the analyser, not a copy.
float* musicGetSpectrum()
{
    return Core::musicGetSpectrum();
}

// The device is closed and detached before the stream is destroyed, so the callback cannot reach a
// dead stream. The tempo is kept.
void musicFree()
{
    MusicState& s = state();
    s.output.close();
    s.output.attach(nullptr);
    s.stream.reset();
    s.remembered.reset();
    Core::clearSpectrumReach();
}

// Does not go through state(), so it works without a loaded track and takes no lock here.
void musicSilence()
{
    AudioOutput::silenceAll();
}

void musicTogglePause()
{
    MusicState& s = state();
    if (!s.stream)
        return;
    AudioOutput::Lock lock(s.output);
    // A remembered frame, from a pause or a seek, means play from there; it is then dropped, so
    // the next toggle pauses.
    if (s.remembered) {
        s.stream->play(false);
        s.stream->setPosition(*s.remembered);
        s.remembered.reset();
    } else {
        s.remembered = s.stream->position(Stream::Clock::now());
        s.stream->stop(Stream::Clock::now());
    }
}

// Keeps no frame to resume from, unlike a pause.
void musicStop()
{
    MusicState& s = state();
    if (!s.stream)
        return;
    AudioOutput::Lock lock(s.output);
    s.stream->stop(Stream::Clock::now());
    s.remembered.reset();
}

// Clamps its times where musicSeek would refuse them: an end past the track becomes the track's
// length. Playback jumps to the loop's start at once.
void musicSetLoop(float start, float end)
{
    MusicState& s = state();
    if (!s.stream)
        return;
    const uint64_t length = s.stream->length();
    const uint64_t startFrame = clampToFrame(start, length);
    AudioOutput::Lock lock(s.output);
    s.stream->setLoop(startFrame, clampToFrame(end, length));
    s.stream->setPosition(startFrame);
    s.remembered.reset();
}

void musicClearLoop()
{
    MusicState& s = state();
    if (!s.stream)
        return;
    AudioOutput::Lock lock(s.output);
    s.stream->clearLoop();
    // Rewinds to the start of the track, not of the former loop.
    s.stream->setPosition(0);
}

float musicGetLength()
{
    MusicState& s = state();
    return s.stream ? toSeconds(s.stream->length()) : 0.0f;
}

int musicGetBPM()
{
    return state().beatsPerMinute;
}

// Values below 1 are ignored and the former tempo stays.
void musicSetBPM(int beatsPerMinute)
{
    if (beatsPerMinute >= 1) // a tempo of 0 would make every beat infinitely long
        state().beatsPerMinute = beatsPerMinute;
}

float musicGetBeatsPerSecond()
{
    // 60.0 keeps the division out of integers: a tempo of 90 gives 1.5, not 1.
    return static_cast<float>(state().beatsPerMinute / 60.0);
}

float musicGetBeatLength()
{
    return static_cast<float>(beatLength());
}

// This and the shorter lengths below divide in double and narrow to float once, at the end.
float musicGetHalfBeatLength()
{
    return static_cast<float>(beatLength() / 2.0);
}

float musicGetQuarterBeatLength()
{
    return static_cast<float>(beatLength() / 4.0);
}

float musicGetEighthBeatLength()
{
    return static_cast<float>(beatLength() / 8.0);
}

float musicGetSixteenthBeatLength()
{
    return static_cast<float>(beatLength() / 16.0);
}

// At a tempo of 120 this is 0.5 / 32 = 0.015625 seconds.
float musicGetThirtySecondBeatLength()
{
    return static_cast<float>(beatLength() / 32.0);
}
