// The level text reader: any text reads without fault, every problem is one line, and what it keeps
// is playable and comes back unchanged when written and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "hazards/leveldata/LevelLimits.h"
#include "hazards/leveldata/LevelText.h"

namespace {

// Exact comparison with no tolerance, so a number that the writer rounds counts as a changed
// entry.
bool same(const deepfall::RockSpawnData& a, const deepfall::RockSpawnData& b) {
  return a.idLevel == b.idLevel && a.idGroup == b.idGroup && a.idRock == b.idRock && a.timeBetween == b.timeBetween &&
         a.xpos == b.xpos && a.speed == b.speed && a.size == b.size;
}

// Both ends of each range are allowed. The limits come from LevelLimits, so the check follows them
// when they change.
bool placeable(const deepfall::RockSpawnData& r) {
  using L = deepfall::LevelLimits;
  return r.timeBetween >= L::kLowestTimeBetween && r.timeBetween <= L::kHighestTimeBetween &&
         r.xpos >= L::kLowestXpos && r.xpos <= L::kHighestXpos && r.speed >= L::kLowestSpeed &&
         r.speed <= L::kHighestSpeed && r.size >= L::kLowestSize && r.size <= L::kHighestSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using deepfall::LevelText;
  LevelText::Result read = LevelText::read(std::string_view(reinterpret_cast<const char*>(data), size));
  // Problems are expected for arbitrary input; what matters here is that each describes itself in
  // one line.
  for (const LevelText::Problem& p : read.problems) requireOneLine(p.describe(), "a level problem");
  require(read.entryPositions.size() == read.data.groups.rocks.size(), "an entry without its place");
  for (const deepfall::RockSpawnData& r : read.data.groups.rocks) require(placeable(r), "a kept entry out of bounds");

  // Writes what the first read kept. Even when that read reported problems, the second must report
  // none, because refused entries are no longer in the data.
  LevelText::Result again = LevelText::read(LevelText::write(read.data));
  require(again.problems.empty(), "the written text does not read back");
  // The sizes must match before the loop, which uses one index for both lists.
  require(again.data.groups.rocks.size() == read.data.groups.rocks.size(), "entries lost on the way back");
  for (std::size_t i = 0; i < again.data.groups.rocks.size(); ++i)
    require(same(again.data.groups.rocks[i], read.data.groups.rocks[i]), "an entry changed on the way back");
  return 0;
}
