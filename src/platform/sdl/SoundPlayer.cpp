/*
 * Opens a sound device through SDL_mixer and feeds it from a SoundMix. The constructor opens the
 * device, reads back what it got, builds the mix at that rate and only then hooks `fill`. From
 * there the device's thread calls `fill`, which renders floats into `block_` and writes them out
 * in the device's format, while `sync` brings the mix up to date with the engine. A failed step
 * leaves `open_` false and a reason in `error_`, with the audio subsystem released, so `sync` and
 * the destructor do nothing.
 */
#include "platform/sdl/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>

#ifdef __unix__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace df {

namespace {
// Sound libraries below SDL print their own complaints when there is no device (a virtual X server has
// none); the game then runs silent and says so once, so their lines are kept out of the console meanwhile.
class QuietStderr {
 public:
  QuietStderr() {
#ifdef __unix__
    std::fflush(stderr);
    // Without a saved copy standard error could not be put back, so it is redirected only when
    // `dup` succeeds. The redirection covers the whole process, other threads included.
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
#endif
  }
  ~QuietStderr() {
#ifdef __unix__
    // Flushed while the stream still points at /dev/null, so that buffered complaints do not
    // surface after the restore.
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
}  // namespace

SoundPlayer::SoundPlayer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = std::string("no sound: ") + SDL_GetError();
    return;
  }
  int opened = 0;
  {
    QuietStderr quiet;
    opened = Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024);
  }
  if (opened != 0) {
    error_ = std::string("no sound: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // The device may differ from what was asked for, and `fill` must write what it really takes.
  Mix_QuerySpec(&frequency_, &format_, &channels_);
  if ((format_ != AUDIO_F32SYS && format_ != AUDIO_S16SYS) || channels_ < 1) {
    error_ = "no sound: the device wants a sample format the game does not write";
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  mix_ = std::make_unique<SoundMix>(frequency_);
  // Hooked last, because `fill` may run on the device's thread at once and reads `mix_`, `format_`
  // and `channels_`.
  Mix_HookMusic(&SoundPlayer::fill, this);
  open_ = true;
}

SoundPlayer::~SoundPlayer() {
  if (!open_) return;
  // Unhooked first, so that no callback reaches the mix or `block_` once the members are
  // destroyed.
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayer::fill(void* player, unsigned char* stream, int bytes) {
  auto& self = *static_cast<SoundPlayer*>(player);
  const int sampleBytes = self.format_ == AUDIO_F32SYS ? 4 : 2;
  // A frame is one sample per channel: 8192 bytes of stereo floats are 8192 / (4 * 2) = 1024
  // frames, or 2048 samples.
  const int frames = bytes / (sampleBytes * self.channels_);
  const auto samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(self.channels_);
  if (self.block_.size() < samples) self.block_.resize(samples);
  self.mix_->render(self.block_.data(), frames, self.channels_);
  if (self.format_ == AUDIO_F32SYS) {
    std::memcpy(stream, self.block_.data(), samples * sizeof(float));
  } else {
    for (std::size_t i = 0; i < samples; ++i) {
      // Clamping comes before scaling, so a peak of 1.5 becomes 32767 instead of wrapping round to
      // a negative value.
      auto v = static_cast<std::int16_t>(std::lround(std::clamp(self.block_[i], -1.0f, 1.0f) * 32767));
      std::memcpy(stream + i * 2, &v, 2);
    }
  }
}

void SoundPlayer::sync(Engine& engine) {
  if (open_) mix_->sync(engine);
}

}  // namespace df
