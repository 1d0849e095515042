/*
 * Feeds one Stream to an SDL audio device. Opening starts the device, whose audio thread then
 * calls fillBuffer() for each buffer; that passes to render(), which takes samples from the
 * attached stream or writes zeros. The stream pointer is changed under the device lock, while the
 * silence flag is one atomic shared by all outputs.
 */
#include "Player/audio/AudioOutput.h"
#include "Player/audio/Pcm.h"
#include "Player/audio/Stream.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace Audio {

namespace {

std::atomic<bool> silenced{false};

void SDLCALL fillBuffer(void* user, Uint8* out, int bytes)
{
    // A 4096-byte buffer is 1024 frames of two 16-bit samples.
    const size_t frames = static_cast<size_t>(bytes) / (kOutputChannels * sizeof(int16_t));
    static_cast<AudioOutput*>(user)->render(reinterpret_cast<int16_t*>(out), frames);
}

} // namespace

bool AudioOutput::open()
{
    if (device_)
        return true;
    return openWith(nullptr) || openWith("dummy");
}

// driver: null for the one SDL picks (or SDL_AUDIODRIVER names).
bool AudioOutput::openWith(const char* driver)
{
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The hint is dropped once the driver has started, so a later open() begins with SDL's own
    // choice again.
    if (driver)
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started)
        return false;

    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = kBufferFrames;
    want.callback = fillBuffer;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0); // SDL converts to the device
    if (!device_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused; callbacks begin here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::close()
{
    if (!device_)
        return;
    SDL_CloseAudioDevice(device_); // waits for the callback to return
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioOutput::Lock::Lock(const AudioOutput& output) : device_(output.device_)
{
    if (device_)
        SDL_LockAudioDevice(device_);
}

AudioOutput::Lock::~Lock()
{
    if (device_)
        SDL_UnlockAudioDevice(device_);
}

void AudioOutput::attach(Stream* stream)
{
    // With the lock held no callback is running, so after the return the previous stream is out of
    // use.
    Lock lock(*this);
    stream_ = stream;
}

void AudioOutput::silenceAll()
{
    silenced.store(true);
}

void AudioOutput::render(int16_t* out, size_t frames)
{
    if (stream_ && !silenced.load(std::memory_order_relaxed))
        stream_->render(out, frames, Stream::Clock::now());
    else
        std::memset(out, 0, frames * kOutputChannels * sizeof(int16_t));
}

} // namespace Audio
