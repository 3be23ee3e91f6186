// How soon the character answers each input, in frames after the frame that receives it.
// - A swipe (down in frame N, up in N + 1) and a dash key or button (the same flick) start the
//   dash in frame N + 1; the character moves in the physics step of N + 2, which runs before that
//   frame's updates.
// - A tilt is read in frame N's update and applied at the next physics step: the character moves
//   in frame N + 1. The game's steering is computed each frame and applied at each physics step,
//   and the physics step comes first in a frame, so that is the soonest it can be.
#include <gtest/gtest.h>

#include <string>

#include "InputEffect.h"

namespace deepfall {
namespace {

struct Case {
  const char* name;
  const char* input;  // a script command
  int dash;           // frames to the dash's start; -1: no dash
  bool right;         // a swipe to the right dashes right
  int move;           // frames to the first move
};

class InputLatency : public testing::TestWithParam<Case> {};

TEST_P(InputLatency, TheCharacterAnswersInTheFirstFrameTheGameAllows) {
  const Case& c = GetParam();
  InputEffect effect = inputEffect(c.input);
  ASSERT_EQ(effect.error, "");
  EXPECT_EQ(effect.dash, c.dash) << "frames to the dash";
  EXPECT_EQ(effect.right, c.right) << "the dash's side";
  EXPECT_EQ(effect.move, c.move) << "frames to the move";
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputLatency,
                         testing::Values(Case{"SwipeRight", "swipe 400", 1, true, 2},
                                         Case{"SwipeLeft", "swipe -400", 1, false, 2},
                                         Case{"DashKey", "key x down", 1, true, 2},
                                         Case{"DashButton", "key pad-left-shoulder down", 1, false, 2},
                                         Case{"Tilt", "tilt 1", -1, false, 1}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deepfall
