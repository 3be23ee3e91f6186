#pragma once

#include "art/SoundSynth.h"

// The two scenes' music, each one loop whose end leads straight back into its start.
namespace deepfall {

// The run: driving eighths in D minor, a falling arpeggio with its echo, kick, snare and hats. About 14.6 s.
synth::Samples gameMusicLoop();
// The main menu: the same key, slower, a soft pad and a gently rising and falling arpeggio. About 10.7 s.
synth::Samples menuMusicLoop();

}  // namespace deepfall
