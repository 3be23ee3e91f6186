#pragma once

#include <string>

namespace df {
class AudioSource;
struct AudioClip;
}  // namespace df

namespace deepfall {

// A named sound with its playing settings; a plain record that nothing plays by itself.
struct Sound {
  std::string name;
  const df::AudioClip* clip = nullptr;
  float volume = 1;
  float pitch = 1;
  df::AudioSource* source = nullptr;
};

}  // namespace deepfall
