#pragma once

#include <string>

#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/FieldList.h"
#include "platform/GameObject.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/UIImage.h"

namespace df {

// How reference fields show in snapshots: what the player would see of the thing referred to.
// An unset reference shows as null. Each is also listed as a reference that must be set.

inline void showObject(FieldList& f, std::string name, GameObject* const& o) {
  f.refer(name, o);
  f.show(std::move(name), [&o]() -> ShownValue {
    if (!o) return std::monostate{};
    return o->activeSelf();
  });
}

inline void showSprite(FieldList& f, std::string name, const Sprite* const& s) {
  f.refer(name, s);
  f.show(std::move(name), [&s]() -> ShownValue {
    if (!s) return std::monostate{};
    return s->name;
  });
}

inline void showRenderer(FieldList& f, std::string name, SpriteRenderer* const& r) {
  f.refer(name, r);
  f.show(std::move(name), [&r]() -> ShownValue {
    if (!r || !r->sprite()) return std::monostate{};
    return r->sprite()->name;
  });
}

inline void showText(FieldList& f, std::string name, TextLabel* const& t) {
  f.refer(name, t);
  f.show(std::move(name), [&t]() -> ShownValue {
    if (!t) return std::monostate{};
    return t->text();
  });
}

inline void showImage(FieldList& f, std::string name, UIImage* const& i) {
  f.refer(name, i);
  f.show(std::move(name), [&i]() -> ShownValue {
    if (!i) return std::monostate{};
    return static_cast<double>(i->fillAmount);
  });
}

inline void showSource(FieldList& f, std::string name, AudioSource* const& s) {
  f.refer(name, s);
  f.show(std::move(name), [&s]() -> ShownValue {
    if (!s || !s->clip) return std::monostate{};
    return s->clip->name;
  });
}

}  // namespace df
