// How soon the character answers each input, in frames, through the simulator: an input given in
// frame N (a script line at frame N's start, as the window hands over a frame's events).
// - A swipe (down in frame N, up in N + 1) and a dash key or button (the same flick) start the
//   dash in frame N + 1; the character moves in the physics step of N + 2, which runs before that
//   frame's updates.
// - A tilt is read in frame N's update and applied at the next physics step: the character moves
//   in frame N + 1. The game's steering is computed each frame and applied at each physics step,
//   and the physics step comes first in a frame, so that is the soonest it can be.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "GameSceneRun.h"
#include "app/Script.h"
#include "app/SimDriver.h"
#include "scenes/GameRegistry.h"

namespace deepfall {
namespace {

// Well after the run's start. At 60 frames a second the game clock runs 50 physics steps a second,
// so every sixth frame runs none; the input comes in frame 301 so that frames 302 and 303 both step.
constexpr int kInputFrame = 301;
constexpr int kWatched = 5;  // frames looked at from the input on

struct Case {
  const char* name;
  const char* input;  // a script command
  int dashFrame;      // the frame whose end first shows the dash under way; -1: none
  bool dashRight;     // which way: a swipe to the right dashes right
  int moveFrame;      // the frame whose end first shows the character elsewhere
};

class InputLatency : public testing::TestWithParam<Case>, public scenetest::SceneProbe {
 public:
  df::Engine& engine() override { return sim_->engine(); }

 protected:
  // Runs the case with a snapshot after every watched frame, labelled by that frame.
  void play(const Case& c) {
    // A line at (f - 0.5) / 60 s applies at the start of frame f; a snapshot shows what frame f - 1 left.
    auto at = [](int frame) { return std::to_string((frame - 0.5) / 60); };
    std::string script = "0 set GameController.startWait 1000\n";  // no hazards: only the input moves it
    script += at(kInputFrame) + " " + c.input + "\n";
    for (int f = kInputFrame - 1; f < kInputFrame + kWatched; ++f)
      script += at(f + 1) + " snapshot " + std::to_string(f) + "\n";
    SimOptions options;
    options.seconds = (kInputFrame + kWatched + 2) / 60.0;
    options.prefs = {{"tutv2", 1}, {"firstStart", 1}};
    Script parsed;
    std::string error = Script::parse(script, gameRegistry(), parsed);
    ASSERT_EQ(error, "");
    sim_ = std::make_unique<Simulation>(options, gameRegistry(), parsed,
                                        [this](const std::string& line) { record(line); });
    ASSERT_EQ(sim_->run(), 0) << sim_->error();
  }
  scenetest::Json after(int frame) const {
    for (const scenetest::Json& j : trace())
      if (j.value("ev", "") == "snapshot" && j.value("label", "") == std::to_string(frame)) return j["state"];
    ADD_FAILURE() << "no snapshot after frame " << frame;
    return scenetest::Json::object();
  }

 private:
  std::unique_ptr<Simulation> sim_;
};

TEST_P(InputLatency, TheCharacterAnswersInTheFirstFrameTheGameAllows) {
  const Case& c = GetParam();
  play(c);
  const float startX = after(kInputFrame - 1)["Bird.position"][0].get<float>();
  std::optional<int> dash, move;
  for (int f = kInputFrame - 1; f < kInputFrame + kWatched; ++f) {
    scenetest::Json state = after(f);
    if (!dash && state[c.dashRight ? "Bird.dashedRP" : "Bird.dashedLP"].get<bool>()) dash = f;
    if (!move && state["Bird.position"][0].get<float>() != startX) move = f;
  }
  if (c.dashFrame < 0)
    EXPECT_FALSE(dash) << "a dash at frame " << *dash;
  else
    EXPECT_EQ(dash.value_or(-1), c.dashFrame) << "the frame that starts the dash";
  EXPECT_EQ(move.value_or(-1), c.moveFrame) << "the frame that moves the character";
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputLatency,
                         testing::Values(Case{"Swipe", "swipe 400", kInputFrame + 1, true, kInputFrame + 2},
                                         Case{"SwipeLeft", "swipe -400", kInputFrame + 1, false, kInputFrame + 2},
                                         Case{"DashKey", "key x down", kInputFrame + 1, true, kInputFrame + 2},
                                         Case{"DashButton", "key pad-left-shoulder down", kInputFrame + 1, false,
                                              kInputFrame + 2},
                                         Case{"Tilt", "tilt 1", -1, false, kInputFrame + 1}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deepfall
