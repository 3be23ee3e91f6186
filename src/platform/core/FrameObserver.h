#pragma once

namespace df {

class Engine;

// Sees the engine at the two moments that bound what a replay must know: the start of every
// frame, before the frame's clock and input are taken, and every scene load, before the old
// scene goes. Watching changes nothing in the game.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // A frame is about to run at `realNow`; the input has been filled for it.
  virtual void frameStarts(Engine& engine, double realNow) = 0;
  // The scene `index` is about to load; the old one (if any) is still there as its last frame left it.
  virtual void sceneLoads(Engine& engine, int index) = 0;
};

}  // namespace df
