// MusicDamage: pieces that hostile music files are made of, cut from files our encoders
// wrote: the pages of an Ogg file, a last page re-flagged as its stream's end, and an
// ID3v2 tag header declaring any size.
#pragma once

#include <ogg/ogg.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PlayerTest {

// The pages of an Ogg file, each as its bytes; a cut last page is left out.
inline std::vector<std::vector<uint8_t>> oggPages(const std::vector<uint8_t>& bytes)
{
    std::vector<std::vector<uint8_t>> pages;
    for (size_t at = 0; at + 27 <= bytes.size();) {
        const size_t segments = bytes[at + 26];
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
            size += bytes[at + 27 + i];
        if (size > bytes.size() - at)
            break;
        pages.emplace_back(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size));
        at += size;
    }
    return pages;
}

// Pages [first, last) of an Ogg file, joined.
inline std::vector<uint8_t> oggPageRange(const std::vector<uint8_t>& bytes, size_t first, size_t last)
{
    const auto pages = oggPages(bytes);
    std::vector<uint8_t> joined;
    for (size_t i = first; i < std::min(last, pages.size()); ++i)
        joined.insert(joined.end(), pages[i].begin(), pages[i].end());
    return joined;
}

// Marks the last page as its stream's end (with a correct checksum), so the file passes
// for whole.
inline std::vector<uint8_t> endFlagged(std::vector<uint8_t> bytes)
{
    const auto pages = oggPages(bytes);
    if (pages.empty())
        return bytes;
    const size_t at = bytes.size() - pages.back().size();
    const long headerSize = 27 + bytes[at + 26];
    bytes[at + 5] |= 0x04;
    ogg_page page{bytes.data() + at, headerSize, bytes.data() + at + size_t(headerSize),
                  long(bytes.size() - at) - headerSize};
    ogg_page_checksum_set(&page);
    return bytes;
}

// An ID3v2.4 tag header declaring `tagBytes` of tag (a synchsafe size, at most 2^28 - 1),
// then `tag`, in front of the bytes.
inline std::vector<uint8_t> withId3v2(const std::vector<uint8_t>& bytes, uint32_t tagBytes, const std::string& tag)
{
    std::vector<uint8_t> file = {'I', 'D', '3', 4, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7)
        file.push_back(uint8_t((tagBytes >> shift) & 0x7F));
    file.insert(file.end(), tag.begin(), tag.end());
    file.insert(file.end(), bytes.begin(), bytes.end());
    return file;
}

} // namespace PlayerTest
