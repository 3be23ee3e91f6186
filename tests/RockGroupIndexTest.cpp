// The rock-group index finds a group's entries in the flat list as a walk over the whole list
// would, after appends from the recorder and after the list is put back whole.
#include <gtest/gtest.h>

#include <vector>

#include "hazards/leveldata/RockGroupIndex.h"

namespace {

using deepfall::RockGroupIndex;
using deepfall::RockSpawnData;

RockSpawnData entry(int level, int group) { return {level, group, 0, 0.5f, 0, 10, 1}; }

// Every index of (level, group) from the start, as the index gives them one after another.
std::vector<std::size_t> walk(RockGroupIndex& index, const std::vector<RockSpawnData>& rocks, int level, int group) {
  std::vector<std::size_t> at;
  for (std::size_t i = index.next(rocks, level, group, 0); i < rocks.size(); i = index.next(rocks, level, group, i + 1))
    at.push_back(i);
  return at;
}

TEST(RockGroupIndex, FindsAGroupsEntriesWhereverTheySitAndFollowsTheList) {
  std::vector<RockSpawnData> rocks{entry(1, 0), entry(2, 0), entry(1, 1), entry(1, 0), entry(2, 0)};
  RockGroupIndex index;
  EXPECT_EQ(walk(index, rocks, 1, 0), (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(walk(index, rocks, 2, 0), (std::vector<std::size_t>{1, 4}));
  EXPECT_EQ(index.next(rocks, 1, 1, 3), rocks.size()) << "past the group's last entry";
  EXPECT_EQ(walk(index, rocks, 9, 9), std::vector<std::size_t>{}) << "a group the level does not have";

  // The recorder appends, to a group asked for before and to one that did not exist.
  rocks.reserve(16);
  rocks.push_back(entry(1, 0));
  rocks.push_back(entry(9, 9));
  EXPECT_EQ(walk(index, rocks, 1, 0), (std::vector<std::size_t>{0, 3, 5}));
  EXPECT_EQ(walk(index, rocks, 9, 9), std::vector<std::size_t>{6});

  // A level loaded in the list's place, shorter or of the same length, is indexed afresh.
  rocks = {entry(2, 0), entry(1, 0)};
  EXPECT_EQ(walk(index, rocks, 1, 0), std::vector<std::size_t>{1});
  std::vector<RockSpawnData> other{entry(1, 0), entry(1, 0)};
  rocks.swap(other);
  EXPECT_EQ(walk(index, rocks, 1, 0), (std::vector<std::size_t>{0, 1}));
  rocks.assign({entry(3, 0), entry(1, 0)});  // the same length, in the same place
  EXPECT_EQ(walk(index, rocks, 1, 0), std::vector<std::size_t>{1});
}

}  // namespace
