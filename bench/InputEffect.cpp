/*
 * Writes a short script around one input, runs it in the simulator and files each snapshot under
 * its frame number. The frame before the input is the baseline; the first later frames to show a
 * dash or a changed position give the result.
 */
#include "InputEffect.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

#include "app/driver/Script.h"
#include "app/simulator/SimDriver.h"
#include "scenes/GameRegistry.h"

namespace deepfall {

namespace {
constexpr int kWatched = 5;  // frames looked at after the input's
}

InputEffect inputEffect(const std::string& command, int inputFrame) {
  InputEffect effect;
  // A line at (f - 0.5) / 60 s applies at the start of frame f; a snapshot there shows what f - 1 left.
  auto at = [](int frame) { return std::to_string((frame - 0.5) / 60); };
  std::string script = "0 set GameController.startWait 1000\n";
  script += at(inputFrame) + " " + command + "\n";
  // Starts one frame early for the baseline, whose snapshot shares the input's time: for frame 301
  // the labels run from 300 to 306.
  for (int f = inputFrame - 1; f <= inputFrame + kWatched; ++f)
    script += at(f + 1) + " snapshot " + std::to_string(f) + "\n";
  SimOptions options;
  // Must outlast the last snapshot: for frame 301, 308 / 60 s against 306.5 / 60 s.
  options.seconds = (inputFrame + kWatched + 2) / 60.0;
  options.prefs = {{"tutv2", 1}, {"firstStart", 1}};
  Script parsed;
  if (std::string error = Script::parse(script, gameRegistry(), parsed); !error.empty()) return {error};
  std::map<int, nlohmann::json> after;  // the state after each watched frame
  Simulation sim(options, gameRegistry(), parsed, [&](const std::string& line) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j.value("ev", "") == "snapshot") after[std::stoi(j.value("label", "0"))] = std::move(j["state"]);
  });
  if (sim.run() != 0) return {sim.error()};
  if (!after.count(inputFrame - 1)) return {"no snapshot before the input"};
  const nlohmann::json before = after[inputFrame - 1]["Bird.position"][0];
  for (int f = inputFrame; f <= inputFrame + kWatched; ++f) {
    const nlohmann::json& state = after[f];
    // Still negative means not yet seen, so later frames cannot overwrite the first.
    if (effect.dash < 0 && (state.value("Bird.dashedLP", false) || state.value("Bird.dashedRP", false))) {
      effect.dash = f - inputFrame;
      effect.right = state.value("Bird.dashedRP", false);
    }
    // Compares the first coordinate exactly, so the slightest change counts.
    if (effect.move < 0 && state["Bird.position"][0] != before) effect.move = f - inputFrame;
  }
  return effect;
}

}  // namespace deepfall
