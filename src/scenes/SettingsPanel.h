#pragma once

#include <functional>

namespace df {
class GameObject;
class Scene;
}  // namespace df

namespace deepfall {

class SettingsScreen;

// The settings screen of `screen`, hidden under `parent` until its opener is pressed: drawn over
// everything made before it (so it is built last), with a backdrop that takes every touch that
// misses its controls. `click` plays with each press (the menu's click sound), or is empty.
void buildSettingsScreen(df::Scene& s, SettingsScreen& screen, df::GameObject& parent, std::function<void()> click);

}  // namespace deepfall
