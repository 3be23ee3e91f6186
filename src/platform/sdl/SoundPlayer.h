#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundMix.h"

namespace df {

class Engine;

// Plays the game's sound on the sound device: SDL_mixer opens the device and hands each stretch
// of output to the game's own mix (SoundMix), which follows the active scene's sources after every
// frame. So the window plays what the mix's tests hear, limiter and all.
class SoundPlayer {
 public:
  SoundPlayer();
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // False when there is no sound device; `error` says why, and `sync` does nothing.
  bool ok() const { return open_; }
  const std::string& error() const { return error_; }

  // Nothing to get ready ahead of a scene's first frame: the mix plays clips as they are.
  void prepare(Engine&) {}
  void sync(Engine& engine);

 private:
  static void fill(void* player, unsigned char* stream, int bytes);

  bool open_ = false;
  std::string error_;
  int frequency_ = 0, channels_ = 0;
  unsigned short format_ = 0;
  std::unique_ptr<SoundMix> mix_;
  std::vector<float> block_;  // the device's thread only
};

}  // namespace df
