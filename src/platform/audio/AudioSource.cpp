/*
 * Tracks what a source is playing as a main playhead plus a list of one-shots; it produces no
 * samples itself. The play calls trace the sound and set this state, and onUpdate moves it on each
 * frame. Every method that changes the state ends in refreshUpdates, which asks for frame updates
 * only while something sounds.
 */
#include "platform/audio/AudioSource.h"

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"

namespace df {

void AudioSource::play() {
  if (!isActiveAndEnabled()) return;
  // Traced even when no clip is set, though nothing plays then.
  traceSound(clip);
  playing_ = clip != nullptr;
  // One pause flag covers the whole source, so starting the clip also lets held one-shots go on.
  paused_ = false;
  playhead_ = 0;
  refreshUpdates();
}

void AudioSource::pause() {
  paused_ = true;
  refreshUpdates();
}

void AudioSource::unPause() {
  paused_ = false;
  refreshUpdates();
}

void AudioSource::stop() {
  playing_ = false;
  paused_ = false;
  playhead_ = 0;
  oneShots_.clear();
  refreshUpdates();
}

void AudioSource::playOneShot(const AudioClip* oneShot, float volumeScale) {
  if (!isActiveAndEnabled()) return;
  traceSound(oneShot);
  // An empty clip is traced but not kept. One added during a pause waits at 0 until the pause
  // ends.
  if (oneShot && oneShot->length() > 0) oneShots_.push_back({oneShot, volumeScale, 0});
  refreshUpdates();
}

const char* AudioSource::clipName() const { return clip ? clip->name.c_str() : ""; }

void AudioSource::onActivate() {
  if (playOnAwake) play();
}

void AudioSource::onDeactivate() { stop(); }

void AudioSource::onUpdate() {
  // A silent source is out of the frame walk; the check stays for one called by hand.
  if (paused_ || (!playing_ && oneShots_.empty())) return;
  float step = time().unscaledDeltaTime * pitch;
  if (playing_) {
    float length = clip ? clip->length() : 0;
    playhead_ += step;
    if (playhead_ < 0 || playhead_ >= length) {
      if (loop && length > 0) {
        // With a length of 2 s, 2.5 wraps to 0.5. A negative pitch can give -0.5, which fmod
        // leaves negative, so adding the length makes it 1.5.
        playhead_ = std::fmod(playhead_, length);
        if (playhead_ < 0) playhead_ += length;
      } else {
        playing_ = false;
        playhead_ = 0;
      }
    }
  }
  std::erase_if(oneShots_, [step](Voice& v) {
    v.playhead += step;
    return v.playhead < 0 || v.playhead >= v.clip->length();
  });
  // Leaves the frame walk once the last sound has ended.
  refreshUpdates();
}

void AudioSource::traceSound(const AudioClip* sound) {
  Trace& trace = engine().trace();
  if (!trace.on()) return;
  trace.emit("sound", {{"object", gameObject().name()}, {"clip", sound ? Json(sound->name) : Json(nullptr)}});
}

}  // namespace df
