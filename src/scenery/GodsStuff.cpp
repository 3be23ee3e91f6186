/*
 * Two independent signals lead to one scenery swap: the overlay's opacity, polled each frame, and
 * a flag that the timed sequence begun in onStart sets on a restart. onUpdate acts on whichever
 * comes first, and the sequence itself never touches the scenery.
 */
#include "scenery/GodsStuff.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/storage/PreferenceStore.h"

namespace deepfall {

void GodsStuff::onStart() { start(ThumpDelay()); }

df::Sequence GodsStuff::ThumpDelay() {
  co_await df::waitSeconds(kThumpAt);
  sourceThump->play();
  // Entered from the main menu: the overlay's fade ends the opening.
  if (engine().prefs().getInt("firstStart") != 1) co_return;
  co_await df::waitSeconds(kFlashAfterThump);
  dummyGrimlet->setActive(true);
  co_await df::waitSeconds(kFlashLength);
  dummyGrimlet->setActive(false);
  co_await df::waitSeconds(kRestartRest);
  // Reached 3.93 game seconds after the sequence starts (0.3 + 0.1 + 0.53 + 3); onUpdate does the
  // swap when it next sees the flag.
  destroy = true;
}

bool GodsStuff::overlayOpaque() const {
  // Without a sprite renderer the overlay counts as not opaque, which leaves the flag as the only
  // trigger.
  const df::SpriteRenderer* overlay = black->get<df::SpriteRenderer>();
  // Only full opacity hides the swap; the fade passes through values just below 1 on its way.
  return overlay && overlay->color.a == 1.0f;
}

void GodsStuff::onUpdate() {
  if (!overlayOpaque() && !destroy) return;
  df::Scene& s = scene();
  s.destroy(*sky);
  cbg->setActive(true);
  s.destroy(*clouds);
  s.destroy(*whisps);
  // Removing its own object ends the polling, so the swap is not repeated on scenery already
  // destroyed.
  s.destroy(gameObject());
}

const df::FieldTable& GodsStuff::fields() const {
  static const df::FieldTable table{
      {"black", &GodsStuff::black},
      {"cbg", &GodsStuff::cbg},
      {"sky", &GodsStuff::sky},
      {"clouds", &GodsStuff::clouds},
      {"whisps", &GodsStuff::whisps},
      {"dummyGrimlet", &GodsStuff::dummyGrimlet},
      {"sourceThump", &GodsStuff::sourceThump},
      {"destroy", &GodsStuff::destroy},
  };
  return table;
}

}  // namespace deepfall
