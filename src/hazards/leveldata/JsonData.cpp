#include "hazards/leveldata/JsonData.h"

#include "gameflow/GameController.h"
#include "platform/Engine.h"
#include "platform/Random.h"

namespace deepfall {

void JsonData::SetSpeedOverall() {
  if (!gm) return;
  overallSpeedSet = gm->speedIncrementer;
  if (gm->scene < 3)
    minSpeedJsonAdjustor = 5.5f;
  else if (gm->scene <= 5)
    minSpeedJsonAdjustor = 6.5f;
}

void JsonData::SpecifyLevelDupe() {
  df::Random& random = engine().random();
  // Each biome has its recorded levels and the number of groups in each.
  if (levelDupe <= 1) {
    levelDupeAgain = 1;
    randGroup = random.range(0, 123);
  } else if (levelDupe == 2) {
    levelDupeAgain = 6;
    randGroup = random.range(0, 76);
  } else if (levelDupe == 3) {
    levelDupeAgain = 2;
    randGroup = random.range(0, 75);
  } else if (levelDupe == 4) {
    if (random.range(1, 3) == 1) {
      levelDupeAgain = 3;
      randGroup = random.range(0, 75);
    } else {
      levelDupeAgain = 4;
      randGroup = random.range(0, 110);
    }
  } else if (levelDupe == 5) {
    levelDupeAgain = 7;
    randGroup = random.range(0, 72);
  }
}

void JsonData::describe(df::FieldList& f) {
  f.add("turnOff", turnOff);
  f.add("spawning", spawning);
  f.add("groupSpawning", groupSpawning);
  f.add("levelDupe", levelDupe);
  f.add("levelDupeAgain", levelDupeAgain);
  f.add("randGroup", randGroup);
  f.add("idT", idT);
  f.add("numberOfTimeEntries", numberOfTimeEntries);
  f.add("timeBetweenP", timeBetweenP);
  f.add("xposP", xposP);
  f.add("speedP", speedP);
  f.add("speedEdited", speedEdited);
  f.add("sizeP", sizeP);
  f.add("overallSpeedSet", overallSpeedSet);
  f.add("minSpeedJsonAdjustor", minSpeedJsonAdjustor);
}

}  // namespace deepfall
