#include "art/MusicLoops.h"

#include <array>
#include <map>

#include "art/SoundFilter.h"
#include "art/SoundVoices.h"

namespace deepfall {

namespace {

using synth::Samples;

struct Chord {
  int root;   // MIDI note, third octave
  int third;  // 3 minor, 4 major
};

// A loop being written: notes are placed on a grid of steps, and whatever rings past the end comes back in
// at the start.
class Score {
 public:
  Score(int stepSamples, int steps) : step_(stepSamples), mix_(static_cast<std::size_t>(stepSamples * steps)) {}
  void place(const Samples& note, float step, float gain) {
    synth::mixInto(mix_, note, static_cast<int>(step * static_cast<float>(step_)), gain, true);
  }
  // The note again at each of the echo's delays, softer each time.
  void placeWithEcho(const Samples& note, float step, float gain, float delaySteps) {
    place(note, step, gain);
    place(note, step + delaySteps, gain * 0.35f);
    place(note, step + 2 * delaySteps, gain * 0.14f);
  }
  float stepSeconds() const { return static_cast<float>(step_) * synth::kDt; }
  // The finished loop; its loudest peaks (the kicks) are rounded off a little.
  Samples take() {
    synth::normalize(mix_, 1.2f);
    for (float& x : mix_) x = synth::softClip(x);
    return std::move(mix_);
  }

 private:
  int step_;
  Samples mix_;
};

// Notes are made once per pitch: the loops use few of them, many times.
class NoteCache {
 public:
  template <typename Make>
  const Samples& get(int midi, Make make) {
    auto it = notes_.find(midi);
    if (it == notes_.end()) it = notes_.emplace(midi, make(synth::noteHz(static_cast<float>(midi)))).first;
    return it->second;
  }

 private:
  std::map<int, Samples> notes_;
};

Samples hat(std::uint32_t seed) {
  Samples s(static_cast<std::size_t>(synth::samplesFor(0.05f)));
  synth::SoundFilter air(7000, 0.7f);
  const float decay = synth::decayPerSample(0.012f);
  float env = 1;
  for (float& x : s) {
    x = air.step(synth::noise(seed)).high * env;
    env *= decay;
  }
  synth::fadeEdges(s, 0.0005f, 0.005f);
  return s;
}

Samples snare() {
  Samples s = synth::crunch(0.2f, 7, 5000, 1500, 0.05f, 0.06f, 0.9f);
  synth::mixInto(s, synth::thud(0.2f, 170, 220, 0.02f, 0.04f), 0, 0.6f, false);
  return s;
}

}  // namespace

synth::Samples gameMusicLoop() {
  // 131.25 beats a minute: a sixteenth is a whole number of samples, so the loop's length is exact.
  constexpr int kSixteenth = 2520, kBars = 8, kPerBar = 16;
  Score score(kSixteenth, kBars * kPerBar);
  // Two bars each: D minor, B flat, G minor, A (the major chord pulls back down to D).
  const std::array<Chord, 4> chords{{{50, 3}, {46, 4}, {43, 3}, {45, 4}}};
  NoteCache bass, lead, pad;
  const Samples kick = synth::thud(0.3f, 45, 140, 0.03f, 0.11f);
  const Samples snap = snare();
  const std::array<Samples, 2> hats{hat(3), hat(4)};
  const float hatAccent[] = {0.12f, 0.05f, 0.3f, 0.05f};
  const float bar = kPerBar;

  for (int c = 0; c < 4; ++c) {
    const Chord ch = chords[static_cast<std::size_t>(c)];
    const float at = static_cast<float>(c) * 2 * bar;
    // The pad holds the chord for its two bars and lets go into the next.
    const float hold = 2 * bar * score.stepSeconds() - 0.5f;
    for (int tone : {ch.root, ch.root + ch.third + 12, ch.root + 19})
      score.place(pad.get(tone, [&](float hz) { return synth::padTone(hz, 0.5f, hold, 0.8f); }), at, 0.09f);

    for (int e = 0; e < 16; ++e) {
      // Driving eighths on the root, jumping the octave; the fifth leads into the next chord.
      int note = ch.root - 12 + ((e % 8 == 2 || e % 8 == 5 || e % 8 == 7) ? 12 : 0);
      if (e == 15) note = ch.root - 5;
      score.place(bass.get(note, [](float hz) { return synth::bassPluck(hz, 0.21f); }), at + 2 * static_cast<float>(e),
                  0.55f);
    }
    // The arpeggio falls through the chord, two octaves in a bar; the second bar starts a step higher.
    const std::array<int, 3> tones{0, ch.third, 7};
    for (int e = 0; e < 16; ++e) {
      const int fromTop = (e % 8) + (e < 8 ? 1 : 0);  // tones counted down from the top
      const int octave = 2 - fromTop / 3;
      const int tone = tones[static_cast<std::size_t>(2 - fromTop % 3)];
      const int note = ch.root + 12 + 12 * octave + tone;
      score.placeWithEcho(lead.get(note, [](float hz) { return synth::chime(hz, 0.4f, 0.16f, 0.5f); }),
                          at + 2 * static_cast<float>(e), 0.16f, 3);
    }
  }
  for (int b = 0; b < kBars; ++b) {
    const float at = static_cast<float>(b) * bar;
    for (int beat = 0; beat < 4; ++beat) score.place(kick, at + 4 * static_cast<float>(beat), 0.9f);
    score.place(snap, at + 4, 0.32f);
    score.place(snap, at + 12, 0.32f);
    // A ghost snare before the bar line every other bar keeps the fall rolling.
    if (b % 2 == 1) score.place(snap, at + 15, 0.12f);
    for (int s = 0; s < kPerBar; ++s)
      score.place(hats[static_cast<std::size_t>(s % 2)], at + static_cast<float>(s), hatAccent[s % 4]);
  }
  return score.take();
}

synth::Samples menuMusicLoop() {
  // 90 beats a minute, counted in eighths of a whole number of samples.
  constexpr int kEighth = 7350, kBars = 4, kPerBar = 8;
  Score score(kEighth, kBars * kPerBar);
  // A bar each: D minor, B flat, F, C.
  const std::array<Chord, 4> chords{{{50, 3}, {46, 4}, {53, 4}, {48, 4}}};
  NoteCache bass, arp, pad;
  const Samples shaker = hat(9);
  const float bar = kPerBar;
  const float hold = bar * score.stepSeconds() - 0.4f;

  for (int c = 0; c < kBars; ++c) {
    const Chord ch = chords[static_cast<std::size_t>(c)];
    const float at = static_cast<float>(c) * bar;
    for (int tone : {ch.root, ch.root + 7, ch.root + ch.third + 12})
      score.place(pad.get(tone, [&](float hz) { return synth::padTone(hz, 0.9f, hold, 1.2f); }), at, 0.1f);
    for (int half = 0; half < 2; ++half)
      score.place(bass.get(ch.root - 12, [](float hz) { return synth::chime(hz, 1.3f, 0.5f, 0.3f); }),
                  at + 4 * static_cast<float>(half), 0.3f);
    // Up through the chord and back down, one note an eighth.
    const int steps[] = {0, ch.third, 7, 12, 12 + ch.third, 12, 7, ch.third};
    for (int e = 0; e < kPerBar; ++e) {
      const int note = ch.root + 12 + steps[e];
      score.placeWithEcho(arp.get(note, [](float hz) { return synth::chime(hz, 0.9f, 0.3f, 0.25f); }),
                          at + static_cast<float>(e), 0.2f, 1.5f);
      score.place(shaker, at + static_cast<float>(e) + 0.5f, 0.04f);
    }
  }
  return score.take();
}

}  // namespace deepfall
