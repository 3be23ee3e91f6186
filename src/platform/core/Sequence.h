#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/SequenceFrames.h"

namespace df {

// What a suspended sequence waits for.
struct Wait {
  enum class Kind { Frame, GameSeconds, RealSeconds, Until };
  Kind kind = Kind::Frame;
  double seconds = 0;
  std::function<bool()> condition;
};

// A timed sequence: a C++20 coroutine owned by a component. It does not run until it is
// started through `Component::start`, which runs its first step at once.
class Sequence {
 public:
  struct promise_type {
    Wait wait;
    static void* operator new(std::size_t size) { return SequenceFrames::take(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { SequenceFrames::give(frame, size); }
    Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Game code throws nothing; a sequence that does is a programming fault.
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_{};
};

// Awaitables. Each stores its wait in the promise; the scheduler decides when to resume.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};

// Waits `seconds` of game time (scaled; stands still at time scale 0). A wait of 0 lasts one frame.
inline WaitAwaiter waitSeconds(double seconds) { return {Wait{Wait::Kind::GameSeconds, seconds, {}}}; }
// Waits `seconds` of real time, whatever the time scale.
inline WaitAwaiter waitRealSeconds(double seconds) { return {Wait{Wait::Kind::RealSeconds, seconds, {}}}; }
// Waits until `condition` holds; tested once per frame from the next frame on.
inline WaitAwaiter waitUntil(std::function<bool()> condition) {
  return {Wait{Wait::Kind::Until, 0, std::move(condition)}};
}
// Waits one frame.
inline WaitAwaiter nextFrame() { return {Wait{Wait::Kind::Frame, 0, {}}}; }

// Identifies a started sequence, so that it can be stopped. Zero means none.
struct SequenceHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

}  // namespace df
