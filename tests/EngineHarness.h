#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"

namespace coretest {

// A tiny engine with one scene made by `build`, driven at 60 frames per real second, with its
// trace kept in memory. Hooks write into `log`.
class EngineHarness {
 public:
  using Build = std::function<void(EngineHarness&, df::Scene&)>;

  explicit EngineHarness(Build build) {
    df::GameRegistry registry;
    registry.scenes.push_back({0, "test", [this, build = std::move(build)](df::Scene& s) { build(*this, s); }});
    engine_ = std::make_unique<df::Engine>(df::EngineConfig{}, std::move(registry));
    engine_->trace().setSink([this](const std::string& line) { traceLines.push_back(line); });
    engine_->loadScene(0);
  }
  // The scene's build refers back to this harness.
  EngineHarness(const EngineHarness&) = delete;
  EngineHarness& operator=(const EngineHarness&) = delete;

  // Runs `count` frames; frame n starts at n / 60 s of real time. The first one loads the scene.
  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) engine_->frame(static_cast<double>(next_++) / 60.0);
  }
  // The index of the frame that ran last.
  long frameIndex() { return time().frameCount - 1; }

  df::Engine& engine() { return *engine_; }
  df::Scene& scene() { return *engine_->activeScene(); }
  df::Time& time() { return engine_->time(); }

  std::vector<std::string> takeLog() { return std::exchange(log, {}); }
  // The trace lines of one kind, parsed.
  std::vector<df::Json> events(std::string_view ev) const {
    std::vector<df::Json> found;
    for (const std::string& line : traceLines) {
      df::Json j = df::Json::parse(line);
      if (j["ev"] == ev) found.push_back(j);
    }
    return found;
  }

  std::vector<std::string> log;
  std::vector<std::string> traceLines;

 private:
  int next_ = 0;
  std::unique_ptr<df::Engine> engine_;  // last, so that it goes before the logs its hooks write to
};

}  // namespace coretest
