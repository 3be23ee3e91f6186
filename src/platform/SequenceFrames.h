#pragma once

#include <cstddef>

namespace df {

// Memory for the frames of timed sequences. A sequence's frame is made when it starts and freed
// when it ends, and the game starts the same few again and again (a wave, a flash, a cool-down):
// a freed frame waits here for the next sequence of its size, so that a steady run takes no
// memory from the heap for them.
class SequenceFrames {
 public:
  static void* take(std::size_t size);
  static void give(void* frame, std::size_t size) noexcept;
  // Frames made on the heap so far on this thread: one more each time more sequences of one size
  // run at once than ever before (or a frame too large to keep).
  static std::size_t made();
};

}  // namespace df
