#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/HookList.h"
#include "platform/core/Scheduler.h"
#include "platform/presentation/DrawnList.h"

namespace df {

class Engine;
class HoldButton;
class PhysicsWorld;

// A template builds an object tree in a scene and returns its root; instantiating it places
// the tree and runs its creation hooks.
using Template = std::function<GameObject&(Scene&)>;

// One loaded scene: it owns its objects (in creation order), runs their hooks in the engine's
// frame order, and holds the scene's timed sequences and physics world.
class Scene {
 public:
  Scene(Engine& engine, int index, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }
  int index() const { return index_; }
  const std::string& name() const { return name_; }
  Scheduler& scheduler() { return scheduler_; }
  PhysicsWorld& physics() { return *physics_; }

  // Makes an object. While the scene or a template is being built, hooks wait for the build to end.
  GameObject& create(std::string name, std::string tag = "Untagged", GameObject* parent = nullptr);
  // Runs `build`, then the creation hooks of every object active in the hierarchy, in creation order.
  void build(const std::function<void(Scene&)>& build);
  // Builds the template, places its root at (position, rotation) and runs its creation hooks.
  GameObject& instantiate(const Template& tmpl, Vec3 position, float rotation);
  // The same at the placement the template gives its root.
  GameObject& instantiate(const Template& tmpl);
  // Destroys `object` and its subtree at the end of this frame, or after `delay` seconds of game time.
  void destroy(GameObject& object, double delay = 0);

  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  GameObject* find(std::string_view name) const;
  // Live objects, in creation order.
  std::vector<GameObject*> objects() const;
  // Calls `fn` on each live object, in creation order, without making a list of them.
  template <class Fn>
  void forEachObject(Fn fn) const {
    for (const auto& o : objects_)
      if (!o->destroyed()) fn(*o);
  }
  // Objects made in this scene so far, destroyed ones included.
  std::size_t madeCount() const { return objects_.size(); }
  // Live components, in creation order.
  const std::vector<Component*>& components() const { return components_; }
  // The active components a window draws, in drawing order.
  const DrawnList& drawn() const { return drawn_; }
  // The press-and-hold controls made in this scene, in creation order; destroyed ones may linger
  // until the end of the frame.
  const std::vector<HoldButton*>& holdControls() const { return holdControls_; }
  // The live component with this serial, or null.
  Component* component(std::uint32_t serial) const;

  // Frame steps, called by the engine.
  void physicsStep();
  void update();
  void resumeSequences() { scheduler_.resumeSequences(); }
  void lateFrame();  // delayed calls and delayed destruction

  bool building() const { return building_ > 0; }
  // Whether a frame has run its update: until then the components have not started, and what
  // the scene would show is its build, not the game (a menu its start hides, a meter not yet read).
  bool ranFrame() const { return ranFrame_; }

 private:
  friend class Component;
  friend class GameObject;
  friend class HoldButton;
  void registerComponent(Component& component);
  // A component's activation hook is about to run (on), or its deactivation hook (off).
  void componentOn(Component& c);
  void componentOff(Component& c);
  // An active component's wish for frame updates has changed.
  void componentUpdates(Component& c);
  GameObject& buildTemplate(const Template& tmpl);  // the tree, without its hooks
  GameObject& place(GameObject& root);              // traces the spawn and runs the hooks
  void runDestroy(GameObject& object);
  void destroyTree(GameObject& object);

  struct PendingDestroy {
    GameObject* object;
    double due;
  };

  Engine& engine_;
  int index_;
  std::string name_;
  Scheduler scheduler_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // destroyed ones stay until the scene unloads
  std::vector<Component*> components_;
  std::vector<HoldButton*> holdControls_;
  std::uint32_t nextOrder_ = 0;
  // Active components: those still to start, and those that take each frame hook.
  HookList starting_, updating_, stepping_;
  DrawnList drawn_;
  std::vector<PendingDestroy> pendingDestroys_;
  int building_ = 0;
  bool componentsDirty_ = false;
  bool ranFrame_ = false;
};

}  // namespace df
