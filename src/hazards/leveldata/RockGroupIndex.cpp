#include "hazards/leveldata/RockGroupIndex.h"

#include <algorithm>

namespace deepfall {

void RockGroupIndex::catchUp(const std::vector<RockSpawnData>& rocks) {
  // A list put in the place of the old one, or moved by an append, is indexed afresh.
  if (rocks.data() != list_ || rocks.size() < indexed_) {
    entries_.clear();
    indexed_ = 0;
    last_ = nullptr;
  }
  for (; indexed_ < rocks.size(); ++indexed_) {
    const RockSpawnData& r = rocks[indexed_];
    entries_[{r.idLevel, r.idGroup}].push_back(static_cast<std::uint32_t>(indexed_));
  }
  list_ = rocks.data();
}

std::size_t RockGroupIndex::next(const std::vector<RockSpawnData>& rocks, int level, int group, std::size_t from) {
  catchUp(rocks);
  std::pair<int, int> key{level, group};
  if (!last_ || key != lastKey_) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return rocks.size();
    lastKey_ = key;
    last_ = &it->second;
  }
  auto at = std::lower_bound(last_->begin(), last_->end(), from);
  if (at == last_->end()) return rocks.size();
  // A list written over in its own place, at the same length, is caught by the entry it points at.
  if (const RockSpawnData& r = rocks[*at]; r.idLevel != level || r.idGroup != group) {
    list_ = nullptr;
    return next(rocks, level, group, from);
  }
  return *at;
}

}  // namespace deepfall
