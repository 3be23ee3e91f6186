#include "ui/Score.h"

#include <climits>
#include <cmath>
#include <string>

#include "gameflow/Tags.h"
#include "hazards/ObjectPooler.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/interface/TextLabel.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "ui/StoredBest.h"

namespace deepfall {

void Score::onCreate() {
  df::PreferenceStore& prefs = engine().prefs();
  if (StoredBest::damaged(prefs))
    engine().log().write("Score: the stored \"Highscore\" " + std::to_string(prefs.getInt(StoredBest::kKey)) +
                         " is below 0; counted as no best");
  highscoreText->setText("Best: " + std::to_string(StoredBest::read(prefs)));
  // A notch or cut-out: the labels move to the alternative layout.
  if (prefs.getInt("NotSafeScreen") == 1) {
    normHolder->setActive(false);
    altHolder->setActive(true);
    scoreTextObj->transform().localPosition = {-124, -192, 0};
    df::Vec3& p = highscoreTextObj->transform().localPosition;
    p = {p.x, -226, 0};
  }
}

namespace {

// Whole metres, cut toward zero; a distance beyond what an int holds stays at the int's end.
int wholeMetres(float metres) {
  if (!(metres < static_cast<float>(INT_MAX))) return metres > 0 ? INT_MAX : 0;
  if (metres <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<int>(std::trunc(metres));
}

}  // namespace

void Score::onUpdate() {
  // Nothing counts while the tutorial is still to be done, nor after the character's death.
  if (engine().prefs().getInt(tutorialDone_) == 0 || bs->PlayerDead) return;

  const float dt = time().deltaTime;
  score += dt * kBaseRate;
  scoreDupe += dt * scoreDupeMulti;
  const int metres = wholeMetres(scoreDupe);
  if ((scoreText != shownOn_ || metres != shownMetres_ || scoreText->changes() != shownChanges_)) {
    scoreText->setText(std::to_string(metres) + " m");
    shownOn_ = scoreText;
    shownMetres_ = metres;
    shownChanges_ = scoreText->changes();
  }

  // Several soul gains since the last frame show as one effect, where the latest happened.
  if (soulDupe < soulReal) {
    soulDupe = soulReal;
    df::GameObject* soul =
        ObjectPooler::SharedInstance ? ObjectPooler::SharedInstance->GetPooledObject(tag::kSoulEffect) : nullptr;
    if (soul) {
      soul->transform().setPosition(bs->pos);
      soul->setActive(true);
    }
  }

  hsint = metres;
}

const df::FieldTable& Score::fields() const {
  static const df::FieldTable table{
      {"score", &Score::score},
      {"scoreDupe", &Score::scoreDupe},
      {"scoreDupeMulti", &Score::scoreDupeMulti},
      {"scoreText", &Score::scoreText},
      {"highscoreText", &Score::highscoreText},
      {"hsint", &Score::hsint},
      {"soulDupe", &Score::soulDupe},
      {"soulReal", &Score::soulReal},
      {"altHolder", &Score::altHolder},
      {"normHolder", &Score::normHolder},
      {"scoreTextObj", &Score::scoreTextObj},
      {"highscoreTextObj", &Score::highscoreTextObj},
      {"bs", &Score::bs},
  };
  return table;
}

}  // namespace deepfall
