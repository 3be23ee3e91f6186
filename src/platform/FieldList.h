#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Math.h"

namespace df {

class GameObject;
class Component;

// What a reference field shows in a snapshot: nothing (null), a flag, a number or a text.
using ShownValue = std::variant<std::monostate, bool, double, std::string>;

// The fields a component lays open to snapshots and to the simulator's `set`.
// Plain fields are reached by pointer and can be written; reference fields show their
// visible state through a getter and are read-only.
class FieldList {
 public:
  using Plain = std::variant<bool*, int*, float*, std::string*, Vec2*, Vec3*>;
  struct Field {
    std::string name;
    std::variant<Plain, std::function<ShownValue()>> value;
  };

  void add(std::string name, bool& v) { fields_.push_back({std::move(name), Plain{&v}}); }
  void add(std::string name, int& v) { fields_.push_back({std::move(name), Plain{&v}}); }
  void add(std::string name, float& v) { fields_.push_back({std::move(name), Plain{&v}}); }
  void add(std::string name, std::string& v) { fields_.push_back({std::move(name), Plain{&v}}); }
  void add(std::string name, Vec2& v) { fields_.push_back({std::move(name), Plain{&v}}); }
  void add(std::string name, Vec3& v) { fields_.push_back({std::move(name), Plain{&v}}); }
  // A read-only shown value, for references (an object's active flag, a sprite's name, ...).
  void show(std::string name, std::function<ShownValue()> getter) {
    fields_.push_back({std::move(name), std::move(getter)});
  }

  // A reference that the scene or the component's start-up is meant to set. Snapshots do not show
  // it; the scene's wiring test checks that it is set.
  struct Reference {
    std::string name;
    std::function<bool()> isSet;
  };
  template <class T>
  void refer(std::string name, T* const& ref) {
    references_.push_back({std::move(name), [&ref] { return ref != nullptr; }});
  }

  const std::vector<Field>& fields() const { return fields_; }
  const std::vector<Reference>& references() const { return references_; }
  const Field* find(const std::string& name) const;

 private:
  std::vector<Field> fields_;
  std::vector<Reference> references_;
};

inline const FieldList::Field* FieldList::find(const std::string& name) const {
  for (const Field& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace df
