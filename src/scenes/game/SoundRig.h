#pragma once

namespace df {
class AudioSource;
class Scene;
}  // namespace df

namespace deepfall {

class ClickSound;

// The sound sources of the character, each on its own object, the interface's click and the run's music.
struct SoundRig {
  df::AudioSource& source2;
  df::AudioSource& source3;
  df::AudioSource& source4;
  df::AudioSource& source5;
  df::AudioSource& source6;
  df::AudioSource& sourceReviveBtn;
  ClickSound& clicker;
};

SoundRig buildSoundRig(df::Scene& scene);

}  // namespace deepfall
