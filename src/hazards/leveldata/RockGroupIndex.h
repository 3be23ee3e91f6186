#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "hazards/leveldata/RockSpawnData.h"

namespace deepfall {

// Where each group's entries sit in the flat list of recorded rocks, so that playing a group visits
// its own entries instead of walking the whole list every frame. The list is only ever appended to
// (the recorder) or replaced whole (a level load): appended entries are taken in when next asked,
// and a list that was replaced (moved, shortened, or written over so that an entry found is not of
// the group asked for) is indexed afresh.
class RockGroupIndex {
 public:
  // The first entry of group (`level`, `group`) at or after `from`, or `rocks.size()` when none.
  std::size_t next(const std::vector<RockSpawnData>& rocks, int level, int group, std::size_t from);

 private:
  void catchUp(const std::vector<RockSpawnData>& rocks);

  std::map<std::pair<int, int>, std::vector<std::uint32_t>> entries_;
  const RockSpawnData* list_ = nullptr;  // the list last indexed, to notice one put in its place
  std::size_t indexed_ = 0;
  // The group asked for last, which is asked for again and again while it plays.
  std::pair<int, int> lastKey_{};
  const std::vector<std::uint32_t>* last_ = nullptr;
};

}  // namespace deepfall
