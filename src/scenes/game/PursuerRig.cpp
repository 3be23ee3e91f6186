#include "scenes/game/PursuerRig.h"

#include "gameflow/Tags.h"
#include "hazards/DestroyHazardBox.h"
#include "hazards/shake.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "scenes/GameTuning.h"
#include "scenes/SceneKit.h"

namespace deepfall {

PursuerRig buildPursuerRig(df::Scene& s, PauseMenu& pause) {
  df::GameObject& pursuerParent = kit::object(s, "PursuerHolder", nullptr, tuning::kPursuerParent);
  df::GameObject& pursuerObj = kit::object(s, "shake", &pursuerParent, {3, tuning::kPursuerStartHeight, 0});
  pursuerObj.add<df::Rigidbody2D>(df::BodyType::Kinematic);
  auto& pursuer = pursuerObj.add<shake>();
  df::GameObject& rock = kit::object(s, "rock", &pursuerObj);
  // The boulder rolls in front of the rubble it drives; the rubble is what kills, drawn as far as
  // its contact reaches, across the shaft and past both walls.
  kit::drawn(rock, "pursuerRock", tuning::kHazardOrder + 1, {3, 3, 1});
  df::GameObject& lethal = kit::object(s, "lethalContact", &pursuerObj, {}, true, tag::kLethal);
  lethal.add<df::BoxCollider2D>(tuning::kPursuerLethalSize);
  kit::drawn(lethal, "pursuerCrust", tuning::kHazardOrder);
  df::GameObject& destroyer = kit::object(s, "hazardDestroyer", &pursuerObj, {0, -1.5f, 0}, false);
  destroyer.add<df::BoxCollider2D>(df::Vec2{6, 1}).isTrigger = true;
  destroyer.add<DestroyHazardBox>();
  pursuer.rock = &rock;
  pursuer.speed = tuning::kPursuerExtraDescent;
  pursuer.rotSpeed = tuning::kPursuerSpin;
  pursuer.pause = &pause;
  return {pursuer};
}

}  // namespace deepfall
