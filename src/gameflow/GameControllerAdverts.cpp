#include <memory>
#include <string>

#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/AdService.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "ui/ClickSound.h"
#include "ui/DeathMenu.h"

namespace deepfall {

namespace {

const std::string kVemo = "[Tessaly Vemo] ";

// The run controller of the active scene, or null.
GameController* activeController(df::Engine& engine) {
  df::Scene* scene = engine.activeScene();
  df::GameObject* o = scene ? scene->findWithTag(tag::kGameController) : nullptr;
  return o ? o->get<GameController>() : nullptr;
}

}  // namespace

void GameController::WaitVEMOInitialize() {
  df::AdService& ads = engine().ads();
  df::Log& log = engine().log();
  // The service holds one initialisation handler, so assigning it again on a later load replaces
  // it rather than adding a second. The service outlives the scene, so the handler holds on to
  // services only. A failed start is asked again at once: the service joins that with any other
  // retry of the same report into one attempt, spaced out by its retry wait, and reports on a later
  // frame, so this neither multiplies, spins nor recurses.
  ads.onInitialized = [&ads, &log](bool success, const df::AdError& error) {
    log.write(kVemo + "OnSdkInitializedEvent, success:" + (success ? "True" : "False") + ", error: " + error.text());
    if (!success) ads.initialize();
  };
  ads.initialize();
}

df::Sequence GameController::DelayInterInit() { co_await df::waitRealSeconds(1); }

void GameController::LoadInterstitialdAdThing() {
  df::Engine& eng = engine();
  df::AdService& ads = eng.ads();
  // One handler per notification, replaced rather than added on every call.
  ads.onInterstitialLoaded = [&eng](const df::AdInfo& ad) { OnInterstitialAdLoadedEvent(eng, ad); };
  ads.onInterstitialLoadFailed = [&eng](const df::AdInfo& ad, const df::AdError& error) {
    OnInterstitialAdLoadFailedEvent(eng, ad, error);
  };
  ads.onInterstitialOpened = [&eng](const df::AdInfo& ad) { OnInterstitialAdOpenedEvent(eng, ad); };
  ads.onInterstitialOpenFailed = [&eng](const df::AdInfo& ad, const df::AdError& error) {
    OnInterstitialAdOpenFailedEvent(eng, ad, error);
  };
  ads.onInterstitialClosed = [&eng](const df::AdInfo& ad) { OnInterstitialAdClosedEvent(eng, ad); };
  ads.loadInterstitial();
  eng.log().write("it went here");
}

void GameController::OnInterstitialAdLoadedEvent(df::Engine& engine, const df::AdInfo&) {
  engine.log().write(kVemo + "OnInterstitialAdLoadedEvent event received");
}

void GameController::OnInterstitialAdLoadFailedEvent(df::Engine& engine, const df::AdInfo&,
                                                     const df::AdError& adError) {
  // Only logged: the next load comes from the next open failure or close.
  engine.log().write(kVemo + "OnInterstitialAdLoadFailedEvent event received with error: " + adError.text());
}

void GameController::OnInterstitialAdOpenedEvent(df::Engine& engine, const df::AdInfo&) {
  engine.log().write(kVemo + "OnInterstitialAdOpenedEvent event received");
}

void GameController::OnInterstitialAdOpenFailedEvent(df::Engine& engine, const df::AdInfo&,
                                                     const df::AdError& adError) {
  engine.log().write(kVemo + "OnInterstitialAdOpenFailedEvent event received with error: " + adError.text());
  engine.ads().loadInterstitial();
}

void GameController::OnInterstitialAdClosedEvent(df::Engine& engine, const df::AdInfo&) {
  engine.log().write(kVemo + "OnInterstitialAdClosedEvent event received");
  engine.ads().loadInterstitial();
}

df::Sequence GameController::ShowRewardAdWhenReady() {
  if (engine().ads().isRewardedAdReady()) co_return;
  LoadRewardAdThing();
  co_await df::waitRealSeconds(10);
  start(ShowRewardAdWhenReady());
}

void GameController::LoadRewardAdThing() {}

void GameController::LoadBannerAdThing() {}

void GameController::ShowBannerAd(bool) {}

df::Sequence GameController::RepeateDisableBanner() {
  co_await df::waitRealSeconds(10);
  bannerRepeat_ = start(RepeateDisableBanner());
}

void GameController::RepeateDisbleBannerTurnOnOff(bool on) {
  // Never two repetitions at once: turning on again restarts the one that runs.
  if (bannerRepeat_) stop(bannerRepeat_);
  bannerRepeat_ = {};
  if (on) bannerRepeat_ = start(RepeateDisableBanner());
}

void GameController::PlayRewardedVideoAd(int boolnum) {
  if (doRewardAdChoiceOnce) return;
  rewardTypeRevive = boolnum == 1;
  // Marks the revive as chosen before the advert plays, so the countdown's end lets the player live.
  if (boolnum == 1 && bs) bs->reviveStrike = true;
  clicker->Click(0);
  doRewardAdChoiceOnce = true;
}

void GameController::RewardYesOrNo(bool yes) {
  rewardComplete = yes;
  RewardCondition();
}

void GameController::RewardCondition() {
  if (rewardComplete) {
    engine().prefs().setInt("adReplay", 0);
  } else {
    clicker->Click(1);
    if (rewardTypeRevive && bs) bs->DeathStrikeStuff();
  }
  // A reward that is not the revive does not settle an open offer: its countdown runs on to its
  // end, where the death stands, rather than being stopped with the game left frozen.
  if (!rewardTypeRevive && bs->reviveOfferOpen()) return;
  bs->StopCountdown();
  blackBgObj->setActive(false);
}

void GameController::RevivePlayer() {
  blackBgObj->setActive(false);
  bs->StopCountdown();
  bs->HurtStrikeStuff(true);
}

void GameController::ReviveFailed() {
  bs->StopCountdown();
  clicker->Click(1);
  bs->DeathStrikeStuff();
  blackBgObj->setActive(false);
}

void GameController::RewardOfferPressed(int boolnum) {
  if (doRewardAdChoiceOnce) return;  // taken already: no second advert
  PlayRewardedVideoAd(boolnum);
  df::Engine& eng = engine();
  std::weak_ptr<const bool> run = runAlive_;
  // The outcome comes on a later frame; the run may have been left by then.
  eng.ads().showRewarded([&eng, run](bool watched) {
    if (run.expired()) return;
    GameController* gc = activeController(eng);
    if (!gc) return;
    gc->RewardYesOrNo(watched);
    if (watched && gc->rewardTypeRevive) gc->RevivePlayer();
  });
}

void GameController::ShowAd() {
  if (alreadyPressedMenu) return;  // the first exit pressed wins
  if (deathMenu->isRestart)
    deathMenu->LoadScene();
  else
    deathMenu->LoadMenuScene();
  alreadyPressedMenu = true;
}

df::Sequence GameController::DelaySceneChange(bool notmenu) {
  co_await df::waitRealSeconds(0.1);
  if (notmenu)
    deathMenu->LoadScene();
  else
    deathMenu->LoadMenuScene();
}

}  // namespace deepfall
