#include "ui/SettingsScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/KeyPositions.h"
#include "platform/PreferenceStore.h"
#include "platform/ShownFields.h"
#include "platform/TextLabel.h"

namespace deepfall {

namespace {

using Bound = df::KeyGestures::Bound;

// A switched-on mixer at full volume, and silence, as the sound switches set them.
constexpr float kFull = 10;
constexpr float kSilent = -80;

float decibels(df::PreferenceStore& prefs, const char* cutKey) {
  const int level = SettingsScreen::kVolumeSteps - std::clamp(prefs.getInt(cutKey), 0, SettingsScreen::kVolumeSteps);
  if (level == 0) return kSilent;
  return kFull + 20 * std::log10(static_cast<float>(level) / SettingsScreen::kVolumeSteps);
}

void setText(df::TextLabel* label, const std::string& text) {
  if (label) label->setText(text);
}

std::string onOff(bool on) { return on ? "On" : "Off"; }

// "||||||....": the level in steps, as a bar of ten.
std::string bar(int level) {
  return std::string(static_cast<std::size_t>(level), '|') +
         std::string(static_cast<std::size_t>(SettingsScreen::kVolumeSteps - level), '.');
}

}  // namespace

const char* SettingsScreen::keyPreference(Bound action) {
  static constexpr const char* keys[df::KeyGestures::kBoundCount] = {
      "keySteerLeft", "keySteerRight", "keyDashLeft", "keyDashRight", "keySmash", "keyFallFaster", "keyPause"};
  return keys[static_cast<std::size_t>(action)];
}

const char* SettingsScreen::actionCaption(Bound action) {
  static constexpr const char* captions[df::KeyGestures::kBoundCount] = {
      "Steer left", "Steer right", "Dash left", "Dash right", "Smash", "Fall faster", "Pause"};
  return captions[static_cast<std::size_t>(action)];
}

float SettingsScreen::musicDecibels(df::PreferenceStore& prefs) { return decibels(prefs, kMusicCutKey); }
float SettingsScreen::effectsDecibels(df::PreferenceStore& prefs) { return decibels(prefs, kEffectsCutKey); }

void SettingsScreen::onStart() {
  loadKeys();
  refresh();
}

void SettingsScreen::loadKeys() {
  df::KeyGestures& keys = engine().keyGestures();
  keys.resetKeys();
  df::PreferenceStore& prefs = engine().prefs();
  for (std::size_t i = 0; i < df::KeyGestures::kBoundCount; ++i) {
    const Bound action = static_cast<Bound>(i);
    std::string_view name = df::keypositions::nameOf(prefs.getInt(keyPreference(action)));
    if (!name.empty()) keys.bind(action, std::string(name));
  }
}

void SettingsScreen::Open() {
  show(panel, true);
  refresh();
}

void SettingsScreen::Close() {
  choosingKeyFor.clear();
  show(panel, false);
}

void SettingsScreen::stepMusic(int by) {
  df::PreferenceStore& prefs = engine().prefs();
  prefs.setInt(kMusicCutKey, std::clamp(prefs.getInt(kMusicCutKey) - by, 0, kVolumeSteps));
  refresh();
  if (onSoundChanged) onSoundChanged();
}

void SettingsScreen::stepEffects(int by) {
  df::PreferenceStore& prefs = engine().prefs();
  prefs.setInt(kEffectsCutKey, std::clamp(prefs.getInt(kEffectsCutKey) - by, 0, kVolumeSteps));
  refresh();
  if (onSoundChanged) onSoundChanged();
}

void SettingsScreen::toggle(const char* key) {
  df::PreferenceStore& prefs = engine().prefs();
  prefs.setInt(key, prefs.getInt(key) == 1 ? 0 : 1);
  refresh();
}

void SettingsScreen::ToggleFullscreen() {
  toggle(kFullscreenKey);
  engine().device().setFullscreen(fullscreen);
}

void SettingsScreen::ToggleReducedMotion() { toggle(kReducedMotionKey); }
void SettingsScreen::ToggleReducedFlashes() { toggle(kReducedFlashesKey); }

void SettingsScreen::ChooseKey(Bound action) {
  choosingKeyFor = actionCaption(action);
  setText(keyTexts[static_cast<std::size_t>(action)], "press a key");
  engine().keyGestures().listen(action, [this](bool bound) {
    choosingKeyFor.clear();
    if (bound) {
      // Every key is stored, since choosing one can move another action's key.
      df::PreferenceStore& prefs = engine().prefs();
      df::KeyGestures& keys = engine().keyGestures();
      for (std::size_t i = 0; i < df::KeyGestures::kBoundCount; ++i) {
        const Bound a = static_cast<Bound>(i);
        const bool standard = keys.keyFor(a) == df::KeyGestures::defaultKey(a);
        const int usage = df::keypositions::usageOf(keys.keyFor(a)).value_or(0);
        if (prefs.getInt(keyPreference(a)) != (standard ? 0 : usage))
          prefs.setInt(keyPreference(a), standard ? 0 : usage);
      }
    }
    refresh();
  });
}

void SettingsScreen::ResetKeys() {
  df::PreferenceStore& prefs = engine().prefs();
  for (std::size_t i = 0; i < df::KeyGestures::kBoundCount; ++i)
    if (prefs.getInt(keyPreference(static_cast<Bound>(i))) != 0) prefs.setInt(keyPreference(static_cast<Bound>(i)), 0);
  engine().keyGestures().resetKeys();
  refresh();
}

void SettingsScreen::refresh() {
  df::PreferenceStore& prefs = engine().prefs();
  musicLevel = kVolumeSteps - std::clamp(prefs.getInt(kMusicCutKey), 0, kVolumeSteps);
  effectsLevel = kVolumeSteps - std::clamp(prefs.getInt(kEffectsCutKey), 0, kVolumeSteps);
  fullscreen = prefs.getInt(kFullscreenKey) == 1;
  reducedMotion = prefs.getInt(kReducedMotionKey) == 1;
  reducedFlashes = prefs.getInt(kReducedFlashesKey) == 1;
  // The labels change only where they are seen.
  if (!panel || !panel->activeSelf()) return;
  setText(musicText, bar(musicLevel));
  setText(effectsText, bar(effectsLevel));
  setText(fullscreenText, onOff(fullscreen));
  setText(motionText, onOff(reducedMotion));
  setText(flashesText, onOff(reducedFlashes));
  const df::KeyGestures& keys = engine().keyGestures();
  for (std::size_t i = 0; i < df::KeyGestures::kBoundCount; ++i)
    if (choosingKeyFor != actionCaption(static_cast<Bound>(i)))
      setText(keyTexts[i], std::string(df::keypositions::captionOf(keys.keyFor(static_cast<Bound>(i)))));
}

void SettingsScreen::describe(df::FieldList& f) {
  f.add("musicLevel", musicLevel);
  f.add("effectsLevel", effectsLevel);
  f.add("fullscreen", fullscreen);
  f.add("reducedMotion", reducedMotion);
  f.add("reducedFlashes", reducedFlashes);
  f.add("choosingKeyFor", choosingKeyFor);
  df::showObject(f, "panel", panel);
  df::showText(f, "musicText", musicText);
  df::showText(f, "effectsText", effectsText);
  for (std::size_t i = 0; i < df::KeyGestures::kBoundCount; ++i)
    df::showText(f, keyPreference(static_cast<Bound>(i)), keyTexts[i]);
}

}  // namespace deepfall
