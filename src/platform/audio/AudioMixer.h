#pragma once

#include <map>
#include <string>

namespace df {

class Trace;

// A mixer with exposed parameters in decibels: 10 dB is full volume, -80 dB and below is silence, and levels
// in between follow the decibel curve below full.
class AudioMixer {
 public:
  static constexpr float kFullDb = 10;
  static constexpr float kSilentDb = -80;

  AudioMixer(Trace& trace, std::string name) : trace_(trace), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  void setFloat(const std::string& param, float dB);
  // False when the parameter has never been set; `dB` is left alone then.
  bool getFloat(const std::string& param, float& dB) const;
  // The linear gain of a parameter (0..1), 1 when it has never been set.
  float gain(const std::string& param) const;
  // The linear gain of everything set on this mixer: the product of its parameters' gains.
  float totalGain() const;

 private:
  Trace& trace_;
  std::string name_;
  std::map<std::string, float> params_;
};

}  // namespace df
