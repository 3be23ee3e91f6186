#pragma once

#include "platform/Component.h"

namespace df {

struct AudioClip;
class AudioMixer;

// Plays clips on its object. Every play is traced; backends mix what plays.
class AudioSource : public Component {
 public:
  explicit AudioSource(GameObject& owner, const AudioClip* clip = nullptr) : Component(owner), clip(clip) {}

  const AudioClip* clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;
  // The mixer and parameter this source's output goes through (for muting by group).
  AudioMixer* output = nullptr;

  void play();
  void pause();
  void unPause();
  void stop();
  void playOneShot(const AudioClip* clip, float volumeScale = 1);
  bool isPlaying() const { return playing_; }
  // Seconds into the clip.
  float playhead() const { return playhead_; }
  // The clip's name, or empty.
  const char* clipName() const;

  void onActivate() override;
  void onUpdate() override;

 private:
  void traceSound(const AudioClip* clip);
  bool playing_ = false;
  bool paused_ = false;
  float playhead_ = 0;
};

}  // namespace df
