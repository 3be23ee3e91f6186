#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Trace.h"

namespace deepfall {

// The state of a run as one flat object under snapshot names: "Class.field" for every field of
// each live component that is the only live one of its class, static fields (their table names
// them "Class.field" itself), the clocks, the camera, the bird, the shake, the counts
// of tagged objects, the scene and the stored preferences. Reading it changes nothing.
df::Json snapshotState(df::Engine& engine);

// The lists a walk over the state fills, kept from one walk to the next.
struct StateScratch {
  std::vector<std::string_view> classes;
  std::vector<std::pair<std::string_view, std::string_view>> names;  // class, object
  std::vector<std::pair<std::string_view, std::size_t>> tags;        // tag, its place in the game's list
  std::vector<std::vector<df::Vec2>> places;                         // by the tag's place
};

// The hash of the game state as a snapshot shows it, taken from the same walk without building the
// snapshot: every key and value that a snapshot holds goes into it, floats by their bits. A hasher
// kept by a recorder or a player takes no memory once its lists have grown.
class StateHasher {
 public:
  std::uint64_t operator()(df::Engine& engine);

 private:
  StateScratch scratch_;
};
std::uint64_t stateHash(df::Engine& engine);

// Writes `value` into the plain field that the snapshot shows as `name`: a field of a live
// single-instance component or a static field. Returns "" or what is wrong.
std::string writeField(df::Engine& engine, const std::string& name, const std::string& value);

}  // namespace deepfall
