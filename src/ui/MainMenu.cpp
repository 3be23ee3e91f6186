#include "ui/MainMenu.h"

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

namespace deepfall {

void MainMenu::onStart() {
  df::PreferenceStore& prefs = engine().prefs();
  // Until the player has once left a run for the menu, every menu start resets the advert count.
  if (prefs.getInt("gameToMenu") == 0) prefs.setInt("adReplay", 0);
}

void MainMenu::PlayGame() { engine().loadScene(scene().index() + 1); }

void MainMenu::QuitGame() { engine().device().quit(); }

}  // namespace deepfall
