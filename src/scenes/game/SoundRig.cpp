#include "scenes/game/SoundRig.h"

#include "platform/audio/AudioSource.h"
#include "scenes/SceneKit.h"
#include "ui/ClickSound.h"

namespace deepfall {

SoundRig buildSoundRig(df::Scene& s) {
  df::GameObject& audio = kit::object(s, "Audio");
  // Each source starts with the clip it plays most.
  auto& source2 = kit::sound(kit::object(s, "source2", &audio), "punch");
  auto& source3 = kit::sound(kit::object(s, "source3", &audio), "coin");
  auto& source4 = kit::sound(kit::object(s, "source4", &audio), "whoosh0");
  auto& source5 = kit::sound(kit::object(s, "source5", &audio), "heart");
  auto& source6 = kit::sound(kit::object(s, "source6", &audio), "airEffectSound");
  source6.loop = true;
  auto& sourceReviveBtn = kit::sound(kit::object(s, "sourceReviveBtn", &audio), "reviveButtonSound");
  df::GameObject& clickSoundObj = kit::object(s, "ClickSound", &audio);
  auto& clicker = clickSoundObj.add<ClickSound>();
  clicker.clickSource = &kit::sound(clickSoundObj, "clickClips0", "Master");
  clicker.clickClips = {kit::clipNamed(s, "clickClips0"), kit::clipNamed(s, "clickClips1")};
  // The run's music plays from the scene's start, through the mixer that the music switch mutes.
  auto& music = kit::sound(kit::object(s, "Music", &audio), "musicGame", "Music");
  music.loop = true;
  music.playOnAwake = true;
  return {source2, source3, source4, source5, source6, sourceReviveBtn, clicker};
}

}  // namespace deepfall
