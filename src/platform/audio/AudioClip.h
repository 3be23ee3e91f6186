#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace df {

// A sound by name: mono samples in -1..1. A sound named ahead of being made (see Resources) knows
// how many samples it will have before it has them.
struct AudioClip {
  std::string name;
  int sampleRate = 22050;
  std::vector<float> samples;
  std::size_t frames = 0;  // the sample count of a sound not made yet
  std::size_t frameCount() const { return samples.empty() ? frames : samples.size(); }
  float length() const { return sampleRate > 0 ? static_cast<float>(frameCount()) / sampleRate : 0; }
};

}  // namespace df
