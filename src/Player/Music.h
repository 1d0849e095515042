// Music: the show's music and its clock. Plays one MP3 or Ogg Vorbis resource from memory
// and reports its position, length and spectrum; also pause, stop, a loop region and a
// tempo with beat lengths. Free functions over one module state, for the main thread
// only (but musicSilence). Knows nothing of the track, the window or the container.
#pragma once

#include "Core/Ref.h"
#include "Core/container/Resource.h"
#include "Core/Spectrum.h"

constexpr int kMusicSpectrumSize = Core::spectrumSize; // floats behind musicGetSpectrum()

// Opens the audio device (the dummy driver when no real one opens). Call before playing.
void musicInit();
// Decodes the resource's bytes and makes them the music, replacing the music before;
// keeps a reference to the resource. Measures what each band of its spectrum reaches
// (Core::setSpectrumReach, from Audio::SpectrumAnalyzer::peaks). Throws std::runtime_error
// for empty, non-audio, truncated or corrupt data, and then leaves the previous music and
// its reach as they were.
bool musicLoad(const Core::Ref<Core::Resource>& resource);
void musicPlay(); // from the start
// False, changing nothing, without music or for a time outside [0, length].
bool musicSeek(float seconds);
float musicGetPosition(); // seconds heard; 0 without music
// Refreshes the spectrum from the music playing now; leaves it as it is when none plays.
void musicUpdateSpectrum();
// The process's one spectrum: 512 magnitudes, band 0 the lowest; bands 0-255 hold the
// last refresh (band k around k * 44100 / 512 Hz, a full-scale sine reads about 1),
// 256-511 stay 0. Zeros before the first refresh; still valid after musicFree.
float* musicGetSpectrum();
// Stops and closes the audio device and drops the decoded music and its measured reach
// (Core::clearSpectrumReach); the resource stays referenced until the next load.
void musicFree();
// Any thread: the music falls silent from the next buffer on, for good, without waiting on
// the main thread. For a process about to end in the middle of a frame.
void musicSilence();

// Pauses, remembering where; or, with a remembered place (a pause, or the last seek),
// plays on from there.
void musicTogglePause();
void musicStop();
// Loops [start, end) seconds, starting at start; from then on the whole music also
// loops at its end (musicClearLoop keeps that).
void musicSetLoop(float start, float end);
void musicClearLoop(); // drops the loop region and goes back to the start
float musicGetLength(); // seconds; 0 without music

int musicGetBPM();
void musicSetBPM(int beatsPerMinute); // values below 1 are ignored
float musicGetBeatsPerSecond();
float musicGetBeatLength(); // seconds of one beat
float musicGetHalfBeatLength();
float musicGetQuarterBeatLength();
float musicGetEighthBeatLength();
float musicGetSixteenthBeatLength();
float musicGetThirtySecondBeatLength();
