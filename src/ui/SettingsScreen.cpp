/*
 * Turns button presses into stored preferences and then redraws from the store, so the preferences
 * stay the single source and the fields are only a copy. Volume steps and switches write their
 * value and call refresh, which recomputes the fields and, while the panel is active, the labels.
 * Volume steps then run the callback that carries the new level to the mixers. Keys are the
 * exception: the live bindings sit in the engine's key gestures, filled from the store at start
 * and written back after a choice.
 */
#include "ui/SettingsScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/KeyPositions.h"
#include "platform/interface/TextLabel.h"
#include "platform/services/Device.h"
#include "platform/storage/PreferenceStore.h"

namespace deepfall {

namespace {

using Bound = df::KeyGestures::Bound;

// A switched-on mixer at full volume, and silence, as the sound switches set them.
constexpr float kFull = 10;
constexpr float kSilent = -80;

// The stored cut is clamped and turned into a level from 0 to 10. A cut of 5 gives level 5 and 10
// + 20 * log10(0.5), about 4 dB; a cut of 9 gives -10 dB. Level 0 returns early because its
// logarithm would be minus infinity.
float decibels(df::PreferenceStore& prefs, const char* cutKey) {
  const int level = SettingsScreen::kVolumeSteps - std::clamp(prefs.getInt(cutKey), 0, SettingsScreen::kVolumeSteps);
  if (level == 0) return kSilent;
  return kFull + 20 * std::log10(static_cast<float>(level) / SettingsScreen::kVolumeSteps);
}

std::string onOff(bool on) { return on ? "On" : "Off"; }

// "||||||....": the level in steps, as a bar of ten.
std::string bar(int level) {
  // The level must lie within 0 to 10, since a negative count would become a huge unsigned length;
  // refresh clamps before calling.
  return std::string(static_cast<std::size_t>(level), '|') +
         std::string(static_cast<std::size_t>(SettingsScreen::kVolumeSteps - level), '.');
}

}  // namespace

// The strings follow the order of the Bound values, which index them directly. Renaming one
// orphans the key a player has already stored under it.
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
  // Keys come first because refresh reads the labels' text from the live bindings.
  loadKeys();
  refresh();
}

void SettingsScreen::loadKeys() {
  df::KeyGestures& keys = engine().keyGestures();
  // Starting from the defaults lets an action whose stored number has no key name, such as an
  // unset one, keep its default key.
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
  // refresh skips the label of the action named here, so clearing it lets the next Open write that
  // label again.
  choosingKeyFor.clear();
  show(panel, false);
}

void SettingsScreen::stepMusic(int by) {
  df::PreferenceStore& prefs = engine().prefs();
  // The store counts steps below full, so louder subtracts: a cut of 3 becomes 2, level 8. At
  // either end the clamp makes a further press change nothing.
  prefs.setInt(kMusicCutKey, std::clamp(prefs.getInt(kMusicCutKey) - by, 0, kVolumeSteps));
  refresh();
  // The callback is optional, and calling an empty std::function would throw.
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
  // Any value other than 1 counts as off, here and in refresh, so it switches to 1.
  prefs.setInt(key, prefs.getInt(key) == 1 ? 0 : 1);
  refresh();
}

void SettingsScreen::ToggleFullscreen() {
  toggle(kFullscreenKey);
  // toggle has already refreshed this field from the store, even with the panel hidden.
  engine().device().setFullscreen(fullscreen);
}

void SettingsScreen::ToggleReducedMotion() { toggle(kReducedMotionKey); }
void SettingsScreen::ToggleReducedFlashes() { toggle(kReducedFlashesKey); }

void SettingsScreen::ChooseKey(Bound action) {
  choosingKeyFor = actionCaption(action);
  keyTexts[static_cast<std::size_t>(action)]->setText("press a key");
  engine().keyGestures().listen(action, [this](bool bound) {
    // Cleared before the refresh below, which then replaces the prompt with the key's caption,
    // whether or not a key was bound.
    choosingKeyFor.clear();
    if (bound) {
      // Every key is stored, since choosing one can move another action's key.
      df::PreferenceStore& prefs = engine().prefs();
      df::KeyGestures& keys = engine().keyGestures();
      for (std::size_t i = 0; i < df::KeyGestures::kBoundCount; ++i) {
        const Bound a = static_cast<Bound>(i);
        // A default key is stored as 0 rather than by its number, and only values that differ are
        // written.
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
  // The fields are updated before the panel check, so they match the store even while the screen
  // is closed.
  musicLevel = kVolumeSteps - std::clamp(prefs.getInt(kMusicCutKey), 0, kVolumeSteps);
  effectsLevel = kVolumeSteps - std::clamp(prefs.getInt(kEffectsCutKey), 0, kVolumeSteps);
  fullscreen = prefs.getInt(kFullscreenKey) == 1;
  reducedMotion = prefs.getInt(kReducedMotionKey) == 1;
  reducedFlashes = prefs.getInt(kReducedFlashesKey) == 1;
  // The labels change only where they are seen.
  if (!panel->activeSelf()) return;
  musicText->setText(bar(musicLevel));
  effectsText->setText(bar(effectsLevel));
  fullscreenText->setText(onOff(fullscreen));
  motionText->setText(onOff(reducedMotion));
  flashesText->setText(onOff(reducedFlashes));
  const df::KeyGestures& keys = engine().keyGestures();
  for (std::size_t i = 0; i < df::KeyGestures::kBoundCount; ++i)
    if (choosingKeyFor != actionCaption(static_cast<Bound>(i)))
      keyTexts[i]->setText(std::string(df::keypositions::captionOf(keys.keyFor(static_cast<Bound>(i)))));
}

const df::FieldTable& SettingsScreen::fields() const {
  // Built once, on the first call, and shared by all instances, since it holds member pointers
  // rather than values.
  static const df::FieldTable table = [] {
    df::FieldTable t{
        {"musicLevel", &SettingsScreen::musicLevel},
        {"effectsLevel", &SettingsScreen::effectsLevel},
        {"fullscreen", &SettingsScreen::fullscreen},
        {"reducedMotion", &SettingsScreen::reducedMotion},
        {"reducedFlashes", &SettingsScreen::reducedFlashes},
        {"choosingKeyFor", &SettingsScreen::choosingKeyFor},
        {"panel", &SettingsScreen::panel},
        {"musicText", &SettingsScreen::musicText},
        {"effectsText", &SettingsScreen::effectsText},
        // The switches' labels show through the switches' own fields.
        {"fullscreenText", &SettingsScreen::fullscreenText, df::Need::Scene, df::Shows::Nothing},
        {"motionText", &SettingsScreen::motionText, df::Need::Scene, df::Shows::Nothing},
        {"flashesText", &SettingsScreen::flashesText, df::Need::Scene, df::Shows::Nothing},
    };
    // Each bound key's label, under the stored preference that keeps the key.
    for (std::size_t i = 0; i < df::KeyGestures::kBoundCount; ++i)
      t.add({keyPreference(static_cast<Bound>(i)), &SettingsScreen::keyTexts, i});
    return t;
  }();
  return table;
}

}  // namespace deepfall
