/*
 * Carries a scene's objects from creation to destruction. Hooks are held back while the building_
 * counter is above zero; refreshHierarchy() then switches objects on, and their components are
 * filed in the lists for starting, updating and physics steps. update() starts waiting components
 * before it updates any, and lateFrame() runs delayed calls before due destructions. A destroyed
 * object is only marked and unlinked, and stays owned until the scene goes, so pointers to it
 * remain valid until then.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/interface/HoldButton.h"
#include "platform/physics/PhysicsWorld.h"

namespace df {

namespace {
// The same as Component::isActiveAndEnabled, inlined for the frame walks.
bool live(const Component& c) {
  return c.enabled() && c.gameObject().activeInHierarchy() && !c.gameObject().destroyed();
}
}  // namespace

Scene::Scene(Engine& engine, int index, std::string name)
    : engine_(engine), index_(index), name_(std::move(name)), scheduler_(engine.time()) {
  physics_ = std::make_unique<PhysicsWorld>(*this);
}

// Sequences go first, while the objects their frames may refer to still exist; then the objects
// (their colliders and bodies belong to the world), then the world.
Scene::~Scene() {
  scheduler_.clear();
  components_.clear();
  objects_.clear();
  physics_.reset();
}

GameObject& Scene::create(std::string name, std::string tag, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), std::move(tag)));
  GameObject& object = *objects_.back();
  // Objects are never erased from the list while the scene lives, so the index is a lasting
  // creation number.
  object.order_ = static_cast<std::uint32_t>(objects_.size() - 1);
  if (parent) {
    // Raising the counter keeps setParent() from running hooks; the refresh below does that once
    // the link is made.
    ++building_;
    object.setParent(parent);
    --building_;
  }
  if (!building()) object.refreshHierarchy(parent ? parent->activeInHierarchy() : true);
  return object;
}

void Scene::build(const std::function<void(Scene&)>& build) {
  // Hooks run below may create further objects, so the loop goes by index and rereads the size.
  std::size_t first = objects_.size();
  ++building_;
  build(*this);
  --building_;
  // Roots in creation order; each walks its children.
  for (std::size_t i = first; i < objects_.size(); ++i) {
    GameObject& o = *objects_[i];
    if (!o.parent() && !o.destroyed()) o.refreshHierarchy(true);
  }
}

GameObject& Scene::instantiate(const Template& tmpl, Vec3 position, float rotation) {
  GameObject& root = buildTemplate(tmpl);
  // The placement is set before place() runs the hooks, so creation hooks already see it.
  root.transform().localPosition = position;
  root.transform().localRotation = rotation;
  return place(root);
}

GameObject& Scene::instantiate(const Template& tmpl) { return place(buildTemplate(tmpl)); }

GameObject& Scene::buildTemplate(const Template& tmpl) {
  ++building_;
  GameObject& root = tmpl(*this);
  // A template may have parented its root; it is detached here while the counter still holds hooks
  // back.
  root.setParent(nullptr);
  --building_;
  return root;
}

GameObject& Scene::place(GameObject& root) {
  const Vec3& at = root.transform().localPosition;
  Trace& trace = engine_.trace();
  if (trace.on())
    trace.emit("spawn", {{"object", root.name()}, {"tag", root.tag()}, {"x", shortest(at.x)}, {"y", shortest(at.y)}});
  root.refreshHierarchy(true);
  return root;
}

void Scene::destroy(GameObject& object, double delay) {
  if (object.destroyed()) return;
  // A negative delay counts as zero, and a zero delay is due at the current game time, so the next
  // lateFrame() takes it.
  pendingDestroys_.push_back({&object, engine_.time().time + std::max(0.0, delay)});
}

// Inactive objects are not found, and among several matches the one created first wins.
GameObject* Scene::findWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (!o->destroyed() && o->activeInHierarchy() && o->tag() == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  for (const auto& o : objects_)
    if (!o->destroyed() && o->activeInHierarchy() && o->tag() == tag) found.push_back(o.get());
  return found;
}

GameObject* Scene::find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->destroyed() && o->activeInHierarchy() && o->name() == name) return o.get();
  return nullptr;
}

Component* Scene::component(std::uint32_t serial) const {
  for (Component* c : components_)
    if (c && c->serial() == serial) return c->gameObject().destroyed() ? nullptr : c;
  return nullptr;
}

std::vector<GameObject*> Scene::objects() const {
  std::vector<GameObject*> live;
  for (const auto& o : objects_)
    if (!o->destroyed()) live.push_back(o.get());
  return live;
}

void Scene::registerComponent(Component& component) {
  // Orders only grow, which lets a walk tell components made after it began by comparing with
  // nextOrder_.
  component.order_ = nextOrder_++;
  components_.push_back(&component);
  for (HookList* list : {&starting_, &updating_, &stepping_}) list->reserve(components_.size());
  component.drawn_ = DrawnList::kindOf(component);
  if (component.drawn_ != DrawnKind::None) drawn_.made();
}

void Scene::componentOn(Component& c) {
  // A component that has started is not queued again, so switching it off and on does not repeat
  // its start.
  if (!c.started_) starting_.add(c);
  if ((c.hooks_ & Component::kUpdateHook) && !c.resting_) updating_.add(c);
  if (c.hooks_ & Component::kPhysicsStepHook) stepping_.add(c);
  drawn_.add(c, c.drawn_);
}

void Scene::componentUpdates(Component& c) {
  if (!(c.hooks_ & Component::kUpdateHook)) return;
  if (c.resting_)
    updating_.remove(c);
  else
    updating_.add(c);
}

void Scene::componentOff(Component& c) {
  starting_.remove(c);
  updating_.remove(c);
  stepping_.remove(c);
  if (c.drawn_ != DrawnKind::None) drawn_.remove(c);
}

void Scene::physicsStep() {
  stepping_.walk(nextOrder_, [](Component& c) {
    // Physics steps can come before the first update; a component gets none until update() has
    // started it.
    if (c.started_ && live(c)) c.onPhysicsStep();
  });
  // The world moves after the hooks, so the step works on what they have just set.
  physics_->step(Time::kPhysicsStep);
}

void Scene::update() {
  // Components that come alive during this step start next frame.
  std::uint32_t made = nextOrder_;
  starting_.walk(made, [this](Component& c) {
    if (c.started_ || !c.created_ || !live(c)) return;
    c.started_ = true;
    // Removing the visited member moves the walk's cursor back by one: from index 0 the cursor
    // drops from 1 to 0, where the next member now lies.
    starting_.remove(c);
    c.startUp();
  });
  // The bound is the one taken before the starts, so components made by a start hook also wait for
  // the next frame.
  updating_.walk(made, [](Component& c) {
    if (c.started_ && live(c)) c.onUpdate();
  });
  ranFrame_ = true;
}

void Scene::lateFrame() {
  // Delayed calls run first, so an object they destroy without delay goes in this same frame.
  scheduler_.runInvokes();
  double now = engine_.time().time;
  // Destruction may queue more; walk by index.
  for (std::size_t i = 0; i < pendingDestroys_.size(); ++i) {
    // A copy is needed because hooks run by runDestroy() may queue more entries and reallocate the
    // vector.
    PendingDestroy d = pendingDestroys_[i];
    if (d.due > now) continue;
    // Null marks the entry as handled; the erase after the loop drops it without shifting indices
    // during the walk.
    pendingDestroys_[i].object = nullptr;
    // An object queued twice, or already gone with its parent, is destroyed only once.
    if (!d.object->destroyed()) runDestroy(*d.object);
  }
  std::erase_if(pendingDestroys_, [](const PendingDestroy& d) { return d.object == nullptr; });
  if (componentsDirty_) {
    // Slots are nulled during destruction and squeezed out only here, so until this point readers
    // of components_ must expect nulls.
    std::erase(components_, nullptr);
    std::erase_if(holdControls_, [](const HoldButton* b) { return b->gameObject().destroyed(); });
    componentsDirty_ = false;
  }
}

void Scene::runDestroy(GameObject& object) {
  Trace& trace = engine_.trace();
  if (trace.on()) {
    Vec3 p = object.transform().position();
    trace.emit("destroy",
               {{"object", object.name()}, {"tag", object.tag()}, {"x", shortest(p.x)}, {"y", shortest(p.y)}});
  }
  // Deactivation hooks first, for the whole subtree, then the rest.
  object.activeSelf_ = false;
  // destroyed_ is still false here, so deactivation hooks run before the subtree is marked.
  object.refreshHierarchy(false);
  if (object.parent()) std::erase(object.parent_->children_, &object);
  object.parent_ = nullptr;
  destroyTree(object);
}

void Scene::destroyTree(GameObject& object) {
  object.destroyed_ = true;
  for (const auto& c : object.components_) {
    // Components already switched off are no longer in the hook lists, and removing them again
    // does nothing there.
    componentOff(*c);
    c->stopAllSequences();
    c->cancelInvokes();
    c->onDestroy();
    auto it = std::find(components_.begin(), components_.end(), c.get());
    if (it != components_.end()) {
      *it = nullptr;
      componentsDirty_ = true;
    }
  }
  // Parents go before their children, and each object's own components before either.
  for (GameObject* child : object.children_) destroyTree(*child);
}

}  // namespace df
