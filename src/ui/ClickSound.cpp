/*
 * Turns a clip number into a sound by putting that clip on one shared source and playing it; a bad
 * index is logged even without a source, while a missing source is silently ignored.
 */
#include "ui/ClickSound.h"

#include <string>

#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ShownFields.h"

namespace deepfall {

void ClickSound::Click(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= clickClips.size()) {
    engine().log().write("ClickSound.Click: no click clip " + std::to_string(index) + " (there are " +
                         std::to_string(clickClips.size()) + ")");
    return;
  }
  if (!clickSource) return;
  clickSource->clip = clickClips[static_cast<std::size_t>(index)];
  clickSource->play();
}

void ClickSound::describe(df::FieldList& f) { df::showSource(f, "clickSource", clickSource); }

}  // namespace deepfall
