// The browser build's program: the game in a page's canvas, or the replay viewer of a board run.
//
// Platform: WebAssembly in a browser, through emscripten's SDL2 (WebGL or a 2D canvas, touch, keys,
// the Gamepad API, Web Audio). Limitations: no threads and no blocking: the page calls `step` once
// per animation frame, which runs the game's frames that are due by the desktop's 60 Hz pacing rule
// (FramePacer) and never waits; the page's own script (web/page/) brings the device's tilt, the
// persistent folder (IndexedDB) and the board's requests (fetch). Dependencies: the game, the SDL
// backend, emscripten's html5 and fetch interfaces.
//
// The page starts it with its arguments: `play` (the default) or `replay FILE`.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WebBoardClient.h"
#include "app/driver/FrameDriver.h"
#include "app/driver/Snapshot.h"
#include "app/replays/Replay.h"
#include "app/replays/ReplayCommands.h"
#include "app/replays/ReplayPlayer.h"
#include "app/replays/ReplayReader.h"
#include "app/window/FramePacer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/InterfaceHitTest.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/services/Device.h"
#include "platform/services/Leaderboard.h"
#include "platform/services/Resources.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/GameRegistry.h"

namespace deepfall {
namespace {

// The game's per-frame steps are tuned for 60 frames a second, as on the desktop.
constexpr double kGameFps = 60;
// A browser's animation frames come a little early or late; one that comes within half a game frame
// of the next due time runs it (at its due time), so that a 60 Hz display draws every game frame.
constexpr double kEarly = 0.5 / kGameFps;
// Tilt read from the device counts while its readings keep coming.
constexpr double kTiltFresh = 1.0;

double secondsNow() { return emscripten_get_now() / 1000.0; }

// The canvas's size on the page, in CSS pixels (SDL makes its backing store at the device's pixel ratio).
void canvasSize(int& width, int& height) {
  double w = 0, h = 0;
  emscripten_get_element_css_size("#canvas", &w, &h);
  width = std::max(1, static_cast<int>(w));
  height = std::max(1, static_cast<int>(h));
}

// Tells the page's script; `what` is one word, `detail` a line for the player.
void tellPage(const char* what, const std::string& detail) {
  EM_ASM(
      {
        if (Module.onGameEvent) Module.onGameEvent(UTF8ToString($0), UTF8ToString($1));
      },
      what, detail.c_str());
}

// One run of the game in the page.
class WebPlay {
 public:
  std::string start() {
    df::GameRegistry registry = gameRegistry();
    df::EngineConfig config;
    config.seed = board_.seed();
    config.prefsFile = df::PreferenceStore::defaultPreferencesFile();
    auto engine = std::make_unique<df::Engine>(config, std::move(registry));
    if (std::string differing = engine->resources().makeAll(); !differing.empty())
      std::cerr << "deepfall: pictures or sounds differ from what the build measured: " << differing << "\n";
    df::WindowOptions window;
    canvasSize(window.width, window.height);
    if (std::string e = backend_.open(window); !e.empty()) return e;
    driver_ = std::make_unique<FrameDriver>(std::move(engine), FrameDriver::Sink{});
    df::Engine& game = driver_->engine();
    if (const std::string& why = game.prefs().refusal(); !why.empty())
      std::cerr << "deepfall: the preference file " << why << "; this run's preferences stay in memory\n";
    game.leaderboard().useGlobal(&board_);
    backend_.attach(game);
    if (std::string w = backend_.warnings(); !w.empty()) std::cerr << "deepfall: " << w << '\n';
    ReplayHeader h;
    h.pace = kGameFps;
    driver_->record(h, config.seed, 0, ReplayRecorder::Target{replayFolder(config.prefsFile), {}});
    // A run for the board plays on a ticket fetched beforehand; with none at hand it is a local run,
    // and nothing waits.
    driver_->recorder()->ticketFor = [this]() -> std::optional<ReplayRecorder::RunTicket> {
      std::optional<WebBoardClient::Ticket> t = board_.takeTicket();
      driver_->engine().leaderboard().setRunForGlobal(t.has_value());
      if (!t) return std::nullopt;
      return ReplayRecorder::RunTicket{t->id, t->seed};
    };
    driver_->start(0);
    begin_ = secondsNow();
    return "";
  }

  // One animation frame of the page.
  void step() {
    board_.pump();
    const double now = secondsNow() - begin_;
    if (now + kEarly < pacer_.nextDue()) return;
    const FramePacer::Frame f = pacer_.take(std::max(now, pacer_.nextDue()));
    if (!backend_.pollEvents()) return end("closed");
    last_ = f.time;
    if (tiltAt_ && now - *tiltAt_ < kTiltFresh) driver_->engine().input().setAcceleration({tilt_, 0, 0});
    const bool ran = driver_->frame(f.time, backend_.pointerTouch());
    handOverReplays();
    if (!driver_->error().empty()) return end(driver_->error());
    if (!ran || driver_->over()) return end("over");
    backend_.syncAudio();
    if (f.draw) {
      backend_.draw();
      backend_.present();
      if (!shown_) {
        shown_ = true;
        tellPage("first-frame", std::to_string(static_cast<long>((secondsNow() - begin_) * 1000)));
      }
    }
  }

  void tilt(double x) {
    tilt_ = static_cast<float>(std::clamp(x, -1.0, 1.0));
    tiltAt_ = secondsNow() - begin_;
  }

  // The page is going away: what the recorder holds is written before the folder is saved.
  void leave() {
    if (!driver_ || left_) return;
    left_ = true;
    if (std::string e = driver_->finish(last_); !e.empty()) std::cerr << "deepfall: replays: " << e << '\n';
    handOverReplays();
  }

  WebBoardClient& board() { return board_; }
  df::Engine& engine() { return driver_->engine(); }

 private:
  void end(const std::string& why) {
    emscripten_cancel_main_loop();
    leave();
    tellPage("ended", why);
  }

  // Each finished run's replay goes to the board the page was served by.
  void handOverReplays() {
    if (!driver_->recorder()) return;
    // Only runs played on the board's ticket go to it; the page fetches none yet, so its runs stay
    // on the local board.
    const std::vector<ReplayRecorder::Written>& written = driver_->recorder()->written();
    for (; handedOver_ < written.size(); ++handedOver_)
      if (written[handedOver_].ticketed) board_.submitFile(written[handedOver_].path);
  }

  WebBoardClient board_;  // outlives the engine, whose leaderboard points to it
  df::SdlBackend backend_;
  std::unique_ptr<FrameDriver> driver_;
  FramePacer pacer_{kGameFps};
  double begin_ = 0, last_ = 0;
  float tilt_ = 0;
  std::optional<double> tiltAt_;
  std::size_t handedOver_ = 0;
  bool shown_ = false, left_ = false;
};

// A board run played again at its recorded clock: pause, faster and slower from the page's buttons
// or the keys of the desktop's viewer (Space, Right, Left).
class WebReplay {
 public:
  std::string start(const std::string& file) {
    if (replay_.openFile(file) != ReplayProblem::None) return "this replay cannot be played: " + replay_.message();
    player_ = std::make_unique<ReplayPlayer>(replay_, gameRegistry());
    if (!player_->error().empty()) return "this replay cannot be played: " + player_->error();
    // The viewer shows and plays what the game only named.
    player_->engine().resources().makeAll();
    df::WindowOptions window;
    window.viewOnly = true;
    canvasSize(window.width, window.height);
    if (std::string e = backend_.open(window); !e.empty()) return e;
    backend_.attach(player_->engine());
    // What the session did before the run plays at once, unseen.
    while (player_->frame() < player_->runStart() && player_->step()) {
    }
    runFrom_ = player_->nextRealNow();
    last_ = secondsNow();
    return "";
  }

  void step() {
    const double now = secondsNow();
    if (!backend_.pollEvents()) return;
    for (const std::string& key : backend_.takeKeys()) {
      if (key == "space") control("pause");
      if (key == "right") control("faster");
      if (key == "left") control("slower");
    }
    if (!paused_) playhead_ += (now - last_) * speed_;
    last_ = now;
    while (player_->frame() < player_->frames() && player_->nextRealNow() - runFrom_ <= playhead_) player_->step();
    backend_.syncAudio();
    backend_.draw();
    backend_.present();
    if (player_->frame() >= player_->frames() && !ended_) {
      ended_ = true;
      tellPage("ended", "replay");
    }
  }

  df::Engine& engine() { return player_->engine(); }

  void control(const std::string& what) {
    if (what == "pause") paused_ = !paused_;
    if (what == "faster") speed_ = std::min(16.0, speed_ * 2);
    if (what == "slower") speed_ = std::max(0.25, speed_ / 2);
    tellPage("replay-speed", paused_ ? "paused" : std::to_string(speed_));
  }

 private:
  ReplayReader replay_;  // the player reads its frames from it as they play
  std::unique_ptr<ReplayPlayer> player_;
  df::SdlBackend backend_;
  double runFrom_ = 0, playhead_ = 0, speed_ = 1, last_ = 0;
  bool paused_ = false, ended_ = false;
};

// The program's one session, which the page's frames and events reach.
std::unique_ptr<WebPlay> play;
std::unique_ptr<WebReplay> viewer;

}  // namespace
}  // namespace deepfall

extern "C" {
void deepfall_sdl_deps();  // web/src/sdl-deps.js

EMSCRIPTEN_KEEPALIVE void deepfall_tilt(double x) {
  if (deepfall::play) deepfall::play->tilt(x);
}
EMSCRIPTEN_KEEPALIVE void deepfall_leave() {
  if (deepfall::play) deepfall::play->leave();
}
EMSCRIPTEN_KEEPALIVE void deepfall_replay_control(const char* what) {
  if (deepfall::viewer) deepfall::viewer->control(what);
}
// The game's state as the simulator's snapshots show it, as JSON (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* deepfall_state() {
  static std::string text;
  text = deepfall::play     ? deepfall::snapshotState(deepfall::play->engine()).dump()
         : deepfall::viewer ? deepfall::snapshotState(deepfall::viewer->engine()).dump()
                            : "null";
  return text.c_str();
}
// Where a player would tap to press the control on the object `name`, or the front service screen's
// choice labelled `name`: its middle as "x,y" in picture pixels (1080 x 1920 from the top left), or ""
// when it is not there or not within reach (hidden, covered). The page's tests tap there.
EMSCRIPTEN_KEEPALIVE const char* deepfall_where(const char* name) {
  static std::string text;
  text.clear();
  if (!deepfall::play) return text.c_str();
  df::Engine& engine = deepfall::play->engine();
  auto put = [](df::Vec2 at) { text = std::to_string(at.x) + "," + std::to_string(at.y); };
  if (engine.screens().up()) {
    for (const auto& choice : engine.screens().layout().choices)
      if (choice.label == name) put({choice.area.x + choice.area.width / 2, choice.area.y + choice.area.height / 2});
    return text.c_str();
  }
  df::Scene* scene = engine.activeScene();
  if (!scene) return text.c_str();
  df::InterfaceHitTest hits(*scene, &engine.screens());
  for (df::GameObject* object : scene->objects()) {
    if (object->name() != name || object->destroyed()) continue;
    for (const auto& c : object->components())
      if (df::InterfaceHitTest::controlSize(*c) && hits.pressable(*c)) {
        put(df::InterfaceHitTest::middle(*hits.areaOf(*c)));
        return text.c_str();
      }
  }
  return text.c_str();
}
// How many of the board's tickets wait for the next runs.
EMSCRIPTEN_KEEPALIVE int deepfall_tickets_at_hand() {
  return deepfall::play ? static_cast<int>(deepfall::play->board().ticketsAtHand()) : 0;
}
// The board's answers, handed back by the page's fetch (see WebBoardClient).
EMSCRIPTEN_KEEPALIVE void deepfall_board_answer(int request, int status, const char* body, int length) {
  if (deepfall::play)
    deepfall::play->board().answer(request, status, std::string(body, static_cast<std::size_t>(length)));
}
}

int main(int argc, char** argv) {
  using namespace deepfall;
  deepfall_sdl_deps();
  // The page's canvas is the window; the data folder is the page's persistent one (IndexedDB).
  setenv("SDL_VIDEODRIVER", "emscripten", 0);
  setenv("XDG_DATA_HOME", "/data", 1);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  if (args.size() == 2 && args[0] == "replay") {
    viewer = std::make_unique<WebReplay>();
    error = viewer->start(args[1]);
    if (error.empty()) emscripten_set_main_loop([] { viewer->step(); }, 0, 0);
  } else {
    play = std::make_unique<WebPlay>();
    error = play->start();
    if (error.empty()) emscripten_set_main_loop([] { play->step(); }, 0, 0);
  }
  if (!error.empty()) {
    std::cerr << "deepfall: " << error << '\n';
    tellPage("failed", error);
    return 1;
  }
  return 0;
}
