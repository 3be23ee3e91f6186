#pragma once

#include "hazards/CameraShaker.h"
#include "platform/core/Math.h"

// The game scene's settings, in one place: the scene, its templates, the level tools and the tests
// read them from here. World units: the shaft is 6 wide, from x -3 to 3, so that the coins, the
// free orbs and the spike walls, which come at fixed world x around 0, come up its middle; y grows
// upward. Interface positions are pixels of the 1080x1920 reference screen from its centre.
namespace deepfall::tuning {

constexpr float kShaftLeft = -3;
constexpr float kShaftMiddle = 0;
constexpr float kShaftRight = 3;
// The camera hangs under a holder at the shaft's left wall, in the same frame as the character, so
// that its rest position (local x 2.97) looks down the middle of the shaft; the shake returns it
// there. It rests at world y -6.2: from its start size to its widest it shows y -12.7..0.3 up to
// -13.7..1.3.
constexpr df::Vec3 kCameraHolder{kShaftLeft, 0, 0};
constexpr df::Vec3 kCameraRest = CameraShaker::kRestPosition;
constexpr float kCameraStartSize = 6.5f;
// The character's height in the world: a unit above the coins' entry (y -3.5), so that rising coins
// reach it at once, and 2.8 below the top of the narrowest view, so that most of the view shows
// what comes up from below.
constexpr float kPlayerY = -2.5f;
// The character's parent: local x 0..6 spans the shaft; the character starts in its middle.
constexpr df::Vec3 kPlayerParent{kShaftLeft, kPlayerY, 0};
constexpr df::Vec3 kPlayerStart{3, 0, 0};
// Tilt sensitivity: a full sideways tilt crosses the shaft in half a second.
constexpr float kMovespeed = 12;
// The camera widens from its start size to 7.5 over about a minute of play.
constexpr float kZoomRate = 0.017f;
constexpr float kHoldTimerStart = 0;
// The pursuer's parent sits 8 below the character, so that its rock, coming down from its resting
// height (16, world y 5.5, above the top of the widest view), reaches the character after it has
// fallen 6.25, and after a hit (12.4, world y 1.9) it hangs 2.65 above that point, at the top edge
// of the view; its final descent (to -7, world y -17.5) runs through the character and out of the
// bottom of the view. Its x puts the rock (local x 3) over the shaft's middle.
constexpr df::Vec3 kPursuerParent{kShaftLeft, kPlayerY - 8, 0};
constexpr float kPursuerStartHeight = 16;
constexpr float kPursuerExtraDescent = 0.002f;
constexpr float kPursuerSpin = 2;
// Its lethal edge reaches as deep as the rock, 1.3 under its centre, and spans the shaft with a
// margin past both walls: a character pressed against a wall is still caught by the death strike.
constexpr df::Vec2 kPursuerLethalSize{kShaftRight - kShaftLeft + 1, 2.6f};
// Hazards enter below the bottom of the widest view.
constexpr float kSpawnHeight = -15;
// The first wave comes two seconds after a start; rock waves by default.
constexpr float kStartWait = 2;
constexpr int kHazardCount = 1;
constexpr int kHazType = 1;
// Ground scroll speed grows slowly; spike walls start at 6 units per second; rocks keep their recorded speed.
constexpr float kSpikeSpeedMulti = 0.004f;
constexpr float kSecondSpikeSpeedMulti = 6;
constexpr float kSpeedIncrementer = 0;
constexpr float kOverallMultiplier = 1;
// The meter starts empty.
constexpr float kMaxPower = 0;
// A collected coin fades while it flies in (game seconds; it is removed after 1 s).
constexpr float kCoinFade = 0.9f;
// The white flash fades over the smash's freeze: 0.05 game seconds are a real second there.
constexpr float kWhiteFlashFade = 0.05f;
constexpr float kWhiteFlashPeak = 0.6f;
// With reduced flashes (the settings screen) the white flash never covers the screen with more than
// this dim wash, and a flash begun within a third of a real second of the last one stays dark, so
// that there are never more than three a second.
constexpr float kReducedFlashPeak = 0.2f;
constexpr double kReducedFlashGap = 1.0 / 3;
// The ready meter's glow flashes twice a second and the bar breathes once a second.
constexpr float kReadyFlashPeriod = 0.5f;
constexpr float kReadyPulsePeriod = 1;
constexpr float kReadyPulseGrowth = 0.08f;
// Afterimages of a dash, ten a second, each gone within a fifth of a second.
constexpr float kEchoInterval = 0.1f;
constexpr float kEchoAlpha = 0.28f;
constexpr float kEchoFade = 0.2f;
// The joint only catches the character if something pushes it far from its place in the shaft.
constexpr float kJointSlack = 4;
// Its anchor sits this far above the character's line: the joint keeps a tiny least length, which
// would stop a character crossing the shaft's middle straight through an anchor on its line.
constexpr float kJointLift = 1;
// Pool sizes: enough rocks for the busiest recorded group, a burst of walls, a few spikes and souls.
constexpr int kPooledRocks = 12;
constexpr int kPooledWalls = 6;
constexpr int kPooledSideSpikes = 4;
constexpr int kPooledSouls = 4;
// The end-of-run menu's rate prompt opens the game's own store page.
constexpr const char* kStoreLink = "https://play.google.com/store/apps/details?id=com.deepfall.game";
// The menu's score pops in, then the exits appear, so that a tap meant for the run does not restart.
constexpr float kMenuOpenLength = 1.5f;
constexpr float kMenuPopLength = 0.3f;
// A background leaves and the rocky cave comes back over one game second.
constexpr float kBackgroundFade = 1;
// Backgrounds cover the view from behind it; the character's effects stand where it starts.
constexpr df::Vec3 kScreenCover{9, 8, 1};
constexpr df::Vec3 kBehindView{kShaftMiddle, -6, 0};
constexpr df::Vec3 kAtPlayer{kShaftMiddle, kPlayerY, 0};

// Sorting orders: backgrounds behind the ground, behind hazards, behind the character.
constexpr int kBackOrder = -10;
constexpr int kGroundOrder = -5;
constexpr int kHazardOrder = 0;
constexpr int kPlayerOrder = 5;

// The hazards. Where the spike walls' and flagpole's own numbers put their start, in the hazards' frame.
constexpr float kFrameSpawnY = -3.8f;
// A rock of scale 1 is this wide: the recorded sizes (mostly 0.4 to 1.5, at most 4) make rocks from
// a pebble to most of the shaft's width. Its collider's radius, per unit of scale, sits a little
// inside the picture, so that grazes are fair.
constexpr float kRockSpan = 1.2f;
constexpr float kRockRadius = 0.55f;
// A spike wall spans far past both shaft walls; its opening, 1.5 wide, runs from 0.4 left to 1.1
// right of its origin, so that origins from -2.9 to 2.2 put the opening inside the shaft (x -3 to
// 3) and the snap points (-2.8 and 2.2) put it flush against the left or the right shaft wall,
// with room for the character just inside that wall.
constexpr float kWallHalfSpan = 16;
constexpr float kGapLeft = -0.4f;
constexpr float kGapRight = 1.1f;
constexpr float kWallHalfThickness = 0.3f;
// A side spike is 1.2 times its drawn size; turned sideways by the spawner, its point and its base
// reach half its length, 0.5, to either side of where it is placed.
constexpr float kSideSpikeScale = 1.2f;
constexpr float kSideSpikeHalfLength = 0.5f;
constexpr float kSideSpikeHalfBase = 0.4f;
// The tutorial rock comes up the middle of the shaft.
constexpr df::Vec3 kTutorialRockAt{0, -3, 0};
constexpr float kTutorialRockLifetime = 15;
// Its holder makes it 2.5 times the size of the rocks before the first biome: a rock as wide as the character.
constexpr float kTutorialRockGrowth = 2.5f;
// Step one's hint comes as soon as the opening's lock is over, six seconds before its rock: time to
// read it and to try the steering before the rock is there.
constexpr float kDodgeHintAfter = 2;
// From above the widest view (its top is at y 1.3) and the pursuer's highest reach (about 5.5) far
// up: the ramps have no bound, and a hazard that moves further in one frame than the area is tall
// would pass it unseen.
constexpr float kCleanUpBottom = 8;
constexpr df::Vec2 kCleanUpSize{44, 400};
// An explosion's debris grows and fades over the first second.
constexpr float kBurstLength = 1;

// The room every recorded group leaves: in every band of objects close enough in height to meet
// the character together, a free gap across the shaft at least this wide (the character is 0.9
// wide; the rest is room to steer into the gap).
constexpr float kPassGap = 1.7f;
constexpr float kMeetBand = 1.5f;

}  // namespace deepfall::tuning
