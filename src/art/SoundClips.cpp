#include "art/SoundClips.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "art/MusicLoops.h"
#include "art/SoundFilter.h"
#include "art/SoundSynth.h"
#include "art/SoundVoices.h"
#include "platform/audio/AudioClip.h"
#include "platform/services/Resources.h"

namespace deepfall {

namespace {

using synth::Samples;

df::AudioClip named(std::string name, Samples samples) {
  df::AudioClip c;
  c.name = std::move(name);
  c.sampleRate = synth::kRate;
  c.samples = std::move(samples);
  return c;
}

// A one-shot at its loudness, ramped in and out so that it never clicks.
df::AudioClip oneShot(std::string name, Samples s, float peak, float fadeIn = 0.002f, float fadeOut = 0.02f) {
  synth::normalize(s, peak);
  synth::fadeEdges(s, fadeIn, fadeOut);
  return named(std::move(name), std::move(s));
}

Samples silence(float seconds) { return Samples(static_cast<std::size_t>(synth::samplesFor(seconds))); }

void add(Samples& into, const Samples& part, float atSeconds, float gain) {
  synth::mixInto(into, part, synth::samplesFor(atSeconds), gain, false);
}

void saturate(Samples& s, float drive) {
  for (float& x : s) x = synth::softClip(x * drive);
}

// Our notes are in D minor, like the music; the bright sounds borrow D major.
constexpr float kD5 = 74, kFs5 = 78, kA5 = 81, kD6 = 86, kE6 = 88;

Samples hit(std::uint32_t seed) {
  Samples s = synth::thud(0.22f, 75, 260, 0.02f, 0.05f);
  add(s, synth::crunch(0.15f, seed, 5000, 700, 0.025f, 0.035f), 0, 0.9f);
  saturate(s, 1.5f);
  return s;
}

// The hit again, each repeat further away: darker and softer.
Samples hitWithEchoes(std::uint32_t seed) {
  const Samples dry = hit(seed);
  Samples s = silence(1.0f);
  const float gains[] = {1, 0.45f, 0.28f, 0.16f, 0.09f};
  for (int k = 0; k < 5; ++k) {
    Samples echo = dry;
    synth::SoundFilter dark(3000.0f / static_cast<float>(k + 1), 0.6f);
    if (k > 0)
      for (float& x : echo) x = dark.step(x).low;
    add(s, echo, 0.13f * static_cast<float>(k), gains[k]);
  }
  return s;
}

// Notes struck one after another, `spacing` s apart, each a little louder: the rising chimes of rewards.
Samples notes(float seconds, std::initializer_list<float> midi, float spacing, float ring, float bright) {
  Samples s = silence(seconds);
  float at = 0, gain = 0.7f;
  for (float m : midi) {
    add(s, synth::chime(synth::noteHz(m), ring * 2, ring, bright), at, gain);
    at += spacing;
    gain += 0.1f;
  }
  return s;
}

// Noise through a band that opens and brightens as the air rushes past, then closes.
Samples whoosh(int variant) {
  const float seconds = 0.3f + 0.06f * static_cast<float>(variant);
  const float peakAt = 0.4f + 0.1f * static_cast<float>(variant);
  const float bright = 1800 + 500 * static_cast<float>(variant);
  Samples s = silence(seconds);
  std::uint32_t seed = 20u + static_cast<std::uint32_t>(variant);
  synth::SoundFilter band(300, 1.2f);
  const auto n = static_cast<float>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float p = static_cast<float>(i) / n;
    const float swell =
        p < peakAt ? synth::sine(0.25f * p / peakAt) : synth::sine(0.25f + 0.25f * (p - peakAt) / (1 - peakAt));
    const float env = swell * swell;
    if (i % 16 == 0) band.tune(250 + bright * env, 1.2f);
    const auto out = band.step(synth::noise(seed));
    s[i] = (out.band + 0.25f * out.low) * env;
  }
  return s;
}

// Detuned saws climbing three octaves, brightening and trembling faster: the meter's charge.
Samples charge() {
  Samples s = silence(1.0f);
  std::uint32_t seed = 40;
  synth::SoundFilter tone(500, 2), air(6000, 0.7f);
  float a = 0, b = 0.3f, sub = 0, lfo = 0, hz = 110;
  const auto n = static_cast<float>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float p = static_cast<float>(i) / n;
    if (i % 16 == 0) {
      hz = 110 * std::exp2(3 * std::pow(p, 1.4f));
      tone.tune(500 + 5000 * p * p, 2);
    }
    const float saws = (2 * a - 1) + (2 * b - 1) + 0.6f * synth::sine(sub);
    const float shimmer = air.step(synth::noise(seed)).high * p * p * 0.4f;
    const float tremble = 0.75f + 0.25f * synth::sine(lfo);
    s[i] = (tone.step(saws).low * tremble + shimmer) * (0.25f + 0.75f * p);
    a = synth::advance(a, hz);
    b = synth::advance(b, hz * 1.007f);
    sub = synth::advance(sub, hz * 0.5f);
    lfo = synth::advance(lfo, 5 + 25 * p);
  }
  return s;
}

// Crackling sparks: sparse clicks, denser at first, rung through a bright band.
Samples crackle(float seconds, std::uint32_t seed, float density, float decay) {
  Samples s = silence(seconds);
  synth::SoundFilter band(2500, 3);
  const float step = synth::decayPerSample(decay);
  float chance = density;
  for (float& x : s) {
    const float roll = synth::noise(seed) * 0.5f + 0.5f;
    const float spark = roll < chance / synth::kRate ? synth::noise(seed) : 0;
    x = band.step(spark).band;
    chance *= step;
  }
  return s;
}

Samples blast() {
  Samples s = synth::thud(1.5f, 32, 120, 0.09f, 0.45f);
  add(s, synth::crunch(1.5f, 41, 6000, 180, 0.18f, 0.4f, 0.8f), 0, 0.8f);
  add(s, crackle(1.5f, 42, 900, 0.5f), 0, 1.5f);
  saturate(s, 1.5f);
  return s;
}

// A falling, trembling groan in a minor third over a last thud.
Samples death() {
  Samples s = silence(1.2f);
  synth::SoundFilter tone(2500, 0.9f);
  float a = 0, b = 0, sub = 0, wobble = 0, hz = 293.66f;
  const auto n = static_cast<float>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float p = static_cast<float>(i) / n;
    if (i % 16 == 0) {
      hz = 293.66f * std::exp2(-2 * std::pow(p, 0.7f)) * (1 + 0.02f * p * synth::sine(wobble));
      tone.tune(250 + 2500 * (1 - p) * (1 - p), 0.9f);
    }
    const float voices = (2 * a - 1) + 0.6f * (2 * b - 1) + 0.8f * synth::sine(sub);
    s[i] = tone.step(voices).low * (1 - p) * (1 - 0.5f * p);
    a = synth::advance(a, hz);
    b = synth::advance(b, hz * 1.1892f);
    sub = synth::advance(sub, hz * 0.5f);
    wobble = synth::advance(wobble, 6);
  }
  add(s, synth::thud(0.5f, 45, 160, 0.03f, 0.12f), 0, 1.2f);
  return s;
}

// Rock giving way: a falling crunch over a short thud, then pieces clattering off.
Samples breaking(int variant) {
  const auto v = static_cast<float>(variant);
  const float seconds = 0.55f + 0.1f * v;
  std::uint32_t seed = 30u + static_cast<std::uint32_t>(variant);
  Samples s = synth::crunch(seconds, seed, 5000 - 800 * v, 250, 0.07f + 0.02f * v, 0.16f + 0.04f * v, 0.9f);
  add(s, synth::thud(seconds, 65 - 5 * v, 180, 0.03f, 0.08f + 0.02f * v), 0, 0.9f);
  const int pieces = 10 + 4 * variant;
  for (int k = 0; k < pieces; ++k) {
    const float u = synth::noise(seed) * 0.5f + 0.5f;
    const float at = 0.02f + seconds * 0.7f * u * u;
    const float hz = 1200 + 3300 * (synth::noise(seed) * 0.5f + 0.5f);
    Samples piece = synth::crunch(0.03f, seed + 100u * static_cast<std::uint32_t>(k), hz, hz * 0.6f, 0.01f, 0.006f, 4);
    add(s, piece, at, 0.9f * (1 - at / seconds));
  }
  saturate(s, 1.3f);
  return s;
}

Samples click(float highHz, float lowHz, float seconds, float decay, std::uint32_t seed) {
  Samples s = synth::thud(seconds, lowHz, highHz, 0.01f, decay);
  add(s, synth::crunch(0.006f, seed, 8000, 4000, 0.01f, 0.0015f), 0, 0.4f);
  return s;
}

Samples celebration() {
  Samples s = silence(1.3f);
  add(s, synth::crunch(0.15f, 50, 3000, 800, 0.02f, 0.03f), 0, 0.6f);
  add(s, notes(0.8f, {kD5, kFs5, kA5, kD6}, 0.06f, 0.18f, 0.8f), 0.03f, 1);
  std::uint32_t seed = 51;
  const float sparkle[] = {86, 88, 90, 93, 95, 98, 100, 102};  // D major pentatonic, high up
  for (int k = 0; k < 16; ++k) {
    const float at = 0.25f + 0.9f * (synth::noise(seed) * 0.5f + 0.5f);
    const auto pick = static_cast<std::size_t>((synth::noise(seed) * 0.5f + 0.5f) * 7.99f);
    add(s, synth::chime(synth::noteHz(sparkle[pick]), 0.25f, 0.07f, 0.3f), at, 0.3f * (1.2f - (at - 0.25f)));
  }
  return s;
}

// Two bell strikes rising a fifth, each doubled slightly out of tune so that it shimmers: a way back.
Samples hope() {
  Samples s = silence(0.9f);
  for (auto [note, at] : {std::pair{kA5, 0.0f}, std::pair{kE6, 0.11f}}) {
    const float hz = synth::noteHz(note);
    add(s, synth::chime(hz, 0.75f, 0.25f, 0.7f), at, 0.8f);
    add(s, synth::chime(hz * 1.004f, 0.75f, 0.25f, 0.5f), at, 0.4f);
  }
  return s;
}

// A soft heavy landing: low, with a slower attack than a hit and only a little dull noise.
Samples landing() {
  Samples s = synth::thud(0.45f, 52, 140, 0.04f, 0.1f);
  add(s, synth::crunch(0.3f, 60, 900, 150, 0.04f, 0.06f, 0.6f), 0, 0.5f);
  saturate(s, 1.2f);
  return s;
}

// A loop's own noise, played through its filters twice round: the second time round the filters carry on
// from where the loop ends, so its last sample leads into its first.
template <typename Voice>
Samples aroundTwice(int n, std::uint32_t seed, Voice voice) {
  Samples noise(static_cast<std::size_t>(n));
  for (float& x : noise) x = synth::noise(seed);
  Samples s(noise.size());
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < s.size(); ++i) {
      const float v = voice(noise[i], static_cast<float>(i) / static_cast<float>(n));
      if (pass == 1) s[i] = v;
    }
  return s;
}

// Wind past the ears: a band of noise that drifts, over a low rush. Every drift turns a whole number of
// times per loop.
Samples airLoop() {
  synth::SoundFilter band(900, 1.5f), rush(350, 0.7f);
  int tick = 0;
  return aroundTwice(synth::samplesFor(2.0f), 13, [&](float in, float p) {
    if (tick++ % 16 == 0) band.tune(900 + 500 * synth::sine(p) + 200 * synth::sine(3 * p + 0.3f), 1.5f);
    const float swell = 0.7f + 0.3f * synth::sine(2 * p);
    return (band.step(in).band + 0.6f * rush.step(in).low) * swell;
  });
}

// The smash's rumble: two low tones beating against each other over rattling dark noise.
Samples rumbleLoop() {
  synth::SoundFilter dark(180, 0.8f);
  const float seconds = 1.5f;
  // Whole numbers of cycles per loop, near 41 Hz and 61 Hz.
  const float low = std::round(41 * seconds), high = std::round(61 * seconds);
  return aroundTwice(synth::samplesFor(seconds), 15, [&](float in, float p) {
    const float rattle = 0.75f + 0.25f * synth::sine(9 * p);
    const float tones = 0.5f * synth::sine(low * p) + 0.3f * synth::sine(high * p);
    return synth::softClip((tones + 1.6f * dark.step(in).low) * rattle);
  });
}

df::AudioClip loop(std::string name, Samples s, float peak) {
  synth::normalize(s, peak);
  return named(std::move(name), std::move(s));
}

}  // namespace

void registerClips(df::Resources& res) {
  res.addClip([] { return oneShot("punch", hit(11), 0.8f); });
  res.addClip([] { return oneShot("punchEcho", hitWithEchoes(12), 0.8f, 0.002f, 0.05f); });
  res.addClip([] { return oneShot("coin", notes(0.42f, {kA5, kD6}, 0.07f, 0.1f, 0.6f), 0.55f); });
  res.addClip([] { return oneShot("heart", notes(0.6f, {kD5, kFs5, kA5, kD6}, 0.055f, 0.15f, 0.6f), 0.6f); });
  for (int i = 0; i < 3; ++i)
    res.addClip([i] { return oneShot("whoosh" + std::to_string(i), whoosh(i), 0.6f, 0.005f, 0.03f); });
  res.addClip([] { return oneShot("powerCharge", charge(), 0.7f, 0.01f, 0.04f); });
  res.addClip([] { return oneShot("powerExplode", blast(), 0.9f, 0.003f, 0.06f); });
  res.addClip([] { return oneShot("deathClip", death(), 0.8f, 0.003f, 0.05f); });
  res.addClip([] { return loop("airEffectSound", airLoop(), 0.7f); });
  // Smashed rocks and walls.
  for (int i = 0; i < 3; ++i)
    res.addClip([i] { return oneShot("explo" + std::to_string(i), breaking(i), 0.8f, 0.002f, 0.04f); });
  res.addClip([] { return oneShot("clickClips0", click(1900, 1500, 0.05f, 0.01f, 70), 0.5f, 0.0005f, 0.005f); });
  res.addClip([] { return oneShot("clickClips1", click(1400, 800, 0.08f, 0.018f, 71), 0.5f, 0.0005f, 0.008f); });
  res.addClip([] { return oneShot("confettiSound", celebration(), 0.7f, 0.002f, 0.05f); });
  res.addClip([] { return oneShot("reviveButtonSound", hope(), 0.7f, 0.002f, 0.05f); });
  res.addClip([] { return loop("powerRumble", rumbleLoop(), 0.75f); });
  res.addClip([] { return oneShot("thump", landing(), 0.8f, 0.005f, 0.04f); });
  res.addClip([] { return loop("musicGame", gameMusicLoop(), 0.5f); });
  res.addClip([] { return loop("musicMenu", menuMusicLoop(), 0.45f); });
}

}  // namespace deepfall
