#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/Sequence.h"
#include "platform/storage/PreferenceStore.h"
#include "ui/StoredBest.h"

namespace df {
class Animator;
class AudioMixer;
class Engine;
struct AdError;
struct AdInfo;
}  // namespace df

namespace deepfall {

class Bird;
class ClickSound;
class CoinSpawner;
class DeathMenu;
class Ground;
class JsonData;
class MoveUpSpikes;
class PauseMenu;
class PowerBar;
class Score;

// The run controller of the game scene: the opening, the speed ramps that scenery and hazards read,
// the in-run new-best reaction, and the state of waves, biomes, tutorial and adverts.
class GameController : public df::Component {
 public:
  explicit GameController(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "GameController"; }
  const df::FieldTable& fields() const override;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  df::Sequence intro();
  // Stops the recorded rock groups after their current group; the character calls it at death.
  void TurnOff();
  void SpawnFlag();

  // Wave cycle.
  df::Sequence SpawnWaves();
  // Starts a further wave cycle; the smash that ends the tutorial calls it.
  void StartWaves();
  // A wave cycle has started in this run: a smash before the first biome is then not the tutorial's.
  bool wavesStarted() const { return wavesStarted_; }
  // Chooses the next biome and the internal score at which the change comes.
  void SelectSceneAndWhen();
  // Takes one hazard from the pool, places and activates it: a side spike for a size-0 rock in
  // the hell biomes, else a spike wall in a wall wave or a rock in a rock wave.
  void BigBoySettings(bool isSpike);

  // Biome changes.
  df::Sequence recentSceneChange();
  // Shows the background chosen at the last change, once the old one has left.
  void TurnOnWall();

  // Adverts.
  void WaitVEMOInitialize();
  df::Sequence DelayInterInit();
  // Keeps the shared interstitial advert loaded: subscribes its handlers and asks for a load.
  void LoadInterstitialdAdThing();
  // The interstitial's handlers. The advertising service outlives the scene, so they reach the
  // engine's services only and never a controller.
  static void OnInterstitialAdLoadedEvent(df::Engine& engine, const df::AdInfo& ad);
  static void OnInterstitialAdLoadFailedEvent(df::Engine& engine, const df::AdInfo& ad, const df::AdError& adError);
  static void OnInterstitialAdOpenedEvent(df::Engine& engine, const df::AdInfo& ad);
  static void OnInterstitialAdOpenFailedEvent(df::Engine& engine, const df::AdInfo& ad, const df::AdError& adError);
  static void OnInterstitialAdClosedEvent(df::Engine& engine, const df::AdInfo& ad);
  // Polls every 10 s of real time until a rewarded advert is ready.
  df::Sequence ShowRewardAdWhenReady();
  void LoadRewardAdThing();
  // Banner hooks: there is no banner, so they do nothing.
  void LoadBannerAdThing();
  void ShowBannerAd(bool show);
  df::Sequence RepeateDisableBanner();
  void RepeateDisbleBannerTurnOnOff(bool on);

  // Revive offer.
  // Takes the reward offer, once per run; with 1 the reward is the revive.
  void PlayRewardedVideoAd(int boolnum);
  // The rewarded advert's outcome.
  void RewardYesOrNo(bool yes);
  void RevivePlayer();
  // The offer declined or run out: the death stands.
  void ReviveFailed();
  // What the offer's button does: takes the offer and, when this press took it, shows the rewarded
  // advert, whose outcome settles the offer (a watched revive revives the player).
  void RewardOfferPressed(int boolnum);

  // Leaves a finished run through the end-of-run menu's exit, once per load.
  void ShowAd();
  // Leaves the run 0.1 s of real time later: a new run when `notmenu`, else the main menu.
  df::Sequence DelaySceneChange(bool notmenu);

  // Tutorial: the hint sequences that the step machine starts.
  df::Sequence TutOne();
  df::Sequence TutTwo();
  df::Sequence TutThree();
  df::Sequence TutFour();
  df::Sequence TutFive();

  // Other components (set in the scene, except `sc`).
  Bird* bs = nullptr;
  DeathMenu* deathMenu = nullptr;
  Score* sc = nullptr;
  MoveUpSpikes* ms = nullptr;
  Ground* g = nullptr;
  PowerBar* p = nullptr;
  CoinSpawner* cs = nullptr;
  ClickSound* clicker = nullptr;
  PauseMenu* pm = nullptr;
  JsonData* jd = nullptr;
  df::AudioMixer* audioMixer = nullptr;
  df::AudioMixer* audioMixer2 = nullptr;

  // Animation controllers.
  df::Animator* tutAnim = nullptr;
  df::Animator* rockyOutAnim = nullptr;
  df::Animator* dirtOutAnim = nullptr;
  df::Animator* lavaAnim = nullptr;
  df::Animator* hellAnim = nullptr;
  df::Animator* groundAnim = nullptr;

  // Backgrounds and other scene objects shown or hidden.
  df::GameObject* skybg = nullptr;
  df::GameObject* lavabg = nullptr;
  df::GameObject* hellbg = nullptr;
  df::GameObject* cavebg = nullptr;
  df::GameObject* cavebgStartOnly = nullptr;
  df::GameObject* dirtbg = nullptr;
  df::GameObject* blackthing = nullptr;
  df::GameObject* Clouds = nullptr;
  df::GameObject* CharFallLines = nullptr;
  df::GameObject* ArrowPartLvlUp = nullptr;
  df::GameObject* newScoreIngameTextObj = nullptr;
  df::GameObject* blackBgObj = nullptr;

  // Tutorial hints.
  df::GameObject* tick = nullptr;
  df::GameObject* Cross = nullptr;
  df::GameObject* Go = nullptr;
  df::GameObject* SwipeArrow = nullptr;
  df::GameObject* pressScreenTut = nullptr;
  df::GameObject* TapDodgeTxt = nullptr;
  df::GameObject* HoldForSpeed = nullptr;
  df::GameObject* Collect = nullptr;
  df::GameObject* DoubleForPower = nullptr;

  // Templates.
  df::Template hazard;
  df::Template freeOrbs;
  df::Template flag;
  df::Template coinH;
  df::Template coinB;
  df::Template oneOrb;

  // Spawn geometry.
  df::Vec2 spawnValues{};
  df::Vec2 spawnValuesL{};
  df::Vec2 spawnValuesR{};

  // Wave state.
  int hazardCount = 0;
  int scene = 0;
  int thingy = 0;
  int hazType = 0;
  int rand = 0;

 private:
  int a = 0;

 public:
  float spawnWait = 0;
  float startWait = 0;
  float waveWait = 0;

  // Biome state.
  bool recentScene = false;
  bool recentScene2 = false;

 private:
  int sceneChangeCounter = 0;

 public:
  int sceneInterval = 0;
  int chosenScene = 0;
  bool prevChosenScene = false;
  int bgTurnOn = 0;
  bool easyScene1 = false;

 private:
  bool startShortInterval = false;

  // Speed ramps.
  int endlessStart = 6;

 public:
  float spikeSpeedMulti = 0;
  float secondSpikeSpeedMulti = 0;
  float speedIncrementer = 0;
  float incrementerChangePerSecond = 0.2f;
  float bgScrollSpeedIncrementer = -0.08f;
  float groundScrollSpeedIncrementer = 0.146f;
  float overallMultiplier = 0;

  // Tutorial flags.
  bool tutRunning = false;
  bool stepOne = false;
  bool stepTwo = false;
  bool stepTwoHalf = false;
  bool stepThree = false;
  bool stepThreeHalf = false;
  bool stepFour = false;
  bool stepFive = false;

  // Advert and revive-offer state.
 private:
  std::string store_id;
  std::string store_id_IOS;

 public:
  float bloby = 0;
  bool adShown = false;
  float savedtime = 0;
  bool rewardTypeRevive = false;
  bool rewardComplete = false;

 private:
  bool alreadyPressedMenu = false;
  bool doRewardAdChoiceOnce = false;
  // Lives as long as this controller; a rewarded advert's outcome arriving after the run has gone
  // finds it expired and settles nothing.
  std::shared_ptr<const bool> runAlive_ = std::make_shared<const bool>(true);
  df::SequenceHandle bannerRepeat_;
  bool wavesStarted_ = false;

  void RewardCondition();

  // The stored best has been passed in this run and the in-run reaction has run.
  bool hsTempSwitch = false;
  df::PreferenceStore::Key best_ = StoredBest::key();

  void HighScoreCheck();
  void SpeedRamps();
  // The next wave's kind and size, from `rand` and the biome.
  void RandomType();
  // The pause between the items of the current wave kind in this biome.
  void RandomSpawn();
  df::GameObject* biomeBackground(int biome) const;
  // The tutorial's per-frame step machine; runs while `tutRunning`.
  void TutorialSteps();
};

}  // namespace deepfall
