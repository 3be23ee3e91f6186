/*
 * Lays out the settings screen from top to bottom: two volume rows, three switches, one row for
 * each bound key, then the reset and back buttons. The whole screen hangs under one hidden panel.
 * Each control calls a method of the SettingsScreen, and the labels whose text changes are handed
 * to that screen as pointers. Both the screen and its labels must therefore live as long as the
 * panel is in use.
 */
#include "scenes/SettingsPanel.h"

#include <string>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextLabel.h"
#include "platform/interface/UIImage.h"
#include "scenes/SceneKit.h"
#include "ui/SettingsScreen.h"

namespace deepfall {

namespace {

// Pixels of the 1080x1920 reference screen from its centre, y upward.
constexpr float kCaptionX = -250;  // where a row's caption sits
constexpr float kControlX = 240;   // and its control
constexpr float kFirstRow = 560;
// The volume and switch controls are 96 pixels tall, so this step leaves 22 between them; key
// buttons are 80 tall, so theirs leaves 12.
constexpr float kRow = 118;    // from one setting to the next
constexpr float kKeyRow = 92;  // from one key to the next
constexpr df::Color kTitleColour{1, 0.86f, 0.55f, 1};
constexpr df::Color kSoftText{0.85f, 0.88f, 0.95f, 1};

using Bound = df::KeyGestures::Bound;

// A face with a caption, bound to `operation`.
df::TextLabel& button(df::Scene& s, const std::string& name, df::GameObject& parent, df::Vec3 at, df::Vec2 size,
                      const char* face, std::string caption, float fontSize, std::string operation,
                      const std::function<void()>& click, std::function<void()> action) {
  df::GameObject& o = kit::object(s, name, &parent, at);
  kit::image(o, face, size);
  // The handler keeps its own copy of `click`, since it runs long after the caller's argument is
  // gone. An empty `click` is allowed and skipped; calling it unchecked would throw.
  o.add<df::Button>(std::move(operation), [click, action = std::move(action)] {
     if (click) click();
     action();
   }).size = size;
  // The text goes on a child object, not on the face itself, and is returned so that a caller can
  // keep it for later changes.
  return kit::label(kit::object(s, name + "Text", &o), std::move(caption), fontSize);
}

void caption(df::Scene& s, df::GameObject& parent, const std::string& name, float y, std::string text) {
  kit::label(kit::object(s, name + "Caption", &parent, {kCaptionX, y, 0}), std::move(text), 46, kSoftText);
}

// A volume: quieter, the level as a bar, louder.
df::TextLabel& volumeRow(df::Scene& s, df::GameObject& panel, const char* name, float y, const char* text,
                         const char* quieter, const char* louder, const std::function<void()>& click,
                         SettingsScreen& screen, void (SettingsScreen::*down)(), void (SettingsScreen::*up)()) {
  // The two step buttons are centred at x 50 and 430 and are 96 wide, so the level between them
  // has x 98 to 382, 284 pixels, to itself. A longer bar would run under the buttons.
  caption(s, panel, name, y, text);
  button(s, std::string(name) + "Quieter", panel, {kControlX - 190, y, 0}, {96, 96}, "uiButton", "-", 64, quieter,
         click, [&screen, down] { (screen.*down)(); });
  button(s, std::string(name) + "Louder", panel, {kControlX + 190, y, 0}, {96, 96}, "uiButton", "+", 64, louder, click,
         [&screen, up] { (screen.*up)(); });
  return kit::label(kit::object(s, std::string(name) + "Level", &panel, {kControlX, y, 0}), "", 40, kTitleColour);
}

}  // namespace

void buildSettingsScreen(df::Scene& s, SettingsScreen& screen, df::GameObject& parent, std::function<void()> click) {
  // The panel hangs under `parent`, not under the screen's own object, so hiding it leaves the
  // SettingsScreen itself active and able to open it again.
  df::GameObject& panel = kit::object(s, "settingsScreen", &parent, {}, false);
  screen.panel = &panel;
  // An opaque backdrop that is a control of its own: a touch that misses the screen's controls
  // lands on it and does nothing, so nothing under the screen is worked by accident.
  auto& backdrop = kit::image(panel, "black", kit::kFullScreen);
  backdrop.color = {1, 1, 1, 0.92f};
  panel.add<df::Button>("", [] {}).size = kit::kFullScreen;
  kit::image(kit::object(s, "settingsPanelFace", &panel), "menuPanel", {980, 1800});
  kit::label(kit::object(s, "settingsTitle", &panel, {0, 760, 0}), "Settings", 96, kTitleColour);

  // `y` is the centre of the row being placed. Music lands at 560, effects at 442, the switches at
  // 324, 206 and 88, and the keys' title at -30.
  float y = kFirstRow;
  screen.musicText =
      &volumeRow(s, panel, "music", y, "Music volume", "SettingsScreen.MusicQuieter", "SettingsScreen.MusicLouder",
                 click, screen, &SettingsScreen::MusicQuieter, &SettingsScreen::MusicLouder);
  y -= kRow;
  screen.effectsText = &volumeRow(s, panel, "effects", y, "Effects volume", "SettingsScreen.EffectsQuieter",
                                  "SettingsScreen.EffectsLouder", click, screen, &SettingsScreen::EffectsQuieter,
                                  &SettingsScreen::EffectsLouder);
  // Each switch pairs the screen's label field to fill with the method to call, both as member
  // pointers. Another switch needs only another entry here, but it pushes every key row down by
  // 118.
  const struct {
    const char* name;
    const char* text;
    const char* operation;
    df::TextLabel* SettingsScreen::*label;
    void (SettingsScreen::*flip)();
  } switches[] = {
      {"fullscreen", "Full screen", "SettingsScreen.ToggleFullscreen", &SettingsScreen::fullscreenText,
       &SettingsScreen::ToggleFullscreen},
      {"reducedMotion", "Reduced motion", "SettingsScreen.ToggleReducedMotion", &SettingsScreen::motionText,
       &SettingsScreen::ToggleReducedMotion},
      {"reducedFlashes", "Reduced flashes", "SettingsScreen.ToggleReducedFlashes", &SettingsScreen::flashesText,
       &SettingsScreen::ToggleReducedFlashes},
  };
  for (const auto& sw : switches) {
    y -= kRow;
    caption(s, panel, sw.name, y, sw.text);
    // `flip` is copied into the handler because this table is local and gone once the function
    // returns.
    screen.*sw.label = &button(s, std::string(sw.name) + "Toggle", panel, {kControlX, y, 0}, {300, 96}, "uiButton", "",
                               48, sw.operation, click, [&screen, flip = sw.flip] { (screen.*flip)(); });
  }

  y -= kRow;
  kit::label(kit::object(s, "keysTitle", &panel, {0, y, 0}), "Keys (choose one, then press a key)", 40, kTitleColour);
  y -= kKeyRow * 0.9f;
  for (std::size_t i = 0; i < df::KeyGestures::kBoundCount; ++i) {
    // The index serves as the Bound value and as the slot in `keyTexts`, so the Bound values must
    // run from 0 to kBoundCount - 1 without gaps.
    const Bound action = static_cast<Bound>(i);
    // The preference name also names the row's objects and supplies the operation's middle part.
    // It must start with a three-letter prefix, since the first three characters are cut off
    // below.
    const std::string name = SettingsScreen::keyPreference(action);  // "keyDashLeft", ...
    caption(s, panel, name, y, SettingsScreen::actionCaption(action));
    // "SettingsScreen.ChooseDashLeftKey"
    const std::string operation = "SettingsScreen.Choose" + name.substr(3) + "Key";
    screen.keyTexts[i] = &button(s, name + "Button", panel, {kControlX, y, 0}, {300, 80}, "uiButton", "", 40, operation,
                                 click, [&screen, action] { screen.ChooseKey(action); });
    y -= kKeyRow;
  }
  // These two buttons stay at a fixed height whatever the number of keys. Their top edge is at
  // -775; key rows start at -112.8, so a seventh ends at -704.8 and an eighth, reaching -796.8,
  // would overlap them.
  button(s, "resetKeysButton", panel, {-230, -830, 0}, {380, 110}, "uiButton", "Reset keys", 48,
         "SettingsScreen.ResetKeys", click, [&screen] { screen.ResetKeys(); });
  button(s, "settingsBackButton", panel, {230, -830, 0}, {380, 110}, "uiButtonPrimary", "Back", 56,
         "SettingsScreen.Close", click, [&screen] { screen.Close(); });
}

}  // namespace deepfall
