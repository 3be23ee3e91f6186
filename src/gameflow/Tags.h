#pragma once

#include <string_view>

#include "platform/core/GameObject.h"

// The game's object tags, and the one name an object is found by. Hazards made from templates
// find the character, the run controller and the level data by tag; the character finds the
// ground strip by name.
namespace deepfall::tag {

constexpr const char* kUntagged = "Untagged";
constexpr const char* kPlayer = "Player";
constexpr const char* kGameController = "GameController";
constexpr const char* kRecorder = "Recorder";
constexpr const char* kRock = "Hazard1";
constexpr const char* kSpikeWall = "Wall Ob";
constexpr const char* kSideSpike = "Hazard";
constexpr const char* kLethal = "Hazard2";
constexpr const char* kHurting = "Hazard3";
constexpr const char* kCoin = "Bronze Coin";
constexpr const char* kHeart = "Heart";
constexpr const char* kScareZone = "whooshCol";
constexpr const char* kFlagpole = "Flagpole";
constexpr const char* kRockyBackground = "bgrocky";
constexpr const char* kSoulEffect = "Soul Effect";

// Every tag of the game, for the engine's tag list and the snapshot's counts.
constexpr const char* kAll[] = {kPlayer,    kGameController, kRecorder,        kRock,      kSpikeWall,
                                kSideSpike, kLethal,         kHurting,         kCoin,      kHeart,
                                kScareZone, kFlagpole,       kRockyBackground, kSoulEffect};

// The hazards that hurt the character on contact, and that the clean-up area hands back.
constexpr const char* kHurtingHazards[] = {kSideSpike, kRock, kHurting, kSpikeWall};

inline bool isHurtingHazard(const df::GameObject& o) {
  for (const char* t : kHurtingHazards)
    if (o.compareTag(t)) return true;
  return false;
}

}  // namespace deepfall::tag

namespace deepfall {
// The ground strip's name.
constexpr const char* kGroundName = "Ground";
}  // namespace deepfall
