#include "scenery/echoEffect.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace deepfall {

namespace {
// Game seconds an afterimage stays.
constexpr double kEchoLife = 1;
}  // namespace

// One afterimage each interval while enabled; after a pause in the trail the first comes at once.
void echoEffect::onUpdate() {
  if (timeBtwSpawns > 0) {
    timeBtwSpawns -= time().deltaTime;
    return;
  }
  df::GameObject& image = scene().instantiate(echo, transform().position(), 0);
  timeBtwSpawns = startTimeBtwSpawns;
  scene().destroy(image, kEchoLife);
}

const df::FieldTable& echoEffect::fields() const {
  static const df::FieldTable table{
      {"timeBtwSpawns", &echoEffect::timeBtwSpawns},
      {"startTimeBtwSpawns", &echoEffect::startTimeBtwSpawns},
      {"echo", &echoEffect::echo},
  };
  return table;
}

}  // namespace deepfall
