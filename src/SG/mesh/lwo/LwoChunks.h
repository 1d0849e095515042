// LwoChunks: the readers of the chunks that hold sub-chunks (SURF, ENVL, CLIP), for lwoParse.
// Each reads the body of one chunk the reader has fenced; the reader's internal helpers.
#pragma once

#include "SG/mesh/lwo/LwoByteReader.h"
#include "SG/mesh/lwo/LwoRecords.h"

#include <memory>

std::unique_ptr<lwoSurface> lwoReadSurface(LwoByteReader& in);
std::shared_ptr<lwoEnvelope> lwoReadEnvelope(LwoByteReader& in);
std::shared_ptr<lwoClip> lwoReadClip(LwoByteReader& in); // null without a file name

// Runs handle(id, size) for each sub-chunk (ID4, U2 size) up to the fence's end, fencing its
// body; reading then goes on at the body's end plus its pad byte.
template <typename Handle>
void lwoForEachSubChunk(LwoByteReader& in, Handle handle)
{
    while (!in.atEnd()) {
        const uint32_t id = in.id4();
        const uint16_t size = in.u2();
        in.enter(size);
        handle(id, size);
        in.leave(size % 2 != 0);
    }
}
