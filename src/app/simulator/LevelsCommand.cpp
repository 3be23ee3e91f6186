/*
 * Checks a level file against the table of drawn levels, or prints as JSON the measurements that
 * check relies on. A check reads the file, sorts its entries by level and group, and gathers the
 * problems into one list of lines per kind before printing them. Groups are tested for having
 * enough entries, for rocks that rise and for room to pass. The exit status is 0 for a playable
 * file, 1 for one that is not, and 2 for wrong usage or a file that cannot be read.
 */
#include "app/simulator/LevelsCommand.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <ostream>
#include <sstream>
#include <utility>

#include "hazards/leveldata/DrawnLevel.h"
#include "hazards/leveldata/JsonData.h"
#include "hazards/leveldata/LevelText.h"
#include "platform/core/SafeText.h"
#include "platform/core/Trace.h"
#include "platform/storage/StoredFile.h"
#include "scenes/GameTuning.h"

namespace deepfall {

namespace {

constexpr const char* kUsage = "usage: deepfall levels check FILE | deepfall levels rules";
// Lines listed per kind of problem before the rest is only counted.
constexpr std::size_t kListed = 20;
// The speed ramp only grows during a run; its value at the start is the lowest a rock meets.
constexpr float kRampAtStart = 0;

std::string where(const LevelText::Position& p) {
  return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column);
}

// "3, 7-9, 40-122"
std::string ranges(const std::vector<int>& sorted) {
  // Needs ascending numbers without repeats, since a run grows only while the next number is
  // exactly one higher. For 3, 7, 8, 9 the first pass writes "3", the second stretches j from 7 to
  // 9 and writes "7-9".
  std::string text;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(sorted[i]);
    if (j > i) text += "-" + std::to_string(sorted[j]);
    i = j + 1;
  }
  return text;
}

// The heading gives the full count even when the list is cut: 25 lines show as "25", then 20 of
// them, then "... and 5 more".
void listSection(std::ostream& out, const std::string& title, const std::vector<std::string>& lines) {
  out << title << ": " << (lines.empty() ? "none" : std::to_string(lines.size())) << '\n';
  for (std::size_t i = 0; i < lines.size() && i < kListed; ++i) out << "  " << lines[i] << '\n';
  if (lines.size() > kListed) out << "  ... and " << lines.size() - kListed << " more\n";
}

// Stream formatting keeps six significant digits and drops trailing zeros, so 0.55f reads "0.55"
// where std::to_string would give "0.550000".
std::string number(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// How far a side spike reaches to either side of where it is placed, turned sideways.
constexpr float kSideSpikeReach = tuning::kSideSpikeHalfLength * tuning::kSideSpikeScale;

// The widest free stretch across the shaft that a group leaves, over every band of its placed
// objects that meet the character together, with every wait shortened by `cut`. Objects are the
// game's colliders: a rock of size s is a circle of 0.55 s, a side spike reaches 0.6 to each side.
float narrowestPassage(const std::vector<const RockSpawnData*>& placed, const DrawnLevel& level, float cut) {
  // Each object's time is the sum of the waits before it. The first one's own wait is ignored, as
  // only the distances between objects matter, and a cut longer than a wait leaves zero, so the
  // order never reverses.
  std::vector<float> times;
  float t = 0;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (i > 0) t += std::max(0.0f, placed[i]->timeBetween - cut);
    times.push_back(t);
  }
  // Starts at the full width of the shaft, which is also the answer when nothing is placed.
  float narrowest = tuning::kShaftRight - tuning::kShaftLeft;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const float rising = placed[i]->speed - level.minSpeedJsonAdjustor;
    std::vector<std::pair<float, float>> near;
    for (std::size_t j = 0; j < placed.size(); ++j) {
      // Time apart times the rising speed of object i gives the distance between the two. Object i
      // is compared with itself as well, at distance 0, so its own width counts in its band.
      if (std::abs(times[j] - times[i]) * rising >= tuning::kMeetBand) continue;
      const RockSpawnData& r = *placed[j];
      if (r.size == 0 && !level.sideSpikes) continue;  // a rock of scale 0 takes no room
      const float reach = r.size == 0 ? kSideSpikeReach : tuning::kRockRadius * r.size;
      near.push_back({r.xpos - reach, r.xpos + reach});
    }
    std::sort(near.begin(), near.end());
    // Sweeps the sorted spans from left to right, with edge as the furthest point covered so far.
    // In a shaft from -3 to 3, spans -2..0, -1.5..-1 and 1.5..2 leave gaps of 1, 1.5 and, at the
    // right wall, 1, so widest is 1.5. Taking the larger edge matters: moving it back to -1 after
    // the second span would report a gap of 2.5 through the first.
    float edge = tuning::kShaftLeft, widest = 0;
    for (const auto& [lo, hi] : near) {
      widest = std::max(widest, lo - edge);
      edge = std::max(edge, hi);
    }
    widest = std::max(widest, tuning::kShaftRight - edge);
    narrowest = std::min(narrowest, widest);
  }
  return narrowest;
}

int rules(std::ostream& out) {
  // Goes through the short text form because widening a float directly would print its rounding
  // error: 0.55f would come out as 0.550000011920929.
  auto exact = [](float v) { return std::stod(number(v)); };
  df::Json levels = df::Json::array();
  for (const DrawnLevel& l : kDrawnLevels)
    levels.push_back({{"idLevel", l.idLevel},
                      {"groups", l.groupCount},
                      {"speedAdjustor", exact(l.minSpeedJsonAdjustor)},
                      {"sideSpikes", l.sideSpikes},
                      {"biome", l.biome}});
  df::Json rules = {{"shaft", {exact(tuning::kShaftLeft), exact(tuning::kShaftRight)}},
                    {"rockRadius", exact(tuning::kRockRadius)},
                    {"sideSpikeReach", exact(kSideSpikeReach)},
                    {"gap", exact(tuning::kPassGap)},
                    {"band", exact(tuning::kMeetBand)},
                    {"easyWaitCut", {{"idLevel", kDrawnLevels[0].idLevel}, {"cut", exact(JsonData::kEasyWaitCut)}}},
                    {"levels", levels}};
  out << rules.dump(2) << '\n';
  return 0;
}

int check(const std::string& file, std::ostream& out, std::ostream& err) {
  using Status = df::storedfile::ReadResult::Status;
  const df::storedfile::ReadResult input = df::storedfile::readWhole(file);
  if (input.status != Status::ok) {
    err << "deepfall levels check: \"" << df::safetext::printable(file) << "\" "
        << (input.status == Status::missing ? "does not exist" : input.problem) << '\n';
    return 2;
  }
  const LevelText::Result read = LevelText::read(input.content);
  // A reference into read, which has to outlive it and the pointers taken from it further down.
  const std::vector<RockSpawnData>& rocks = read.data.groups.rocks;
  out << df::safetext::printable(file) << ": ";
  if (!read.isJson) {
    out << "not level data\n  " << read.problems.front().describe() << "\nnot playable\n";
    return 1;
  }
  out << rocks.size() << " well-formed entries\n";

  // Entries of each group in list order, as the handler walks them.
  std::map<std::pair<int, int>, std::vector<std::size_t>> byGroup;
  // Indices are kept rather than copies, because the same index finds the entry's place in the
  // file through entryPositions.
  std::map<int, std::size_t> perLevel;
  for (std::size_t i = 0; i < rocks.size(); ++i) {
    byGroup[{rocks[i].idLevel, rocks[i].idGroup}].push_back(i);
    ++perLevel[rocks[i].idLevel];
  }

  out << "entries per level:\n";
  for (const DrawnLevel& level : kDrawnLevels) {
    // Looking up a level with no entries adds it with a count of 0. The next loop passes over it,
    // as it lists only levels without drawn groups.
    out << "  level " << level.idLevel << " (" << level.biome << "): " << perLevel[level.idLevel]
        << " entries, groups 0-" << level.groupCount - 1 << " drawn\n";
  }
  for (const auto& [id, count] : perLevel) {
    if (drawnGroupCount(id) == 0) out << "  level " << id << ": " << count << " entries, never played\n";
  }

  // One entry is not enough: with the last giving only the final wait, nothing would be placed.
  // The group numbers are collected in ascending order, as ranges() needs.
  std::vector<std::string> shortGroups;
  for (const DrawnLevel& level : kDrawnLevels) {
    std::vector<int> missing;
    for (int g = 0; g < level.groupCount; ++g) {
      auto it = byGroup.find({level.idLevel, g});
      if (it == byGroup.end() || it->second.size() < 2) missing.push_back(g);
    }
    if (!missing.empty()) shortGroups.push_back("level " + std::to_string(level.idLevel) + ": " + ranges(missing));
  }

  std::vector<std::string> malformed;
  for (const LevelText::Problem& p : read.problems) malformed.push_back(p.describe());

  // Only placed entries rise: every entry of a group but its last, which only gives the final wait.
  std::vector<std::string> sinking, strayRequests;
  for (const DrawnLevel& level : kDrawnLevels) {
    for (int g = 0; g < level.groupCount; ++g) {
      auto it = byGroup.find({level.idLevel, g});
      if (it == byGroup.end()) continue;
      const std::vector<std::size_t>& entries = it->second;
      // Adding to k instead of subtracting from the unsigned size keeps the bound from wrapping
      // around.
      for (std::size_t k = 0; k + 1 < entries.size(); ++k) {
        const RockSpawnData& r = rocks[entries[k]];
        const std::string at = where(read.entryPositions[entries[k]]) + ": level " + std::to_string(level.idLevel) +
                               " group " + std::to_string(g);
        // Where side spikes exist, size 0 asks for one, so the speed test for rocks does not
        // apply. Elsewhere the entry is noted and still has its speed tested.
        if (r.size == 0 && level.sideSpikes) continue;
        if (r.size == 0) strayRequests.push_back(at + ": a size-0 entry is placed as a rock of scale 0 here");
        // A speed of 2.5 against an adjustor of 3 gives -0.5 and is listed; equal values give 0,
        // which is listed too, since the rock would stand still.
        const float rises = r.speed - level.minSpeedJsonAdjustor + kRampAtStart;
        if (rises <= 0)
          sinking.push_back(at + ": speed " + number(r.speed) + " - " + number(level.minSpeedJsonAdjustor) + " = " +
                            number(rises));
      }
    }
  }

  // Every group leaves the promised room, also with the shorter waits of a return to the rocky cave.
  std::vector<std::string> narrow;
  for (const DrawnLevel& level : kDrawnLevels) {
    // Only the first level in the table has its waits shortened; for the others the cut is 0 and
    // both measurements below agree.
    const float cut = level.idLevel == kDrawnLevels[0].idLevel ? JsonData::kEasyWaitCut : 0.0f;
    for (int g = 0; g < level.groupCount; ++g) {
      auto it = byGroup.find({level.idLevel, g});
      // Groups this short are already reported above and place nothing to measure.
      if (it == byGroup.end() || it->second.size() < 2) continue;
      std::vector<const RockSpawnData*> placed;
      for (std::size_t k = 0; k + 1 < it->second.size(); ++k) placed.push_back(&rocks[it->second[k]]);
      // The tighter of the two timings decides, and room exactly equal to the promised gap passes.
      const float room = std::min(narrowestPassage(placed, level, 0), narrowestPassage(placed, level, cut));
      if (room < tuning::kPassGap)
        narrow.push_back(where(read.entryPositions[it->second.front()]) + ": level " + std::to_string(level.idLevel) +
                         " group " + std::to_string(g) + ": " + number(room) + " wide");
    }
  }

  listSection(out, "drawn groups with fewer than two entries", shortGroups);
  listSection(out, "malformed entries", malformed);
  listSection(out, "placed rocks that would not rise at the start of a run", sinking);
  listSection(out, "groups that leave less than " + number(tuning::kPassGap) + " of room to pass", narrow);
  if (!strayRequests.empty()) listSection(out, "note: side-spike requests outside the hell biomes", strayRequests);

  // Stray side-spike requests are left out of the sum: they are printed as a note and do not make
  // a file unplayable.
  const std::size_t problems = shortGroups.size() + malformed.size() + sinking.size() + narrow.size();
  if (problems == 0) {
    out << "playable\n";
    return 0;
  }
  out << "not playable\n";
  return 1;
}

}  // namespace

// The arguments start after the word "levels". Extra words after "rules", or "check" without a
// file, end in the usage message and status 2.
int runLevelsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "rules") return rules(out);
  if (args.size() != 2 || args[0] != "check") {
    err << "deepfall levels: " << kUsage << '\n';
    return 2;
  }
  return check(args[1], out, err);
}

}  // namespace deepfall
