#include "show/Music.h"

#include <algorithm>
#include <cmath>

namespace Show {

namespace {

constexpr double kPi = 3.14159265358979323846;

double midiToHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Triads (MIDI notes) of C major, A minor, F major and G major.
constexpr int kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};

// A soft pad voice: a few odd and even harmonics with falling weights.
double pad(double phase)
{
    return std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase) + 0.05 * std::sin(5 * phase);
}

// Deterministic noise in [-1, 1] for the hi-hat.
double noise(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
}

} // namespace

std::vector<int16_t> synthesiseMusic(const MusicDesc& desc)
{
    const int rate = desc.sampleRate;
    const size_t frames = static_cast<size_t>(desc.seconds * rate);
    const double beatSec = 60.0 / desc.beatsPerMinute;
    const double barSec = 4 * beatSec;
    std::vector<int16_t> out(frames * 2);
    uint32_t noiseState = 12345;

    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const int bar = static_cast<int>(t / barSec);
        const int* chord = kChords[bar % 4];
        const double inBeat = std::fmod(t, beatSec);
        const double inBar = std::fmod(t, barSec);
        const int beat = static_cast<int>(inBar / beatSec);

        // Pad: the triad, swelling in over each bar's first beat.
        double padSample = 0;
        for (int n = 0; n < 3; ++n)
            padSample += pad(2 * kPi * midiToHz(chord[n]) * t);
        padSample *= 0.06 * std::min(1.0, inBar / (0.5 * beatSec));

        // Bass: the chord's root two octaves down, plucked on every beat.
        const double bass = 0.22 * std::sin(2 * kPi * midiToHz(chord[0] - 24) * t) * std::exp(-7.0 * inBeat);

        // Arpeggio: chord notes an octave up on eighth notes.
        const double eighthSec = beatSec / 2;
        const int step = static_cast<int>(inBar / eighthSec);
        const double inEighth = std::fmod(t, eighthSec);
        const int arpNote = chord[(step * 2 + beat) % 3] + 12;
        const double arp = 0.07 * std::sin(2 * kPi * midiToHz(arpNote) * t) * std::exp(-8.0 * inEighth);

        // Kick: a sine falling from 150 to 45 Hz on every beat.
        const double kickPhase = 2 * kPi * (45.0 * inBeat + 105.0 * (1 - std::exp(-25.0 * inBeat)) / 25.0);
        const double kick = 0.5 * std::sin(kickPhase) * std::exp(-7.0 * inBeat);

        // Hi-hat: short noise bursts on the off-beats.
        const double offBeat = std::fmod(t + beatSec / 2, beatSec);
        const double hat = 0.05 * noise(noiseState) * std::exp(-60.0 * offBeat);

        const double centre = padSample + bass + kick;
        const double left = centre + 0.8 * arp + 1.2 * hat;
        const double right = centre + 1.2 * arp + 0.8 * hat;
        // Fade in and out over the first and last half second.
        const double fade = std::min({1.0, t / 0.5, (desc.seconds - t) / 0.5});
        out[2 * i] = static_cast<int16_t>(std::clamp(left * fade, -1.0, 1.0) * 32000);
        out[2 * i + 1] = static_cast<int16_t>(std::clamp(right * fade, -1.0, 1.0) * 32000);
    }
    return out;
}

} // namespace Show
