#include "platform/core/Engine.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/FrameObserver.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SequenceFrames.h"
#include "platform/interface/Button.h"
#include "platform/interface/HoldButton.h"
#include "platform/interface/Slider.h"
#include "platform/interface/Toggle.h"
#include "platform/services/AdService.h"
#include "platform/services/Device.h"
#include "platform/services/Leaderboard.h"
#include "platform/services/Resources.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/PreferenceStore.h"

namespace df {

namespace {
// The physics clock's step, exact in double so that the clocks do not drift apart.
constexpr double kPhysicsClockStep = 0.02;

std::optional<std::string> leaderboardFileFor(const std::optional<std::string>& prefsFile) {
  if (!prefsFile) return std::nullopt;
  return *prefsFile + ".leaderboard";
}
}  // namespace

Engine::Engine(EngineConfig config, GameRegistry registry)
    : config_(std::move(config)), registry_(std::move(registry)), random_(config_.seed) {
  if (config_.traceSink) trace_.setSink(config_.traceSink);
  log_ = std::make_unique<Log>(trace_);
  prefs_ = std::make_unique<PreferenceStore>(*log_, trace_, config_.prefsFile);
  resources_ = std::make_unique<Resources>();
  device_ = std::make_unique<Device>(trace_, *log_, config_.screenWidth, config_.screenHeight,
                                     Rect{config_.safeX, config_.safeY, config_.safeWidth, config_.safeHeight});
  ads_ = std::make_unique<AdService>(trace_, *log_, *prefs_, time_);
  // The boards live next to the preferences, and stay in memory when the preferences do.
  leaderboard_ = std::make_unique<Leaderboard>(
      trace_, *log_, prefs_->refusal().empty() ? leaderboardFileFor(config_.prefsFile) : std::nullopt);
  screens_ = std::make_unique<ServiceScreens>(*ads_, *leaderboard_, time_);
  input_.perform = [this](const InputAction& action) { perform(action); };
  if (registry_.setup) registry_.setup(*this);
}

// Controls are looked up when the action is delivered, in the scene that is active then: a control
// gone since is simply not there.
void Engine::perform(const InputAction& a) {
  using K = InputAction::Kind;
  if (a.kind == K::Call) {
    auto call = registry_.calls.find(a.name);
    std::string error = call == registry_.calls.end() ? "no operation " + a.name : call->second(*this, a.args);
    if (!error.empty() && onCallRefused) onCallRefused(a, error);
    return;
  }
  if (!scene_) return;
  if (a.kind == K::PressAll || a.kind == K::ReleaseAll) {
    // A press may make or destroy controls: the ones there now are taken first.
    holdButtons_.clear();
    for (HoldButton* b : scene_->holdControls())
      if (!b->gameObject().destroyed()) holdButtons_.push_back(b);
    for (HoldButton* b : holdButtons_) a.kind == K::PressAll ? b->press() : b->release();
    return;
  }
  Component* target = scene_->component(a.control);
  switch (a.kind) {
    case K::Press:
    case K::Release:
      if (auto* hold = dynamic_cast<HoldButton*>(target)) a.kind == K::Press ? hold->press() : hold->release();
      break;
    // What a tap works takes the focus, as the keys would leave it there.
    case K::Click:
      if (auto* button = dynamic_cast<Button*>(target)) {
        focus_.focusOn(*this, *button);
        button->click();
      }
      break;
    case K::Flip:
      if (auto* toggle = dynamic_cast<Toggle*>(target); toggle && toggle->isActiveAndEnabled()) {
        focus_.focusOn(*this, *toggle);
        toggle->setIsOn(!toggle->isOn());
      }
      break;
    case K::Slide:
      if (auto* slider = dynamic_cast<Slider*>(target)) slider->setValue(a.value);
      break;
    default:
      break;
  }
}

Engine::~Engine() { scene_.reset(); }

AudioMixer& Engine::mixer(const std::string& name) {
  auto& slot = mixers_[name];
  if (!slot) slot = std::make_unique<AudioMixer>(trace_, name);
  return *slot;
}

bool Engine::loadScene(int index) {
  for (std::size_t i = 0; i < registry_.scenes.size(); ++i)
    if (registry_.scenes[i].index == index) {
      pendingScene_ = i;
      return true;
    }
  return false;
}

bool Engine::loadScene(const std::string& name) {
  for (std::size_t i = 0; i < registry_.scenes.size(); ++i)
    if (registry_.scenes[i].name == name) {
      pendingScene_ = i;
      return true;
    }
  return false;
}

int Engine::activeSceneIndex() const { return scene_ ? scene_->index() : -1; }

bool Engine::quitRequested() const { return device_->quitRequested(); }

void Engine::loadPendingScene() {
  if (!pendingScene_) return;
  const GameRegistry::SceneEntry& entry = registry_.scenes[*pendingScene_];
  pendingScene_.reset();
  if (observer_) observer_->sceneLoads(*this, entry.index);
  // Everything of the old scene goes; stored preferences and static fields stay.
  scene_.reset();
  scene_ = std::make_unique<Scene>(*this, entry.index, entry.name);
  scene_->build(entry.build);
  // Before the scene's first frame, sequence frames get their room for the crowds seen so far.
  SequenceFrames::topUp();
  keyGestures_.forget();
  focus_.forget();
  trace_.emit("scene", {{"index", entry.index}, {"name", entry.name}});
}

void Engine::frame(double realNow) {
  if (observer_) observer_->frameStarts(*this, realNow);
  inFrame_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{inFrame_};
  double realDelta = firstFrame_ ? 0.0 : std::max(0.0, realNow - time_.unscaledTime);
  // A scene asked for before the first frame is there when the first frame begins.
  if (firstFrame_) loadPendingScene();
  firstFrame_ = false;
  time_.advance(static_cast<float>(realDelta));
  time_.unscaledTime = realNow;
  if (!scene_) {
    loadPendingScene();
    return;
  }

  // 1. This frame's input, control presses and service notifications.
  input_.beginFrame();
  keyGestures_.frame(*this);
  ads_->pump();

  // 2. Physics steps until the physics clock has caught up with the game clock.
  float frameDelta = time_.deltaTime;
  time_.deltaTime = Time::kPhysicsStep;
  while (time_.physicsTime + kPhysicsClockStep <= time_.time) {
    scene_->physicsStep();
    time_.physicsTime += kPhysicsClockStep;
  }
  time_.deltaTime = frameDelta;

  // 3. Before-first-frame hooks, then every-frame hooks. 4. Timed sequences. 5. Delayed calls and destruction.
  scene_->update();
  scene_->resumeSequences();
  scene_->lateFrame();

  // A scene asked for during the frame replaces the old one once the frame is over.
  loadPendingScene();
}

}  // namespace df
