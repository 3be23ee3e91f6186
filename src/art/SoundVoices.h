#pragma once

#include <cstdint>

#include "art/SoundSynth.h"

// The shaped sounds that both the effects and the music are made of, so that they share one voice: soft
// sine bodies, filtered noise and bell-like notes. Each returns `seconds` of samples, ending at silence.
namespace deepfall::synth {

// A sine whose pitch falls from `highHz` to `lowHz` (1/e of the way after `drop` s) as it fades over
// `decay` s: the body of hits, kicks and landings.
Samples thud(float seconds, float lowHz, float highHz, float drop, float decay);
// Noise through a low-pass whose cutoff falls from `fromHz` towards `toHz` (`sweep` s) as it fades over
// `decay` s: blasts, crunches and the crack of a hit.
Samples crunch(float seconds, std::uint32_t seed, float fromHz, float toHz, float sweep, float decay,
               float resonance = 0.7f);
// A struck note: the fundamental and two overtones that die sooner; `bright` 0 is a pure sine.
Samples chime(float hz, float seconds, float decay, float bright);
// A held note that swells in over `attack` s, holds for `hold` s and dies away over `release` s, slightly
// detuned against itself so that it breathes.
Samples padTone(float hz, float attack, float hold, float release);
// A plucked bass note: two detuned saws through a low-pass that closes quickly.
Samples bassPluck(float hz, float seconds);

}  // namespace deepfall::synth
