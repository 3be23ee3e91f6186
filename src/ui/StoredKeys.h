#pragma once

#include <array>
#include <cstddef>

#include "platform/input/KeyGestures.h"
#include "platform/services/AdService.h"
#include "ui/SettingsScreen.h"

namespace deepfall {

// Every key the game keeps in the preference store: its own, the settings screen's and the
// advertising service's entry. A session starts from at most these, so a replay that claims more
// stored values is no real one.
inline constexpr std::array<const char*, 23> kStoredKeys = {
    "Highscore",
    "NotSafeScreen",
    "tutv2",
    "firstStart",
    "playedOnce",
    "adReplay",
    "volM",
    "volS",
    "neverShowRate",
    "rateDelay",
    "firstStartCounter",
    "gameAppearedOnce",
    "appearOnceFailsafe",
    "PolicyPopup2",
    "gameToMenu",
    "2ndTry",
    "vemoFail",
    SettingsScreen::kMusicCutKey,
    SettingsScreen::kEffectsCutKey,
    SettingsScreen::kFullscreenKey,
    SettingsScreen::kReducedMotionKey,
    SettingsScreen::kReducedFlashesKey,
    df::AdService::kAgeKey,
};
// With the keyboard's key chosen for each action (SettingsScreen::keyPreference).
inline constexpr std::size_t kMostStoredValues = kStoredKeys.size() + df::KeyGestures::kBoundCount;

}  // namespace deepfall
