/*
 * The R key starts a sequence that holds `recording` true until its wait ends; the same flag
 * blocks a second window meanwhile.
 */
#include "hazards/leveldata/SpawnRecorderScript.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace deepfall {

thread_local int SpawnRecorderScript::aliveCountE1 = 0;

void SpawnRecorderScript::onUpdate() {
  if (engine().input().keyDown("r") && !recording) start(RecordTime());
}

df::Sequence SpawnRecorderScript::RecordTime() {
  // A direct call during an open window ends after a frame without extending it.
  if (recording) {
    co_await df::nextFrame();
    co_return;
  }
  recording = true;
  co_await df::waitSeconds(kWindow);
  recording = false;
}

void SpawnRecorderScript::SaveRockData(float, float, float) {}

const df::FieldTable& SpawnRecorderScript::fields() const {
  // Built once for all instances: it holds member pointers, not values.
  static const df::FieldTable table{
      {"recording", &SpawnRecorderScript::recording},
  };
  return table;
}

}  // namespace deepfall
