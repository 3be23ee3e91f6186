#pragma once

#include <optional>
#include <string_view>

namespace df {

// Keyboard keys by where they sit, not by what their caps say: each key is named after the key at
// that place on a US layout ("z" is the key right of the left Shift, which an AZERTY keyboard
// labels W), and numbered by its USB HID usage, the number every keyboard reports for that place.
// The window names the keys it reads this way and a script's `key` lines use the same names, so
// the game's keys sit in the same place on any layout. Stored key bindings keep the number.
namespace keypositions {

// The usage number of a key position's name, or nothing for a name that is no keyboard key
// (a controller's buttons, say).
std::optional<int> usageOf(std::string_view name);
// The name of a usage number, or "" for one the game does not name.
std::string_view nameOf(int usage);
// What a player reads on the settings screen for a key: "Z", "Space", "Left".
std::string_view captionOf(std::string_view name);

}  // namespace keypositions

}  // namespace df
