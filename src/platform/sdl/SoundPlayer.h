#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace df {

class AudioSource;
class Engine;
struct AudioClip;

// Plays what the active scene's audio sources play, through SDL_mixer. After every frame it looks
// at each source's state (its clip playing or paused, its one-shots) and starts, pauses or stops
// a mixer channel to match. A source's loudness is its volume (times a one-shot's scale) times the
// gain of every parameter set on its output mixer ("Music", "SFX" or "Master"; "Master" when it has
// none). Pitch is not applied: clips play at their own speed.
class SoundPlayer {
 public:
  SoundPlayer();
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // False when there is no sound device; `error` says why, and `sync` does nothing.
  bool ok() const { return open_; }
  const std::string& error() const { return error_; }

  // Converts the clips of the scene's sources ahead of their first play.
  void prepare(Engine& engine);
  void sync(Engine& engine);

 private:
  struct Chunk {
    std::vector<std::uint8_t> samples;
    Mix_Chunk* chunk = nullptr;
  };
  struct Voice {
    const AudioSource* source;
    const AudioClip* clip;
    bool oneShot;
    float playhead;  // seconds, as the source last showed it
    int channel;     // -1: no channel was free
    bool paused = false;
  };

  Mix_Chunk* chunkOf(const AudioClip& clip);
  int freeChannel() const;
  void start(Voice& voice, bool loop, float volume);
  void halt(Voice& voice);
  static void setVolume(const Voice& voice, float volume);

  bool open_ = false;
  std::string error_;
  int frequency_ = 0, channels_ = 0;
  std::uint16_t format_ = 0;
  std::map<const AudioClip*, Chunk> chunks_;
  std::vector<Voice> voices_;
  std::vector<bool> channelTaken_;
};

}  // namespace df
