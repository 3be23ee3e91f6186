#pragma once

#include <climits>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/storage/PreferenceStore.h"

namespace df {
class TextLabel;
}

namespace deepfall {

class Bird;

// The run's distance: the internal score that paces the biomes and the metres shown.
class Score : public df::Component {
 public:
  explicit Score(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "Score"; }
  const df::FieldTable& fields() const override;

  void onCreate() override;
  void onUpdate() override;

  // Both distances grow by this much per second at the start of a run.
  static constexpr float kBaseRate = 2.3f;

  void SubmitScore() {}
  void UpdateLeader() {}

  float score = 0;
  float scoreDupe = 0;
  float scoreDupeMulti = kBaseRate;
  df::TextLabel* scoreText = nullptr;
  Bird* bs = nullptr;
  df::TextLabel* highscoreText = nullptr;
  int hsint = 0;
  int soulDupe = 0;
  int soulReal = 0;
  df::GameObject* altHolder = nullptr;
  df::GameObject* normHolder = nullptr;
  df::GameObject* scoreTextObj = nullptr;
  df::GameObject* highscoreTextObj = nullptr;

 private:
  df::PreferenceStore::Key tutorialDone_{"tutv2"};
  // The label and metres last written, and the label's change count just after.
  const df::TextLabel* shownOn_ = nullptr;
  int shownMetres_ = INT_MIN;
  std::uint32_t shownChanges_ = 0;
};

}  // namespace deepfall
