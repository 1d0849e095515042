#include "show/Music.h"

#include <algorithm>
#include <cmath>

namespace Show {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNever = std::numeric_limits<double>::infinity();

double midiToHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Triads (MIDI notes) of C major, A minor, F major and G major: I-vi-IV-V, and vi-IV-I-V for
// part B.
constexpr int kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
constexpr int kOrderA[4] = {0, 1, 2, 3};
constexpr int kOrderB[4] = {1, 2, 0, 3};

// The finale's last chord: C major over four octaves.
constexpr int kLastChord[] = {36, 48, 55, 60, 64, 67, 72};

enum class Section { Intro, BuildUp, PartA, PartB, Finale };

Section sectionAt(const MusicSections& sections, double t)
{
    if (t >= sections.finaleSec)
        return Section::Finale;
    if (t >= sections.partBSec)
        return Section::PartB;
    if (t >= sections.partASec)
        return Section::PartA;
    if (t >= sections.buildUpSec)
        return Section::BuildUp;
    return Section::Intro;
}

// A soft pad voice: a few odd and even harmonics with falling weights.
double pad(double phase)
{
    return std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase) + 0.05 * std::sin(5 * phase);
}

// A sine falling from 150 to 45 Hz, `since` seconds after it was struck (never: silence).
double kick(double since)
{
    if (since == kNever)
        return 0.0;
    const double phase = 2 * kPi * (45.0 * since + 105.0 * (1 - std::exp(-25.0 * since)) / 25.0);
    return 0.5 * std::sin(phase) * std::exp(-7.0 * since);
}

// Deterministic noise in [-1, 1] for the hi-hat and the crash.
double noise(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
}

// Seconds since the last kick: half-time in the first half of the build-up, a run of
// sixteenths over the last beat of part A, one hit opening the finale.
double sinceKick(const MusicSections& sections, Section section, double t, double beatSec)
{
    switch (section) {
    case Section::Intro:
        return kNever;
    case Section::BuildUp:
        if (t < 0.5 * (sections.buildUpSec + sections.partASec))
            return std::fmod(t, 2 * beatSec);
        return std::fmod(t, beatSec);
    case Section::PartA:
        if (t >= sections.partBSec - beatSec)
            return std::fmod(t, beatSec / 4);
        return std::fmod(t, beatSec);
    case Section::PartB:
        return std::fmod(t, beatSec);
    case Section::Finale:
        return t - sections.finaleSec;
    }
    return kNever;
}

// Seconds since the last crash: at part B's start, every accentEverySec through part B, and
// at the finale's start.
double sinceCrash(const MusicSections& sections, Section section, double t)
{
    if (section == Section::Finale)
        return t - sections.finaleSec;
    if (section != Section::PartB)
        return kNever;
    const double since = t - sections.partBSec;
    return sections.accentEverySec > 0 ? std::fmod(since, sections.accentEverySec) : since;
}

} // namespace

std::vector<int16_t> synthesiseMusic(const MusicDesc& desc)
{
    const MusicSections& sections = desc.sections;
    const int rate = desc.sampleRate;
    const size_t frames = static_cast<size_t>(desc.seconds * rate);
    const double beatSec = 60.0 / desc.beatsPerMinute;
    const double barSec = 4 * beatSec;
    std::vector<int16_t> out(frames * 2);
    uint32_t noiseState = 12345;

    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const Section section = sectionAt(sections, t);
        const bool partB = section == Section::PartB;
        const int bar = static_cast<int>(t / barSec);
        const int* chord = kChords[(partB ? kOrderB : kOrderA)[bar % 4]];
        const double inBeat = std::fmod(t, beatSec);
        const double inBar = std::fmod(t, barSec);
        const int beat = static_cast<int>(inBar / beatSec);
        const double hiss = noise(noiseState);

        double tonal = 0, arp = 0, hat = 0;
        if (section == Section::Finale) {
            // The last chord rings out, fading to silence at the end.
            const double since = t - sections.finaleSec;
            const double fall = std::max(0.0, 1.0 - since / (desc.seconds - sections.finaleSec));
            for (int note : kLastChord)
                tonal += pad(2 * kPi * midiToHz(note) * t);
            tonal *= 0.045 * std::min(1.0, since / 0.02) * fall * fall;
        } else {
            // Pad: the triad, swelling in over each bar's first beat.
            for (int n = 0; n < 3; ++n)
                tonal += pad(2 * kPi * midiToHz(chord[n]) * t);
            tonal *= 0.06 * std::min(1.0, inBar / (0.5 * beatSec));

            // Bass: the chord's root two octaves down, plucked on every beat once the
            // build-up is half way.
            const bool bass = section != Section::Intro &&
                              (section != Section::BuildUp || 2 * t >= sections.buildUpSec + sections.partASec);
            if (bass)
                tonal += 0.22 * std::sin(2 * kPi * midiToHz(chord[0] - 24) * t) * std::exp(-7.0 * inBeat);

            // Arpeggio: chord notes on eighth notes, an octave up (two in part B).
            const double eighthSec = beatSec / 2;
            const int step = static_cast<int>(inBar / eighthSec);
            const int arpNote = chord[(step * 2 + beat) % 3] + (partB ? 24 : 12);
            arp = (partB ? 0.05 : 0.07) * std::sin(2 * kPi * midiToHz(arpNote) * t) *
                  std::exp(-8.0 * std::fmod(t, eighthSec));

            // Hi-hat: noise bursts on the off-beats, soft in the intro's second half, with
            // sixteenths between them in part B.
            const double offBeat = std::fmod(t + beatSec / 2, beatSec);
            const double level = section == Section::Intro ? (2 * t >= sections.buildUpSec ? 0.4 : 0.0) : 1.0;
            hat = level * std::exp(-60.0 * offBeat);
            if (partB)
                hat += 0.4 * std::exp(-80.0 * std::fmod(t, beatSec / 4));
            hat *= 0.05 * hiss;
        }
        tonal += kick(sinceKick(sections, section, t, beatSec));
        const double crash = 0.1 * hiss * std::exp(-4.0 * sinceCrash(sections, section, t));

        const double left = tonal + 0.8 * arp + 1.2 * hat + crash;
        const double right = tonal + 1.2 * arp + 0.8 * hat + crash;
        // Fade in and out over the first and last half second.
        const double fade = std::min({1.0, t / 0.5, (desc.seconds - t) / 0.5});
        out[2 * i] = static_cast<int16_t>(std::clamp(left * fade, -1.0, 1.0) * 32000);
        out[2 * i + 1] = static_cast<int16_t>(std::clamp(right * fade, -1.0, 1.0) * 32000);
    }
    return out;
}

} // namespace Show
