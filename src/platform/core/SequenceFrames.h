#pragma once

#include <cstddef>

namespace df {

// Memory for the frames of timed sequences. A sequence's frame is made when it starts and freed
// when it ends, and the game starts the same few again and again (a wave, a flash, a cool-down):
// a freed frame waits here for the next sequence of its size, so that a steady run takes no
// memory from the heap for them. Of each size it has seen the pool keeps spare frames beyond
// the most that have run at once (a quarter of that, at least four), so that a later crowd of
// sequences (a dash while every other of its size runs) finds one waiting; the spares are made
// when the pool must grow anyway, and topped up when a scene loads.
class SequenceFrames {
 public:
  static void* take(std::size_t size);
  static void give(void* frame, std::size_t size) noexcept;
  // Makes spare frames up to the reserve of every size seen on this thread.
  static void topUp();
  // Frames made on the heap so far on this thread, spares included (and frames too large to keep).
  static std::size_t made();
};

}  // namespace df
