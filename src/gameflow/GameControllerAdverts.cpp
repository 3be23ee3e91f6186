#include <string>

#include "gameflow/GameController.h"
#include "platform/AdService.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/DeathMenu.h"

namespace deepfall {

void GameController::WaitVEMOInitialize() {
  df::AdService& ads = engine().ads();
  df::Log& log = engine().log();
  // The service outlives the scene, so the handler holds on to services only. A failed start is
  // retried at once; the service reports on a later frame, so this never recurses.
  ads.onInitialized = [&ads, &log](bool success, const df::AdError& error) {
    log.write(std::string("[Tessaly Vemo] OnSdkInitializedEvent, success:") + (success ? "True" : "False") +
              ", error: " + error.text());
    if (!success) ads.initialize();
  };
  ads.initialize();
}

df::Sequence GameController::DelayInterInit() { co_await df::waitRealSeconds(1); }

void GameController::ShowAd() {
  if (alreadyPressedMenu) return;  // the first exit pressed wins
  if (deathMenu && deathMenu->isRestart)
    deathMenu->LoadScene();
  else if (deathMenu)
    deathMenu->LoadMenuScene();
  alreadyPressedMenu = true;
}

}  // namespace deepfall
