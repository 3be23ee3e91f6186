#include "scenes/GameScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "gameflow/GameController.h"
#include "hazards/CameraShaker.h"
#include "hazards/Coin.h"
#include "hazards/CoinSpawner.h"
#include "hazards/DestroyHazardBox.h"
#include "hazards/ObjectPooler.h"
#include "hazards/leveldata/JsonData.h"
#include "hazards/leveldata/SpawnRecorderScript.h"
#include "hazards/shake.h"
#include "platform/Animator.h"
#include "platform/AudioListener.h"
#include "platform/AudioSource.h"
#include "platform/BoxCollider2D.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/CircleCollider2D.h"
#include "platform/DistanceJoint2D.h"
#include "platform/Engine.h"
#include "platform/HoldButton.h"
#include "platform/Light.h"
#include "platform/ParticleSystem.h"
#include "platform/PolygonCollider2D.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/Scene.h"
#include "platform/ScrollingTexture.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/Toggle.h"
#include "platform/UIImage.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "scenery/Ground.h"
#include "scenery/ScriptPART.h"
#include "scenery/caveBgMovement.h"
#include "scenery/echoEffect.h"
#include "scenery/heartManScript.h"
#include "scenes/HazardTemplates.h"
#include "scenes/OpeningScenery.h"
#include "ui/ClickSound.h"
#include "ui/DeathMenu.h"
#include "ui/PauseMenu.h"
#include "ui/Score.h"

namespace deepfall {

namespace {

// The scene's settings. World units: the shaft is 6 wide, from x -3 to 3, so that the coins, the
// free orbs and the spike walls, which come at fixed world x around 0, come up its middle; y grows
// upward. Interface positions are pixels of the 1080x1920 reference screen from its centre.
namespace tuning {
constexpr float kShaftLeft = -3;
constexpr float kShaftMiddle = 0;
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
// The ready meter's glow flashes twice a second and the bar breathes once a second.
constexpr float kReadyFlashPeriod = 0.5f;
constexpr float kReadyPulsePeriod = 1;
constexpr float kReadyPulseGrowth = 0.08f;
// Afterimages of a dash, ten a second.
constexpr float kEchoInterval = 0.1f;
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
}  // namespace tuning

// Sorting orders: backgrounds behind the ground, behind hazards, behind the character.
constexpr int kBackOrder = -10;
constexpr int kGroundOrder = -5;
constexpr int kHazardOrder = 0;
constexpr int kPlayerOrder = 5;

df::GameObject& make(df::Scene& s, std::string name, df::GameObject* parent = nullptr, df::Vec3 at = {},
                     bool active = true, std::string tag = "Untagged") {
  df::GameObject& o = s.create(std::move(name), std::move(tag), parent);
  o.transform().localPosition = at;
  if (!active) o.setActive(false);
  return o;
}

df::SpriteRenderer& drawn(df::GameObject& o, const char* sprite, int order, df::Vec3 scale = {1, 1, 1}) {
  auto& r = o.add<df::SpriteRenderer>(o.scene().engine().resources().sprite(sprite));
  r.sortingOrder = order;
  o.transform().localScale = scale;
  return r;
}

df::TextLabel& label(df::GameObject& o, std::string text, int fontSize = 48) {
  auto& t = o.add<df::TextLabel>(std::move(text));
  t.fontSize = fontSize;
  return t;
}

df::UIImage& picture(df::GameObject& o, const char* sprite, df::Vec2 size) {
  auto& i = o.add<df::UIImage>(o.scene().engine().resources().sprite(sprite));
  i.size = size;
  return i;
}

df::AudioSource& sound(df::GameObject& o, const char* clip, const char* mixer = "SFX") {
  auto& a = o.add<df::AudioSource>(o.scene().engine().resources().clip(clip));
  a.output = &o.scene().engine().mixer(mixer);
  return a;
}

const df::AudioClip* clip(df::Scene& s, const std::string& name) { return s.engine().resources().clip(name); }

// Templates.

// A coin or a heart: a trigger area on a weightless body, so that a coin's push carries it up the
// shaft at 2 to 4 units a second; it fades once collected.
df::GameObject& pickup(df::Scene& s, const char* name, const char* tag, const char* sprite, df::GameObject* parent,
                       df::Vec3 at) {
  df::GameObject& o = make(s, name, parent, at, true, tag);
  auto& art = drawn(o, sprite, kHazardOrder, {0.6f, 0.6f, 1});
  auto& body = o.add<df::Rigidbody2D>(df::BodyType::Dynamic);
  body.setGravityScale(0);
  body.setFreezeRotation(true);
  o.add<df::CircleCollider2D>(0.4f).isTrigger = true;
  auto& fade = o.add<df::Animator>();
  fade.addState({.name = "shown"});
  fade.addState({.name = "fading", .length = tuning::kCoinFade, .animate = [&art](float t) {
                   art.color.a = 1 - t / tuning::kCoinFade;
                 }});
  fade.addTransition({.from = "shown", .to = "fading", .trigger = "FadeTrig"});
  auto& coin = o.add<Coin>();
  coin.FadeAnim = &fade;
  coin.rb = &body;
  return o;
}

df::Template orbsTemplate() {
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& root = make(s, "freeOrbs");
    // Three orbs across the shaft, a little apart in height; the group is made at x 0, the middle.
    pickup(s, "orb", "Bronze Coin", "orb", &root, {-1.5f, 0, 0});
    pickup(s, "orb", "Bronze Coin", "orb", &root, {0, -0.8f, 0});
    pickup(s, "orb", "Bronze Coin", "orb", &root, {1.5f, 0, 0});
    return root;
  };
}

df::Template coinTemplate(const char* name, const char* tag, const char* sprite) {
  return [=](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = pickup(s, name, tag, sprite, nullptr, {});
    // A heart left uncollected goes away by itself.
    if (std::string_view(tag) == "Heart") o.add<heartManScript>();
    return o;
  };
}

// The burst shown where the character gained a soul; it switches itself off.
df::Template soulTemplate() {
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = make(s, "soulEffect", nullptr, {}, true, "Soul Effect");
    auto& burst = o.add<df::ParticleSystem>();
    burst.main.startColor = {0.6f, 0.9f, 1, 1};
    burst.main.startSize = 0.3f;
    burst.emissionRate = 30;
    o.add<ScriptPART>();
    return o;
  };
}

df::Template echoTemplate() {
  return [](df::Scene& s) -> df::GameObject& {
    df::GameObject& o = make(s, "echo");
    drawn(o, "GRIMLET_SIDE_FINAL", kPlayerOrder - 1).color = {1, 1, 1, 0.4f};
    return o;
  };
}

// An effect's look: soft dots of one colour, `size` units across, `rate` a second (a burst's count).
df::ParticleSystem& effect(df::GameObject& o, df::Color colour = {1, 0.95f, 0.8f, 0.7f}, float size = 0.25f,
                           float rate = 20) {
  auto& p = o.add<df::ParticleSystem>();
  p.main.startColor = colour;
  p.main.startSize = size;
  p.emissionRate = rate;
  return p;
}

}  // namespace

void buildGameScene(df::Scene& s) {
  df::Engine& engine = s.engine();

  // Camera and light.
  df::GameObject& cameraHolder = make(s, "CameraHolder", nullptr, tuning::kCameraHolder);
  df::GameObject& cameraObj = make(s, "Main Camera", &cameraHolder, tuning::kCameraRest);
  auto& camera = cameraObj.add<df::Camera>();
  auto& listener = cameraObj.add<df::AudioListener>();
  camera.orthographicSize = tuning::kCameraStartSize;
  auto& shaker = cameraObj.add<CameraShaker>();
  shaker.mainCamera = &camera;
  df::GameObject& dirLight = make(s, "dirLight");
  dirLight.add<df::Light>();

  // The ground strip of the opening; the character looks it up by name, so it comes first.
  df::GameObject& groundObj = make(s, "Ground", nullptr, {tuning::kShaftMiddle, -11, 0});
  drawn(groundObj, "ground", kGroundOrder);  // 9 by 3 units
  groundObj.add<df::ScrollingTexture>();
  auto& ground = groundObj.add<Ground>();
  auto& groundAnim = groundObj.add<df::Animator>();

  // Backgrounds: each biome's picture scrolls; the opening's sky, clouds and dark overlay.
  const df::Vec3 screenCover{9, 8, 1};
  const df::Vec3 behindView{tuning::kShaftMiddle, -6, 0};
  df::GameObject& skybg = make(s, "skybg", nullptr, behindView, false);
  drawn(skybg, "skyBg", kBackOrder, screenCover);
  df::GameObject& Clouds = make(s, "Clouds", nullptr, {tuning::kShaftMiddle, -3, 0}, false);
  drawn(Clouds, "clouds", kBackOrder + 1, {6, 3, 1});
  df::GameObject& blackthing = make(s, "blackthing", nullptr, behindView, false);
  drawn(blackthing, "black", kBackOrder + 2, screenCover).color = {1, 1, 1, 0};
  df::GameObject& cavebgStartOnly = make(s, "cavebgStartOnly", nullptr, behindView, false);
  drawn(cavebgStartOnly, "caveBg", kBackOrder, screenCover);

  struct Biome {
    const char* name;
    const char* sprite;
    const char* tag;
  };
  const Biome biomes[] = {{"cavebg", "caveBg", "bgrocky"},
                          {"dirtbg", "dirtBg", "Untagged"},
                          {"lavabg", "lavaBg", "Untagged"},
                          {"hellbg", "hellBg", "Untagged"}};
  // The biome backgrounds share a parent; a biome change moves the incoming one to place 4, the
  // last, so that it lies over the others.
  df::GameObject& bgHolder = make(s, "bgHolder");
  df::GameObject* backgrounds[4] = {};
  caveBgMovement* movers[4] = {};
  df::Animator* exits[4] = {};
  for (int i = 0; i < 4; ++i) {
    df::GameObject& bg = make(s, biomes[i].name, &bgHolder, behindView, false, biomes[i].tag);
    df::SpriteRenderer& art = drawn(bg, biomes[i].sprite, kBackOrder, screenCover);
    auto& texture = bg.add<df::ScrollingTexture>();
    caveBgMovement& mover = bg.add<caveBgMovement>();
    mover.bgRend = &texture;
    mover.dirLight = &dirLight;
    movers[i] = &mover;
    // A leaving background fades out; at the end of its fade the incoming one is shown and this
    // one hidden. It is back in its shown state by the time a later change shows it again.
    auto& exit = bg.add<df::Animator>();
    exit.addState({.name = "shown", .animate = [&art](float) { art.color.a = 1; }});
    exit.addState({.name = "leaving",
                   .length = tuning::kBackgroundFade,
                   .animate = [&art](float t) { art.color.a = 1 - t / tuning::kBackgroundFade; },
                   .onEnd = [&mover] { mover.DisableWall(); }});
    exit.addTransition({.from = "shown", .to = "leaving", .trigger = i == 0 ? "ExitCaveTrig" : "caveTrig"});
    exit.addTransition({.from = "leaving", .to = "shown", .atEnd = true});
    if (i == 0) {
      // The rocky cave fades back in when a change returns to it.
      exit.addState({.name = "appearing", .length = tuning::kBackgroundFade, .animate = [&art](float t) {
                       art.color.a = t / tuning::kBackgroundFade;
                     }});
      exit.addTransition({.to = "appearing", .trigger = "AppearTrig"});
      exit.addTransition({.from = "appearing", .to = "shown", .atEnd = true});
    }
    exits[i] = &exit;
    backgrounds[i] = &bg;
  }
  // Effects of the character stand where it starts.
  const df::Vec3 atPlayer{tuning::kShaftMiddle, tuning::kPlayerY, 0};
  df::GameObject& CharFallLines = make(s, "CharFallLines", nullptr, atPlayer, false);
  drawn(CharFallLines, "fallLines", kPlayerOrder - 1, {3, 3, 1});

  // The opening from the menu and the restart's flash; they end by showing the rocky cave.
  buildOpening(s, {.sky = skybg,
                   .clouds = Clouds,
                   .black = blackthing,
                   .ground = groundObj,
                   .groundAnim = groundAnim,
                   .cave = *backgrounds[0],
                   .playerAt = atPlayer,
                   .playerSortingOrder = kPlayerOrder});

  // Sound sources of the character, each on its own object.
  df::GameObject& audio = make(s, "Audio");
  // Each source starts with the clip it plays most.
  auto& source2 = sound(make(s, "source2", &audio), "punch");
  auto& source3 = sound(make(s, "source3", &audio), "coin");
  auto& source4 = sound(make(s, "source4", &audio), "whoosh0");
  auto& source5 = sound(make(s, "source5", &audio), "heart");
  auto& source6 = sound(make(s, "source6", &audio), "airEffectSound");
  source6.loop = true;
  auto& sourceReviveBtn = sound(make(s, "sourceReviveBtn", &audio), "reviveButtonSound");
  df::GameObject& clickSoundObj = make(s, "ClickSound", &audio);
  auto& clicker = clickSoundObj.add<ClickSound>();
  clicker.clickSource = &sound(clickSoundObj, "clickClips0", "Master");
  clicker.clickClips = {clip(s, "clickClips0"), clip(s, "clickClips1")};
  // The run's music plays from the scene's start, through the mixer that the music switch mutes.
  auto& music = sound(make(s, "Music", &audio), "musicGame", "Music");
  music.loop = true;
  music.playOnAwake = true;

  // Interface.
  df::GameObject& canvas = make(s, "Canvas");
  df::GameObject& powerBarObj = make(s, "powerBar", &canvas, {-470, 0, 0});
  auto& powerBar = powerBarObj.add<PowerBar>();
  picture(powerBarObj, "powerBarFill", {40, 600});
  auto& pBarAnim = powerBarObj.add<df::Animator>();
  df::GameObject& rumble = make(s, "source", &powerBarObj);
  // The rumble sounds from the moment the smash switches it on.
  powerBar.source = &sound(rumble, "powerRumble");
  powerBar.source->loop = true;
  powerBar.source->playOnAwake = true;
  powerBar.source->setEnabled(false);
  // The smash's colour over the fill; invisible until a smash drains the meter.
  auto& smashImage = picture(make(s, "image", &powerBarObj), "powerBarFill", {40, 600});
  smashImage.color = {1, 0.8f, 0.3f, 0};
  powerBar.image = &smashImage;
  // The ready glow flashes while "flashPReadyBool" holds.
  df::GameObject& readyGlowObj = make(s, "pReadyFlashAnim", &powerBarObj);
  auto& readyGlow = picture(readyGlowObj, "powerBarGlow", {110, 680});
  readyGlow.color = {1, 1, 1, 0};
  auto& readyFlash = readyGlowObj.add<df::Animator>();
  readyFlash.addState({.name = "off", .animate = [&readyGlow](float) { readyGlow.color.a = 0; }});
  readyFlash.addState(
      {.name = "flashing", .length = tuning::kReadyFlashPeriod, .loop = true, .animate = [&readyGlow](float t) {
         readyGlow.color.a = 0.6f * std::abs(std::sin(3.14159265f * t / tuning::kReadyFlashPeriod));
       }});
  readyFlash.addTransition({.to = "flashing", .flag = "flashPReadyBool", .flagValue = true});
  readyFlash.addTransition({.to = "off", .flag = "flashPReadyBool", .flagValue = false});
  powerBar.pReadyFlashAnim = &readyFlash;
  // The bar breathes while "pulsePowerBarBool" holds.
  auto& readyPulse = make(s, "pReadyFlashBarAnim", &powerBarObj).add<df::Animator>();
  readyPulse.addState({.name = "still", .animate = [&powerBarObj](float) {
                         powerBarObj.transform().localScale = {1, 1, 1};
                       }});
  readyPulse.addState(
      {.name = "pulsing", .length = tuning::kReadyPulsePeriod, .loop = true, .animate = [&powerBarObj](float t) {
         float k = 1 + tuning::kReadyPulseGrowth * std::abs(std::sin(3.14159265f * t / tuning::kReadyPulsePeriod));
         powerBarObj.transform().localScale = {k, k, 1};
       }});
  readyPulse.addTransition({.to = "pulsing", .flag = "pulsePowerBarBool", .flagValue = true});
  readyPulse.addTransition({.to = "still", .flag = "pulsePowerBarBool", .flagValue = false});
  powerBar.pReadyFlashBarAnim = &readyPulse;
  // The ready effect: the glow sways while its animator runs and holds still once the smash drains.
  df::GameObject& voosh = make(s, "Voosh", &powerBarObj);
  auto& vooshAnim = voosh.add<df::Animator>();
  vooshAnim.addState(
      {.name = "sway", .length = tuning::kReadyPulsePeriod, .loop = true, .animate = [&readyGlowObj](float t) {
         readyGlowObj.transform().localPosition.y = 6 * std::sin(2 * 3.14159265f * t / tuning::kReadyPulsePeriod);
       }});
  vooshAnim.setEnabled(false);
  powerBar.Voosh = &voosh;
  powerBar.maxPower = tuning::kMaxPower;
  picture(make(s, "powerBarFrame", &powerBarObj), "powerBarFrame", {60, 620});
  df::GameObject& powerBarOnly = make(s, "powerBarOnly", &canvas, {-470, 0, 0});

  df::GameObject& normHolder = make(s, "normHolder", &canvas, {0, 860, 0});
  df::GameObject& altHolder = make(s, "altHolder", &canvas, {0, 800, 0}, false);
  df::GameObject& scoreTextObj = make(s, "scoreTextObj", &canvas, {0, 860, 0});
  auto& scoreText = label(scoreTextObj, "0 m", 64);
  df::GameObject& highscoreTextObj = make(s, "highscoreTextObj", &canvas, {0, 800, 0});
  auto& highscoreText = label(highscoreTextObj, "Best: 0", 36);
  df::GameObject& newScoreIngameTextObj = make(s, "newScoreIngameTextObj", &canvas, {0, 600, 0}, false);
  label(newScoreIngameTextObj, "New best!", 56);

  df::GameObject& pauseButton = make(s, "pauseButton", &canvas, {450, 860, 0});
  picture(pauseButton, "uiPause", {110, 110});
  df::GameObject& DashButtons = make(s, "DashButtons", &canvas);
  // The press-and-hold control covers the bottom of the screen.
  df::GameObject& downButton = make(s, "downButton", &DashButtons, {0, -760, 0});
  auto& hold = downButton.add<df::HoldButton>();
  picture(make(s, "holdArrows", &downButton, {0, 40, 0}), "uiHoldArrows", {120, 120}).color = {1, 1, 1, 0.45f};
  df::GameObject& enabledDashButton = make(s, "enabledDashButton", &DashButtons, {0, -760, 0});
  df::GameObject& downPowerButton = make(s, "downPowerButton", &DashButtons, {0, -760, 0});

  df::GameObject& pWhiteFlash = make(s, "pWhiteFlashAnim", &canvas);
  auto& whiteFlash = picture(pWhiteFlash, "whiteFlash", {1080, 1920});
  whiteFlash.color = {1, 1, 1, 0};
  auto& pWhiteFlashAnim = pWhiteFlash.add<df::Animator>();
  pWhiteFlashAnim.addState({.name = "clear"});
  pWhiteFlashAnim.addState({.name = "flash", .length = tuning::kWhiteFlashFade, .animate = [&whiteFlash](float t) {
                              whiteFlash.color.a = 1 - t / tuning::kWhiteFlashFade;
                            }});
  pWhiteFlashAnim.addTransition({.to = "flash", .trigger = "whiteLightTrig"});
  pWhiteFlashAnim.addTransition({.from = "flash", .to = "clear", .atEnd = true});
  df::GameObject& Skull = make(s, "Skull", &canvas, {380, 700, 0});
  df::GameObject& skullImg = make(s, "skullImg", &Skull, {}, false);
  picture(skullImg, "skull", {90, 90});
  auto& skullImgAnim = skullImg.add<df::Animator>();

  df::GameObject& tutAnimObj = make(s, "tutAnim", &canvas);
  auto& tutAnim = tutAnimObj.add<df::Animator>();
  // "TrigTut" makes the hints swell once, to draw the eye to the step.
  tutAnim.addState({.name = "still", .animate = [&tutAnimObj](float) { tutAnimObj.transform().localScale = {1, 1, 1}; }});
  tutAnim.addState({.name = "pulse", .length = 0.6f, .animate = [&tutAnimObj](float t) {
                      float k = 1 + 0.15f * std::sin(t / 0.6f * 3.14159265f);
                      tutAnimObj.transform().localScale = {k, k, 1};
                    }});
  tutAnim.addTransition({.to = "pulse", .trigger = "TrigTut"});
  tutAnim.addTransition({.from = "pulse", .to = "still", .atEnd = true});
  // Hints shown together stand apart: the marks above, the words in the middle, the press hint
  // just over the press-and-hold control.
  auto hint = [&](const char* name, const char* text, float y, df::Vec2 plate = {720, 120}) -> df::GameObject& {
    df::GameObject& o = make(s, name, &tutAnimObj, {0, y, 0}, false);
    picture(o, "uiHintPlate", plate);
    label(o, text);
    return o;
  };
  df::GameObject& tick = hint("tick", "\u2714", 420, {160, 140});
  df::GameObject& Cross = hint("Cross", "\u2716", 420, {160, 140});
  df::GameObject& Go = hint("Go", "Go!", 220, {320, 140});
  df::GameObject& SwipeArrow = hint("SwipeArrow", "\u2190  swipe  \u2192", 60, {560, 120});
  df::GameObject& pressScreenTut = hint("pressScreenTut", "Press here \u2193", -450, {520, 120});
  df::GameObject& TapDodgeTxt = hint("TapDodgeTxt", "Swipe to dodge", 220);
  df::GameObject& HoldForSpeed = hint("HoldForSpeed", "Hold for speed", 220);
  df::GameObject& Collect = hint("Collect", "Collect orbs", 220);
  df::GameObject& DoubleForPower = hint("DoubleForPower", "Double tap for power", 220);

  df::GameObject& reviveButton = make(s, "reviveButton", &canvas, {0, -200, 0}, false);
  picture(reviveButton, "reviveHeart", {340, 340});
  df::GameObject& reviveCountdownObj = make(s, "reviveCountdown", &reviveButton, {0, 220, 0});
  auto& reviveCountdown = label(reviveCountdownObj, "4", 96);
  df::GameObject& reviveButtonStopClickLayer = make(s, "reviveButtonStopClickLayer", &reviveButton);
  df::GameObject& reviveDeclineButton = make(s, "reviveDeclineButton", &reviveButton, {0, -260, 0});
  picture(reviveDeclineButton, "uiButton", {300, 120});
  label(reviveDeclineButton, "No thanks", 48);
  df::GameObject& blackBgObj = make(s, "blackBgObj", &canvas, {}, false);
  picture(blackBgObj, "black", {1080, 1920}).color = {1, 1, 1, 0.7f};

  // The pause screen is hidden until the game is paused.
  df::GameObject& pauseObj = make(s, "PauseMenu", &canvas, {}, false);
  auto& pause = pauseObj.add<PauseMenu>();
  df::GameObject& menuHolderObj = make(s, "menuHolderObj", &pauseObj);
  // The frozen run dims behind the pause screen's controls.
  picture(make(s, "pauseBackdrop", &menuHolderObj), "black", {1080, 1920}).color = {1, 1, 1, 0.55f};
  pause.mOn = &make(s, "mOn", &menuHolderObj, {-150, 0, 0});
  pause.mOff = &make(s, "mOff", &menuHolderObj, {-150, 0, 0});
  pause.sOn = &make(s, "sOn", &menuHolderObj, {150, 0, 0});
  pause.sOff = &make(s, "sOff", &menuHolderObj, {150, 0, 0});
  df::GameObject& pauseCountdown = make(s, "pauseCountdown", &pauseObj, {}, false);
  pause.pauseCountdownText = &label(pauseCountdown, "3", 128);
  pause.pauseCountdown = &pauseCountdown;
  pause.menuHolderObj = &menuHolderObj;
  pause.pauseButton = &pauseButton;
  pause.DashButtons = &DashButtons;
  pause.listener = &listener;
  pause.audioMixer = &engine.mixer("Music");
  pause.audioMixer2 = &engine.mixer("SFX");
  pause.sfxMixer3 = &engine.mixer("Master");
  // The switches sit on their icons and show the stored state each time the screen opens.
  df::GameObject& musicToggleObj = make(s, "musicToggle", &menuHolderObj, {-150, 0, 0});
  auto& musicToggle = musicToggleObj.add<df::Toggle>();
  musicToggle.onValueChanged = [&pause](bool on) { pause.SetVolumeToggle(on); };
  label(make(s, "musicToggleText", &musicToggleObj, {0, -120, 0}), "Music", 48);
  df::GameObject& sfxToggleObj = make(s, "sfxToggle", &menuHolderObj, {150, 0, 0});
  auto& sfxToggle = sfxToggleObj.add<df::Toggle>();
  sfxToggle.onValueChanged = [&pause](bool on) { pause.SetSFXToggle(on); };
  label(make(s, "sfxToggleText", &sfxToggleObj, {0, -120, 0}), "Sound", 48);
  // Each switch wears its icon, which follows the switch's state.
  auto switchIcon = [&s](df::GameObject& at, const df::Toggle& toggle, const char* on, const char* off) {
    df::GameObject& icon = make(s, "switchIcon", &at);
    auto& image = picture(icon, on, {150, 150});
    const df::Sprite* onArt = image.sprite;
    const df::Sprite* offArt = s.engine().resources().sprite(off);
    icon.add<df::Animator>().addState(
        {.name = "showing", .animate = [&toggle, &image, onArt, offArt](float) {
           image.sprite = toggle.isOn() ? onArt : offArt;
         }});
  };
  switchIcon(musicToggleObj, musicToggle, "uiMusicOn", "uiMusicOff");
  switchIcon(sfxToggleObj, sfxToggle, "uiSoundOn", "uiSoundOff");
  pauseButton.add<df::Button>("PauseMenu.Pause", [&pause, &musicToggle, &sfxToggle] {
    pause.enablePauseMenu();
    df::PreferenceStore& prefs = pause.engine().prefs();
    musicToggle.setIsOnWithoutNotify(prefs.getInt("volM") == 1);
    sfxToggle.setIsOnWithoutNotify(prefs.getInt("volS") == 1);
  });
  df::GameObject& resumeButton = make(s, "resumeButton", &menuHolderObj, {0, 300, 0});
  resumeButton.add<df::Button>("PauseMenu.Resume", [&pause] { pause.Resume(); });
  picture(resumeButton, "uiButtonPrimary", {300, 120});
  label(resumeButton, "Resume", 64);
  df::GameObject& pauseMenuButton = make(s, "pauseMenuButton", &menuHolderObj, {0, -300, 0});
  pauseMenuButton.add<df::Button>("PauseMenu.PlayMenu", [&pause] { pause.PlayMenu(); });
  picture(pauseMenuButton, "uiButton", {300, 120});
  label(pauseMenuButton, "Menu", 64);
  df::GameObject& quitButton = make(s, "quitButton", &menuHolderObj, {0, -450, 0});
  quitButton.add<df::Button>("PauseMenu.QuitGame", [&pause] { pause.QuitGame(); });
  picture(quitButton, "uiButton", {300, 120});
  label(quitButton, "Quit", 64);

  // The end-of-run menu: children 2 and 3 hold its buttons.
  df::GameObject& deathObj = make(s, "DeathMenu", &canvas);
  auto& deathMenu = deathObj.add<DeathMenu>();
  deathMenu.scoreText = &label(make(s, "scoreText", &deathObj, {0, 300, 0}), "0 m", 96);
  deathMenu.phrase = &label(make(s, "phrase", &deathObj, {0, 150, 0}), "");
  df::GameObject& restartButtons = make(s, "restartButtons", &deathObj, {0, -300, 0}, false);
  restartButtons.add<df::Button>("DeathMenu.Restart", [&deathMenu] { deathMenu.Restart(); });
  picture(restartButtons, "uiButtonPrimary", {300, 120});
  label(restartButtons, "Restart", 60);
  df::GameObject& menuButtons = make(s, "menuButtons", &deathObj, {0, -450, 0}, false);
  menuButtons.add<df::Button>("DeathMenu.ToMenu", [&deathMenu] { deathMenu.ToMenu(); });
  picture(menuButtons, "uiButton", {300, 120});
  label(menuButtons, "Menu", 64);
  df::GameObject& highScoreText = make(s, "highScoreText", &deathObj, {0, 450, 0}, false);
  label(highScoreText, "New best!", 72);
  df::GameObject& confetti = make(s, "confetti", &deathObj);
  // One burst, only when a new best is celebrated, not when the menu appears.
  auto& confettiBurst = effect(confetti, {1, 0.85f, 0.3f, 1}, 0.2f, 80);
  confettiBurst.main.loop = false;
  confettiBurst.playOnAwake = false;
  deathMenu.sourceConfettiSound = &sound(make(s, "sourceConfettiSound", &deathObj), "confettiSound");
  // The rate prompt: either answer also closes it.
  df::GameObject& ratePopup = make(s, "RatePopupObj", &deathObj, {}, false);
  picture(ratePopup, "uiPanel", {900, 600});
  label(make(s, "rateQuestion", &ratePopup, {0, 150, 0}), "Enjoying the game? Rate it!", 56);
  df::GameObject& rateYes = make(s, "rateYes", &ratePopup, {-200, -150, 0});
  rateYes.add<df::Button>("DeathMenu.RedirectToRate", [&deathMenu, &ratePopup] {
    deathMenu.RedirectToRate();
    ratePopup.setActive(false);
  });
  picture(rateYes, "uiButtonPrimary", {300, 120});
  label(rateYes, "Rate", 56);
  df::GameObject& rateNever = make(s, "rateNever", &ratePopup, {200, -150, 0});
  rateNever.add<df::Button>("DeathMenu.NeverRate", [&deathMenu, &ratePopup] {
    deathMenu.NeverRate();
    ratePopup.setActive(false);
  });
  picture(rateNever, "uiButton", {300, 120});
  label(rateNever, "Never", 56);
  deathMenu.RatePopupObj = &ratePopup;
  deathMenu.storeLink = tuning::kStoreLink;
  // The opening animation: the distance pops in, and at its end the exits appear.
  df::GameObject& menuScore = deathMenu.scoreText->gameObject();
  deathObj.add<df::Animator>().addState({.name = "menuOpen",
                                         .length = tuning::kMenuOpenLength,
                                         .animate =
                                             [&menuScore](float t) {
                                               float k = std::min(t / tuning::kMenuPopLength, 1.0f);
                                               menuScore.transform().localScale = {k, k, 1};
                                             },
                                         .onEnd = [&deathMenu] { deathMenu.activateButtons(); }});
  deathMenu.highScoreText = &highScoreText;
  deathMenu.confetti = &confetti;
  deathMenu.pauseButton = &pauseButton;
  deathMenu.downButton = &downButton;
  deathMenu.powerBar = &powerBarObj;
  deathMenu.powerBarOnly = &powerBarOnly;
  deathMenu.downPowerButton = &downPowerButton;
  deathMenu.Skull = &Skull;
  deathMenu.enabledDashButton = &enabledDashButton;

  // Arrow effects: the boost's, a constant one, and the biome change's.
  df::GameObject& arrows = make(s, "arrows");
  df::GameObject& ArrowPart = make(s, "ArrowPart", &arrows, atPlayer, false);
  effect(ArrowPart, {0.6f, 0.95f, 1, 0.7f}, 0.18f, 30);
  // The constant one: speed streaks over the whole view, rushing upward past the creature.
  df::GameObject& arrowsConst = make(s, "arrowsConst", nullptr, behindView);
  effect(arrowsConst, {1, 1, 1, 0.5f}, 0.05f, 0);
  drawn(arrowsConst, "speedStreaks", kBackOrder + 3);
  auto& streakFlow = arrowsConst.add<df::ScrollingTexture>();
  arrowsConst.add<df::Animator>().addState(
      {.name = "rushing", .length = 0.8f, .loop = true, .animate = [&streakFlow](float t) {
         streakFlow.offset.y = -t / 0.8f;
       }});
  df::GameObject& arrowslvl = make(s, "arrowslvl");
  df::GameObject& ArrowPartLvlUp = make(s, "ArrowPartLvlUp", &arrowslvl, behindView);
  auto& levelUpArrows = effect(ArrowPartLvlUp, {1, 0.85f, 0.4f, 0.9f}, 0.35f, 40);
  levelUpArrows.main.loop = false;
  levelUpArrows.playOnAwake = false;  // played at each biome change only
  df::GameObject& ArrowPartGetOrb = make(s, "ArrowPartGetOrb", nullptr, atPlayer);
  effect(ArrowPartGetOrb, {0.55f, 0.9f, 1, 0.9f}, 0.16f, 16).main.loop = false;
  deathMenu.arrows = &arrows;
  deathMenu.arrowsConst = &arrowsConst;
  deathMenu.arrowslvl = &arrowslvl;

  // The pursuer: child 0 the rolling rock, 1 the lethal contact, 2 the hazard destroyer of the final descent.
  df::GameObject& pursuerParent = make(s, "PursuerHolder", nullptr, tuning::kPursuerParent);
  df::GameObject& pursuerObj = make(s, "shake", &pursuerParent, {3, tuning::kPursuerStartHeight, 0});
  pursuerObj.add<df::Rigidbody2D>(df::BodyType::Kinematic);
  auto& pursuer = pursuerObj.add<shake>();
  df::GameObject& rock = make(s, "rock", &pursuerObj);
  drawn(rock, "pursuerRock", kHazardOrder, {3, 3, 1});
  df::GameObject& lethal = make(s, "lethalContact", &pursuerObj, {}, true, "Hazard2");
  lethal.add<df::CircleCollider2D>(1.3f);
  df::GameObject& destroyer = make(s, "hazardDestroyer", &pursuerObj, {0, -1.5f, 0}, false);
  destroyer.add<df::BoxCollider2D>(df::Vec2{6, 1}).isTrigger = true;
  destroyer.add<DestroyHazardBox>();
  pursuer.rock = &rock;
  pursuer.speed = tuning::kPursuerExtraDescent;
  pursuer.rotSpeed = tuning::kPursuerSpin;
  pursuer.pause = &pause;

  // Level data, pool and coins.
  df::GameObject& recorder = make(s, "Recorder", nullptr, {}, true, "Recorder");
  auto& jd = recorder.add<JsonData>();
  recorder.add<SpawnRecorderScript>();
  auto& pool = make(s, "ObjectPooler").add<ObjectPooler>();
  buildHazardFrame(s, tuning::kSpawnHeight);
  buildCleanUpArea(s);
  pool.itemsToPool = {{risingRockTemplate(), tuning::kPooledRocks, true, "Hazard1"},
                      {spikeWallTemplate(), tuning::kPooledWalls, true, "Wall Ob"},
                      {sideSpikeTemplate(), tuning::kPooledSideSpikes, true, "Hazard"},
                      {soulTemplate(), tuning::kPooledSouls, true, "Soul Effect"}};
  auto& coins = make(s, "CoinSpawner").add<CoinSpawner>();
  coins.coinB = coinTemplate("coin", "Bronze Coin", "orb");

  // The run controller, with the score on the same object.
  df::GameObject& gcObj = make(s, "GameController", nullptr, {}, true, "GameController");
  auto& gc = gcObj.add<GameController>();
  auto& score = gcObj.add<Score>();

  // The character: child 0 the visual root (its children 3 smash, 4 boost, 5 body, 7 hold-start),
  // children 1 to 4 the side-hit effects.
  df::GameObject& playerParent = make(s, "PlayerHolder", nullptr, tuning::kPlayerParent);
  df::GameObject& player = make(s, "Player", &playerParent, tuning::kPlayerStart, true, "Player");
  auto& bird = player.add<Bird>();
  auto& body = player.add<df::Rigidbody2D>(df::BodyType::Dynamic);
  body.setGravityScale(0);
  body.setFreezeRotation(true);
  player.add<df::PolygonCollider2D>(
      std::vector<df::Vec2>{{-0.3f, -0.45f}, {0.3f, -0.45f}, {0.45f, 0}, {0.3f, 0.45f}, {-0.3f, 0.45f}, {-0.45f, 0}});
  sound(player, "deathClip");
  auto& echo = player.add<echoEffect>();
  echo.startTimeBtwSpawns = tuning::kEchoInterval;
  echo.echo = echoTemplate();
  echo.setEnabled(false);
  auto& joint = player.add<df::DistanceJoint2D>();
  joint.connectedAnchor = {tuning::kPlayerParent.x + tuning::kPlayerStart.x,
                           tuning::kPlayerParent.y + tuning::kJointLift};
  joint.distance = tuning::kJointSlack;
  joint.maxDistanceOnly = true;

  df::GameObject& visual = make(s, "ani", &player);
  auto& ani = visual.add<df::Animator>();
  make(s, "visualSlot0", &visual);
  make(s, "visualSlot1", &visual);
  make(s, "visualSlot2", &visual);
  effect(make(s, "smashEffect", &visual, {}, false), {1, 0.7f, 0.3f, 0.8f}, 0.5f, 40);
  effect(make(s, "boostEffect", &visual, {}, false), {0.7f, 0.95f, 1, 0.6f}, 0.3f, 30);
  drawn(make(s, "bodySprite", &visual), "grimletBody", kPlayerOrder);
  make(s, "visualSlot6", &visual);
  effect(make(s, "holdStartEffect", &visual, {}, false), {1, 1, 1, 0.45f}, 0.2f, 16);
  auto& face = drawn(make(s, "face", &visual, {0, 0.05f, 0}), "GRIMLET_FACE_SMILE", kPlayerOrder + 1, {0.8f, 0.8f, 1});
  auto& rend = drawn(make(s, "rend", &visual), "GRIMLET_SIDE_FINAL", kPlayerOrder + 1);
  rend.setSprite(nullptr);
  effect(make(s, "sideHitBelow", &player, {0, -0.5f, 0}, false));
  effect(make(s, "sideHitSlot", &player, {}, false));
  effect(make(s, "sideHitAboveRight", &player, {0.5f, 0.5f, 0}, false));
  effect(make(s, "sideHitAboveLeft", &player, {-0.5f, 0.5f, 0}, false));
  // Its size grows some 35 times while the control is held.
  auto& winds = effect(make(s, "winds", &player), {1, 1, 1, 0.35f}, 0.012f, 30);
  df::GameObject& tempCollObj = make(s, "tempCollObj", &player, {}, false);
  tempCollObj.add<df::CircleCollider2D>(0.8f);

  // References and settings of the character.
  bird.movespeed = tuning::kMovespeed;
  bird.cameraZoomOutAmountIncrementer = tuning::kCameraStartSize;
  bird.cameraIncrementerRatePerSecond = tuning::kZoomRate;
  bird.wooshCounter = tuning::kHoldTimerStart;
  bird.pause = &pause;
  bird.sc = &score;
  bird.sk = &pursuer;
  bird.mainCamera = &cameraObj;
  bird.mainCam = &camera;
  bird.p = &powerBar;
  bird.gc = &gc;
  bird.deathMenu = &deathMenu;
  bird.source2 = &source2;
  bird.source3 = &source3;
  bird.source4 = &source4;
  bird.source5 = &source5;
  bird.source6 = &source6;
  bird.sourceReviveBtn = &sourceReviveBtn;
  bird.deathClip = clip(s, "deathClip");
  bird.coin = clip(s, "coin");
  bird.punch = clip(s, "punch");
  bird.heart = clip(s, "heart");
  bird.airEffectSound = clip(s, "airEffectSound");
  bird.powerCharge = clip(s, "powerCharge");
  bird.powerExplode = clip(s, "powerExplode");
  bird.punchEcho = clip(s, "punchEcho");
  bird.whoosh = {clip(s, "whoosh0"), clip(s, "whoosh1"), clip(s, "whoosh2")};
  bird.pBarAnim = &pBarAnim;
  bird.pWhiteFlashAnim = &pWhiteFlashAnim;
  bird.ani = &ani;
  bird.skullImgAnim = &skullImgAnim;
  bird.rend = &rend;
  bird.face = &face;
  bird.skullImg = &skullImg;
  bird.ArrowPart = &ArrowPart;
  bird.ArrowPartGetOrb = &ArrowPartGetOrb;
  bird.winds = &winds;
  bird.reviveButton = &reviveButton;
  bird.reviveButtonStopClickLayer = &reviveButtonStopClickLayer;
  bird.reviveCountdown = &reviveCountdown;
  bird.tempCollObj = &tempCollObj;
  hold.onPress = [&bird] { bird.onPressDashR(); };
  hold.onRelease = [&bird] { bird.onRelease(); };

  // References and settings of the run controller.
  gc.bs = &bird;
  gc.deathMenu = &deathMenu;
  gc.g = &ground;
  gc.p = &powerBar;
  gc.cs = &coins;
  gc.clicker = &clicker;
  gc.pm = &pause;
  gc.jd = &jd;
  gc.audioMixer = &engine.mixer("Music");
  gc.audioMixer2 = &engine.mixer("SFX");
  gc.tutAnim = &tutAnim;
  gc.rockyOutAnim = exits[0];
  gc.dirtOutAnim = exits[1];
  gc.lavaAnim = exits[2];
  gc.hellAnim = exits[3];
  gc.groundAnim = &groundAnim;
  gc.skybg = &skybg;
  gc.cavebg = backgrounds[0];
  gc.dirtbg = backgrounds[1];
  gc.lavabg = backgrounds[2];
  gc.hellbg = backgrounds[3];
  gc.cavebgStartOnly = &cavebgStartOnly;
  gc.blackthing = &blackthing;
  gc.Clouds = &Clouds;
  gc.CharFallLines = &CharFallLines;
  gc.ArrowPartLvlUp = &ArrowPartLvlUp;
  gc.newScoreIngameTextObj = &newScoreIngameTextObj;
  gc.blackBgObj = &blackBgObj;
  // The revive offer's controls; neither answers a tap while the tap layer still covers the offer.
  reviveButton.add<df::Button>("GameController.PlayRewardedVideoAd", [&gc, &reviveButtonStopClickLayer] {
    if (!reviveButtonStopClickLayer.activeInHierarchy()) gc.RewardOfferPressed(1);
  });
  reviveDeclineButton.add<df::Button>("GameController.ReviveFailed", [&gc, &reviveButtonStopClickLayer] {
    if (!reviveButtonStopClickLayer.activeInHierarchy()) gc.ReviveFailed();
  });
  gc.tick = &tick;
  gc.Cross = &Cross;
  gc.Go = &Go;
  gc.SwipeArrow = &SwipeArrow;
  gc.pressScreenTut = &pressScreenTut;
  gc.TapDodgeTxt = &TapDodgeTxt;
  gc.HoldForSpeed = &HoldForSpeed;
  gc.Collect = &Collect;
  gc.DoubleForPower = &DoubleForPower;
  gc.hazard = tutorialRockTemplate(tuning::kSpawnHeight);
  gc.freeOrbs = orbsTemplate();
  gc.flag = flagpoleTemplate();
  gc.coinH = coinTemplate("coinH", "Heart", "heart");
  gc.coinB = coinTemplate("coinB", "Bronze Coin", "orb");
  gc.oneOrb = coinTemplate("oneOrb", "Bronze Coin", "orb");
  gc.spawnValues = {0, tuning::kSpawnHeight};
  gc.spawnValuesL = {0, tuning::kSpawnHeight};
  gc.spawnValuesR = {0, tuning::kSpawnHeight};
  gc.hazardCount = tuning::kHazardCount;
  gc.hazType = tuning::kHazType;
  gc.startWait = tuning::kStartWait;
  gc.spikeSpeedMulti = tuning::kSpikeSpeedMulti;
  gc.secondSpikeSpeedMulti = tuning::kSecondSpikeSpeedMulti;
  gc.speedIncrementer = tuning::kSpeedIncrementer;
  gc.overallMultiplier = tuning::kOverallMultiplier;

  // The rest of the cross references.
  score.bs = &bird;
  score.scoreText = &scoreText;
  score.highscoreText = &highscoreText;
  score.altHolder = &altHolder;
  score.normHolder = &normHolder;
  score.scoreTextObj = &scoreTextObj;
  score.highscoreTextObj = &highscoreTextObj;
  pause.bir = &bird;
  pause.gc = &gc;
  deathMenu.sc = &score;
  deathMenu.gc = &gc;
  powerBar.bir = &bird;
  pursuer.bd = &bird;
  pursuer.sc = &score;
  pursuer.gameMan = &gc;
  jd.gm = &gc;
  coins.gm = &gc;
  coins.bd = &bird;
  ground.bs = &bird;
  ground.gm = &gc;
  for (caveBgMovement* m : movers) {
    m->gm = &gc;
    m->bs = &bird;
  }
}

}  // namespace deepfall
