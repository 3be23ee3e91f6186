/*
 * Emits the line as a trace event before any echo runs.
 */
#include "platform/core/Log.h"

#include "platform/core/Trace.h"

namespace df {

void Log::write(const std::string& line) {
  trace_.emit("log", {{"msg", line}});
  if (echo_) echo_(line);
}

}  // namespace df
