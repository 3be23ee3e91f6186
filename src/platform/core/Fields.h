#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/Math.h"

namespace df {

class AudioSource;
class Component;
class GameObject;
class Scene;
class SpriteRenderer;
class TextLabel;
class UIImage;
struct Sprite;

// What a reference field shows in a snapshot: nothing (null), a flag, a number or a text.
using ShownValue = std::variant<std::monostate, bool, double, std::string>;

// What a field holds: a plain value that snapshots show and `set` writes, or a reference to
// something else of the scene.
enum class FieldType : std::uint8_t { Bool, Int, Float, Text, Vec2, Vec3, Reference };

// Who fills a reference, and so from when on its being unset is a fault.
enum class Need : std::uint8_t {
  Scene,     // the scene or the template that makes the component: unset once it is built is a fault
  Own,       // the component's own creation hook looks it up: unset after that hook is a fault
  Start,     // its start hook looks it up (what is not yet there at creation): unset after it is a fault
  Optional,  // may stay unset: the game's rules say what that means
};

// What a snapshot shows of a reference: what the player would see of the thing referred to.
enum class Shows : std::uint8_t {
  Nothing,   // not in snapshots (another component, an animator, a clip, a mixer, a template)
  Active,    // a scene object: its own active flag
  Sprite,    // a sprite: its name
  Renderer,  // a sprite renderer: its sprite's name
  Text,      // a text label: its text
  Fill,      // an image: its fill amount
  Clip,      // an audio source: its clip's name
  Enabled,   // a component: whether it is switched on
  Name,      // a component: its object's name
  ByType,    // whichever of the above the member's type has (none of a component's)
};

// What a snapshot shows of a reference to a component of any class.
enum class ComponentShows : std::uint8_t { Enabled, Name };

// One entry of a component class's field table: its snapshot name, how it is reached and what it
// holds. A plain field is reached by its member pointer with its type, so a reader (snapshots,
// `set`, a state hash) walks it without building anything; a reference also says who fills it
// and what of it a snapshot shows. An unset reference shows as null.
class Field {
 public:
  // A member of component class C: a plain value, or a pointer, a template or a list of pointers
  // (references). A reference shows as its type says; Shows::Nothing keeps it out of snapshots.
  template <class C, class T>
  Field(const char* name, T C::*member, Need need = Need::Scene, Shows shows = Shows::ByType) : name(name), need(need) {
    static_assert(sizeof member <= sizeof where_, "a member pointer does not fit its entry");
    std::memcpy(where_, &member, sizeof member);
    reach_ = &inMember<C, T>;
    settle<T>(shows);
  }
  // A plain value inside a member of class C ("LastSafeArea.x").
  template <class C, class S, class T>
  Field(const char* name, S C::*outer, T S::*inner) : name(name), need(Need::Scene) {
    static_assert(sizeof outer + sizeof inner <= sizeof where_, "member pointers do not fit their entry");
    std::memcpy(where_, &outer, sizeof outer);
    std::memcpy(where_ + sizeof outer, &inner, sizeof inner);
    reach_ = &inMemberOf<C, S, T>;
    settle<T>(Shows::ByType);
    static_assert(!std::is_pointer_v<T>, "a reference is a member of the component itself");
  }
  // One reference of a fixed list of them in class C (a label for each of the bound keys).
  template <class C, class P, std::size_t N>
  Field(const char* name, std::array<P*, N> C::*list, std::size_t index, Need need = Need::Scene)
      : name(name), need(need) {
    static_assert(sizeof list + sizeof index <= sizeof where_, "a member pointer does not fit its entry");
    std::memcpy(where_, &list, sizeof list);
    std::memcpy(where_ + sizeof list, &index, sizeof index);
    reach_ = &inList<C, P*, N>;
    settle<P*>(Shows::ByType);
  }
  template <class C, class P>
  Field(const char* name, P* C::*member, Need need, ComponentShows shows) : name(name), need(need) {
    std::memcpy(where_, &member, sizeof member);
    reach_ = &inMember<C, P*>;
    asComponent<P>(shows);
  }
  // A static field of the game, reached on the calling thread (the game's statics are each
  // thread's own) through `address`, a function without state such as
  // `[] { return &PowerBar::power; }`. Its snapshot name says its class ("PowerBar.power").
  template <class F, class T = std::remove_pointer_t<std::invoke_result_t<F>>>
  requires std::is_empty_v<F> Field(const char* name, F address, Shows shows = Shows::ByType)
      : name(name), need(Need::Optional) {
    T* (*fn)() = address;
    std::memcpy(where_, &fn, sizeof fn);
    reach_ = &inStatic<T>;
    settle<T>(shows);
  }
  template <class F, class T = std::remove_pointer_t<std::invoke_result_t<F>>>
  requires std::is_empty_v<F> Field(const char* name, F address, ComponentShows shows)
      : name(name), need(Need::Optional) {
    T* (*fn)() = address;
    std::memcpy(where_, &fn, sizeof fn);
    reach_ = &inStatic<T>;
    asComponent<std::remove_pointer_t<T>>(shows);
  }

  const char* name;
  FieldType type = FieldType::Reference;
  Need need;
  Shows shows = Shows::Nothing;

  // Whether snapshots list the field.
  bool shown() const { return type != FieldType::Reference || shows != Shows::Nothing; }

  // Whether the field is a plain value of type T.
  template <class T>
  bool holds() const {
    return type != FieldType::Reference && type == typeOf<T>();
  }
  // The type of a field of member type T.
  template <class T>
  static constexpr FieldType typeOf() {
    if constexpr (std::is_same_v<T, bool>) return FieldType::Bool;
    if constexpr (std::is_same_v<T, int>) return FieldType::Int;
    if constexpr (std::is_same_v<T, float>) return FieldType::Float;
    if constexpr (std::is_same_v<T, std::string>) return FieldType::Text;
    if constexpr (std::is_same_v<T, Vec2>) return FieldType::Vec2;
    if constexpr (std::is_same_v<T, Vec3>) return FieldType::Vec3;
    return FieldType::Reference;
  }
  // A plain field's value in `c` (ignored for static fields); T must be the field's own type.
  template <class T>
  T& value(Component* c) const {
    return *static_cast<T*>(reach_(c, *this));
  }
  // A reference's target in `c`, as the type its snapshot view reads (GameObject for Active, ...);
  // null when it is unset.
  const void* target(Component* c) const { return look_(reach_(c, *this)); }
  bool isSet(Component* c) const { return target(c) != nullptr; }
  // What a snapshot shows of a reference.
  ShownValue show(Component* c) const;

 private:
  template <class C, class T>
  static void* inMember(Component* c, const Field& f) {
    T C::*member;
    std::memcpy(&member, f.where_, sizeof member);
    return &(static_cast<C*>(c)->*member);
  }
  template <class C, class S, class T>
  static void* inMemberOf(Component* c, const Field& f) {
    S C::*outer;
    T S::*inner;
    std::memcpy(&outer, f.where_, sizeof outer);
    std::memcpy(&inner, f.where_ + sizeof outer, sizeof inner);
    return &(static_cast<C*>(c)->*outer.*inner);
  }
  template <class C, class T, std::size_t N>
  static void* inList(Component* c, const Field& f) {
    std::array<T, N> C::*list;
    std::size_t index;
    std::memcpy(&list, f.where_, sizeof list);
    std::memcpy(&index, f.where_ + sizeof list, sizeof index);
    return &(static_cast<C*>(c)->*list)[index];
  }
  template <class T>
  static void* inStatic(Component*, const Field& f) {
    T* (*address)();
    std::memcpy(&address, f.where_, sizeof address);
    return address();
  }

  template <class T>
  void settle(Shows asked);
  template <class P>
  static Shows showsOf();
  template <class P>
  void asComponent(ComponentShows shows) {
    this->shows = shows == ComponentShows::Enabled ? Shows::Enabled : Shows::Name;
    look_ = [](void* slot) -> const void* { return static_cast<const Component*>(*static_cast<P**>(slot)); };
  }

  void* (*reach_)(Component*, const Field&) = nullptr;
  const void* (*look_)(void*) = nullptr;    // a reference's slot to its target as `target` reads it
  unsigned char where_[2 * sizeof(void*)];  // the member pointers, or the static field's address function
};

template <class P>
Shows Field::showsOf() {
  using T = std::remove_const_t<P>;
  if constexpr (std::is_same_v<T, GameObject>) return Shows::Active;
  if constexpr (std::is_same_v<T, Sprite>) return Shows::Sprite;
  if constexpr (std::is_same_v<T, SpriteRenderer>) return Shows::Renderer;
  if constexpr (std::is_same_v<T, TextLabel>) return Shows::Text;
  if constexpr (std::is_same_v<T, UIImage>) return Shows::Fill;
  if constexpr (std::is_same_v<T, AudioSource>) return Shows::Clip;
  return Shows::Nothing;
}

template <class T>
void Field::settle(Shows asked) {
  type = typeOf<T>();
  if constexpr (typeOf<T>() != FieldType::Reference) {
    // A plain value: reached, nothing to look at.
  } else if constexpr (std::is_pointer_v<T>) {
    shows = asked == Shows::Nothing ? Shows::Nothing : showsOf<std::remove_pointer_t<T>>();
    look_ = [](void* slot) -> const void* { return *static_cast<T*>(slot); };
  } else if constexpr (std::is_same_v<T, std::function<GameObject&(Scene&)>>) {
    // A template: set when it builds something. It shows nothing.
    look_ = [](void* slot) -> const void* {
      auto* made = static_cast<T*>(slot);
      return *made ? made : nullptr;
    };
  } else {
    // A list of references: set when it holds some and none of them is unset.
    using P = typename T::value_type;
    static_assert(std::is_pointer_v<P>, "a field is a plain value, a reference, a template or a list of references");
    look_ = [](void* slot) -> const void* {
      auto* list = static_cast<T*>(slot);
      if (list->empty()) return nullptr;
      for (P p : *list)
        if (!p) return nullptr;
      return list;
    };
  }
}

// The fields of one component class (or the game's static fields), in the order snapshots list
// them. A class's table is made once, the first time it is asked for.
class FieldTable {
 public:
  FieldTable() = default;
  FieldTable(std::initializer_list<Field> fields) : fields_(fields) {}
  // A derived class's table: its base class's fields, then its own.
  FieldTable(const FieldTable& base, std::initializer_list<Field> fields) : fields_(base.fields_) {
    fields_.insert(fields_.end(), fields);
  }

  // A field after those given, for tables that list a run of similar ones.
  void add(Field field) { fields_.push_back(field); }

  auto begin() const { return fields_.begin(); }
  auto end() const { return fields_.end(); }
  bool empty() const { return fields_.empty(); }
  const Field* find(std::string_view name) const;

  // The table of a class that lays open nothing.
  static const FieldTable& none();

 private:
  std::vector<Field> fields_;
};

// Unset references of `c` that are a fault once `by` has filled them in, as "Class on 'object':
// field, field": empty when all are set.
std::string unsetReferences(Component& c, Need by);

}  // namespace df
