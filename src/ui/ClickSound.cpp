/*
 * Plays one clip from a list through a single audio source, after checking the index against the
 * list's size.
 */
#include "ui/ClickSound.h"

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace deepfall {

void ClickSound::Click(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= clickClips.size()) {
    engine().log().write("ClickSound.Click: no click clip " + std::to_string(index) + " (there are " +
                         std::to_string(clickClips.size()) + ")");
    return;
  }
  clickSource->clip = clickClips[static_cast<std::size_t>(index)];
  clickSource->play();
}

const df::FieldTable& ClickSound::fields() const {
  // Built on the first call and shared by every instance, as it holds member pointers, not values.
  static const df::FieldTable table{
      {"clickSource", &ClickSound::clickSource},
  };
  return table;
}

}  // namespace deepfall
