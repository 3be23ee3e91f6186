#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace df {

// A line of interface text. Changing the text is traced.
class TextLabel : public Component {
 public:
  explicit TextLabel(GameObject& owner, std::string text = {}) : Component(owner), text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  void setText(std::string text);
  float fontSize = 48;
  Color color{};
  Vec2 size{400, 100};  // pixels of the reference screen

 private:
  std::string text_;
};

}  // namespace df
