#pragma once

#include <array>

#include "platform/AdService.h"

namespace deepfall {

// Every key the game keeps in the preference store, and the advertising service's own entry. A
// session starts from at most these, so a replay that claims more stored values is no real one.
inline constexpr std::array<const char*, 18> kStoredKeys = {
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
    df::AdService::kAgeKey,
};

}  // namespace deepfall
