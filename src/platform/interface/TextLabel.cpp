#include "platform/interface/TextLabel.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Trace.h"

namespace df {

void TextLabel::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  ++changes_;
  // Text given while the scene is being built is the label's starting text, not a change.
  if (scene().building()) return;
  Trace& trace = engine().trace();
  if (trace.on()) trace.emit("text", {{"object", gameObject().name()}, {"value", text_}});
}

}  // namespace df
