#include "hazards/leveldata/JsonData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "gameflow/GameController.h"
#include "hazards/leveldata/DrawnLevel.h"
#include "hazards/leveldata/LevelText.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/services/Resources.h"
#include "platform/storage/StoredFile.h"

namespace deepfall {

namespace {

// Game seconds a recording window stays open.
constexpr double kRecordingWindow = 6;

// The app's read-only data files; the level text ships among them.
constexpr const char* kDataFilesFolder = "assets";
constexpr const char* kLevelAsset = "lvl1";

}  // namespace

void JsonData::onStart() {
  // The data file's place is worked out first, but the game reads, and the recorder writes, the asset name.
  path = std::string(kDataFilesFolder) + "/lvl1.json";
  path = kLevelAsset;
  loadLevelData();
  start(HazSpawnHandler());
}

void JsonData::loadLevelData() {
  const std::string where = std::string("Level data \"") + kLevelAsset + "\": ";
  const char* outcome = "; no recorded rock waves will play";
  std::optional<std::string> text = engine().resources().text(kLevelAsset);
  if (!text) {
    engine().log().write(where + "the text asset is missing" + outcome);
    return;
  }
  contentsRead = std::move(*text);
  LevelText::Result read = LevelText::read(contentsRead);
  bool entriesOnly = true;
  for (const LevelText::Problem& p : read.problems) entriesOnly = entriesOnly && p.entryOnly;
  if (!entriesOnly) {
    std::string line = where + read.problems.front().describe();
    if (std::size_t more = read.problems.size() - 1; more > 0)
      line += " (and " + std::to_string(more) + (more == 1 ? " more problem)" : " more problems)");
    engine().log().write(line + outcome);
    return;
  }
  // A badly written entry costs only itself: the recorded waves of every good one still play.
  for (const LevelText::Problem& p : read.problems)
    engine().log().write(where + p.describe() + "; that entry is left out");
  groups = std::move(read.data.groups);
  // Room for the waits of the largest group, so that no group takes memory when it starts.
  std::map<std::pair<int, int>, std::size_t> sizes;
  std::size_t largest = 0;
  for (const RockSpawnData& r : groups.rocks) largest = std::max(largest, ++sizes[{r.idLevel, r.idGroup}]);
  timeChips.reserve(largest);
}

void JsonData::placeEntry(bool isSpike) { gm->BigBoySettings(isSpike); }

df::Sequence JsonData::HazSpawnHandler() {
  for (;;) {
    if (turnOff) {
      co_await df::nextFrame();
      co_return;
    }
    SetSpeedOverall();
    SpecifyLevelDupe();
    co_await df::waitUntil([this] { return spawning; });

    // The index finds the group's own entries, so that playing it never walks the whole list.
    const std::size_t none = groups.rocks.size();
    for (std::size_t i = rockIndex_.next(groups.rocks, levelDupeAgain, randGroup, 0); i < none;
         i = rockIndex_.next(groups.rocks, levelDupeAgain, randGroup, i + 1))
      timeChips.push_back(groups.rocks[i].timeBetween);
    idT = 1;
    numberOfTimeEntries = static_cast<int>(timeChips.size());

    // By index, with a copy of each entry: the recorder may append to the list while a rock waits.
    // The level and group are read afresh after every wait: a biome change may pick new ones
    // mid-group. Every entry looked at clears the hand-shake flags, those of other groups that the
    // index passes over too, so passing over some clears them as well.
    for (std::size_t from = 0;;) {
      const std::size_t i = rockIndex_.next(groups.rocks, levelDupeAgain, randGroup, from);
      if (i == groups.rocks.size()) break;
      if (i > from) {
        spawning = false;
        groupSpawning = false;
      }
      const RockSpawnData r = groups.rocks[i];
      // The wait index stays inside `timeChips` unless someone has written the counters by hand.
      const bool inRange = idT >= 0 && static_cast<std::size_t>(idT) < timeChips.size();
      if (numberOfTimeEntries != 1 && inRange) {
        timeBetweenP = timeChips[static_cast<std::size_t>(idT)];
        if (gm->easyScene1 && gm->scene == 1) timeBetweenP -= kEasyWaitCut;
        xposP = r.xpos;
        speedP = r.speed - minSpeedJsonAdjustor + overallSpeedSet;
        speedEdited = speedP;
        sizeP = r.size;
        placeEntry(sizeP == 0);
        co_await df::waitSeconds(timeBetweenP);
        --numberOfTimeEntries;
        ++idT;
      }
      spawning = false;
      groupSpawning = false;
      from = i + 1;
    }
    groupSpawning = true;
    // Already false after any entry; this answers the request when there are no entries at all.
    spawning = false;
    timeChips.clear();
  }
}

df::Sequence JsonData::SpawnGateCountdown() {
  if (counting) {
    co_await df::nextFrame();
    co_return;
  }
  go = false;
  counting = true;
  co_await df::waitSeconds(kRecordingWindow);
  counting = false;
  engine().log().write("Recording Stop");
  go = true;
  ++groupId;
  id = 0;
}

void JsonData::SaveData(float xpos, float speed, float size, float lvl) {
  engine().log().write("rockPass");
  if (!counting) return;
  // A level number must be a whole number once rounded; anything else cannot become an entry.
  const float rounded = std::nearbyint(lvl);  // halves go to the even neighbour
  if (!(rounded >= static_cast<float>(std::numeric_limits<int>::min()) &&
        rounded < static_cast<float>(std::numeric_limits<int>::max()))) {
    std::ostringstream shown;
    shown << lvl;
    engine().log().write("Recorded rock not kept: level " + shown.str() + " is not a level number");
    return;
  }
  const int level = static_cast<int>(rounded);
  groups.rocks.push_back({level, groupId, id, timeHold, xpos, speed, size});
  ++id;
  timer = 0;
  // The whole list, old entries first, replaces the file's content.
  JsonWrapper wrapper{groups};
  if (std::string problem = df::storedfile::writeAtomically(path, LevelText::write(wrapper)); !problem.empty())
    engine().log().write("Recorded rocks not written to \"" + path + "\": " + problem);
}

void JsonData::SetSpeedOverall() {
  overallSpeedSet = gm->speedIncrementer;
  if (gm->scene < 3)
    minSpeedJsonAdjustor = 5.5f;
  else if (gm->scene <= 5)
    minSpeedJsonAdjustor = 6.5f;
}

void JsonData::SpecifyLevelDupe() {
  df::Random& random = engine().random();
  // Each biome has its recorded levels; the hell with red light has two, at even odds.
  if (levelDupe <= 1) {
    levelDupeAgain = 1;
  } else if (levelDupe == 2) {
    levelDupeAgain = 6;
  } else if (levelDupe == 3) {
    levelDupeAgain = 2;
  } else if (levelDupe == 4) {
    levelDupeAgain = random.range(1, 3) == 1 ? 3 : 4;
  } else if (levelDupe == 5) {
    levelDupeAgain = 7;
  } else {
    return;
  }
  randGroup = random.range(0, drawnGroupCount(levelDupeAgain));
}

const df::FieldTable& JsonData::fields() const {
  static const df::FieldTable table{
      {"turnOff", &JsonData::turnOff},
      {"spawning", &JsonData::spawning},
      {"groupSpawning", &JsonData::groupSpawning},
      {"levelDupe", &JsonData::levelDupe},
      {"levelDupeAgain", &JsonData::levelDupeAgain},
      {"randGroup", &JsonData::randGroup},
      {"idT", &JsonData::idT},
      {"numberOfTimeEntries", &JsonData::numberOfTimeEntries},
      {"timeBetweenP", &JsonData::timeBetweenP},
      {"xposP", &JsonData::xposP},
      {"speedP", &JsonData::speedP},
      {"speedEdited", &JsonData::speedEdited},
      {"sizeP", &JsonData::sizeP},
      {"overallSpeedSet", &JsonData::overallSpeedSet},
      {"minSpeedJsonAdjustor", &JsonData::minSpeedJsonAdjustor},
      {"counting", &JsonData::counting},
      {"go", &JsonData::go},
      {"groupId", &JsonData::groupId},
      {"id", &JsonData::id},
      {"timeHold", &JsonData::timeHold},
      {"timer", &JsonData::timer},
      // The loaded text itself stays out of snapshots: it is the whole level file.
      {"path", &JsonData::path},
      {"gm", &JsonData::gm},
  };
  return table;
}

}  // namespace deepfall
