#pragma once

#include <map>
#include <string>

namespace df {

class Trace;

// A mixer with exposed parameters in decibels (0 dB is full volume, -80 dB is silence).
class AudioMixer {
 public:
  AudioMixer(Trace& trace, std::string name) : trace_(trace), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  void setFloat(const std::string& param, float dB);
  // False when the parameter has never been set; `dB` is left alone then.
  bool getFloat(const std::string& param, float& dB) const;
  // The linear gain of a parameter, 1 when it has never been set.
  float gain(const std::string& param) const;
  // The linear gain of everything set on this mixer: the product of its parameters' gains.
  float totalGain() const;

 private:
  Trace& trace_;
  std::string name_;
  std::map<std::string, float> params_;
};

}  // namespace df
