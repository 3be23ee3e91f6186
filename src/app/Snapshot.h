#pragma once

#include <string>

#include "platform/Engine.h"
#include "platform/Trace.h"

namespace deepfall {

// The state of a run as one flat object under snapshot names: "Class.field" for every field of
// each live component that is the only live one of its class, static fields (their table names
// them "Class.field" itself), the clocks, the camera, the bird, the shake, the counts
// of tagged objects, the scene and the stored preferences. Reading it changes nothing.
df::Json snapshotState(df::Engine& engine);

// Writes `value` into the plain field that the snapshot shows as `name`: a field of a live
// single-instance component or a static field. Returns "" or what is wrong.
std::string writeField(df::Engine& engine, const std::string& name, const std::string& value);

}  // namespace deepfall
