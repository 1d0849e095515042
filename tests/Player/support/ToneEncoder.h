// ToneEncoder: synthesises a sine tone and encodes it as MP3 (LAME) or Ogg Vorbis
// (libvorbisenc) in memory. Test fixtures only; the player never encodes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace PlayerTest {

enum class Codec { Mp3, Ogg };

struct Tone {
    Codec codec = Codec::Mp3;
    double frequencyHz = 1000.0;
    double seconds = 1.0;
    int sampleRate = 44100;
    int channels = 2;
    double amplitude = 0.5; // of full scale
};

// 16-bit interleaved samples of the tone (same value on every channel).
std::vector<int16_t> synthesise(const Tone& tone);

// The tone as a complete encoded file.
std::vector<uint8_t> encode(const Tone& tone);

std::string codecName(Codec codec);
inline void PrintTo(Codec codec, std::ostream* os) { *os << codecName(codec); } // for GoogleTest

} // namespace PlayerTest
