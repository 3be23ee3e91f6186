#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace df {

struct AudioClip;
class AudioMixer;

// Plays clips on its object. Every play is traced; backends mix what plays. Its playheads run on
// real time × pitch. Like a speaker that is switched off, a source that is not active and enabled
// plays nothing (and traces nothing); deactivating it stops it.
class AudioSource : public Component {
 public:
  explicit AudioSource(GameObject& owner, const AudioClip* clip = nullptr) : Component(owner), clip(clip) {
    wantUpdates(false);
  }

  const AudioClip* clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;
  // The mixer and parameter this source's output goes through (for muting by group).
  AudioMixer* output = nullptr;

  // Starts `clip` from its beginning.
  void play();
  // Pausing holds the clip and the one-shots where they are; unpausing goes on from there.
  void pause();
  void unPause();
  // Ends the clip and every one-shot.
  void stop();
  // Plays the given clip once over whatever plays; the source's own `clip` stays as it is.
  void playOneShot(const AudioClip* clip, float volumeScale = 1);
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  // Seconds into the clip.
  float playhead() const { return playhead_; }
  // The clip's name, or empty.
  const char* clipName() const;

  // A one-shot still sounding on this source.
  struct Voice {
    const AudioClip* clip;
    float volumeScale;
    float playhead;  // seconds into the clip
  };
  const std::vector<Voice>& oneShots() const { return oneShots_; }

  void onActivate() override;
  void onDeactivate() override;
  void onUpdate() override;

 private:
  void traceSound(const AudioClip* clip);
  // Only a sounding source has playheads to move each frame.
  void refreshUpdates() { wantUpdates(!paused_ && (playing_ || !oneShots_.empty())); }
  std::vector<Voice> oneShots_;
  bool playing_ = false;
  bool paused_ = false;
  float playhead_ = 0;
};

}  // namespace df
