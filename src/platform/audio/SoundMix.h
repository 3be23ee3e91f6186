#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace df {

class AudioSource;
class Engine;
struct AudioClip;

// The game's sound as the speakers get it, made the same way in the window and in tests. After
// every frame `sync` looks at each source of the active scene (its clip playing or paused, its
// one-shots) and starts, pauses or stops a voice to match; `render` mixes the voices into the
// next stretch of output. A voice's loudness is its source's volume (times a one-shot's scale)
// times the gain of every parameter set on the source's output mixer (the game's default mixer
// when it has none). A voice plays its clip resampled by its pitch, taken when it starts.
//
// The mix keeps headroom: the music (the sources through the game's music mixer) sits under the effects, the sum is
// lowered, and a limiter holds every sample under the ceiling, so that a busy moment (a smash's rumble under a string
// of explosions and punches) never clips.
class SoundMix {
 public:
  enum class Bus { Music, Effects };
  // The music 8 dB under the effects, so that a dash's whoosh stands clear of it.
  static constexpr float kMusicLevel = 0.4f;
  // The whole mix 4.4 dB down before the limiter.
  static constexpr float kHeadroom = 0.6f;
  // No sample leaves the limiter louder than this (-1 dBFS).
  static constexpr float kCeiling = 0.89f;
  // Seconds the limiter takes to let go (most of the way) once a peak has passed.
  static constexpr float kRelease = 0.15f;
  static constexpr int kMaxVoices = 64;

  explicit SoundMix(int sampleRate);
  int sampleRate() const { return rate_; }

  // Main thread, after each frame.
  void sync(Engine& engine);
  // Any thread: writes the next `frames` frames of `channels` interleaved samples (every channel
  // gets the same, the clips being mono).
  void render(float* out, int frames, int channels = 2);
  // A bus's level, 0..1 (its default above, 1 for the effects): a test listens to one bus alone.
  void setBusLevel(Bus bus, float level);
  // Voices sounding now.
  int voices() const;

 private:
  // What the mixer plays, by id.
  struct Playing {
    const AudioClip* clip;
    double position = 0;  // in the clip's samples
    double step = 1;      // clip samples per output sample
    float gain = 0, target = 0;
    bool loop = false, paused = false, done = false;
    Bus bus = Bus::Effects;
  };
  // What the game's sources showed at the last sync.
  struct Voice {
    const AudioSource* source;
    const AudioClip* clip;
    bool oneShot;
    float playhead;  // seconds, as the source last showed it
    int id;          // -1: no voice was free
    bool paused = false;
    bool loops = false;  // as the voice was started
    float pitch = 1;     // as the voice was started
  };

  void start(Voice& voice, Bus bus, bool loop, float gain, float pitch);
  void halt(Voice& voice);
  void release(Voice& voice, float frameStep);
  void setGain(const Voice& voice, float gain);
  void setPaused(const Voice& voice, bool paused);

  const int rate_;
  mutable std::mutex lock_;  // `playing_`, the bus levels and the limiter, between sync and render
  std::map<int, Playing> playing_;
  int nextId_ = 0;
  float musicLevel_ = kMusicLevel, effectsLevel_ = 1;
  float limiterGain_ = 1;
  std::vector<float> sum_;
  std::vector<Voice> voices_;  // main thread only
};

}  // namespace df
