// MP3 through libmpg123 in feeder mode: the whole file is fed from memory and read back
// as native 16-bit stereo; a partial frame left at the end means the file was cut short.
// An error before the first frame means the data is no MP3 at all; after it, damage.
#include "Player/audio/MusicDecoder.h"
#include "Player/audio/PcmConverter.h"

#include <mpg123.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace Audio {

namespace {

struct HandleDelete {
    void operator()(mpg123_handle* h) const { mpg123_delete(h); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDelete>;

Handle openDecoder()
{
    static const int initResult = mpg123_init(); // older libraries need it once
    if (initResult != MPG123_OK)
        throw std::runtime_error(std::string("MP3: no decoder: ") + mpg123_plain_strerror(initResult));
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle)
        throw std::runtime_error(std::string("MP3: no decoder: ") + mpg123_plain_strerror(error));
    // ID3v2 tags are skipped unread: parsing one allocates the size its header declares.
    // The LAME/Xing info frame stays parsed (fixed size) for the gapless length.
    mpg123_param(handle.get(), MPG123_FLAGS,
                 MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_SKIP_ID3V2, 0.0);
    // Every rate the format knows, always as 16-bit stereo.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle.get()) != MPG123_OK)
        throw std::runtime_error(std::string("MP3: ") + mpg123_strerror(handle.get()));
    return handle;
}

// The library's text for an error without its " (code N)" and closing full stop, to sit
// in brackets after ours.
std::string decoderText(int error)
{
    std::string text = mpg123_plain_strerror(error);
    const size_t code = text.rfind(" (code ");
    if (code != std::string::npos)
        text.erase(code);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

bool startsWithFrameSync(const uint8_t* bytes, size_t size)
{
    return size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

} // namespace

Pcm decodeMp3(const uint8_t* data, size_t size, double maxSeconds)
{
    Handle handle = openDecoder();
    mpg123_handle* mh = handle.get();
    if (mpg123_feed(mh, data, size) != MPG123_OK)
        throw std::runtime_error(std::string("MP3: ") + mpg123_strerror(mh));

    PcmConverter converter("MP3", maxSeconds);
    int16_t buffer[8192];
    for (;;) {
        size_t bytes = 0;
        const int result = mpg123_read(mh, buffer, sizeof buffer, &bytes);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            converter.setFormat(kOutputChannels, rate);
            continue;
        }
        converter.put(buffer, bytes / (kOutputChannels * sizeof(int16_t)));
        if (result == MPG123_OK)
            continue;
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            break; // all input used
        if (!converter.hasFormat())
            throw NotThisFormat("MP3: no MPEG audio frames found (" + decoderText(mpg123_errcode(mh)) + ")");
        converter.damaged(decoderText(mpg123_errcode(mh)));
    }
    if (!converter.hasFormat())
        throw NotThisFormat("MP3: no MPEG audio frames found");

    long leftBytes = 0;
    double leftBytesF = 0.0;
    mpg123_getstate(mh, MPG123_BUFFERFILL, &leftBytes, &leftBytesF);
    if (leftBytes > 0 && static_cast<size_t>(leftBytes) <= size &&
        startsWithFrameSync(data + size - leftBytes, static_cast<size_t>(leftBytes)))
        throw std::runtime_error("MP3 data is cut short (its last frame lacks its end: " +
                                 std::to_string(leftBytes) + " bytes of it present)");
    return converter.finish();
}

} // namespace Audio
