#include "platform/sdl/SdlInput.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/HoldButton.h"
#include "platform/presentation/ScreenLayout.h"

namespace df {

namespace {
// A stick barely off centre reads as centred.
constexpr float kStickDeadZone = 0.15f;
// The stick steps the focus of a menu once pushed past this, and again after it has come back
// inside the smaller reach.
constexpr float kStickStep = 0.6f, kStickBack = 0.4f;

// A controller's buttons by where they sit, whatever the maker prints on them; null for the
// buttons the game has no use for.
const char* buttonName(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return "pad-south";
    case SDL_CONTROLLER_BUTTON_B:
      return "pad-east";
    case SDL_CONTROLLER_BUTTON_X:
      return "pad-west";
    case SDL_CONTROLLER_BUTTON_Y:
      return "pad-north";
    case SDL_CONTROLLER_BUTTON_START:
      return "pad-start";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return "pad-left-shoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return "pad-right-shoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "pad-up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "pad-down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "pad-left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "pad-right";
    default:
      return nullptr;
  }
}

// A key by where it sits (KeyPositions.h): SDL's name of its scancode, in lower case, so that the
// game's keys stay in their places on any layout.
std::string keyName(SDL_Scancode key) {
  // Both Enter keys press the control in focus.
  if (key == SDL_SCANCODE_KP_ENTER) return "return";
  std::string name = SDL_GetScancodeName(key);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

SdlInput::SdlInput(Engine& engine) : engine_(engine) { openDevices(); }

SdlInput::~SdlInput() {
  if (haptic_) SDL_HapticClose(haptic_);
  if (accelerometer_) SDL_SensorClose(accelerometer_);
  if (controller_) SDL_GameControllerClose(controller_);
}

void SdlInput::openDevices() {
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR | SDL_INIT_HAPTIC);
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
    if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
  for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer_ = SDL_SensorOpen(i);
  if (SDL_NumHaptics() > 0) {
    haptic_ = SDL_HapticOpen(0);
    if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
      SDL_HapticClose(haptic_);
      haptic_ = nullptr;
    }
  }
}

void SdlInput::vibrate() {
  if (controller_ && SDL_GameControllerRumble(controller_, 0xc000, 0xc000, 300) == 0) return;
  if (haptic_) SDL_HapticRumblePlay(haptic_, 0.75f, 300);
}

void SdlInput::pauseWhenLeft() {
  const std::string& pause = engine_.registry().backCall;
  if (!engine_.registry().calls.count(pause)) return;
  // The pause control refuses when it is not on screen: already paused, or no run going.
  engine_.input().queue(InputAction::call(pause));
}

void SdlInput::pressAt(SDL_FPoint p) {
  if (!down_) began_ = true;
  down_ = true;
  movedSincePress_ = false;
  at_ = p;
}

void SdlInput::moveTo(SDL_FPoint p) {
  if (!down_) return;
  if (p.x != at_.x || p.y != at_.y) moved_ = movedSincePress_ = true;
  at_ = p;
}

void SdlInput::releaseAt(SDL_FPoint p) {
  if (!down_) return;
  at_ = p;
  down_ = false;
  ended_ = true;
}

void SdlInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !fingerDown_)
        pressAt({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && !fingerDown_)
        moveTo({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !fingerDown_)
        releaseAt({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      break;
    // Finger places come normalised to the letterboxed picture.
    case SDL_FINGERDOWN:
      if (!fingerDown_ && !down_) {
        fingerDown_ = true;
        finger_ = e.tfinger.fingerId;
        pressAt({e.tfinger.x * ScreenLayout::kWidth, e.tfinger.y * ScreenLayout::kHeight});
      }
      break;
    case SDL_FINGERMOTION:
      if (fingerDown_ && e.tfinger.fingerId == finger_)
        moveTo({e.tfinger.x * ScreenLayout::kWidth, e.tfinger.y * ScreenLayout::kHeight});
      break;
    case SDL_FINGERUP:
      if (fingerDown_ && e.tfinger.fingerId == finger_) {
        releaseAt({e.tfinger.x * ScreenLayout::kWidth, e.tfinger.y * ScreenLayout::kHeight});
        fingerDown_ = false;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      if (e.key.repeat) break;
      // The game's key gestures (KeyGestures) read these names: steering, dashes, smash, hold, pause.
      engine_.input().setKey(keyName(e.key.keysym.scancode), down);
      break;
    }
    case SDL_WINDOWEVENT:
      // A game left alone pauses, as the pause control does, and stays paused until the player resumes.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
          e.window.event == SDL_WINDOWEVENT_HIDDEN)
        pauseWhenLeft();
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (!controller_) controller_ = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == e.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        // The player's hands have lost the game: the run waits for them, as when they leave the
        // window. Another controller still plugged in takes over.
        pauseWhenLeft();
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
          if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickStep(e.caxis.value, stickX_, "stick-left", "stick-right");
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickStep(e.caxis.value, stickY_, "stick-up", "stick-down");
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* name = buttonName(e.cbutton.button))
        engine_.input().setKey(name, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    default:
      break;
  }
}

void SdlInput::stickStep(Sint16 value, int& side, const char* low, const char* high) {
  float v = static_cast<float>(value) / 32767.0f;
  int now = std::abs(v) > kStickStep ? (v < 0 ? -1 : 1) : std::abs(v) < kStickBack ? 0 : side;
  if (now == side) return;
  if (side != 0) engine_.input().setKey(side < 0 ? low : high, false);
  if (now != 0) engine_.input().setKey(now < 0 ? low : high, true);
  side = now;
}

void SdlInput::beginFrame() {
  // Tilt: a stick or a sensor reads directly (the steering keys lean in the game's own frame, KeyGestures).
  float tilt = 0;
  bool active = false;
  if (controller_) {
    float stick = static_cast<float>(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.0f;
    if (std::abs(stick) > kStickDeadZone) {
      tilt = std::clamp(stick, -1.0f, 1.0f);
      active = true;
    }
  }
  if (accelerometer_ && !active) {
    float data[3] = {0, 0, 0};
    if (SDL_SensorGetData(accelerometer_, data, 3) == 0) {
      tilt = data[0] / SDL_STANDARD_GRAVITY;
      active = true;
    }
  }
  // Writing only while in use (and once more to level out) leaves a script's tilt alone otherwise.
  if (active || tiltInUse_) engine_.input().setAcceleration({tilt, 0, 0});
  tiltInUse_ = active;

  // The pointer's phase for this frame.
  Vec2 at = ScreenLayout::pictureToTouch({at_.x, at_.y});
  if (endNextFrame_) {
    pointer_ = Touch{at, TouchPhase::Ended, 0};
    endNextFrame_ = false;
  } else if (began_) {
    pointer_ = Touch{at, TouchPhase::Began, 0};
    // Down and up between two frames: the touch begins now and ends on the next frame.
    endNextFrame_ = ended_;
  } else if (ended_) {
    pointer_ = Touch{at, TouchPhase::Ended, 0};
  } else if (down_) {
    // A finger resting on the glass is stationary, and the game measures a swipe from where it
    // rests; a mouse dragged and held still is still dragging, so its swipe counts from the press.
    bool dragging = moved_ || (!fingerDown_ && movedSincePress_);
    pointer_ = Touch{at, dragging ? TouchPhase::Moved : TouchPhase::Stationary, 0};
  } else {
    pointer_.reset();
  }
  began_ = ended_ = moved_ = false;
}

}  // namespace df
