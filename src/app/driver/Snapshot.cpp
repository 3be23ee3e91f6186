#include "app/driver/Snapshot.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "app/driver/Numbers.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/Light.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/PreferenceStore.h"

namespace deepfall {

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// clang 14 does not deduce aggregate templates by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool live(const df::Component* c) { return c && !c->gameObject().destroyed(); }

// A snapshot key in pieces that, joined, make it ("Class", ".", "field"), so that a hash of the
// state need not build the key.
struct Key {
  std::string_view a, b = {}, c = {}, d = {}, e = {};
  // The field `e` of the class table whose component `out.component` has just named (a..d): a
  // hash need not take its name again, the table fixes where each field comes.
  bool inTable = false;
  std::string joined() const {
    std::string k;
    k.reserve(a.size() + b.size() + c.size() + d.size() + e.size());
    return k.append(a).append(b).append(c).append(d).append(e);
  }
};

struct Null {};
struct Color {
  float r, g, b, a;
};

// A field of `c` (of none for a static field) as the walk hands it on.
template <class Out>
void putField(Out& out, const Key& k, const df::Field& f, df::Component* c) {
  switch (f.type) {
    case df::FieldType::Bool:
      return out(k, f.value<bool>(c));
    case df::FieldType::Int:
      return out(k, f.value<int>(c));
    case df::FieldType::Float:
      return out(k, f.value<float>(c));
    case df::FieldType::Text:
      return out(k, std::string_view(f.value<std::string>(c)));
    case df::FieldType::Vec2:
      return out(k, f.value<df::Vec2>(c));
    case df::FieldType::Vec3:
      return out(k, f.value<df::Vec3>(c));
    case df::FieldType::Reference:
      return out(k, f.show(c));
  }
}

// Every key of the state with its value, in snapshot order, handed to `out`, which a snapshot
// turns into JSON and a state hash into a number. `scratch` keeps the walk's lists from one
// state to the next.
template <class Out>
void walkState(df::Engine& engine, StateScratch& scratch, Out& out) {
  df::Scene* scene = engine.activeScene();
  auto fields = [&](df::Component& c, Key prefix) {
    out.component(prefix);
    for (const df::Field& f : c.fields())
      if (f.shown()) putField(out, Key{prefix.a, prefix.b, prefix.c, prefix.d, f.name, true}, f, &c);
  };

  // The character and the pursuer's rock, the first live ones, found on the way.
  df::Component* bird = nullptr;
  df::Component* shake = nullptr;
  if (scene) {
    // Live components whose class no other live component shares, under "Class."; then those that
    // share their class, under "Class@object." when no other of the class sits on an object of
    // that name (pooled copies share one and show through `count.` and `at.` instead).
    auto& classes = scratch.classes;
    auto& names = scratch.names;
    classes.clear();
    names.clear();
    for (df::Component* c : scene->components())
      if (live(c) && *c->className()) {
        classes.push_back(c->className());
        names.emplace_back(c->className(), c->gameObject().name());
        if (!bird && std::strcmp(c->className(), "Bird") == 0) bird = c;
        if (!shake && std::strcmp(c->className(), "shake") == 0) shake = c;
      }
    std::sort(classes.begin(), classes.end());
    std::sort(names.begin(), names.end());
    auto count = [](const auto& sorted, const auto& v) {
      auto [from, to] = std::equal_range(sorted.begin(), sorted.end(), v);
      return to - from;
    };
    for (df::Component* c : scene->components())
      if (live(c) && *c->className() && count(classes, std::string_view(c->className())) == 1)
        fields(*c, {c->className(), "."});
    for (df::Component* c : scene->components())
      if (live(c) && *c->className() && count(classes, std::string_view(c->className())) > 1 &&
          count(names, std::pair<std::string_view, std::string_view>(c->className(), c->gameObject().name())) == 1)
        fields(*c, {c->className(), "@", c->gameObject().name(), "."});
  }
  for (const df::Field& f : engine.registry().statics) putField(out, Key{f.name}, f, nullptr);

  const df::Time& time = engine.time();
  out(Key{"Time.timeScale"}, time.timeScale);
  out(Key{"Time.time"}, time.time);
  out(Key{"Time.unscaledTime"}, time.unscaledTime);

  df::Camera* camera = nullptr;
  if (scene)
    for (df::Component* c : scene->components())
      if (live(c) && (camera = dynamic_cast<df::Camera*>(c))) break;
  if (camera) {
    out(Key{"Camera.orthographicSize"}, camera->orthographicSize);
    out(Key{"Camera.position"}, camera->transform().position());
  } else {
    out(Key{"Camera.orthographicSize"}, Null{});
    out(Key{"Camera.position"}, Null{});
  }

  // The light that tints the world: the first one on and in use, as the window draws it.
  df::Light* light = nullptr;
  if (scene)
    for (df::Component* c : scene->components())
      if (live(c) && c->isActiveAndEnabled() && (light = dynamic_cast<df::Light*>(c))) break;
  if (light) {
    out(Key{"Light.color"}, Color{light->color.r, light->color.g, light->color.b, light->color.a});
    out(Key{"Light.intensity"}, light->intensity);
  } else {
    out(Key{"Light.color"}, Null{});
    out(Key{"Light.intensity"}, Null{});
  }

  if (bird) {
    out(Key{"Bird.position"}, bird->transform().position());
    out(Key{"Bird.localPosition"}, bird->transform().localPosition);
  } else {
    out(Key{"Bird.position"}, Null{});
    out(Key{"Bird.localPosition"}, Null{});
  }
  if (shake)
    out(Key{"shake.localPosition"}, shake->transform().localPosition);
  else
    out(Key{"shake.localPosition"}, Null{});

  // Where the active objects of each tag are, in creation order.
  const auto& tags = engine.registry().tags;
  auto& order = scratch.tags;
  order.clear();
  for (std::size_t i = 0; i < tags.size(); ++i) order.emplace_back(tags[i], i);
  std::sort(order.begin(), order.end());
  auto& places = scratch.places;
  if (places.size() < tags.size()) places.resize(tags.size());
  for (auto& p : places) p.clear();
  if (scene)
    scene->forEachObject([&](const df::GameObject& o) {
      if (!o.activeInHierarchy()) return;
      auto it = std::lower_bound(order.begin(), order.end(), std::string_view(o.tag()),
                                 [](const auto& entry, std::string_view tag) { return entry.first < tag; });
      if (it != order.end() && it->first == o.tag()) {
        df::Vec3 at = o.transform().position();
        places[it->second].push_back({at.x, at.y});
      }
    });
  for (std::size_t i = 0; i < tags.size(); ++i) {
    std::size_t first = std::lower_bound(order.begin(), order.end(), std::string_view(tags[i]),
                                         [](const auto& entry, std::string_view tag) { return entry.first < tag; })
                            ->second;
    out(Key{"count.", tags[i]}, static_cast<int>(places[first].size()));
    out(Key{"at.", tags[i]}, places[first]);
  }
  if (engine.screens().up())
    out(Key{"serviceScreen"}, std::string_view(engine.screens().title()));
  else
    out(Key{"serviceScreen"}, Null{});

  if (scene)
    out(Key{"scene"}, engine.activeSceneIndex());
  else
    out(Key{"scene"}, Null{});
  // What the keyboard or a controller would press: a control by its object's name, a service
  // screen's choice by its label; null when nothing has focus (a run in play).
  if (std::optional<df::FocusNavigator::Focus> focus = engine.focus().focused(engine))
    out(Key{"focus"}, std::string_view(focus->name));
  else
    out(Key{"focus"}, Null{});
  out(Key{"prefs"}, engine.prefs().entries());
}

// The walk's values as a snapshot's JSON.
struct JsonOut {
  df::Json& state;
  void component(const Key&) {}
  void put(const Key& k, df::Json v) { state[k.joined()] = std::move(v); }
  void operator()(const Key& k, bool v) { put(k, v); }
  void operator()(const Key& k, int v) { put(k, v); }
  void operator()(const Key& k, float v) { put(k, df::shortest(v)); }
  void operator()(const Key& k, double v) { put(k, v); }
  void operator()(const Key& k, std::string_view v) { put(k, std::string(v)); }
  void operator()(const Key& k, df::Vec2 v) { put(k, df::toJson(v)); }
  void operator()(const Key& k, df::Vec3 v) { put(k, df::toJson(v)); }
  void operator()(const Key& k, Null) { put(k, nullptr); }
  void operator()(const Key& k, Color c) {
    put(k, df::Json::array({df::shortest(c.r), df::shortest(c.g), df::shortest(c.b), df::shortest(c.a)}));
  }
  void operator()(const Key& k, const df::ShownValue& v) {
    put(k,
        std::visit(Overloaded{[](std::monostate) { return df::Json(nullptr); }, [](bool b) { return df::Json(b); },
                              [](double d) { return df::Json(d); }, [](const std::string& s) { return df::Json(s); }},
                   v));
  }
  void operator()(const Key& k, const std::vector<df::Vec2>& points) {
    df::Json list = df::Json::array();
    for (df::Vec2 p : points) list.push_back(df::toJson(p));
    put(k, std::move(list));
  }
  void operator()(const Key& k, const std::map<std::string, int>& prefs) {
    df::Json all = df::Json::object();
    for (const auto& [key, value] : prefs) all[key] = value;
    put(k, std::move(all));
  }
};

// The walk's keys and values as one number: each key, a byte that says the value's kind, and the
// value's own bytes (floats as their bits, texts with their length), mixed eight bytes at a time, so
// the same state always gives the same number and a change of any value a snapshot shows changes
// it. Bytes are read as little-endian words on every machine, so the web build's hashes agree.
struct HashOut {
  std::uint64_t hash = 14695981039346656037ull;

  void mix(std::uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  }
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (; n >= 8; n -= 8, b += 8) {
      std::uint64_t w;
      std::memcpy(&w, b, 8);
      if constexpr (std::endian::native == std::endian::big) w = byteswap(w);
      mix(w);
    }
    if (n == 0) return;
    std::uint64_t w = n;  // the tail's length keeps "ab" + "" apart from "a" + "b"
    for (std::size_t i = n; i-- > 0;) w = w << 8 | b[i];
    mix(w);
  }
  static std::uint64_t byteswap(std::uint64_t w) {
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i, w >>= 8) r = r << 8 | (w & 0xFF);
    return r;
  }
  void text(std::string_view s) {
    mix(s.size());
    bytes(s.data(), s.size());
  }
  void component(const Key& prefix) {
    for (std::string_view piece : {prefix.a, prefix.b, prefix.c, prefix.d}) bytes(piece.data(), piece.size());
    mix(0xFE00u);
  }
  void kind(const Key& k, unsigned char tag) {
    if (!k.inTable)
      for (std::string_view piece : {k.a, k.b, k.c, k.d, k.e}) bytes(piece.data(), piece.size());
    mix(0xFF00u | tag);
  }
  template <class T>
  void plain(const Key& k, unsigned char tag, T v) {
    kind(k, tag);
    mix(static_cast<std::uint64_t>(v));
  }
  void operator()(const Key& k, bool v) { plain(k, 1, v ? 1u : 0u); }
  void operator()(const Key& k, int v) { plain(k, 2, static_cast<std::uint32_t>(v)); }
  void operator()(const Key& k, float v) { plain(k, 3, std::bit_cast<std::uint32_t>(v)); }
  void operator()(const Key& k, double v) { plain(k, 4, std::bit_cast<std::uint64_t>(v)); }
  void operator()(const Key& k, std::string_view v) {
    kind(k, 5);
    text(v);
  }
  void operator()(const Key& k, df::Vec2 v) {
    kind(k, 6);
    point(v);
  }
  void operator()(const Key& k, df::Vec3 v) {
    kind(k, 7);
    for (float f : {v.x, v.y, v.z}) bits(f);
  }
  void operator()(const Key& k, Null) { kind(k, 8); }
  void operator()(const Key& k, Color c) {
    kind(k, 9);
    for (float f : {c.r, c.g, c.b, c.a}) bits(f);
  }
  void operator()(const Key& k, const df::ShownValue& v) {
    std::visit(
        Overloaded{[&](std::monostate) { (*this)(k, Null{}); }, [&](bool b) { (*this)(k, b); },
                   [&](double d) { (*this)(k, d); }, [&](const std::string& s) { (*this)(k, std::string_view(s)); }},
        v);
  }
  void operator()(const Key& k, const std::vector<df::Vec2>& points) {
    kind(k, 10);
    mix(points.size());
    for (df::Vec2 p : points) point(p);
  }
  void operator()(const Key& k, const std::map<std::string, int>& prefs) {
    kind(k, 11);
    mix(prefs.size());
    for (const auto& [key, value] : prefs) {
      text(key);
      mix(static_cast<std::uint32_t>(value));
    }
  }
  void bits(float f) { mix(std::bit_cast<std::uint32_t>(f)); }
  void point(df::Vec2 p) {
    mix(std::uint64_t{std::bit_cast<std::uint32_t>(p.x)} << 32 | std::bit_cast<std::uint32_t>(p.y));
  }
};

// "x,y" or "x,y,z": the numbers of a point field.
bool readPoint(const std::string& text, float* out, int n) {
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
  StateScratch scratch;
  JsonOut out{state};
  walkState(engine, scratch, out);
  return state;
}

std::uint64_t StateHasher::operator()(df::Engine& engine) {
  HashOut out;
  walkState(engine, scratch_, out);
  return out.hash;
}

std::uint64_t stateHash(df::Engine& engine) { return StateHasher{}(engine); }

std::string writeField(df::Engine& engine, const std::string& name, const std::string& value) {
  auto dot = name.find('.');
  if (dot == std::string::npos) return "set " + name + ": not of the form Class.field";
  std::string className = name.substr(0, dot), fieldName = name.substr(dot + 1);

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
  if (const df::Field* field = engine.registry().statics.find(name)) return writeInto(*field, nullptr, name, value);
  if (instances > 1)
    return "set " + name + ": there are " + std::to_string(instances) + " live " + className +
           " components, so the field is not a single one";
  if (instances == 1) return "set " + name + ": " + className + " has no field " + fieldName;
  return "set " + name + ": no live " + className + " component and no static field of that name";
}

}  // namespace deepfall
