#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

// A line of interface text. Changing the text is traced.
class TextLabel : public Component {
 public:
  explicit TextLabel(GameObject& owner, std::string text = {}) : Component(owner), text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // How many times the text has changed: a writer that shows a number can tell whether the text
  // is still the one it wrote, and then write only when its number changes.
  std::uint32_t changes() const { return changes_; }
  float fontSize = 48;
  Color color{};
  Vec2 size{400, 100};  // pixels of the reference screen

 private:
  std::string text_;
  std::uint32_t changes_ = 0;
};

}  // namespace df
