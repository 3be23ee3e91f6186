// The game's sounds: the mixers' decibel levels, the synthesized clips (no clipping, no clicks, seamless
// loops) and the run's music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GameSceneRun.h"
#include "art/SoundClips.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/services/Resources.h"

namespace {

// One point on the level curve: a setting in decibels and the linear gain it must give.
struct DecibelCase {
  float dB;
  float gain;
};

TEST(AudioMixerGain, FullAtTenDecibelsSilentAtMinusEightyAndTheCurveBetween) {
  df::Time time;
  df::Trace trace(time);
  df::AudioMixer mixer(trace, "Music");
  EXPECT_FLOAT_EQ(mixer.gain("volume"), 1) << "a level never set is full";
  // The expected gains follow 10^((dB - 10) / 20): 4 dB gives 10^(-0.3) = 0.501187. Above 10 the
  // gain stays at 1, and at -80 it drops to exactly 0 where the curve would still give about
  // 3.2e-5.
  const DecibelCase cases[] = {
      {10, 1}, {20, 1}, {4, 0.501187f}, {-10, 0.1f}, {-50, 0.001f}, {-79.9f, 3.2e-5f}, {-80, 0}, {-200, 0},
  };
  for (const auto& c : cases) {
    mixer.setFloat("volume", c.dB);
    // The tolerance is a thousandth of the gain; the added 1e-7 leaves room when the gain is 0,
    // yet is far too small to accept the uncut curve at -80.
    EXPECT_NEAR(mixer.gain("volume"), c.gain, c.gain * 1e-3f + 1e-7f) << c.dB << " dB";
  }
  // Every parameter set on a mixer counts: either one at -80 silences it.
  mixer.setFloat("volume", -10);
  mixer.setFloat("sfx", 4);
  // Parameters multiply: 0.1 for -10 dB times 0.501187 for 4 dB.
  EXPECT_NEAR(mixer.totalGain(), 0.0501187f, 1e-5f);
  mixer.setFloat("sfx", -80);
  EXPECT_EQ(mixer.totalGain(), 0);
}

// Every clip the scenes ask for, and whether it loops.
struct ClipCase {
  const char* name;
  // Picks the end check: a loop's seam is compared with its own steps, a one-shot must begin and
  // end near zero.
  bool loops;
};
constexpr ClipCase kClips[] = {
    {"punch", false},       {"punchEcho", false},     {"coin", false},
    {"heart", false},       {"whoosh0", false},       {"whoosh1", false},
    {"whoosh2", false},     {"powerCharge", false},   {"powerExplode", false},
    {"deathClip", false},   {"airEffectSound", true}, {"explo0", false},
    {"explo1", false},      {"explo2", false},        {"clickClips0", false},
    {"clickClips1", false}, {"confettiSound", false}, {"reviveButtonSound", false},
    {"powerRumble", true},  {"thump", false},         {"musicGame", true},
    {"musicMenu", true},
};

TEST(SoundClips, EveryClipIsThereNeverClipsAndStartsAndEndsWithoutAClick) {
  df::Resources res;
  deepfall::registerClips(res);
  for (const ClipCase& c : kClips) {
    SCOPED_TRACE(c.name);
    const df::AudioClip* clip = res.clip(c.name);
    ASSERT_NE(clip, nullptr);
    // Also keeps front(), back() and the division by size() - 1 below valid.
    ASSERT_GT(clip->samples.size(), 100u);
    const auto& s = clip->samples;
    float peak = 0, stepSquares = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      peak = std::max(peak, std::abs(s[i]));
      // Summed squares of neighbouring differences, for the root mean square step that loops are
      // judged by.
      if (i > 0) stepSquares += (s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.1f) << "audible";
    if (c.loops) {
      // Played round, the last sample leads into the first like any two neighbours inside the loop.
      const float typicalStep = std::sqrt(stepSquares / static_cast<float>(s.size() - 1));
      EXPECT_LE(std::abs(s.front() - s.back()), 3 * typicalStep);
    } else {
      EXPECT_LT(std::abs(s.front()), 1e-3f);
      EXPECT_LT(std::abs(s.back()), 1e-3f);
    }
  }
  // Dereferenced unchecked because the loop above has already asserted that this clip exists.
  const df::AudioClip& music = *res.clip("musicGame");
  EXPECT_GE(music.length(), 8.0f);
  EXPECT_LE(music.length(), 16.0f);
}

TEST(GameMusic, LoopsFromTheStartThroughTheMusicMixerThatTheSwitchMutes) {
  for (int musicOn : {1, 0}) {
    SCOPED_TRACE(musicOn);
    scenetest::GameSceneRun run({{"volM", musicOn}, {"volS", 1}});
    auto& source = *run.object("Music").get<df::AudioSource>();
    EXPECT_STREQ(source.clipName(), "musicGame");
    // Holds with the music off too: muting leaves the source playing and silences its mixer.
    EXPECT_TRUE(source.isPlaying());
    EXPECT_TRUE(source.loop);
    // An assertion, since the next line reads through this pointer.
    ASSERT_EQ(source.output, &run.engine().mixer("Music"));
    EXPECT_EQ(source.output->totalGain(), musicOn ? 1.0f : 0.0f);
  }
}

}  // namespace
