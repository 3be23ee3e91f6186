#pragma once

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/Sequence.h"

namespace deepfall {

class Bird;
class GameController;

// Places coins during the run, and the tutorial's coins.
class CoinSpawner : public df::Component {
 public:
  explicit CoinSpawner(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "CoinSpawner"; }
  const df::FieldTable& fields() const override;

  void onStart() override;

  // The tutorial's collecting step asks for its coins; only the first call counts.
  void Tut();
  df::Sequence SpawnCoins();
  df::Sequence TutCoins();

  df::Template coinB;
  GameController* gm = nullptr;
  Bird* bd = nullptr;
  bool tuting = false;
};

}  // namespace deepfall
