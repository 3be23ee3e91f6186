/*
 * Swaps the opening scenery for the cave when either of two signals arrives. A sequence begun at
 * start plays the thump and, on a restart, later sets a flag; onUpdate polls that flag and the
 * overlay's opacity. Whichever comes first triggers the swap, which ends by destroying this
 * object.
 */
#include "scenery/GodsStuff.h"

#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/ShownFields.h"
#include "platform/SpriteRenderer.h"

namespace deepfall {

void GodsStuff::onStart() { start(ThumpDelay()); }

df::Sequence GodsStuff::ThumpDelay() {
  co_await df::waitSeconds(kThumpAt);
  if (sourceThump) sourceThump->play();
  // Entered from the main menu: the overlay's fade ends the opening.
  if (engine().prefs().getInt("firstStart") != 1) co_return;
  co_await df::waitSeconds(kFlashAfterThump);
  if (dummyGrimlet) dummyGrimlet->setActive(true);
  co_await df::waitSeconds(kFlashLength);
  if (dummyGrimlet) dummyGrimlet->setActive(false);
  co_await df::waitSeconds(kRestartRest);
  // Reached about 0.3 + 0.1 + 0.53 + 3 = 3.93 game seconds after the start; a following onUpdate
  // makes the swap.
  destroy = true;
}

bool GodsStuff::overlayOpaque() const {
  // Without an overlay or its renderer the answer is false, which leaves the swap to the flag.
  const df::SpriteRenderer* overlay = black ? black->get<df::SpriteRenderer>() : nullptr;
  // Only full opacity hides the swap; the fade passes through values just below 1 on its way.
  return overlay && overlay->color.a == 1.0f;
}

void GodsStuff::onUpdate() {
  if (!overlayOpaque() && !destroy) return;
  df::Scene& s = scene();
  if (sky) s.destroy(*sky);
  if (cbg) cbg->setActive(true);
  if (clouds) s.destroy(*clouds);
  if (whisps) s.destroy(*whisps);
  s.destroy(gameObject());
}

void GodsStuff::describe(df::FieldList& f) {
  df::showObject(f, "black", black);
  df::showObject(f, "cbg", cbg);
  df::showObject(f, "sky", sky);
  df::showObject(f, "clouds", clouds);
  df::showObject(f, "whisps", whisps);
  df::showObject(f, "dummyGrimlet", dummyGrimlet);
  df::showSource(f, "sourceThump", sourceThump);
  f.add("destroy", destroy);
}

}  // namespace deepfall
