// Ogg Vorbis through libvorbisfile over a reader of the bytes in memory, read front to back
// link by link. The reader offers no seeking: opened seekable, the library scans the whole
// chain of logical streams up front and leaks what it holds when that scan fails. A file
// that does not end with a whole end-of-stream page is cut and refused; a lost page in the
// middle (a hole) counts as damage. The first and the last page are checked before the
// library sees the bytes, so that a broken start, another codec's stream and a broken end
// are told apart from damaged Vorbis headers and sound.
#include "Player/audio/MusicDecoder.h"
#include "Player/audio/PcmConverter.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Audio {

namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

size_t readMemory(void* out, size_t itemSize, size_t count, void* source)
{
    auto* r = static_cast<MemoryReader*>(source);
    if (itemSize == 0)
        return 0;
    const size_t items = std::min(count, (r->size - r->offset) / itemSize);
    std::memcpy(out, r->data + r->offset, items * itemSize);
    r->offset += items * itemSize;
    return items;
}

constexpr size_t kPageHeaderSize = 27; // "OggS" .. segment count
constexpr size_t kMaxPageSize = kPageHeaderSize + 255 + 255 * 255;

// The page the bytes open with, when it is whole and its checksum is right.
struct Page {
    bool whole = false;
    bool startsStream = false, endsStream = false;
    bool vorbisIdentification = false; // it carries a Vorbis identification header
};

Page pageAt(const uint8_t* data, size_t size)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    const size_t take = std::min(size, kMaxPageSize);
    Page found;
    if (char* buffer = ogg_sync_buffer(&sync, static_cast<long>(take))) {
        std::memcpy(buffer, data, take);
        ogg_sync_wrote(&sync, static_cast<long>(take));
        ogg_page page;
        if (ogg_sync_pageseek(&sync, &page) > 0) { // > 0: a checked page at the very start
            found.whole = true;
            found.startsStream = ogg_page_bos(&page) != 0;
            found.endsStream = ogg_page_eos(&page) != 0;
            found.vorbisIdentification = page.body_len >= 7 && std::memcmp(page.body, "\x01vorbis", 7) == 0;
        }
    }
    ogg_sync_clear(&sync);
    return found;
}

enum class Ending { EndOfStream, Cut, Damaged };

// How the bytes end: with a whole Ogg page that closes its stream, cut, or with a page whose
// checksum fails. A file cut exactly between two pages opens and plays as a shorter piece;
// only the missing end-of-stream flag tells it apart from a complete one. A damaged last
// page would be dropped unnoticed: nothing follows it to show the gap.
Ending ending(const uint8_t* data, size_t size)
{
    const size_t lowest = size > kMaxPageSize ? size - kMaxPageSize : 0;
    for (size_t at = size >= kPageHeaderSize ? size - kPageHeaderSize + 1 : 0; at-- > lowest;) {
        if (std::memcmp(data + at, "OggS", 4) != 0)
            continue;
        const size_t segments = data[at + 26];
        if (at + kPageHeaderSize + segments > size)
            continue;
        size_t pageSize = kPageHeaderSize + segments;
        for (size_t i = 0; i < segments; ++i)
            pageSize += data[at + kPageHeaderSize + i];
        if (at + pageSize == size) {
            const Page last = pageAt(data + at, pageSize);
            return !last.whole ? Ending::Damaged : last.endsStream ? Ending::EndOfStream : Ending::Cut;
        }
    }
    return Ending::Cut;
}

std::string errorText(int code)
{
    switch (code) {
    case OV_ENOTVORBIS: return "not Vorbis data";
    case OV_EBADHEADER: return "bad or truncated header";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EREAD: return "read error";
    default: return "error " + std::to_string(code);
    }
}

struct VorbisFile {
    OggVorbis_File file;
    bool open = false; // a failed open clears the file itself
    ~VorbisFile()
    {
        if (open)
            ov_clear(&file);
    }
};

constexpr int kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
constexpr int kMaxChannels = 8;

// Side of each channel in Vorbis channel order, for 3 to 8 channels: left, right, or
// centre (centre and LFE go to both sides, 3 dB down).
const char* const kVorbisSides[kMaxChannels + 1] = {
    nullptr, nullptr, nullptr, "LCR", "LRLR", "LCRLR", "LCRLRC", "LCRLRCC", "LCRLRLRC"};

// Mixes frames of 3 to 8 channels down to stereo in place, keeping the level of a signal
// common to all channels.
void mixDownToStereo(int16_t* samples, size_t frames, int channels)
{
    const char* sides = kVorbisSides[channels];
    float leftWeight = 0.0f, rightWeight = 0.0f;
    float weights[kMaxChannels][2];
    for (int c = 0; c < channels; ++c) {
        weights[c][0] = sides[c] == 'L' ? 1.0f : sides[c] == 'C' ? 0.7071f : 0.0f;
        weights[c][1] = sides[c] == 'R' ? 1.0f : sides[c] == 'C' ? 0.7071f : 0.0f;
        leftWeight += weights[c][0];
        rightWeight += weights[c][1];
    }
    for (size_t i = 0; i < frames; ++i) {
        const int16_t* in = samples + i * static_cast<size_t>(channels);
        float left = 0.0f, right = 0.0f;
        for (int c = 0; c < channels; ++c) {
            left += weights[c][0] * in[c];
            right += weights[c][1] * in[c];
        }
        samples[2 * i] = static_cast<int16_t>(left / leftWeight); // in[] is read before it is overwritten
        samples[2 * i + 1] = static_cast<int16_t>(right / rightWeight);
    }
}

} // namespace

Pcm decodeOgg(const uint8_t* data, size_t size, double maxSeconds)
{
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0)
        throw NotThisFormat("Ogg Vorbis: the data does not start with an Ogg page");
    const Page first = pageAt(data, size);
    if (!first.whole)
        throw std::runtime_error("Ogg Vorbis data is damaged at its start (the first page is cut or fails its "
                                 "checksum)");
    if (!first.startsStream || !first.vorbisIdentification)
        throw std::runtime_error("Ogg data without Vorbis sound (its first page does not start a Vorbis stream)");
    switch (ending(data, size)) {
    case Ending::EndOfStream: break;
    case Ending::Cut: throw std::runtime_error("Ogg Vorbis data is cut short (its last page does not end the stream)");
    case Ending::Damaged:
        throw std::runtime_error("Ogg Vorbis data is damaged at its end (the last page fails its checksum)");
    }
    MemoryReader reader{data, size, 0};
    const ov_callbacks callbacks{readMemory, nullptr, nullptr, nullptr};
    VorbisFile vorbis;
    const int opened = ov_open_callbacks(&reader, &vorbis.file, nullptr, 0, callbacks);
    if (opened < 0)
        throw std::runtime_error("Ogg Vorbis data is damaged in its headers (" + errorText(opened) + ")");
    vorbis.open = true;

    PcmConverter converter("Ogg Vorbis", maxSeconds);
    int16_t buffer[8192];
    ogg_int64_t decodedFrames = 0;
    int lastLink = 0;
    bool holePending = false;
    const auto corrupt = [&] { converter.damaged("a page is missing or fails its checksum"); };
    for (;;) {
        int link = 0;
        const long bytes = ov_read(&vorbis.file, reinterpret_cast<char*>(buffer), sizeof buffer, kBigEndian, 2, 1, &link);
        if (bytes == 0)
            break;
        // Read front to back, the library reports one hole where a chain passes to its next
        // link; a hole not followed by a new link is data lost.
        if (bytes == OV_HOLE) {
            if (holePending)
                corrupt();
            holePending = true;
            continue;
        }
        if (bytes < 0)
            converter.damaged(errorText(int(bytes)));
        if (holePending && link == lastLink)
            corrupt();
        holePending = false;
        lastLink = link;
        const vorbis_info* info = ov_info(&vorbis.file, link);
        if (!info)
            converter.damaged("no stream information");
        if (info->channels < 1 || info->channels > kMaxChannels)
            throw std::runtime_error("Ogg Vorbis: unsupported channel count " + std::to_string(info->channels));
        const size_t frames = static_cast<size_t>(bytes) / (sizeof(int16_t) * static_cast<size_t>(info->channels));
        if (info->channels > 2)
            mixDownToStereo(buffer, frames, info->channels);
        converter.setFormat(std::min(info->channels, 2), info->rate);
        converter.put(buffer, frames);
        decodedFrames += static_cast<ogg_int64_t>(frames);
    }
    if (holePending)
        corrupt();
    if (decodedFrames == 0)
        throw std::runtime_error("Ogg Vorbis: no audio in the stream");
    return converter.finish();
}

} // namespace Audio
