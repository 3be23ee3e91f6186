// Temporary empty bodies so that the engine links while the real ones are written.
#include "platform/AdService.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Collider2D.h"
#include "platform/Device.h"
#include "platform/DistanceJoint2D.h"
#include "platform/Leaderboard.h"
#include "platform/ParticleSystem.h"
#include "platform/PhysicsWorld.h"
#include "platform/PreferenceStore.h"
#include "platform/Rigidbody2D.h"
#include "platform/SpriteRenderer.h"
#include "platform/Sprite.h"
#include "platform/TextLabel.h"

namespace df {
// Empty, but it has to be defined before the constructor: make_unique cannot build a type that is
// only declared.
struct PhysicsWorld::Impl {};
PhysicsWorld::PhysicsWorld(Scene&) : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
// The time step is ignored and no body moves, so a velocity set on a Rigidbody2D is simply what
// velocity() reads back.
void PhysicsWorld::step(float) {}
void PhysicsWorld::setGravity(float, float) {}
void Rigidbody2D::setBodyType(BodyType t) { type_ = t; }
Vec2 Rigidbody2D::velocity() const { return velocity_; }
void Rigidbody2D::setVelocity(Vec2 v) { velocity_ = v; }
void Rigidbody2D::setGravityScale(float s) { gravityScale_ = s; }
void Rigidbody2D::setFreezeRotation(bool on) { freezeRotation_ = on; }
void Rigidbody2D::setMass(float m) { mass_ = m; }
void Rigidbody2D::onActivate() {}
void Rigidbody2D::onDeactivate() {}
void Rigidbody2D::onDestroy() {}
// Null whatever the collider's object holds, so a caller has to test the result before using it.
Rigidbody2D* Collider2D::attachedRigidbody() const { return nullptr; }
// Does not go through localPoints(): the outline is empty even for a polygon or an edge that has
// points_.
std::vector<Vec2> Collider2D::worldOutline() const { return {}; }
void Collider2D::onActivate() {}
void Collider2D::onDeactivate() {}
void Collider2D::onDestroy() {}
void Collider2D::shapeChanged() {}
std::vector<Vec2> BoxCollider2D::localPoints() const { return {}; }
std::vector<Vec2> PolygonCollider2D::localPoints() const { return points_; }
std::vector<Vec2> EdgeCollider2D::localPoints() const { return points_; }
void DistanceJoint2D::onActivate() {}
void DistanceJoint2D::onDeactivate() {}
void DistanceJoint2D::onDestroy() {}

AdService::AdService(Trace& t, Log& l, PreferenceStore& p) : trace_(t), log_(l), prefs_(p) {}
void AdService::pump() {}
Leaderboard::Leaderboard(Trace& t, Log& l, std::optional<std::string> f) : trace_(t), log_(l), file_(std::move(f)) {}
Device::Device(Trace& t, Log& l, int w, int h, Rect s) : trace_(t), log_(l), width_(w), height_(h), safeArea_(s) {}
void Device::vibrate() {}
// False tells the caller that the address was not opened.
bool Device::openURL(const std::string&) { return false; }
// Only raises the flag: the call returns and the caller runs on.
void Device::quit() { quit_ = true; }
void Device::setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
PreferenceStore::PreferenceStore(Log& l, Trace& t, std::optional<std::string> f) : log_(l), trace_(t), file_(std::move(f)) {}
// A key that was never set reads as 0, the same as a stored 0. Looking it up with find adds no
// entry, which operator[] would do and a const method could not.
int PreferenceStore::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}
void PreferenceStore::setInt(const std::string& key, int v) { values_[key] = v; }
// Writes nothing to file_, so values last only as long as this object's values_.
void PreferenceStore::save() {}
void PreferenceStore::deleteAll() { values_.clear(); }

const char* SpriteRenderer::spriteName() const { return sprite_ ? sprite_->name.c_str() : ""; }
// onUpdate does nothing, so passing time does not end the play; stop() clears the flag.
void ParticleSystem::play() { playing_ = true; }
void ParticleSystem::stop() { playing_ = false; }
void ParticleSystem::onUpdate() {}
void Animator::addState(State s) { states_.push_back(std::move(s)); }
void Animator::addTransition(Transition t) { transitions_.push_back(std::move(t)); }
// The trigger stays set across updates, since onUpdate uses none up. One resetTrigger clears it,
// even after two calls here with the same name.
void Animator::setTrigger(const std::string& n) { triggers_.insert(n); }
void Animator::resetTrigger(const std::string& n) { triggers_.erase(n); }
void Animator::setBool(const std::string& n, bool v) { flags_[n] = v; }
// A flag that was never set reads as false, and asking for it does not create it.
bool Animator::getBool(const std::string& n) const {
  auto it = flags_.find(n);
  return it != flags_.end() && it->second;
}
void Animator::onCreate() {}
void Animator::onUpdate() {}
void TextLabel::setText(std::string t) { text_ = std::move(t); }
// Takes effect without looking at the clip. As onUpdate advances nothing, a clip does not run out
// by itself, and pause() leaves playing_ as it is.
void AudioSource::play() { playing_ = true; }
void AudioSource::pause() {}
void AudioSource::unPause() {}
void AudioSource::stop() { playing_ = false; }
// The clip is dropped, so this call gives SoundMix::sync no new one-shot to start a voice for.
void AudioSource::playOneShot(const AudioClip*, float) {}
// An empty text rather than null, so the result can be made into a std::string.
const char* AudioSource::clipName() const { return ""; }
void AudioSource::onActivate() {}
void AudioSource::onUpdate() {}
}  // namespace df
