// Music for generated shows: a chord progression with bass, arpeggio, kick and hi-hat,
// synthesised in code (OggVorbisEncoder encodes it). Writes no files.
#pragma once

#include <cstdint>
#include <vector>

namespace Show {

struct MusicDesc {
    double seconds = 30.0;
    double beatsPerMinute = 120.0;
    int sampleRate = 44100;
};

// Interleaved 16-bit stereo. Four beats a bar, one chord a bar (I-vi-IV-V in C), a kick on
// every beat, so the low spectrum bands pulse with the beat.
std::vector<int16_t> synthesiseMusic(const MusicDesc& desc);

} // namespace Show
