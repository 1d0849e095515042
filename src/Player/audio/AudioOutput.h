// AudioOutput: the SDL audio device that plays one Stream at 44100 Hz, 16-bit stereo.
// Opens the default device, or SDL's dummy driver (which consumes samples in real time
// without sound) when that fails. The device's callback runs on SDL's audio thread; the
// main thread touches the attached stream only while holding a Lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Audio {

class Stream;

class AudioOutput {
public:
    static constexpr int kBufferFrames = 1024; // one hand-over, about 23 ms

    AudioOutput() = default;
    ~AudioOutput() { close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // True when a device (real or dummy) plays; opening twice keeps the first device.
    bool open();
    // Stops the callback, then closes the device. Safe when not open.
    void close();
    bool isOpen() const { return device_ != 0; }

    // Blocks the callback while alive (a no-op without a device).
    class Lock {
    public:
        explicit Lock(const AudioOutput& output);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        uint32_t device_;
    };

    // The stream the callback plays, or null for silence. The caller keeps it alive
    // until it attaches another one or closes the output.
    void attach(Stream* stream);

    // Any thread, without waiting on a lock: every output plays silence from its next
    // buffer on, for good. For a process that is about to end while its main thread is busy.
    static void silenceAll();

    // Audio thread only.
    void render(int16_t* out, size_t frames);

private:
    bool openWith(const char* driver);

    uint32_t device_ = 0;
    Stream* stream_ = nullptr;
};

} // namespace Audio
