#include "app/window/Gallery.h"

namespace deepfall {

namespace {

// A run past the tutorial, entered as a quick restart so that hazards come at once.
const std::vector<std::pair<std::string, int>> kQuickRun = {{"tutv2", 1}, {"firstStart", 1}};
// Hazards push the character about but never hurt it (until its next dash).
constexpr const char* kUnhurt = "0.2 set Bird.dashCool 1\n";

// A run that changes to `biome` soon after the first one begins. Its pictures are taken just after
// the change, before the rocks that the unhurt character is pushed about by carry it off the screen.
GalleryRun biomeRun(int biome, std::vector<std::pair<double, std::string>> shots) {
  std::string b = std::to_string(biome);
  return {1, kQuickRun,
          std::string(kUnhurt) + "5 set GameController.chosenScene " + b + "\n5 set GameController.sceneInterval 0\n",
          std::move(shots)};
}

}  // namespace

std::vector<GalleryRun> galleryRuns() {
  return {
      // The first start asks for consent over the menu; once accepted, the menu itself.
      {0, {{"ads.ageAnswered", 18}}, "", {{2.5, "main-menu"}}},
      {0, {{"ads.ageAnswered", 18}, {"PolicyPopup2", 1}}, "", {{2.5, "main-menu-buttons"}}},
      // The first game: dodge the rock, dash, hold, collect, then the smash that ends the tutorial.
      {1,
       {},
       "8.6 tilt 0.7\n9.3 tilt 0\n14 swipe 300\n14.4 tilt -0.5\n14.8 tilt 0\n19.5 hold down\n21.5 hold up\n"
       "27 set PowerBar.power 1\n29 tap 540 960\n29.2 tap 540 960\n",
       {{0, "opening-first-frame"},
        {6, "tutorial-1-dodge"},
        {9.2, "tutorial-1-rock"},
        {11.3, "tutorial-1-tick"},
        {13.3, "tutorial-2-dash"},
        {17.5, "tutorial-3-hold"},
        {24, "tutorial-4-collect"},
        {28, "tutorial-5-power"},
        {31.5, "tutorial-go"}}},
      {1,
       kQuickRun,
       std::string(kUnhurt) + "6 set PowerBar.power 1\n7 tap 540 960\n7.2 tap 540 960\n",
       {{5, "biome-1-cave"}, {7.35, "smash-flash"}, {10, "smash"}}},
      biomeRun(2, {{8.8, "biome-2-dirt"}}),
      biomeRun(3, {{8.2, "biome-change"}, {8.8, "biome-3-lava"}}),
      biomeRun(4, {{8.8, "biome-4-hell-red"}}),
      biomeRun(5, {{8.8, "biome-5-hell-green"}}),
      // A hurt character hit again: the revive offer; declined, the run ends.
      {1,
       {{"tutv2", 1}, {"firstStart", 1}, {"playedOnce", 1}, {"Highscore", 5}},
       "0.1 set Bird.strike 1\n",
       {{9.5, "revive-offer"}, {17, "end-menu-after-revive"}}},
      {1, kQuickRun, std::string(kUnhurt) + "4 call PauseMenu.Pause\n", {{4.5, "pause"}}},
      // The settings screen over the main menu, a volume turned down and a key being chosen.
      {0,
       {{"ads.ageAnswered", 18}, {"PolicyPopup2", 1}},
       "1 press settingsButton\n1.2 press effectsQuieter\n1.3 press effectsQuieter\n1.4 press keyDashLeftButton\n",
       {{2.5, "settings"}}},
      {1, {{"tutv2", 1}, {"playedOnce", 1}, {"Highscore", 20}}, "", {{9, "new-best"}, {21.5, "end-menu"}}},
  };
}

}  // namespace deepfall
