#include "hazards/CameraShaker.h"

namespace deepfall {

void CameraShaker::describe(df::FieldList& f) {
  f.add("cameraInitialPosition", cameraInitialPosition);
  f.add("shakeMagnitude", shakeMagnitude);
  f.add("shakeTime", shakeTime);
}

}  // namespace deepfall
