#pragma once

#include <string>
#include <vector>

#include "hazards/leveldata/RockGroupIndex.h"
#include "hazards/leveldata/SpawnGroup.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace deepfall {

class GameController;

// The recorded rock groups: picks a group of the current biome and places its rocks one by one.
//
// Hand-shake with the wave spawner: a rock wave sets `spawning` and waits until it is false again;
// it then moves on when `groupSpawning` is true, or raises `spawning` once more while the group
// plays. `HazSpawnHandler` clears `spawning` after every entry it examines and sets `groupSpawning`
// when the group is done. Every request is answered: when there are no recorded rocks (the level
// data was missing or bad, or the list is empty) the handler ends the wave in the step that took
// the request, by clearing `spawning` and setting `groupSpawning`, so the spawner moves on at its
// next check instead of waiting for ever.
class JsonData : public df::Component {
 public:
  explicit JsonData(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "JsonData"; }
  const df::FieldTable& fields() const override;

  // Back in the rocky cave after a biome change, every wait of a group is this much shorter.
  static constexpr float kEasyWaitCut = 0.23f;

  // Loads the level data, then starts the group handler.
  void onStart() override;

  // Takes the run's current speed ramp and the biome's minimum-speed correction.
  void SetSpeedOverall();
  // Chooses the level for `levelDupe` and draws the group to play.
  void SpecifyLevelDupe();
  // Runs for the whole game scene: waits for a request, plays one group, and again.
  df::Sequence HazSpawnHandler();

  // Recording new groups (a developer's tool; nothing in the game opens a window). One window
  // lasts 6 game seconds; every rock reported meanwhile joins the current group, and the whole
  // list is written to `path` after each.
  df::Sequence SpawnGateCountdown();
  // A rock has passed: its x, speed, size and level. Recorded only while a window is open.
  void SaveData(float xpos, float speed, float size, float lvl);

  bool turnOff = false;
  bool spawning = false;
  bool groupSpawning = false;
  int levelDupe = 0;
  int levelDupeAgain = 0;

 private:
  int randGroup = 0;

 public:
  std::vector<float> timeChips;

 private:
  int idT = 0;
  int numberOfTimeEntries = 0;

 public:
  float timeBetweenP = 0;
  float xposP = 0;
  float speedP = 0;
  float speedEdited = 0;
  float sizeP = 0;
  float overallSpeedSet = 0;
  float minSpeedJsonAdjustor = 0;
  GameController* gm = nullptr;

  // Recording: the window, the group and rock numbers given to new entries, and the recorded wait.
  bool counting = false;

 private:
  bool go = false;

 public:
  int groupId = 0;

 private:
  int id = 1;

 public:
  float timeHold = 0;
  float timer = 0;

  // The level data: where the recorder writes, the text as loaded, and every recorded rock.
  std::string path;
  std::string contentsRead;
  SpawnGroup groups;

 protected:
  // Asks the wave spawner to place the current entry's rock or side spike.
  virtual void placeEntry(bool isSpike);

 private:
  // Reads "lvl1" into `groups`; bad or missing data leaves the list empty and says why in the log.
  void loadLevelData();

  RockGroupIndex rockIndex_;  // where each group's entries sit in `groups`
};

}  // namespace deepfall
