/*
 * Judges a replay in two stages that share one object's state. look() takes the frames one by one,
 * in order and from the first, since it advances a single clock as it goes; it keeps the first
 * find of each kind, a script's command or a frame off schedule. outsideWindowConditions() then
 * tests the header and reports the clock's finding last, so its answer is complete only after
 * every frame has been through look().
 */
#include "app/replays/ReplayRules.h"

#include "app/driver/Script.h"
#include "app/window/FramePacer.h"
#include "platform/core/SafeText.h"

namespace deepfall {

namespace {

std::string commandName(std::uint8_t kind) {
  switch (static_cast<ScriptCommand::Kind>(kind)) {
    case ScriptCommand::Kind::Set:
      return "set";
    case ScriptCommand::Kind::Ads:
      return "ads";
    default:
      return "script";
  }
}

}  // namespace

void PlayRules::look(const ReplayFrame& f, long index) {
  if (notPlay_.empty()) {
    const std::string at = " (frame " + std::to_string(index) + ")";
    for (const ReplayEvent& e : f.events) {
      if (e.kind == ReplayEvent::Kind::Command && notPlay_.empty())
        notPlay_ = "it holds a script's `" + commandName(e.command) + " " + df::safetext::printable(e.name) + "`" + at;
      if (e.kind == ReplayEvent::Kind::Snapshot && notPlay_.empty()) notPlay_ = "it holds a script's `snapshot`" + at;
    }
    // Reached after the events, so when one frame holds both, the event is what gets named. Even
    // the permitted call is refused once it carries arguments.
    for (const df::InputAction& a : f.actions)
      if (a.kind == df::InputAction::Kind::Call && (a.name != backCall_ || !a.args.empty()) && notPlay_.empty())
        notPlay_ = "it holds a script's `call " + df::safetext::printable(a.name) + "`" + at;
  }
  // Every frame starts on the paced schedule, or after a stall from which the schedule starts
  // again: the window never runs a frame early.
  if (!f.runs || !offClock_.empty()) return;
  // The match is exact: a frame late by less than the stall is refused just as an early one is.
  // After the first mismatch the clock is left alone, as later due times would mean nothing.
  const double due = *clock_.onTime(index);
  if (f.realNow == due)
    clock_.tick();
  else if (f.realNow - due >= FramePacer::kStall)
    clock_.restart(f.realNow);
  else
    offClock_ = "frame " + std::to_string(index) + " does not start when the window's paced clock would start it";
}

std::string PlayRules::outsideWindowConditions(const ReplayHeader& h) const {
  if (!h.bot.empty()) return "the run was played by the built-in bot \"" + df::safetext::printable(h.bot) + "\"";
  if (h.fps != 0 || h.pace != kWindowPace)
    return h.fps != 0 ? "recorded on the simulator's clock at " + std::to_string(h.fps) +
                            " frames a second, not on the window's paced 60 Hz clock"
                      : "not recorded on the window's paced 60 Hz clock";
  const long w = h.screenWidth, hh = h.screenHeight;
  const std::string size = std::to_string(w) + "x" + std::to_string(hh);
  if (w < kLeastScreenSide || hh < kLeastScreenSide || w > kMostScreenSide || hh > kMostScreenSide)
    return "a screen of " + size + ": each side must be " + std::to_string(kLeastScreenSide) + " to " +
           std::to_string(kMostScreenSide) + " pixels";
  // Cross-multiplied to stay in whole numbers, and both limits are allowed: 1080x2520 gives 22680
  // on each side and passes.
  if (w * kTallestAspectH < hh * kTallestAspectW || w * kWidestAspectH > hh * kWidestAspectW)
    return "a screen of " + size + ": no window or phone has that shape (width to height 9:21 to 4:3)";
  const df::Rect& s = h.safeArea;
  // Written as a negated "all hold" so that a NaN in the rectangle fails too.
  if (!(s.x >= 0 && s.y >= 0 && s.width > 0 && s.height > 0 && s.x + s.width <= static_cast<float>(w) &&
        s.y + s.height <= static_cast<float>(hh)))
    return "a safe area that does not lie inside the " + size + " screen";
  if (!h.serviceScreens || !h.adsInit || !h.adsRewarded)
    return "the advertising service was not the window's (its screens, a working service, a rewarded advert ready)";
  return offClock_;
}

}  // namespace deepfall
