#pragma once

#include <functional>
#include <string>

namespace df {

class Trace;

// The platform log: diagnostic lines with their exact text. Each line goes to the trace and,
// when an echo is set (play), to the console.
class Log {
 public:
  explicit Log(Trace& trace) : trace_(trace) {}
  void write(const std::string& line);
  void setEcho(std::function<void(const std::string&)> echo) { echo_ = std::move(echo); }

 private:
  Trace& trace_;
  std::function<void(const std::string&)> echo_;
};

}  // namespace df
