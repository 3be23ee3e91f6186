#include "platform/sdl/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/AudioClip.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace df {

namespace {
constexpr int kChannels = 64;
// A looping clip whose playhead lands this far from where its last frame leads was restarted.
constexpr float kRestartSlack = 0.08f;
}  // namespace

SoundPlayer::SoundPlayer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = std::string("no sound: ") + SDL_GetError();
    return;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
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

Mix_Chunk* SoundPlayer::chunkOf(const AudioClip& clip) {
  auto it = chunks_.find(&clip);
  if (it != chunks_.end()) return it->second.chunk;
  Chunk& slot = chunks_[&clip];
  if (clip.samples.empty() || clip.sampleRate <= 0) return nullptr;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, clip.sampleRate, format_, static_cast<std::uint8_t>(channels_),
                        frequency_) < 0)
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
    if (auto* s = dynamic_cast<AudioSource*>(c); s && s->clip) chunkOf(*s->clip);
}

int SoundPlayer::freeChannel() const {
  for (int c = 0; c < kChannels; ++c)
    if (!channelTaken_[static_cast<std::size_t>(c)] && !Mix_Playing(c)) return c;
  return -1;
}

void SoundPlayer::setVolume(const Voice& voice, float volume) {
  if (voice.channel < 0) return;
  Mix_Volume(voice.channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SoundPlayer::start(Voice& voice, bool loop, float volume) {
  voice.channel = -1;
  Mix_Chunk* chunk = chunkOf(*voice.clip);
  int channel = chunk ? freeChannel() : -1;
  if (channel < 0) return;
  setVolume({voice.source, voice.clip, voice.oneShot, 0, channel}, volume);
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

void SoundPlayer::sync(Engine& engine) {
  if (!open_) return;
  Scene* scene = engine.activeScene();
  std::vector<const AudioSource*> live;
  if (scene)
    for (Component* c : scene->components())
      if (auto* s = dynamic_cast<const AudioSource*>(c); s && !s->gameObject().destroyed() && s->isActiveAndEnabled())
        live.push_back(s);
  const float frameStep = engine.time().unscaledDeltaTime;

  std::vector<Voice> next;
  for (const AudioSource* s : live) {
    AudioMixer* output = s->output ? s->output : &engine.mixer("Master");
    const float gain = s->volume * output->totalGain();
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
        start(v, s->loop, gain);
      }
      if (v.channel >= 0 && s->isPaused() != v.paused) s->isPaused() ? Mix_Pause(v.channel) : Mix_Resume(v.channel);
      v.paused = s->isPaused();
      v.playhead = s->playhead();
      setVolume(v, gain);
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
        setVolume(kept, gain * shots[j].volumeScale);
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
      start(v, false, gain * shots[j].volumeScale);
      next.push_back(v);
    }
  }
  // Whatever was not handed over has stopped sounding.
  for (Voice& v : voices_) halt(v);
  voices_ = std::move(next);
}

}  // namespace df
