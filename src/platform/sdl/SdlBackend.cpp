#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/InputAction.h"
#include "platform/interface/FocusNavigator.h"
#include "platform/presentation/ScreenLayout.h"
#include "platform/presentation/Sprite.h"
#include "platform/sdl/PngWriter.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SoundPlayer.h"
#include "platform/sdl/SystemFont.h"
#include "platform/services/Device.h"
#include "platform/services/Resources.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/PreferenceStore.h"

namespace df {

namespace {

// The game's lettering; the system says where its file is (fonts-dejavu-core on Debian).
constexpr const char* kFontFamily = "DejaVu Sans";
// The menu entry's StartupWMClass and its own name (packaging/game.deepfall.Deepfall.desktop); the
// window's test reads both from the entry.
constexpr const char* kWindowClass = "deepfall";
constexpr const char* kDesktopEntry = "game.deepfall.Deepfall";
// The browser build has no threads: what opens beside the window on the desktop opens in turn there.
#ifdef __EMSCRIPTEN__
constexpr std::launch kBeside = std::launch::deferred;
#else
constexpr std::launch kBeside = std::launch::async;
#endif

}  // namespace

struct SdlBackend::State {
  Engine* engine = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool ttf = false;
  bool vsync = false;
  std::unique_ptr<SceneRenderer> scene;
  std::unique_ptr<SoundPlayer> sound;
  std::unique_ptr<SdlInput> input;
  bool viewOnly = false;
  std::vector<std::string> keys;  // pressed while view-only
  bool screenshotAsked = false;   // F12
  bool keepPicture = false;       // the frame drew nothing new: the last picture stays up
  const void* preparedScene = nullptr;
  std::vector<std::string> warnings;
  std::vector<std::pair<std::string, double>> openTimes;  // milliseconds
  std::optional<Touch> noTouch;

  void toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  void setFullscreen(bool on) { SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

  // The service's screen over the game, as ServiceScreens lays it out.
  void drawScreen() {
    const ServiceScreens& screens = engine->screens();
    if (!screens.up()) return;
    auto rect = [](const Rect& r) { return SDL_FRect{r.x, r.y, r.width, r.height}; };
    ServiceScreens::Layout l = screens.layout();
    scene->fill({0, 0, ScreenLayout::kWidth, ScreenLayout::kHeight}, l.backdrop);
    for (const ServiceScreens::Text& t : l.texts) scene->text(t.line, t.size, {t.centre.x, t.centre.y}, t.color);
    const Color white{1, 1, 1, 1};
    // The choices wear the game's own button, when it has one.
    const std::string& art = engine->registry().screenButton;
    const Sprite* button = art.empty() ? nullptr : engine->resources().sprite(art);
    for (const ServiceScreens::Choice& c : l.choices) {
      SDL_FRect area = rect(c.area);
      if (!button || !scene->picture(*button, area)) {
        scene->fill(area, {0.15f, 0.15f, 0.25f, 1});
        scene->outline(area, white, 4);
      }
      scene->text(c.label, 48, {area.x + area.w / 2, area.y + area.h / 2}, white);
    }
  }

  // The control the keys work: a warm ring round it with the dark edge of the game's cartoon
  // outlines, breathing a little so that the eye finds it.
  void drawFocus() {
    std::optional<FocusNavigator::Focus> focus = engine->focus().focused(*engine);
    if (!focus) return;
    const Rect* at = &focus->area;
    constexpr float kGap = 10, kRadius = 26, kEdge = 5, kBand = 9;
    constexpr double kBreathsPerSecond = 1.2;
    double now = static_cast<double>(SDL_GetTicks64()) / 1000.0;
    float breath = 3 * static_cast<float>(std::sin(now * kBreathsPerSecond * 2 * M_PI));
    float gap = kGap + breath;
    SDL_FRect around{at->x - gap, at->y - gap, at->width + 2 * gap, at->height + 2 * gap};
    const Color dark{0.09f, 0.07f, 0.16f, 0.9f}, gold{1, 0.82f, 0.32f, 1};
    scene->ring(around, kRadius, kEdge + kBand + kEdge, dark);
    scene->ring({around.x - kEdge, around.y - kEdge, around.w + 2 * kEdge, around.h + 2 * kEdge}, kRadius + kEdge,
                kBand, gold);
  }

  bool handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) return false;
    // A window closed before this one (a gallery's previous screen) may still report its last events.
    if (e.type == SDL_WINDOWEVENT && e.window.windowID != SDL_GetWindowID(window)) return true;
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      if (e.key.keysym.sym == SDLK_F11) {
        // The game keeps the choice (and says so on its settings screen); a replay has no game to ask.
        const std::string& call = engine ? engine->registry().fullscreenCall : std::string();
        if (!viewOnly && !call.empty() && engine->registry().calls.count(call))
          engine->input().queue(InputAction::call(call));
        else
          toggleFullscreen();
        return true;
      }
      if (e.key.keysym.sym == SDLK_F12) {
        screenshotAsked = true;
        return true;
      }
    }
    if (viewOnly) {
      if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        std::string name = SDL_GetKeyName(e.key.keysym.sym);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        keys.push_back(name);
      }
      return true;
    }
    // Everything goes on to the game's input: a screen over the game takes the touches
    // (TouchRouter) and the keys (KeyGestures: Escape closes it, the arrows and Enter choose).
    input->handle(e);
    return true;
  }

  std::string capture(const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
      return "screenshot \"" + path + "\": " + SDL_GetError();
    // Read the whole window, bars and all: the logical size is set aside for the read.
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4);
    SDL_RenderSetLogicalSize(renderer, static_cast<int>(ScreenLayout::kWidth), static_cast<int>(ScreenLayout::kHeight));
    if (read != 0) return "screenshot \"" + path + "\": " + SDL_GetError();
    // The picture is opaque whatever the alpha left in the target.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return PngWriter::write(path, w, h, pixels);
  }

  void f12Screenshot() {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(PreferenceStore::defaultPreferencesFile()).parent_path() / "screenshots";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string file = (folder / ("deepfall-" + std::string(stamp) + ".png")).string();
    std::string error = ec ? "cannot create " + folder.string() + ": " + ec.message() : capture(file);
    SDL_Log("%s", error.empty() ? ("screenshot saved: " + file).c_str() : error.c_str());
  }
};

SdlBackend::SdlBackend() : state_(std::make_unique<State>()) {}

SdlBackend::~SdlBackend() { close(); }

std::string SdlBackend::open(const WindowOptions& options) {
  State& s = *state_;
  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
  };
  Clock::time_point begin = Clock::now();
  // A mouse press must reach the game once: neither as a synthesized touch nor the other way round.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  // The names the desktop matches the window to its menu entry by: its StartupWMClass on X, the
  // entry's own name on Wayland. Left to itself SDL would name the window after this program. SDL
  // reads them from the environment as the video system starts; one set by the player stays.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopEntry, 0);
  // Without a display SDL would fall back to drawing nowhere, and the game would run unseen.
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
    return "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); deepfall sim plays "
           "without one";
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    return std::string("cannot start the video system: ") + SDL_GetError();
  // Opening the sound device can take a tenth of a second (longer still when there is none to
  // find), as long as the renderer: both are opened at once.
  std::future<std::pair<std::unique_ptr<SoundPlayer>, double>> sound = std::async(kBeside, [since] {
    Clock::time_point from = Clock::now();
    auto player = std::make_unique<SoundPlayer>();
    return std::make_pair(std::move(player), since(from));
  });
  // Hidden and nameless until the game is attached: the window one finds by the game's name is
  // a game that runs, never one still standing empty while the game is made.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!s.window) return std::string("cannot open the window: ") + SDL_GetError();
  if (options.icon) {
    const Sprite& icon = *options.icon;
    // 0xRRGGBBAA pixels, as SDL's RGBA8888 packs them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(icon.pixels.data()), icon.width, icon.height, 32,
        icon.width * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_RGBA8888);
    if (surface) {
      SDL_SetWindowIcon(s.window, surface);
      SDL_FreeSurface(surface);
    } else {
      s.warnings.push_back(std::string("no window icon: ") + SDL_GetError());
    }
  }
  s.openTimes.emplace_back("window", since(begin));
  s.viewOnly = options.viewOnly;
  Clock::time_point rendererFrom = Clock::now();
  if (options.vsync) {
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    s.vsync = s.renderer != nullptr;
  }
  // Some displays (a virtual X server) refuse vsync, or a hardware renderer altogether.
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.renderer) return std::string("cannot draw in the window: ") + SDL_GetError();
  if (options.vsync && !s.vsync) s.warnings.push_back("no vsync; frames are paced by the clock");
  SDL_RenderSetLogicalSize(s.renderer, static_cast<int>(ScreenLayout::kWidth), static_cast<int>(ScreenLayout::kHeight));
  s.openTimes.emplace_back("renderer", since(rendererFrom));

  Clock::time_point textFrom = Clock::now();
  if (TTF_Init() != 0) {
    s.warnings.push_back(std::string("no text: ") + TTF_GetError());
  } else {
    s.ttf = true;
  }
  std::string fontError;
  std::string fontFile = findSystemFont(kFontFamily, fontError);
  s.scene = std::make_unique<SceneRenderer>(s.renderer, fontFile);
  if (!fontError.empty())
    s.warnings.push_back("no text: " + fontError);
  else if (!s.scene->hasFont())
    s.warnings.push_back("no text: " + s.scene->fontError());
  s.openTimes.emplace_back("text", since(textFrom));
  auto [player, soundMs] = sound.get();
  s.sound = std::move(player);
  if (!s.sound->ok()) s.warnings.push_back(s.sound->error());
  s.openTimes.emplace_back("sound device", soundMs);
  return "";
}

void SdlBackend::attach(Engine& engine) {
  State& s = *state_;
  s.engine = &engine;
  s.input = std::make_unique<SdlInput>(engine);

  SDL_SetWindowTitle(s.window, "Deepfall");
  SDL_ShowWindow(s.window);
  if (s.viewOnly) return;
  SdlInput* input = s.input.get();
  engine.device().onVibrate = [input] { input->vibrate(); };
  // The device service has already checked the link (http or https, nothing odd in it).
  engine.device().onFullscreen = [&s](bool on) { s.setFullscreen(on); };
  engine.device().onOpenURL = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) SDL_Log("cannot open %s: %s", url.c_str(), SDL_GetError());
  };
  engine.screens().hook();
}

std::vector<std::string> SdlBackend::takeKeys() {
  std::vector<std::string> keys;
  keys.swap(state_->keys);
  return keys;
}

void SdlBackend::close() {
  State& s = *state_;
  if (s.engine) {
    s.engine->device().onVibrate = nullptr;
    s.engine->device().onOpenURL = nullptr;
    s.engine->device().onFullscreen = nullptr;
    s.engine->screens().unhook();
    s.engine = nullptr;
  }
  s.input.reset();
  s.sound.reset();
  s.scene.reset();
  if (s.ttf) TTF_Quit();
  s.ttf = false;
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  // Everything but the video system closes here. Closing that unloads the display's GL driver,
  // whose own leftovers would then show up under a leak checker as leaks of no known library;
  // it goes when the process ends.
  if (s.window)
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR | SDL_INIT_HAPTIC);
  s.renderer = nullptr;
  s.window = nullptr;
}

bool SdlBackend::pollEvents() {
  State& s = *state_;
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!s.handle(e)) open = false;
  if (!s.viewOnly) s.input->beginFrame();
  return open;
}

const std::optional<Touch>& SdlBackend::pointerTouch() const {
  return state_->input ? state_->input->pointerTouch() : state_->noTouch;
}

void SdlBackend::syncAudio() {
  State& s = *state_;
  if (!s.sound || !s.engine) return;
  // A new scene's clips are converted before its first sound needs them.
  if (s.engine->activeScene() != s.preparedScene) {
    s.preparedScene = s.engine->activeScene();
    s.sound->prepare(*s.engine);
  }
  s.sound->sync(*s.engine);
}

void SdlBackend::draw() {
  State& s = *state_;
  if (!s.scene || !s.engine) return;
  // A scene loaded at the end of this frame has not started yet: the last picture stays up until
  // its first frame, so that a restart never shows what the new scene's start-up hides.
  const Scene* scene = s.engine->activeScene();
  s.keepPicture = scene && !scene->ranFrame();
  if (s.keepPicture) return;
  s.scene->draw(*s.engine);
  s.drawScreen();
  s.drawFocus();
}

std::string SdlBackend::screenshot(const std::string& path) { return state_->capture(path); }

void SdlBackend::setFullscreen(bool on) {
  if (state_->window) state_->setFullscreen(on);
}

void SdlBackend::present() {
  State& s = *state_;
  if (s.keepPicture) return;
  if (s.screenshotAsked) {
    s.screenshotAsked = false;
    s.f12Screenshot();
  }
  SDL_RenderPresent(s.renderer);
}

std::string SdlBackend::warnings() const {
  std::string all;
  for (const std::string& w : state_->warnings) all += (all.empty() ? "" : "; ") + w;
  return all;
}

std::string SdlBackend::openTimes() const {
  std::string all;
  for (const auto& [step, ms] : state_->openTimes) {
    // The sound device opens beside the others.
    const char* between = all.empty() ? "" : step == "sound device" ? " | " : ", ";
    all += between + step + " " + std::to_string(static_cast<long>(std::lround(ms))) + " ms";
  }
  return all;
}

const DrawCounts& SdlBackend::drawCounts() const {
  static const DrawCounts none;
  return state_->scene ? state_->scene->counts() : none;
}

std::string SdlBackend::rendererName() const {
  SDL_RendererInfo info;
  if (!state_->renderer || SDL_GetRendererInfo(state_->renderer, &info) != 0) return "none";
  return info.name;
}

}  // namespace df
