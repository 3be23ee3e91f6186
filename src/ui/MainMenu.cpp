#include "ui/MainMenu.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/services/Device.h"
#include "platform/storage/PreferenceStore.h"

namespace deepfall {

void MainMenu::onStart() {
  df::PreferenceStore& prefs = engine().prefs();
  // Until the player has once left a run for the menu, every menu start resets the advert count.
  if (prefs.getInt("gameToMenu") == 0) prefs.setInt("adReplay", 0);
}

void MainMenu::PlayGame() { engine().loadScene(scene().index() + 1); }

void MainMenu::QuitGame() { engine().device().quit(); }

}  // namespace deepfall
