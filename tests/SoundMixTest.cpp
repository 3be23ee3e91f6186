// The game's mix, the one the window plays, rendered offline over busy stretches of a real run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/driver/Script.h"
#include "app/simulator/SimDriver.h"
#include "platform/audio/SoundMix.h"
#include "platform/core/Engine.h"
#include "platform/services/Resources.h"
#include "scenes/GameRegistry.h"

namespace deepfall {
namespace {

constexpr int kRate = 44100;
constexpr int kFps = 60;

// A simulated run whose sound is mixed after every frame, as the window mixes it; each mix keeps
// its output, one sample a frame of output.
struct MixedRun {
  explicit MixedRun(const std::string& script, int mixes = 1) {
    SimOptions options;
    options.fps = kFps;
    options.seconds = 600;
    options.prefs = {{"tutv2", 1}, {"firstStart", 1}, {"volM", 1}, {"volS", 1}};
    Script parsed;
    EXPECT_EQ(Script::parse(script, gameRegistry(), parsed), "");
    sim = std::make_unique<Simulation>(options, gameRegistry(), parsed, [this](const std::string& line) {
      auto j = nlohmann::json::parse(line);
      if (j.value("ev", "") == "sound") sounds.push_back(j);
    });
    // A headless run only names its sounds; the window makes them, and so does this mix.
    EXPECT_EQ(sim->engine().resources().makeAll(), "");
    for (int i = 0; i < mixes; ++i) {
      this->mixes.push_back(std::make_unique<df::SoundMix>(kRate));
      out.emplace_back();
    }
  }
  void play(double seconds) {
    std::vector<float> block(kRate / kFps);
    for (long n = 0; n < static_cast<long>(seconds * kFps); ++n) {
      ASSERT_TRUE(sim->step()) << sim->error();
      for (std::size_t m = 0; m < mixes.size(); ++m) {
        mixes[m]->sync(sim->engine());
        mixes[m]->render(block.data(), static_cast<int>(block.size()), 1);
        out[m].insert(out[m].end(), block.begin(), block.end());
      }
    }
  }
  // The first frame a clip whose name starts with `clip` started.
  long firstSound(const std::string& clip) const {
    for (const auto& j : sounds)
      if (j.value("clip", "").rfind(clip, 0) == 0) return j["frame"].get<long>();
    return -1;
  }

  std::unique_ptr<Simulation> sim;
  std::vector<std::unique_ptr<df::SoundMix>> mixes;
  std::vector<std::vector<float>> out;
  std::vector<nlohmann::json> sounds;
};

double rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
  double sum = 0;
  for (std::size_t i = from; i < std::min(s.size(), from + count); ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(count));
}

// A smash through a run's rocks (the rumble under a string of explosions), dashes, the hold's
// rush, hits and the death's punch: loud, and not one sample at full scale.
TEST(SoundMix, ABusyRunNeverClips) {
  MixedRun run(
      "3 set PowerBar.power 1\n4 tap 540 960\n4.2 tap 540 960\n6 swipe 300\n7 swipe -300\n"
      "9 hold down\n14 hold up\n16 set PowerBar.power 1\n17 tap 540 960\n17.2 tap 540 960\n");
  run.play(40);
  ASSERT_GE(run.firstSound("explo"), 0) << "the smash met no rock";
  ASSERT_GE(run.firstSound("punch"), 0) << "the run had no hit";
  const std::vector<float>& s = run.out[0];
  float peak = 0;
  long clipped = 0;
  for (float v : s) {
    peak = std::max(peak, std::abs(v));
    clipped += std::abs(v) >= 1.0f;
  }
  EXPECT_EQ(clipped, 0);
  EXPECT_LE(peak, df::SoundMix::kCeiling + 1e-6f);
  EXPECT_GT(peak, 0.3f) << "the busy stretch is nearly silent: nothing was mixed";
}

// A dash's whoosh stands clear of the music: over the whoosh, the effects alone measure at least
// 3 dB above the music alone, in the same run.
TEST(SoundMix, TheDashWhooshIsAboveTheMusic) {
  MixedRun run("6 swipe 300\n", 2);
  run.mixes[0]->setBusLevel(df::SoundMix::Bus::Effects, 0);
  run.mixes[1]->setBusLevel(df::SoundMix::Bus::Music, 0);
  run.play(7);
  long frame = run.firstSound("whoosh");
  ASSERT_GE(frame, 0);
  const auto from = static_cast<std::size_t>(frame) * (kRate / kFps);
  const std::size_t span = kRate / 4;
  double music = rms(run.out[0], from, span), effects = rms(run.out[1], from, span);
  ASSERT_GT(music, 0) << "no music under the dash";
  EXPECT_GT(20 * std::log10(effects / music), 3) << "effects " << effects << ", music " << music;
}

}  // namespace
}  // namespace deepfall
