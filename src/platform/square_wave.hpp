#pragma once
// The tone's samples: a square wave at the tone's pitch, band-limited so that it does not
// alias, at the sample rate of every output the tone plays on (the audio device's, the
// page's). Each sample is a function of the pitch and of its place in the tone, so a tone
// made sample by sample and one made in blocks are the same.
#include <cstdint>

namespace kax {

inline constexpr int audio_sample_rate = 48'000;

// Sample n of a tone at `hz` (above 0), counted from the tone's start: the wave starts on a
// rising edge, and its first sample rises from silence by half a step.
int16_t tone_sample(double hz, uint64_t n);

// How many samples the tone's wave takes to come round again: from sample 1 on, samples n
// and n + period are equal. A pitch in whole hertz comes round within a second; any other
// pitch has no period here (0).
uint64_t tone_period(double hz);

// A tone device's wave: the pitch it sounds and how far into its tone it is.
struct SquareWave {
    double hz = 0.0;  // 0: silent
    uint64_t sample = 0;
};

// The pitch the device is asked for. A new pitch starts a new tone (true); the pitch that
// sounds goes on (false); 0 silences.
bool set_pitch(SquareWave& wave, double hz);

// The wave's next sample (0 while silent).
int16_t next_sample(SquareWave& wave);

}  // namespace kax
