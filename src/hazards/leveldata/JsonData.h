#pragma once

#include <vector>

#include "platform/Component.h"

namespace deepfall {

class GameController;

// The recorded rock groups: picks a group of the current biome and places its rocks one by one.
class JsonData : public df::Component {
 public:
  explicit JsonData(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "JsonData"; }
  void describe(df::FieldList& f) override;

  // Takes the run's current speed ramp and the biome's minimum-speed correction.
  void SetSpeedOverall();
  // Chooses the level for `levelDupe` and draws the group to play.
  void SpecifyLevelDupe();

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
};

}  // namespace deepfall
