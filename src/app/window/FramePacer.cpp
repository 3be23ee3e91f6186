#include "app/window/FramePacer.h"

namespace deepfall {

FramePacer::FramePacer(double rate) : period_(1.0 / rate) {}

FramePacer::Frame FramePacer::take(double now) {
  if (now - due_ > kStall) {
    // Too far behind to catch up frame by frame: this frame takes the whole gap.
    anchor_ = now;
    frame_ = 0;
    due_ = now;
    ++report_.restarts;
  }
  Frame f{due_, true};
  report_.lateness.push_back(now > due_ ? now - due_ : 0.0);
  ++report_.frames;
  ++frame_;
  // Counted from the anchor, so that the due times do not drift by rounding.
  due_ = anchor_ + static_cast<double>(frame_) * period_;
  if (now >= due_ && undrawnInARow_ < kMostUndrawn) {
    f.draw = false;
    ++undrawnInARow_;
    ++report_.undrawn;
  } else {
    undrawnInARow_ = 0;
  }
  return f;
}

}  // namespace deepfall
