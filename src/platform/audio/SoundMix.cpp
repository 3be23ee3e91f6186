#include "platform/audio/SoundMix.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace df {

namespace {
// A looping clip whose playhead lands this far from where its last frame leads was restarted.
constexpr float kRestartSlack = 0.08f;
// Beyond this a clip would be a click.
constexpr float kMaxPitch = 8;
// A voice whose playhead was this close to its clip's end when it dropped out has run out by itself.
constexpr float kEndSlack = 0.02f;
// A gain change glides over this many samples, so that it does not click.
constexpr float kGlideSamples = 256;
}  // namespace

SoundMix::SoundMix(int sampleRate) : rate_(std::max(1, sampleRate)) {}

void SoundMix::setBusLevel(Bus bus, float level) {
  std::lock_guard guard(lock_);
  (bus == Bus::Music ? musicLevel_ : effectsLevel_) = std::clamp(level, 0.0f, 1.0f);
}

int SoundMix::voices() const {
  std::lock_guard guard(lock_);
  int n = 0;
  for (const auto& [id, p] : playing_) n += !p.done;
  return n;
}

void SoundMix::start(Voice& voice, Bus bus, bool loop, float gain, float pitch) {
  voice.id = -1;
  voice.loops = loop;
  voice.pitch = pitch;
  const AudioClip& clip = *voice.clip;
  if (clip.samples.empty() || clip.sampleRate <= 0 || pitch <= 0) return;
  std::lock_guard guard(lock_);
  if (static_cast<int>(playing_.size()) >= kMaxVoices) return;
  Playing p{&clip};
  p.step = static_cast<double>(clip.sampleRate) * std::min(pitch, kMaxPitch) / rate_;
  p.gain = p.target = std::clamp(gain, 0.0f, 1.0f);
  p.loop = loop;
  p.bus = bus;
  voice.id = nextId_++;
  playing_.emplace(voice.id, p);
}

void SoundMix::halt(Voice& voice) {
  if (voice.id < 0) return;
  std::lock_guard guard(lock_);
  playing_.erase(voice.id);
  voice.id = -1;
}

void SoundMix::release(Voice& voice, float frameStep) {
  if (voice.id < 0) return;
  const bool ranOut =
      !voice.loops && !voice.paused && voice.playhead + frameStep * voice.pitch + kEndSlack >= voice.clip->length();
  // One that ran to its clip's end sounds its last moments, which the speakers play a little behind
  // the game; only a voice cut short is halted.
  if (!ranOut) return halt(voice);
  voice.id = -1;
}

void SoundMix::setGain(const Voice& voice, float gain) {
  if (voice.id < 0) return;
  std::lock_guard guard(lock_);
  if (auto it = playing_.find(voice.id); it != playing_.end()) it->second.target = std::clamp(gain, 0.0f, 1.0f);
}

void SoundMix::setPaused(const Voice& voice, bool paused) {
  if (voice.id < 0) return;
  std::lock_guard guard(lock_);
  if (auto it = playing_.find(voice.id); it != playing_.end()) it->second.paused = paused;
}

void SoundMix::sync(Engine& engine) {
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
    const Bus bus = output && output->name() == engine.registry().musicMixer ? Bus::Music : Bus::Effects;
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
        start(v, bus, s->loop, gain, s->pitch);
      }
      if (s->isPaused() != v.paused) setPaused(v, s->isPaused());
      v.paused = s->isPaused();
      v.playhead = s->playhead();
      setGain(v, gain);
      next.push_back(v);
      if (main) main->id = -1;  // handed over to `next`
    }

    // One-shots: new ones are added at the end and finished ones drop out in order.
    std::size_t j = 0;
    const auto& shots = s->oneShots();
    for (Voice* v : mine) {
      if (!v->oneShot) continue;
      if (j < shots.size() && shots[j].clip == v->clip && shots[j].playhead + 1e-4f >= v->playhead) {
        Voice kept = *v;
        kept.playhead = shots[j].playhead;
        setGain(kept, gain * shots[j].volumeScale);
        if (s->isPaused() != kept.paused) setPaused(kept, s->isPaused());
        kept.paused = s->isPaused();
        next.push_back(kept);
        v->id = -1;
        ++j;
      }
    }
    for (; j < shots.size(); ++j) {
      Voice v{s, shots[j].clip, true, shots[j].playhead, -1};
      start(v, bus, false, gain * shots[j].volumeScale, s->pitch);
      next.push_back(v);
    }
  }
  // Whatever was not handed over has stopped sounding.
  for (Voice& v : voices_) release(v, frameStep);
  voices_ = std::move(next);
}

void SoundMix::render(float* out, int frames, int channels) {
  if (frames <= 0 || channels <= 0) return;
  std::lock_guard guard(lock_);
  sum_.assign(static_cast<std::size_t>(frames), 0.0f);
  for (auto it = playing_.begin(); it != playing_.end();) {
    Playing& p = it->second;
    const std::vector<float>& samples = p.clip->samples;
    const auto n = static_cast<double>(samples.size());
    const float bus = p.bus == Bus::Music ? musicLevel_ : effectsLevel_;
    for (int i = 0; i < frames && !p.paused && !p.done; ++i) {
      if (p.position >= n - 1) {
        if (!p.loop) {
          p.done = true;
          break;
        }
        p.position = std::fmod(p.position, n);
      }
      auto at = static_cast<std::size_t>(p.position);
      const float f = static_cast<float>(p.position - static_cast<double>(at));
      const float a = samples[at], b = samples[std::min(at + 1, samples.size() - 1)];
      p.gain += (p.target - p.gain) / kGlideSamples;
      sum_[static_cast<std::size_t>(i)] += (a + (b - a) * f) * p.gain * bus;
      p.position += p.step;
    }
    it = p.done ? playing_.erase(it) : std::next(it);
  }
  // The limiter: a peak above the ceiling lowers the gain at once, exactly enough; it comes back
  // up smoothly once the peaks have passed.
  const float release = 1 - std::exp(-1.0f / (kRelease * static_cast<float>(rate_)));
  for (int i = 0; i < frames; ++i) {
    const float x = sum_[static_cast<std::size_t>(i)] * kHeadroom;
    const float peak = std::abs(x);
    const float allowed = peak > kCeiling ? kCeiling / peak : 1.0f;
    limiterGain_ = std::min(allowed, limiterGain_ + (1 - limiterGain_) * release);
    const float y = x * limiterGain_;
    for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(i) * static_cast<std::size_t>(channels) + c] = y;
  }
}

}  // namespace df
