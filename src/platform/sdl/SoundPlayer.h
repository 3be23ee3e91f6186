#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace df {

class AudioSource;
class Engine;
struct AudioClip;

// Plays what the active scene's audio sources play, through SDL_mixer. After every frame it looks
// at each source's state (its clip playing or paused, its one-shots) and starts, pauses or stops
// a mixer channel to match. A source's loudness is its volume (times a one-shot's scale) times the
// gain of every parameter set on its output mixer (the game's default mixer when it has none). A
// source's pitch is taken when a clip starts on it: the clip is converted once per distinct pitch
// (played that much faster and higher) and kept for the next time.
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
    bool loops = false;  // as the channel was started
    float pitch = 1;     // as the channel was started
  };

  // The clip converted for the device at the given pitch; nothing for an empty clip or a pitch of 0 or less.
  Mix_Chunk* chunkOf(const AudioClip& clip, float pitch);
  int freeChannel() const;
  void start(Voice& voice, bool loop, float volume, float pitch);
  void halt(Voice& voice);
  // Gives a voice's channel back; one that ran to its clip's end may still sound its last moments, which the
  // device plays a little behind the game, so only a voice cut short is halted.
  void release(Voice& voice, float frameStep);
  static void setVolume(int channel, float volume);

  bool open_ = false;
  std::string error_;
  int frequency_ = 0, channels_ = 0;
  std::uint16_t format_ = 0;
  std::map<std::pair<const AudioClip*, int>, Chunk> chunks_;  // by clip and the rate it is played at
  std::vector<Voice> voices_;
  std::vector<bool> channelTaken_;
};

}  // namespace df
