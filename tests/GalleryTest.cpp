// The gallery's fixed scripts, run in the simulator at the moments the gallery takes its pictures:
// each screen shows what its name says.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/driver/Script.h"
#include "app/simulator/SimDriver.h"
#include "app/window/Gallery.h"
#include "scenes/GameRegistry.h"

namespace deepfall {
namespace {

using Json = nlohmann::json;

// A biome's screen shows the character falling through it where it falls, not the end menu over it.
bool alive(const Json& s) { return s["Bird.PlayerDead"] == false && s["Bird.position"][1] < -2.0; }

// What each screen must show, read from the state the picture is taken of.
const std::map<std::string, std::function<bool(const Json&)>>& expectations() {
  // Built on the first call and shared afterwards. The keys must match the shot names in
  // galleryRuns() letter for letter, since the test looks a picture up by its name. Each check
  // gets a const Json, and [] on a const object needs the key to be there, so a field renamed in
  // the snapshot has to be renamed here too.
  static const std::map<std::string, std::function<bool(const Json&)>> table = {
      {"main-menu", [](const Json& s) { return s["scene"] == 0 && s["SettingsMenu.TouchStopperBg"] == true; }},
      {"main-menu-buttons", [](const Json& s) { return s["scene"] == 0 && s["SettingsMenu.TouchStopperBg"] == false; }},
      {"tutorial-1-rock", [](const Json& s) { return s["GameController.stepOne"] == true && s["count.Hazard1"] == 1; }},
      {"tutorial-1-tick", [](const Json& s) { return s["GameController.tick"] == true; }},
      {"tutorial-2-dash", [](const Json& s) { return s["GameController.SwipeArrow"] == true; }},
      {"tutorial-3-hold", [](const Json& s) { return s["GameController.HoldForSpeed"] == true; }},
      {"tutorial-4-collect", [](const Json& s) { return s["GameController.Collect"] == true; }},
      {"tutorial-5-power", [](const Json& s) { return s["GameController.DoubleForPower"] == true; }},
      {"tutorial-go", [](const Json& s) { return s["GameController.Go"] == true; }},
      {"biome-1-cave", [](const Json& s) { return alive(s) && s["GameController.scene"] == 1; }},
      {"biome-2-dirt", [](const Json& s) { return alive(s) && s["GameController.scene"] == 2; }},
      {"biome-3-lava", [](const Json& s) { return alive(s) && s["GameController.scene"] == 3; }},
      {"biome-4-hell-red", [](const Json& s) { return alive(s) && s["GameController.scene"] == 4; }},
      {"biome-5-hell-green", [](const Json& s) { return alive(s) && s["GameController.scene"] == 5; }},
      {"biome-change", [](const Json& s) { return s["GameController.recentScene"] == true; }},
      {"smash-flash", [](const Json& s) { return s["Bird.freezeVoosh"] == true; }},
      {"smash", [](const Json& s) { return s["PowerBar.smash"] == true; }},
      {"revive-offer", [](const Json& s) { return s["Bird.reviveButton"] == true; }},
      {"end-menu-after-revive",
       [](const Json& s) { return s["Bird.PlayerDead"] == true && s["Bird.reviveStrike"] == false; }},
      {"pause",
       [](const Json& s) { return s["PauseMenu.GameIsPaused"] == true && s["PauseMenu.menuHolderObj"] == true; }},
      {"settings",
       [](const Json& s) {
         // The panel being open is not enough: the picture has to catch the effects level at 8 and
         // the screen waiting for the key for "Dash left".
         return s["SettingsScreen.panel"] == true && s["SettingsScreen.effectsLevel"] == 8 &&
                s["SettingsScreen.choosingKeyFor"] == "Dash left";
       }},
      {"new-best", [](const Json& s) { return s["Bird.highScoreReached"] == true; }},
      {"end-menu", [](const Json& s) { return s["Bird.PlayerDead"] == true && s["DeathMenu.downButton"] == false; }},
  };
  return table;
}

// Plays each gallery run once, with a snapshot command added at every picture's time, and then
// judges the recorded states against the table.
TEST(Gallery, EveryScreenShowsWhatItsNameSays) {
  int checked = 0;
  for (const GalleryRun& run : galleryRuns()) {
    std::string script = run.script;
    double last = 0;
    for (const auto& [t, name] : run.shots) {
      // A shot at 2.5 named pause becomes the line "2.500000 snapshot pause". The name doubles as
      // the label by which the state is found again below.
      script += std::to_string(t) + " snapshot " + name + "\n";
      last = std::max(last, t);
    }
    SimOptions options;
    options.scene = run.scene;
    options.prefs = run.prefs;
    // Half a second past the latest shot, so that the run does not end before its last snapshot is
    // taken.
    options.seconds = last + 0.5;
    Script parsed;
    ASSERT_EQ(Script::parse(script, gameRegistry(), parsed), "");
    std::map<std::string, Json> shots;
    // The callback stores into shots by reference, so shots is declared first and outlives the
    // simulation. Of the lines it is handed, it keeps just the snapshots, filed by label.
    Simulation sim(options, gameRegistry(), parsed, [&](const std::string& line) {
      Json j = Json::parse(line);
      if (j.value("ev", "") == "snapshot") shots[j["label"]] = j["state"];
    });
    ASSERT_EQ(sim.run(), 0) << sim.error();
    for (const auto& [t, name] : run.shots) {
      if (name == "opening-first-frame" || name == "tutorial-1-dodge") continue;  // the opening's first moments
      auto expected = expectations().find(name);
      ASSERT_NE(expected, expectations().end()) << name << " has no expectation";
      // Asked before shots[name] is used, because [] on a map would insert a null state for a
      // picture that was never taken.
      ASSERT_TRUE(shots.count(name)) << name;
      EXPECT_TRUE(expected->second(shots[name])) << name;
      ++checked;
    }
  }
  // Works in the other direction: an expectation whose shot has gone from the gallery leaves the
  // count short of the table's 23 entries.
  EXPECT_EQ(checked, static_cast<int>(expectations().size()));
}

}  // namespace
}  // namespace deepfall
