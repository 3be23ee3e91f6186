/*
 * Turns the engine's current state into one flat JSON object for a trace, and writes a single
 * field given as text. Both directions switch on a field's type tag, one to build JSON and the
 * other to parse into the field's own storage. Component fields come from the active scene, static
 * fields from the registry, and components of destroyed objects are passed over throughout.
 * Nothing is kept between calls, so each snapshot walks the scene afresh. Writing reports failure
 * through its returned message, where an empty string means success.
 */
#include "app/Snapshot.h"

#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "app/Numbers.h"
#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Light.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/ServiceScreens.h"

namespace deepfall {

namespace {

// Inherits the call operator of each lambda, so that std::visit picks one by the type a variant
// holds.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// clang 14 does not deduce aggregate templates by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A scene's list can hold null entries or components of destroyed objects, so the loops here test
// this before they touch a component.
bool live(const df::Component* c) { return c && !c->gameObject().destroyed(); }

// Live components whose class name no other live component shares, in creation order.
std::vector<df::Component*> singleInstances(const df::Scene& scene) {
  // The keys are views of the class names, not copies, so the map must not outlive the components.
  std::map<std::string_view, int> counts;
  for (df::Component* c : scene.components())
    if (live(c) && *c->className()) ++counts[c->className()];
  // A second pass is needed because a count is final only once the whole scene has been seen.
  std::vector<df::Component*> single;
  for (df::Component* c : scene.components())
    if (live(c) && *c->className() && counts[c->className()] == 1) single.push_back(c);
  return single;
}

// Live components that share their class with others, each under its object's name, when no other
// component of the class sits on an object of that name (pooled copies share one and show
// through `count.` and `at.` instead). In creation order.
std::vector<std::pair<df::Component*, std::string>> namedInstances(const df::Scene& scene) {
  std::map<std::string_view, int> classes;
  // Counts each pair of class and object name. With class Enemy on objects a, a and b, the pair
  // (Enemy, a) counts 2 and (Enemy, b) counts 1, so only the last is listed, under the prefix
  // "Enemy@b.".
  std::map<std::pair<std::string_view, std::string_view>, int> names;
  for (df::Component* c : scene.components())
    if (live(c) && *c->className()) {
      ++classes[c->className()];
      ++names[{c->className(), c->gameObject().name()}];
    }
  std::vector<std::pair<df::Component*, std::string>> named;
  // Asking for more than one of the class keeps this list apart from singleInstances, so no
  // component is shown under both kinds of prefix.
  for (df::Component* c : scene.components())
    if (live(c) && *c->className() && classes[c->className()] > 1 &&
        names[{c->className(), c->gameObject().name()}] == 1)
      named.emplace_back(c, std::string(c->className()) + "@" + c->gameObject().name() + ".");
  return named;
}

// Takes the first match in scene order even when there are several, unlike singleInstances; null
// when there is none.
df::Component* firstOfClass(const df::Scene& scene, const char* name) {
  for (df::Component* c : scene.components())
    if (live(c) && std::strcmp(c->className(), name) == 0) return c;
  return nullptr;
}

df::Json shownJson(const df::ShownValue& shown) {
  return std::visit(Overloaded{[](std::monostate) { return df::Json(nullptr); }, [](bool v) { return df::Json(v); },
                               [](double v) { return df::Json(v); }, [](const std::string& v) { return df::Json(v); }},
                    shown);
}

// A field of `c` (of no component for a static field) as a snapshot shows it.
df::Json valueOf(const df::Field& f, df::Component* c) {
  // A reference has no plain value to convert, so it leaves the switch and is shown through the
  // field's own show().
  switch (f.type) {
    case df::FieldType::Bool:
      return f.value<bool>(c);
    case df::FieldType::Int:
      return f.value<int>(c);
    case df::FieldType::Float:
      return df::shortest(f.value<float>(c));
    case df::FieldType::Text:
      return f.value<std::string>(c);
    case df::FieldType::Vec2:
      return df::toJson(f.value<df::Vec2>(c));
    case df::FieldType::Vec3:
      return df::toJson(f.value<df::Vec3>(c));
    case df::FieldType::Reference:
      break;
  }
  return shownJson(f.show(c));
}

// Every shown field of `c` under `prefix`.
void putFields(df::Json& state, const std::string& prefix, df::Component& c) {
  for (const df::Field& f : c.fields())
    if (f.shown()) state[prefix + f.name] = valueOf(f, &c);
}

// "x,y" or "x,y,z": the numbers of a point field.
bool readPoint(const std::string& text, float* out, int n) {
  // For "1,2" and n = 2, the first round finds the comma at 1 and reads "1"; the last round takes
  // everything from 2 to the end and reads "2". Too few commas fail at once. A failure part way
  // leaves `out` partly filled, so callers read into a local array and copy it only on success.
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    std::size_t comma = i + 1 < n ? text.find(',', start) : text.size();
    if (comma == std::string::npos) return false;
    auto f = readFloat(std::string_view(text).substr(start, comma - start));
    if (!f) return false;
    out[i] = *f;
    start = comma + 1;
  }
  return true;
}

// Each plain type as `set` reads it; `wrong` names what the text is not.
std::string wrong(const std::string& name, const std::string& value, const char* type) {
  return "set " + name + ": \"" + value + "\" is not " + type;
}
// Like the overloads below, returns an empty string on success, and on failure a message with `v`
// left as it was.
std::string readInto(bool& v, const std::string& name, const std::string& value) {
  if (value == "true" || value == "1")
    v = true;
  else if (value == "false" || value == "0")
    v = false;
  else
    return wrong(name, value, "a bool (true, false, 1 or 0)");
  return "";
}
std::string readInto(int& v, const std::string& name, const std::string& value) {
  auto n = readInteger<int>(value);
  if (!n) return wrong(name, value, "a 32-bit int");
  v = *n;
  return "";
}
std::string readInto(float& v, const std::string& name, const std::string& value) {
  auto f = readFloat(value);
  if (!f) return wrong(name, value, "a finite float");
  v = *f;
  return "";
}
// Any text is acceptable here, so this overload cannot fail and needs no name for a message.
std::string readInto(std::string& v, const std::string&, const std::string& value) {
  v = value;
  return "";
}
std::string readInto(df::Vec2& v, const std::string& name, const std::string& value) {
  float p[2];
  if (!readPoint(value, p, 2)) return wrong(name, value, "a 2D point X,Y");
  v = {p[0], p[1]};
  return "";
}
std::string readInto(df::Vec3& v, const std::string& name, const std::string& value) {
  float p[3];
  if (!readPoint(value, p, 3)) return wrong(name, value, "a 3D point X,Y,Z");
  v = {p[0], p[1], p[2]};
  return "";
}

// The field's type picks the readInto overload, which gets a reference to the stored value and so
// changes the field in place. `c` is null for a static field.
std::string writeInto(const df::Field& f, df::Component* c, const std::string& name, const std::string& value) {
  switch (f.type) {
    case df::FieldType::Bool:
      return readInto(f.value<bool>(c), name, value);
    case df::FieldType::Int:
      return readInto(f.value<int>(c), name, value);
    case df::FieldType::Float:
      return readInto(f.value<float>(c), name, value);
    case df::FieldType::Text:
      return readInto(f.value<std::string>(c), name, value);
    case df::FieldType::Vec2:
      return readInto(f.value<df::Vec2>(c), name, value);
    case df::FieldType::Vec3:
      return readInto(f.value<df::Vec3>(c), name, value);
    case df::FieldType::Reference:
      break;
  }
  return "set " + name + ": the field only shows what it refers to and cannot be written";
}

}  // namespace

df::Json snapshotState(df::Engine& engine) {
  df::Json state = df::Json::object();
  df::Scene* scene = engine.activeScene();
  if (scene) {
    for (df::Component* c : singleInstances(*scene)) putFields(state, std::string(c->className()) + ".", *c);
    for (const auto& [c, prefix] : namedInstances(*scene)) putFields(state, prefix, *c);
  }
  // Static fields belong to no component, so they are keyed by their bare name and read with a
  // null one.
  for (const df::Field& f : engine.registry().statics) state[f.name] = valueOf(f, nullptr);

  const df::Time& time = engine.time();
  state["Time.timeScale"] = df::shortest(time.timeScale);
  state["Time.time"] = time.time;
  state["Time.unscaledTime"] = time.unscaledTime;

  df::Camera* camera = nullptr;
  // The cast gives null for anything but a camera, so `camera` is still null after a search that
  // finds none.
  if (scene)
    for (df::Component* c : scene->components())
      if (live(c) && (camera = dynamic_cast<df::Camera*>(c))) break;
  state["Camera.orthographicSize"] = camera ? df::Json(df::shortest(camera->orthographicSize)) : df::Json(nullptr);
  state["Camera.position"] = camera ? df::toJson(camera->transform().position()) : df::Json(nullptr);

  // The light that tints the world: the first one on and in use, as the window draws it.
  df::Light* light = nullptr;
  // Unlike the camera search, this one also passes over components that are disabled or on
  // inactive objects.
  if (scene)
    for (df::Component* c : scene->components())
      if (live(c) && c->isActiveAndEnabled() && (light = dynamic_cast<df::Light*>(c))) break;
  state["Light.color"] = light ? df::Json::array({df::shortest(light->color.r), df::shortest(light->color.g),
                                                  df::shortest(light->color.b), df::shortest(light->color.a)})
                               : df::Json(nullptr);
  state["Light.intensity"] = light ? df::Json(df::shortest(light->intensity)) : df::Json(nullptr);

  df::Component* bird = scene ? firstOfClass(*scene, "Bird") : nullptr;
  state["Bird.position"] = bird ? df::toJson(bird->transform().position()) : df::Json(nullptr);
  state["Bird.localPosition"] = bird ? df::toJson(bird->transform().localPosition) : df::Json(nullptr);
  df::Component* shake = scene ? firstOfClass(*scene, "shake") : nullptr;
  state["shake.localPosition"] = shake ? df::toJson(shake->transform().localPosition) : df::Json(nullptr);

  const auto& tags = engine.registry().tags;
  // Every registered tag starts with an empty array, so a tag with no active object still shows a
  // count of 0. Objects whose tag is not registered are left out.
  std::map<std::string_view, df::Json> places;
  for (const std::string& tag : tags) places[tag] = df::Json::array();
  if (scene)
    for (df::GameObject* o : scene->objects())
      if (o->activeInHierarchy())
        if (auto it = places.find(o->tag()); it != places.end()) {
          // Only x and y are kept; the depth is dropped.
          df::Vec3 at = o->transform().position();
          it->second.push_back(df::toJson(df::Vec2{at.x, at.y}));
        }
  for (const std::string& tag : tags) {
    // The size has to be read before the next statement moves the array away.
    state["count." + tag] = places[tag].size();
    state["at." + tag] = std::move(places[tag]);
  }
  state["serviceScreen"] = engine.screens().up() ? df::Json(engine.screens().title()) : df::Json(nullptr);

  state["scene"] = scene ? df::Json(engine.activeSceneIndex()) : df::Json(nullptr);
  // What the keyboard or a controller would press: a control by its object's name, a service
  // screen's choice by its label; null when nothing has focus (a run in play).
  std::optional<df::FocusNavigator::Focus> focus = engine.focus().focused(engine);
  state["focus"] = focus ? df::Json(focus->name) : df::Json(nullptr);
  // Made an object explicitly, so that a run without stored values shows an empty object and not
  // null.
  df::Json prefs = df::Json::object();
  for (const auto& [key, value] : engine.prefs().entries()) prefs[key] = value;
  state["prefs"] = std::move(prefs);
  return state;
}

std::string writeField(df::Engine& engine, const std::string& name, const std::string& value) {
  auto dot = name.find('.');
  if (dot == std::string::npos) return "set " + name + ": not of the form Class.field";
  std::string className = name.substr(0, dot), fieldName = name.substr(dot + 1);

  // `target` ends up as the last match, which is why it is used only when the count is exactly 1.
  int instances = 0;
  df::Component* target = nullptr;
  if (df::Scene* scene = engine.activeScene())
    for (df::Component* c : scene->components())
      if (live(c) && className == c->className()) {
        ++instances;
        target = c;
      }
  if (instances == 1) {
    if (const df::Field* field = target->fields().find(fieldName)) return writeInto(*field, target, name, value);
  }
  // Reached when the class is absent, has several live components, or has one without such a
  // field; the static lookup uses the whole name, dot included.
  if (const df::Field* field = engine.registry().statics.find(name)) return writeInto(*field, nullptr, name, value);
  // Both lookups have failed by now, and the count only decides which reason is given.
  if (instances > 1)
    return "set " + name + ": there are " + std::to_string(instances) + " live " + className +
           " components, so the field is not a single one";
  if (instances == 1) return "set " + name + ": " + className + " has no field " + fieldName;
  return "set " + name + ": no live " + className + " component and no static field of that name";
}

}  // namespace deepfall
