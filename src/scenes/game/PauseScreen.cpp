#include "scenes/game/PauseScreen.h"

#include <functional>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/interface/Button.h"
#include "platform/interface/Toggle.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/Animator.h"
#include "platform/services/Resources.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/SceneKit.h"
#include "scenes/SettingsPanel.h"
#include "scenes/game/Hud.h"
#include "ui/PauseMenu.h"
#include "ui/SettingsScreen.h"

namespace deepfall {

PauseScreen buildPauseScreen(df::Scene& s, df::GameObject& canvas, const Hud& hud, df::AudioListener& listener) {
  df::Engine& engine = s.engine();
  df::GameObject& pauseObj = kit::object(s, "PauseMenu", &canvas, {}, false);
  auto& pause = pauseObj.add<PauseMenu>();
  df::GameObject& menuHolderObj = kit::object(s, "menuHolderObj", &pauseObj);
  // The frozen run dims behind the pause screen's controls.
  kit::image(kit::object(s, "pauseBackdrop", &menuHolderObj), "black", kit::kFullScreen).color = {1, 1, 1, 0.55f};
  kit::label(kit::object(s, "pauseTitle", &menuHolderObj, {0, 560, 0}), "Paused", 112);
  pause.mOn = &kit::object(s, "mOn", &menuHolderObj, {-150, 0, 0});
  pause.mOff = &kit::object(s, "mOff", &menuHolderObj, {-150, 0, 0});
  pause.sOn = &kit::object(s, "sOn", &menuHolderObj, {150, 0, 0});
  pause.sOff = &kit::object(s, "sOff", &menuHolderObj, {150, 0, 0});
  df::GameObject& pauseCountdown = kit::object(s, "pauseCountdown", &pauseObj, {}, false);
  pause.pauseCountdownText = &kit::label(pauseCountdown, "3", 128);
  pause.pauseCountdown = &pauseCountdown;
  pause.menuHolderObj = &menuHolderObj;
  pause.pauseButton = &hud.pauseButton;
  pause.DashButtons = &hud.DashButtons;
  pause.listener = &listener;
  pause.audioMixer = &engine.mixer("Music");
  pause.audioMixer2 = &engine.mixer("SFX");
  pause.sfxMixer3 = &engine.mixer("Master");
  // The switches sit on their icons and show the stored state each time the screen opens.
  df::GameObject& musicToggleObj = kit::object(s, "musicToggle", &menuHolderObj, {-150, 0, 0});
  auto& musicToggle = musicToggleObj.add<df::Toggle>();
  musicToggle.onValueChanged = [&pause](bool on) { pause.SetVolumeToggle(on); };
  kit::label(kit::object(s, "musicToggleText", &musicToggleObj, {0, -120, 0}), "Music", 48);
  df::GameObject& sfxToggleObj = kit::object(s, "sfxToggle", &menuHolderObj, {150, 0, 0});
  auto& sfxToggle = sfxToggleObj.add<df::Toggle>();
  sfxToggle.onValueChanged = [&pause](bool on) { pause.SetSFXToggle(on); };
  kit::label(kit::object(s, "sfxToggleText", &sfxToggleObj, {0, -120, 0}), "Sound", 48);
  // Each switch wears its icon, which follows the switch's state.
  auto switchIcon = [&s](df::GameObject& at, const df::Toggle& toggle, const char* on, const char* off) {
    df::GameObject& icon = kit::object(s, "switchIcon", &at);
    auto& image = kit::image(icon, on, {150, 150});
    const df::Sprite* onArt = image.sprite;
    const df::Sprite* offArt = kit::spriteNamed(s, off);
    icon.add<df::Animator>().addState({.name = "showing", .animate = [&toggle, &image, onArt, offArt](float) {
                                         image.sprite = toggle.isOn() ? onArt : offArt;
                                       }});
  };
  switchIcon(musicToggleObj, musicToggle, "uiMusicOn", "uiMusicOff");
  switchIcon(sfxToggleObj, sfxToggle, "uiSoundOn", "uiSoundOff");
  hud.pauseButton.add<df::Button>("PauseMenu.Pause", [&pause, &musicToggle, &sfxToggle] {
    pause.enablePauseMenu();
    df::PreferenceStore& prefs = pause.engine().prefs();
    musicToggle.setIsOnWithoutNotify(prefs.getInt("volM") == 1);
    sfxToggle.setIsOnWithoutNotify(prefs.getInt("volS") == 1);
  });
  // The main menu's order and looks: the way on first, large; leaving, small, last.
  using kit::ButtonLook;
  using kit::ButtonSize;
  auto button = [&](const char* name, float y, ButtonLook look, ButtonSize size, const char* caption,
                    const char* operation, std::function<void()> action) {
    df::GameObject& o = kit::object(s, name, &menuHolderObj, {0, y, 0});
    o.add<df::Button>(operation, std::move(action)).size = kit::buttonSize(size);
    kit::buttonFace(o, look, size, caption);
  };
  // On an object of its own that is always there, so that the stored keys reach the keyboard as the
  // run starts; its screen belongs to the pause screen.
  auto& settingsScreen = kit::object(s, "SettingsScreen", &canvas).add<SettingsScreen>();
  // On the pause screen the music and effects stay silent until the run resumes; the effects step
  // reaches the mixer the pause leaves alone at once, as the effects switch does.
  settingsScreen.onSoundChanged = [&pause] { pause.CalibrateVols(false); };
  button("resumeButton", 300, ButtonLook::Primary, ButtonSize::Large, "Resume", "PauseMenu.Resume",
         [&pause] { pause.Resume(); });
  button("settingsButton", -270, ButtonLook::Plain, ButtonSize::Large, "Settings", "SettingsScreen.Open",
         [&settingsScreen] { settingsScreen.Open(); });
  button("pauseMenuButton", -450, ButtonLook::Plain, ButtonSize::Large, "Menu", "PauseMenu.PlayMenu",
         [&pause] { pause.PlayMenu(); });
  button("quitButton", -610, ButtonLook::Plain, ButtonSize::Small, "Quit", "PauseMenu.QuitGame",
         [&pause] { pause.QuitGame(); });
  buildSettingsScreen(s, settingsScreen, pauseObj, {});
  return {pause};
}

}  // namespace deepfall
