#include "platform/sdl/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/AudioClip.h"
#include "platform/AudioListener.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

#ifdef __unix__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace df {

namespace {
constexpr int kChannels = 64;
// A looping clip whose playhead lands this far from where its last frame leads was restarted.
constexpr float kRestartSlack = 0.08f;
// Beyond this a clip would be a click; it also keeps the converted rate in range.
constexpr float kMaxPitch = 8;
// A voice whose playhead was this close to its clip's end when it dropped out has run out by itself.
constexpr float kEndSlack = 0.02f;

// Sound libraries below SDL print their own complaints when there is no device (a virtual X server has
// none); the game then runs silent and says so once, so their lines are kept out of the console meanwhile.
class QuietStderr {
 public:
  QuietStderr() {
#ifdef __unix__
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
#endif
  }
  ~QuietStderr() {
#ifdef __unix__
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
    opened = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024);
  }
  if (opened != 0) {
    error_ = std::string("no sound: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_QuerySpec(&frequency_, &format_, &channels_);
  Mix_AllocateChannels(kChannels);
  channelTaken_.assign(kChannels, false);
  open_ = true;
}

SoundPlayer::~SoundPlayer() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [clip, chunk] : chunks_)
    if (chunk.chunk) Mix_FreeChunk(chunk.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SoundPlayer::chunkOf(const AudioClip& clip, float pitch) {
  // Played faster by claiming the samples were taken at a higher rate; the converter does the rest.
  const auto rate = static_cast<int>(std::lround(static_cast<double>(clip.sampleRate) * std::min(pitch, kMaxPitch)));
  if (rate <= 0) return nullptr;
  const auto key = std::make_pair(&clip, rate);
  auto it = chunks_.find(key);
  if (it != chunks_.end()) return it->second.chunk;
  Chunk& slot = chunks_[key];
  if (clip.samples.empty()) return nullptr;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, rate, format_, static_cast<std::uint8_t>(channels_), frequency_) < 0)
    return nullptr;
  const auto bytes = static_cast<int>(clip.samples.size() * sizeof(float));
  slot.samples.resize(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(slot.samples.data(), clip.samples.data(), static_cast<std::size_t>(bytes));
  cvt.len = bytes;
  cvt.buf = slot.samples.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
  int converted = cvt.needed ? cvt.len_cvt : bytes;
  slot.samples.resize(static_cast<std::size_t>(converted));
  // The chunk plays from our buffer, which stays put for as long as the chunk lives.
  slot.chunk = Mix_QuickLoad_RAW(slot.samples.data(), static_cast<Uint32>(converted));
  return slot.chunk;
}

void SoundPlayer::prepare(Engine& engine) {
  if (!open_ || !engine.activeScene()) return;
  for (Component* c : engine.activeScene()->components())
    if (auto* s = dynamic_cast<AudioSource*>(c); s && s->clip) chunkOf(*s->clip, s->pitch);
}

int SoundPlayer::freeChannel() const {
  for (int c = 0; c < kChannels; ++c)
    if (!channelTaken_[static_cast<std::size_t>(c)] && !Mix_Playing(c)) return c;
  return -1;
}

void SoundPlayer::setVolume(int channel, float volume) {
  if (channel < 0) return;
  Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SoundPlayer::start(Voice& voice, bool loop, float volume, float pitch) {
  voice.channel = -1;
  voice.loops = loop;
  voice.pitch = pitch;
  Mix_Chunk* chunk = chunkOf(*voice.clip, pitch);
  int channel = chunk ? freeChannel() : -1;
  if (channel < 0) return;
  setVolume(channel, volume);
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return;
  voice.channel = channel;
  channelTaken_[static_cast<std::size_t>(channel)] = true;
}

void SoundPlayer::halt(Voice& voice) {
  if (voice.channel < 0) return;
  Mix_HaltChannel(voice.channel);
  channelTaken_[static_cast<std::size_t>(voice.channel)] = false;
  voice.channel = -1;
}

void SoundPlayer::release(Voice& voice, float frameStep) {
  if (voice.channel < 0) return;
  const bool ranOut =
      !voice.loops && !voice.paused && voice.playhead + frameStep * voice.pitch + kEndSlack >= voice.clip->length();
  if (!ranOut) return halt(voice);
  // Not reused before the mixer has finished it (`freeChannel` asks).
  channelTaken_[static_cast<std::size_t>(voice.channel)] = false;
  voice.channel = -1;
}

void SoundPlayer::sync(Engine& engine) {
  if (!open_) return;
  Scene* scene = engine.activeScene();
  std::vector<const AudioSource*> live;
  // A scene with ears hears only through an enabled one.
  int listeners = 0, hearing = 0;
  if (scene)
    for (Component* c : scene->components()) {
      if (c->gameObject().destroyed()) continue;
      if (auto* s = dynamic_cast<const AudioSource*>(c); s && s->isActiveAndEnabled()) live.push_back(s);
      if (dynamic_cast<const AudioListener*>(c)) {
        ++listeners;
        hearing += c->isActiveAndEnabled();
      }
    }
  const float heard = listeners == 0 || hearing > 0 ? 1.0f : 0.0f;
  const float frameStep = engine.time().unscaledDeltaTime;

  std::vector<Voice> next;
  for (const AudioSource* s : live) {
    const std::string& fallback = engine.registry().defaultMixer;
    AudioMixer* output = s->output ? s->output : fallback.empty() ? nullptr : &engine.mixer(fallback);
    const float gain = s->volume * (output ? output->totalGain() : 1.0f) * heard;
    std::vector<Voice*> mine;
    for (Voice& v : voices_)
      if (v.source == s) mine.push_back(&v);

    // The source's own clip.
    Voice* main = nullptr;
    for (Voice* v : mine)
      if (!v->oneShot) main = v;
    const bool sounding = s->isPlaying() || (s->isPaused() && main);
    if (sounding && s->clip) {
      bool restarted = !main || main->clip != s->clip;
      if (!restarted && s->isPlaying() && !main->paused) {
        float length = s->clip->length();
        float expected = main->playhead + frameStep * s->pitch;
        if (s->loop && length > 0) expected = std::fmod(expected, length);
        restarted =
            s->playhead() + 1e-4f < main->playhead && !(s->loop && std::abs(s->playhead() - expected) < kRestartSlack);
      }
      Voice v = main ? *main : Voice{s, s->clip, false, 0, -1};
      if (restarted) {
        halt(v);
        v.clip = s->clip;
        v.paused = false;
        start(v, s->loop, gain, s->pitch);
      }
      if (v.channel >= 0 && s->isPaused() != v.paused) s->isPaused() ? Mix_Pause(v.channel) : Mix_Resume(v.channel);
      v.paused = s->isPaused();
      v.playhead = s->playhead();
      setVolume(v.channel, gain);
      next.push_back(v);
      if (main) main->channel = -1;  // handed over to `next`
    }

    // One-shots: new ones are added at the end and finished ones drop out in order.
    std::size_t j = 0;
    const auto& shots = s->oneShots();
    for (Voice* v : mine) {
      if (!v->oneShot) continue;
      if (j < shots.size() && shots[j].clip == v->clip && shots[j].playhead + 1e-4f >= v->playhead) {
        Voice kept = *v;
        kept.playhead = shots[j].playhead;
        setVolume(kept.channel, gain * shots[j].volumeScale);
        if (kept.channel >= 0 && s->isPaused() != kept.paused)
          s->isPaused() ? Mix_Pause(kept.channel) : Mix_Resume(kept.channel);
        kept.paused = s->isPaused();
        next.push_back(kept);
        v->channel = -1;
        ++j;
      }
    }
    for (; j < shots.size(); ++j) {
      Voice v{s, shots[j].clip, true, shots[j].playhead, -1};
      start(v, false, gain * shots[j].volumeScale, s->pitch);
      next.push_back(v);
    }
  }
  // Whatever was not handed over has stopped sounding.
  for (Voice& v : voices_) release(v, frameStep);
  voices_ = std::move(next);
}

}  // namespace df
