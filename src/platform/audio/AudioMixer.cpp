/*
 * Stores levels in decibels as given and turns them into linear gains only when asked, so getFloat
 * returns exactly what was set even above full volume.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Trace.h"

namespace df {

void AudioMixer::setFloat(const std::string& param, float dB) {
  params_[param] = dB;
  trace_.emit("mixer", {{"mixer", name_}, {"param", param}, {"value", shortest(dB)}});
}

bool AudioMixer::getFloat(const std::string& param, float& dB) const {
  auto it = params_.find(param);
  if (it == params_.end()) return false;
  dB = it->second;
  return true;
}

float AudioMixer::gain(const std::string& param) const {
  float dB = 0;
  if (!getFloat(param, dB)) return 1;
  // Cut to exact silence, as the curve alone never reaches 0. Above it, -10 dB gives 10^(-20/20) =
  // 0.1.
  if (dB <= kSilentDb) return 0;
  // The switches' "on" level is full volume; anything louder stays full.
  return std::min(1.0f, std::pow(10.0f, (dB - kFullDb) / 20.0f));
}

float AudioMixer::totalGain() const {
  float total = 1;
  // One silent parameter silences the whole product.
  for (const auto& [param, dB] : params_) total *= gain(param);
  return total;
}

}  // namespace df
