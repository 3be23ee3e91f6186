#include "ui/DeathMenu.h"

#include "gameflow/ShownFields.h"

namespace deepfall {

// The menu waits hidden until the run ends.
void DeathMenu::onStart() { gameObject().setActive(false); }

void DeathMenu::describe(df::FieldList& f) {
  showText(f, "scoreText", scoreText);
  showText(f, "phrase", phrase);
  showObject(f, "pauseButton", pauseButton);
  showObject(f, "downButton", downButton);
  showObject(f, "powerBar", powerBar);
  showObject(f, "highScoreText", highScoreText);
  showObject(f, "powerBarOnly", powerBarOnly);
  showObject(f, "downPowerButton", downPowerButton);
  showObject(f, "Skull", Skull);
  showObject(f, "enabledDashButton", enabledDashButton);
  showObject(f, "confetti", confetti);
  showSource(f, "sourceConfettiSound", sourceConfettiSound);
  showObject(f, "arrows", arrows);
  showObject(f, "arrowsConst", arrowsConst);
  showObject(f, "arrowslvl", arrowslvl);
  f.add("didHighScore", didHighScore);
  f.add("isRestart", isRestart);
  showObject(f, "RatePopupObj", RatePopupObj);
}

}  // namespace deepfall
