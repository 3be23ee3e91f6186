#include "platform/core/Trace.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/Time.h"

namespace df {

double shortest(float value) {
  if (!std::isfinite(value)) return 0;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
  if (ec != std::errc{}) return value;
  *end = '\0';
  return std::strtod(buf, nullptr);
}

// Every line starts with where it happened. Events from before the first frame (a scene being
// built, the preference file being opened) count as frame 0.
Json Trace::header(std::string_view ev) const {
  Json line;
  line["frame"] = time_.frameCount > 0 ? time_.frameCount - 1 : 0;
  line["t"] = time_.unscaledTime;
  line["gt"] = time_.time;
  line["ev"] = ev;
  return line;
}

void Trace::emit(std::string_view ev, std::initializer_list<std::pair<const char*, Json>> fields) {
  if (!sink_) return;
  Json line = header(ev);
  for (const auto& [key, value] : fields) line[key] = value;
  sink_(dumpLine(line));
}

void Trace::emit(std::string_view ev, const Json& fields) {
  if (!sink_) return;
  Json line = header(ev);
  for (const auto& [key, value] : fields.items()) line[key] = value;
  sink_(dumpLine(line));
}

}  // namespace df
