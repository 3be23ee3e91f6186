#include "ui/Score.h"

#include <string>

#include "gameflow/ShownFields.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/TextLabel.h"
#include "platform/Transform.h"

namespace deepfall {

void Score::onCreate() {
  df::PreferenceStore& prefs = engine().prefs();
  if (highscoreText) highscoreText->setText("Best: " + std::to_string(prefs.getInt("Highscore")));
  // A notch or cut-out: the labels move to the alternative layout.
  if (prefs.getInt("NotSafeScreen") == 1) {
    if (normHolder) normHolder->setActive(false);
    if (altHolder) altHolder->setActive(true);
    if (scoreTextObj) scoreTextObj->transform().localPosition = {-124, -192, 0};
    if (highscoreTextObj) {
      df::Vec3& p = highscoreTextObj->transform().localPosition;
      p = {p.x, -226, 0};
    }
  }
}

void Score::describe(df::FieldList& f) {
  f.add("score", score);
  f.add("scoreDupe", scoreDupe);
  f.add("scoreDupeMulti", scoreDupeMulti);
  showText(f, "scoreText", scoreText);
  showText(f, "highscoreText", highscoreText);
  f.add("hsint", hsint);
  f.add("soulDupe", soulDupe);
  f.add("soulReal", soulReal);
  showObject(f, "altHolder", altHolder);
  showObject(f, "normHolder", normHolder);
  showObject(f, "scoreTextObj", scoreTextObj);
  showObject(f, "highscoreTextObj", highscoreTextObj);
}

}  // namespace deepfall
