#include "scenery/echoEffect.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Transform.h"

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
  if (!echo) {
    engine().log().write("echoEffect on '" + gameObject().name() + "': no echo template set");
    setEnabled(false);
    return;
  }
  df::GameObject& image = scene().instantiate(echo, transform().position(), 0);
  timeBtwSpawns = startTimeBtwSpawns;
  scene().destroy(image, kEchoLife);
}

void echoEffect::describe(df::FieldList& f) {
  f.add("timeBtwSpawns", timeBtwSpawns);
  f.add("startTimeBtwSpawns", startTimeBtwSpawns);
}

}  // namespace deepfall
