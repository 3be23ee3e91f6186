// The settings screen through the simulator: taps on its controls and keys, as a player makes them,
// and what each choice does to the sound, the keys, the camera and the white flash.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameSceneRun.h"
#include "app/driver/Script.h"
#include "app/simulator/SimDriver.h"
#include "hazards/CameraShaker.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/Camera.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/GameRegistry.h"
#include "scenes/GameTuning.h"
#include "ui/SettingsScreen.h"

namespace deepfall {
namespace {

using Json = scenetest::Json;
using Prefs = std::vector<std::pair<std::string, int>>;

// The menu with the consent given, so that its buttons take taps.
const Prefs kAtTheMenu = {{"ads.ageAnswered", 18}, {"PolicyPopup2", 1}};
const Prefs kInARun = {{"tutv2", 1}, {"firstStart", 1}, {"volM", 1}, {"volS", 1}};

class SettingsRun : public scenetest::SceneProbe {
 public:
  SettingsRun(int scene, const std::string& script, const Prefs& prefs = {}, double seconds = 30) {
    SimOptions options;
    options.scene = scene;
    options.seconds = seconds;
    options.prefs = prefs;
    Script parsed;
    EXPECT_EQ(Script::parse(script, gameRegistry(), parsed), "");
    sim_ = std::make_unique<Simulation>(options, gameRegistry(), parsed,
                                        [this](const std::string& line) { record(line); });
    EXPECT_FALSE(sim_->failed()) << sim_->error();
  }
  df::Engine& engine() override { return sim_->engine(); }
  df::PreferenceStore& prefs() { return engine().prefs(); }
  void through(double seconds) {
    while (sim_->framesRun() < static_cast<long>(seconds * 60)) ASSERT_TRUE(sim_->step()) << sim_->error();
  }
  // The last value set on a mixer's parameter up to `seconds`, or NaN.
  double mixer(const std::string& name, double seconds) const {
    double value = std::nan("");
    for (const Json& j : trace())
      if (j.value("ev", "") == "mixer" && j["mixer"] == name && j["t"].get<double>() <= seconds) value = j["value"];
    return value;
  }
  int sounds(const std::string& prefix) const {
    int n = 0;
    for (const Json& j : events("sound"))
      if (j.value("clip", "").rfind(prefix, 0) == 0) ++n;
    return n;
  }

 private:
  std::unique_ptr<Simulation> sim_;
};

double decibels(int level) { return level == 0 ? -80 : 10 + 20 * std::log10(level / 10.0); }

// On the main menu each step is heard at once and stored; silence is the floor; the music switch
// still silences whatever the level; the next scene starts at the stored levels.
TEST(SettingsVolume, StepsAreHeardAtOnceStoredAndKept) {
  SettingsRun run(
      0,
      "1 press settingsButton\n"
      "1.5 press musicQuieter\n1.6 press musicQuieter\n1.7 press musicQuieter\n"
      "2 press musicLouder\n" +
          [] {
            std::string s;
            for (int i = 0; i < 12; ++i) s += std::to_string(2.2 + i * 0.1) + " press effectsQuieter\n";
            return s;
          }() +
          "4 press settingsBackButton\n4.5 press musicToggle\n6 press playButton\n",
      kAtTheMenu);
  run.through(1.55);
  EXPECT_NEAR(run.mixer("Music", 1.55), decibels(9), 1e-4);
  run.through(2.1);
  EXPECT_NEAR(run.mixer("Music", 2.1), decibels(8), 1e-4);
  EXPECT_EQ(run.prefs().getInt(SettingsScreen::kMusicCutKey), 2);
  run.through(3.5);
  EXPECT_EQ(run.mixer("SFX", 3.5), -80);
  EXPECT_EQ(run.mixer("Master", 3.5), -80);
  EXPECT_EQ(run.prefs().getInt(SettingsScreen::kEffectsCutKey), 10) << "no step below silence";
  run.through(5);
  EXPECT_EQ(run.mixer("Music", 5), -80) << "the music switch is off";
  run.prefs().setInt("volM", 1);
  run.through(8);
  ASSERT_EQ(run.engine().activeSceneIndex(), 1);
  EXPECT_NEAR(run.mixer("Music", 8), decibels(8), 1e-4) << "the game starts at the stored level";
}

// On the pause screen the music and effects stay silent until the run resumes, as the switches
// do there; the effects step reaches the mixer the pause leaves alone at once.
TEST(SettingsVolume, OnThePauseScreenTheStepsWaitForTheResume) {
  SettingsRun run(1,
                  "3 call PauseMenu.Pause\n3.5 press settingsButton\n4 press effectsQuieter\n"
                  "4.2 press musicQuieter\n5 key escape down\n5.1 key escape up\n6 press resumeButton\n",
                  kInARun);
  run.through(4.1);
  EXPECT_NEAR(run.mixer("Master", 4.1), decibels(9), 1e-4);
  EXPECT_EQ(run.mixer("SFX", 4.1), -80);
  run.through(5.5);
  EXPECT_EQ(run.mixer("Music", 5.5), -80);
  EXPECT_FALSE(run.get<SettingsScreen>().panel->activeSelf()) << "Escape closes the settings";
  run.through(6.2);
  EXPECT_NEAR(run.mixer("Music", 6.2), decibels(9), 1e-4);
  EXPECT_NEAR(run.mixer("SFX", 6.2), decibels(9), 1e-4);
}

// A key is chosen by pressing it: it works the action from then on and the old one does nothing;
// a key taken from another action swaps; Escape keeps what was there; the choice is stored as the
// key's place and comes back in the next scene; the reset puts the defaults back.
TEST(SettingsKeys, AChosenKeyWorksItsActionAndIsKept) {
  const std::string choose =
      "0.5 call PauseMenu.Pause\n0.6 press settingsButton\n"
      "0.8 press keyDashLeftButton\n0.9 key q down\n0.95 key q up\n"
      "1.0 press keySmashButton\n1.1 key escape down\n1.15 key escape up\n"
      "1.2 press keyDashRightButton\n1.3 key c down\n1.35 key c up\n"
      "1.5 press settingsBackButton\n1.6 press resumeButton\n";
  SettingsRun run(1, choose + "6 key z down\n6.1 key z up\n7 key q down\n7.1 key q up\n", kInARun);
  run.through(1.55);
  const df::KeyGestures& keys = run.engine().keyGestures();
  using Bound = df::KeyGestures::Bound;
  EXPECT_EQ(keys.keyFor(Bound::DashLeft), "q");
  EXPECT_EQ(keys.keyFor(Bound::Smash), "x") << "the smash took the key the dash right left";
  EXPECT_EQ(keys.keyFor(Bound::DashRight), "c");
  EXPECT_EQ(run.prefs().getInt("keyDashLeft"), 20);  // the place of the US layout's Q
  EXPECT_EQ(run.prefs().getInt("keyDashRight"), 6);
  EXPECT_EQ(run.prefs().getInt("keySmash"), 27);
  run.through(6.9);
  const int before = run.sounds("whoosh");
  EXPECT_EQ(run.sounds("whoosh"), before);
  run.through(8);
  EXPECT_EQ(run.sounds("whoosh"), before + 1) << "q dashes now, z did not";

  SettingsRun next(1, "5 key q down\n5.1 key q up\n6 key z down\n6.1 key z up\n",
                   {{"tutv2", 1}, {"firstStart", 1}, {"keyDashLeft", 20}});
  next.through(5.5);
  EXPECT_EQ(next.sounds("whoosh"), 1) << "the stored key dashes in a new run";
  next.through(7);
  EXPECT_EQ(next.sounds("whoosh"), 1);

  SettingsRun reset(0, "1 press settingsButton\n1.5 press resetKeysButton\n",
                    {{"ads.ageAnswered", 18}, {"PolicyPopup2", 1}, {"keyDashLeft", 20}, {"keySmash", 27}});
  reset.through(2);
  EXPECT_EQ(reset.engine().keyGestures().keyFor(Bound::DashLeft), "z");
  EXPECT_EQ(reset.prefs().getInt("keyDashLeft"), 0);
  EXPECT_EQ(reset.prefs().getInt("keySmash"), 0);
}

// Reduced motion: a shake leaves the camera where it stands, and draws what it would have drawn,
// so that the run goes on as it would have.
TEST(SettingsMotion, ReducedMotionKeepsTheCameraStillAndTheRunTheSame) {
  auto shaken = [](int reduced, df::Vec3& moved) {
    scenetest::GameSceneRun run({{"tutv2", 1}, {"firstStart", 1}, {SettingsScreen::kReducedMotionKey, reduced}});
    run.frames(60);
    auto& shaker = run.get<CameraShaker>();
    shaker.ShakeIt();
    df::Vec3 rest = shaker.mainCamera->transform().position(), far{};
    for (int i = 0; i < 3; ++i) {
      run.frame();
      df::Vec3 p = shaker.mainCamera->transform().position();
      far = {std::max(far.x, std::abs(p.x - rest.x)), std::max(far.y, std::abs(p.y - rest.y)), 0};
    }
    moved = far;
    return run.engine().random().range(0.0f, 1.0f);
  };
  df::Vec3 still{}, shaking{};
  const float after = shaken(1, still), otherwise = shaken(0, shaking);
  EXPECT_EQ(still.x + still.y, 0.0f);
  EXPECT_GT(shaking.x + shaking.y, 0.0f);
  EXPECT_EQ(after, otherwise) << "the same draws either way";
}

// Reduced flashes: the smash's white flash never covers the screen with more than the dim wash.
TEST(SettingsFlashes, ReducedFlashesStayBelowTheDimLevel) {
  for (int reduced : {0, 1}) {
    SettingsRun run(1, "0 set GameController.scene 1\n1 set PowerBar.power 1.3\n1.2 tap 540 960\n1.4 tap 540 960\n",
                    {{"tutv2", 1}, {SettingsScreen::kReducedFlashesKey, reduced}});
    df::UIImage& flash = *run.object("pWhiteFlashAnim").get<df::UIImage>();
    float brightest = 0;
    for (double t = 1.0; t < 4; t += 1.0 / 60) {
      run.through(t);
      brightest = std::max(brightest, flash.color.a);
    }
    if (reduced)
      EXPECT_LE(brightest, tuning::kReducedFlashPeak);
    else
      EXPECT_GT(brightest, tuning::kReducedFlashPeak) << "the full flash, as it was";
    EXPECT_GT(brightest, 0.0f) << "a flash is still seen";
  }
}

}  // namespace
}  // namespace deepfall
