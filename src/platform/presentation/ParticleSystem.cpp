#include "platform/presentation/ParticleSystem.h"

#include "platform/core/Time.h"

namespace df {

void ParticleSystem::play() {
  playing_ = true;
  playTime_ = 0;
  wantUpdates(true);
}

void ParticleSystem::stop() {
  playing_ = false;
  wantUpdates(false);
}

void ParticleSystem::onActivate() {
  if (playOnAwake) play();
}

void ParticleSystem::onUpdate() {
  if (!playing_) return;
  playTime_ += time().deltaTime * main.simulationSpeed;
  // A single burst is over once its particles have lived their lifetime.
  if (!main.loop && playTime_ >= main.startLifetime) stop();
}

}  // namespace df
