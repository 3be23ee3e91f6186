#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace df {

class Time;

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as the same float, so traces stay short and exact.
double shortest(float value);
inline Json toJson(Vec2 v) { return Json::array({shortest(v.x), shortest(v.y)}); }
inline Json toJson(Vec3 v) { return Json::array({shortest(v.x), shortest(v.y), shortest(v.z)}); }

// One trace line's text. Any bytes that are not UTF-8 (a file name, a label) come out as U+FFFD
// rather than stopping the game; valid text is written exactly as it is.
inline std::string dumpLine(const Json& line) { return line.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The event trace: one JSON line per event with the frame, real time and game time. Costs nothing
// while no sink is set.
class Trace {
 public:
  explicit Trace(const Time& time) : time_(time) {}

  void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
  bool on() const { return static_cast<bool>(sink_); }
  void emit(std::string_view ev, std::initializer_list<std::pair<const char*, Json>> fields = {});
  // Emits an event whose fields have been put together by the caller.
  void emit(std::string_view ev, const Json& fields);

 private:
  Json header(std::string_view ev) const;
  const Time& time_;
  std::function<void(const std::string&)> sink_;
};

}  // namespace df
