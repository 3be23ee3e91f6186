#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/input/Input.h"
#include "platform/input/KeyGestures.h"
#include "platform/interface/FocusNavigator.h"
#include "platform/presentation/ScreenLayout.h"

namespace df {

class AdService;
class AudioMixer;
class Engine;
class Device;
class FrameObserver;
class HoldButton;
class Leaderboard;
class Log;
class PreferenceStore;
class Resources;
class Scene;
class ServiceScreens;

// A public operation that a control is bound to, reachable by name ("DeathMenu.Restart").
// It returns an empty text when it ran, or what was wrong with the arguments.
using BoundCall = std::function<std::string(Engine&, const std::vector<std::string>& args)>;

// What the game tells the engine about itself: its scenes, its bound operations, its static
// fields and the object tags that snapshots count.
struct GameRegistry {
  struct SceneEntry {
    int index;
    std::string name;
    std::function<void(Scene&)> build;
  };
  std::vector<SceneEntry> scenes;
  std::map<std::string, BoundCall> calls;
  FieldTable statics;  // under their snapshot names, "Class.field"
  std::vector<std::string> tags;
  // The call that the window makes when the player leaves it (it loses the focus or is minimised),
  // when the active scene binds it; none when empty.
  std::string backCall;
  // The call that the window's F11 makes: full screen on or off, kept; none when empty.
  std::string fullscreenCall;
  // The sprite that the services' screens draw their choices with; plain boxes when empty.
  std::string screenButton;
  // The mixer that a source without an output of its own plays through in the window; none when empty.
  std::string defaultMixer;
  // The mixer of the music, which the window's mix keeps under the effects; none when empty.
  std::string musicMixer;
  // Registers the game's resources (procedural art, sound, text assets) once the services exist.
  std::function<void(Engine&)> setup;
};

struct EngineConfig {
  std::uint64_t seed = 1;
  std::optional<std::string> prefsFile;  // none: an in-memory store
  int screenWidth = ScreenLayout::kReferenceWidth, screenHeight = ScreenLayout::kReferenceHeight;
  float safeX = 0, safeY = 0, safeWidth = ScreenLayout::kWidth, safeHeight = ScreenLayout::kHeight;
  // Where trace lines go from the very start, so that what the services report while they open
  // (a damaged preference file, say) is traced too. Unset: no trace until `Trace::setSink`.
  std::function<void(const std::string&)> traceSink;
};

// The engine: clocks, random generator, input, services, the active scene and the frame order.
class Engine {
 public:
  Engine(EngineConfig config, GameRegistry registry);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time& time() { return time_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  KeyGestures& keyGestures() { return keyGestures_; }
  // The control the keyboard or a controller works.
  FocusNavigator& focus() { return focus_; }
  Trace& trace() { return trace_; }
  Log& log() { return *log_; }
  PreferenceStore& prefs() { return *prefs_; }
  Resources& resources() { return *resources_; }
  Device& device() { return *device_; }
  AdService& ads() { return *ads_; }
  Leaderboard& leaderboard() { return *leaderboard_; }
  // The screens the services put over the game, once a backend hooks them.
  ServiceScreens& screens() { return *screens_; }
  // A named mixer of the game; made on first use, kept across scenes.
  AudioMixer& mixer(const std::string& name);
  const GameRegistry& registry() const { return registry_; }

  // Asks for a scene by build index or name; it loads at the end of the current frame (before
  // the first frame, when asked before it). Returns false (and loads nothing) when there is no such scene.
  bool loadScene(int index);
  bool loadScene(const std::string& name);
  // Loads the scene asked for now, if any: the old scene goes, the new one is built and created.
  void loadPendingScene();
  Scene* activeScene() { return scene_.get(); }
  int activeSceneIndex() const;

  // Runs one frame whose start lies `realNow` seconds after the engine began: input, physics
  // steps, every-frame hooks, timed sequences, delayed calls; then a scene asked for loads.
  void frame(double realNow);

  // True once the game has asked to quit.
  bool quitRequested() const;

  // True while `frame` runs: what happens then follows from the frame's input.
  bool inFrame() const { return inFrame_; }
  // One observer of frames and scene loads (a replay recorder or player), or null.
  void setFrameObserver(FrameObserver* observer) { observer_ = observer; }
  // What refused a bound call run by `InputAction::Kind::Call` (its arguments), once per refusal.
  std::function<void(const InputAction& action, const std::string& error)> onCallRefused;

 private:
  EngineConfig config_;
  GameRegistry registry_;
  Time time_;
  Random random_;
  Input input_;
  KeyGestures keyGestures_;
  FocusNavigator focus_;
  Trace trace_{time_};
  std::unique_ptr<Log> log_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<AdService> ads_;
  std::unique_ptr<Leaderboard> leaderboard_;
  std::unique_ptr<ServiceScreens> screens_;
  std::map<std::string, std::unique_ptr<AudioMixer>> mixers_;
  std::unique_ptr<Scene> scene_;
  std::optional<std::size_t> pendingScene_;
  bool firstFrame_ = true;
  FrameObserver* observer_ = nullptr;
  bool inFrame_ = false;
  std::vector<HoldButton*> holdButtons_;  // kept, so that a hold allocates nothing

  void perform(const InputAction& action);
};

}  // namespace df
