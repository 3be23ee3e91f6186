/*
 * Keeps the items sorted by creation order through binary search, and shifts a running walk's
 * cursor so that a change behind it neither repeats nor skips a member.
 */
#include "platform/core/HookList.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace df {

std::size_t HookList::lowerBound(std::uint32_t order) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), order,
                             [](const Item& item, std::uint32_t o) { return item.order < o; });
  return static_cast<std::size_t>(it - items_.begin());
}

void HookList::add(Component& c) {
  std::size_t at = lowerBound(c.order_);
  if (at < items_.size() && items_[at].component == &c) return;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Item{c.order_, &c});
  // With next_ at 3, an insert at 1 moves the member due next to 4, and the cursor follows.
  if (walking_ && at < next_) ++next_;
}

void HookList::remove(Component& c) {
  std::size_t at = lowerBound(c.order_);
  if (at == items_.size() || items_[at].component != &c) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
  if (walking_ && at < next_) --next_;
}

}  // namespace df
