#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace df {

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  // Taken out first: a sequence's locals may touch the scheduler while they unwind.
  std::vector<Entry> entries;
  entries.swap(entries_);
  for (Entry& e : entries)
    if (e.handle) e.handle.destroy();
  calls_.clear();
}

SequenceHandle Scheduler::start(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.release();
  if (!h) return {};
  std::uint64_t id = nextId_++;
  entries_.push_back(Entry{id, h, &owner, 0, 0, false, false});
  // The vector may grow while the first step starts further sequences, so look the entry up again.
  std::size_t index = entries_.size() - 1;
  Entry& e = entries_[index];
  if (!resume(e)) dirty_ = true;
  if (!resuming_) sweep();
  return SequenceHandle{id};
}

bool Scheduler::resume(Entry& e) {
  std::uint64_t id = e.id;
  Sequence::Handle h = e.handle;
  e.running = true;
  h.resume();
  // `e` may have moved: entries_ can grow during the step.
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& x) { return x.id == id; });
  Entry& self = *it;
  self.running = false;
  if (self.stopped || h.done()) {
    self.handle = {};
    self.stopped = true;
    h.destroy();  // last: its locals may start or stop sequences as they unwind
    return false;
  }
  book(self);
  return true;
}

void Scheduler::book(Entry& e) {
  const Wait& w = e.handle.promise().wait;
  e.readyFrame = time_.frameCount + 1;
  switch (w.kind) {
    case Wait::Kind::GameSeconds:
      e.deadline = time_.time + w.seconds;
      break;
    case Wait::Kind::RealSeconds:
      e.deadline = time_.unscaledTime + w.seconds;
      break;
    default:
      e.deadline = 0;
      break;
  }
}

void Scheduler::stop(SequenceHandle handle) {
  for (Entry& e : entries_)
    if (e.id == handle.id && !e.stopped) {
      e.stopped = true;
      dirty_ = true;
    }
  if (!resuming_) sweep();
}

void Scheduler::stopAll(const Component& owner) {
  for (Entry& e : entries_)
    if (e.owner == &owner && !e.stopped) {
      e.stopped = true;
      dirty_ = true;
    }
  if (!resuming_) sweep();
}

bool Scheduler::running(SequenceHandle handle) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == handle.id && !e.stopped; });
}

std::size_t Scheduler::runningCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

void Scheduler::resumeSequences() {
  resuming_ = true;
  // Sequences started during this pass wait for the next frame; walk by index, the vector may grow.
  std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (e.stopped || e.running || time_.frameCount < e.readyFrame) continue;
    const Wait& w = e.handle.promise().wait;
    bool due = false;
    switch (w.kind) {
      case Wait::Kind::Frame:
        due = true;
        break;
      case Wait::Kind::GameSeconds:
        due = time_.time >= e.deadline;
        break;
      case Wait::Kind::RealSeconds:
        due = time_.unscaledTime >= e.deadline;
        break;
      case Wait::Kind::Until:
        due = w.condition();
        break;
    }
    if (due && !resume(entries_[i])) dirty_ = true;
  }
  resuming_ = false;
  sweep();
}

void Scheduler::sweep() {
  if (!dirty_) return;
  dirty_ = false;
  std::vector<Sequence::Handle> ended;
  std::erase_if(entries_, [&](Entry& e) {
    if (!e.stopped || e.running) return false;
    if (e.handle) ended.push_back(e.handle);
    return true;
  });
  // Unwound once the list is whole again: their locals may start or stop sequences.
  for (Sequence::Handle h : ended) h.destroy();
}

void Scheduler::invoke(Component& owner, std::string name, double delay, double repeat, std::function<void()> fn) {
  calls_.push_back(Call{nextOrder_++, &owner, std::move(name), time_.time + delay, repeat, std::move(fn), false});
}

void Scheduler::cancelInvoke(const Component& owner, const std::string& name) {
  for (Call& c : calls_)
    if (c.owner == &owner && c.name == name) c.cancelled = true;
}

void Scheduler::cancelInvokes(const Component& owner) {
  for (Call& c : calls_)
    if (c.owner == &owner) c.cancelled = true;
}

bool Scheduler::isInvoking(const Component& owner, const std::string& name) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return !c.cancelled && c.owner == &owner && c.name == name; });
}

void Scheduler::runInvokes() {
  // Calls made while these run wait for a later frame, even when already due, so that a call
  // that makes itself again with no delay cannot hold the frame forever. Repeating calls catch up.
  const std::size_t existing = calls_.size();
  for (;;) {
    // Earliest due call first, equal times in the order they were made.
    Call* next = nullptr;
    for (std::size_t i = 0; i < existing; ++i) {
      Call& c = calls_[i];
      if (!c.cancelled && c.due <= time_.time &&
          (!next || c.due < next->due || (c.due == next->due && c.order < next->order)))
        next = &c;
    }
    if (!next) break;
    std::function<void()> fn = next->fn;
    if (next->repeat > 0) {
      next->due += next->repeat;
      next->order = nextOrder_++;
    } else {
      next->cancelled = true;
    }
    fn();
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

}  // namespace df
