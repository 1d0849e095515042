// Music for generated shows: a chord progression with bass, arpeggio, kick and hi-hat,
// synthesised in code (OggVorbisEncoder encodes it). Writes no files.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace Show {

// Where the music's sections start, in seconds. Before buildUpSec is the intro (chords and
// arpeggio, a soft hi-hat in its second half); the build-up brings the kick (half-time
// first) and the bass; part A is the full groove, ending on a drum fill and a crash; part B
// plays the chords in another order with busier hi-hats and a crash every accentEverySec;
// the finale is one big chord ringing out to silence at the end. The defaults play the
// full groove of part A throughout.
struct MusicSections {
    double buildUpSec = 0.0;
    double partASec = 0.0;
    double partBSec = std::numeric_limits<double>::infinity();
    double accentEverySec = 0.0; // 0: no accents
    double finaleSec = std::numeric_limits<double>::infinity();
};

struct MusicDesc {
    double seconds = 30.0;
    double beatsPerMinute = 120.0;
    int sampleRate = 44100;
    MusicSections sections;
};

// Interleaved 16-bit stereo. Four beats a bar, one chord a bar (I-vi-IV-V in C, vi-IV-I-V in
// part B), the kick on every beat in the groove, so the low spectrum bands pulse with it.
std::vector<int16_t> synthesiseMusic(const MusicDesc& desc);

} // namespace Show
