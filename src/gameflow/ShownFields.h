/*
 * Registers reference fields with a field list as functions that read the field when called, so a
 * snapshot shows its value at that moment rather than at registration. Each helper captures the
 * caller's pointer by reference, so that pointer must outlive the list's use of it.
 */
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

namespace deepfall {

// How reference fields show in snapshots: what the player would see of the thing referred to.
// An unset reference shows as null.

inline void showObject(df::FieldList& f, std::string name, df::GameObject* const& o) {
  f.show(std::move(name), [&o]() -> df::ShownValue {
    if (!o) return std::monostate{};
    return o->activeSelf();
  });
}

// Pass a field of exactly this pointer type: a df::Sprite* would convert to a temporary, leaving
// the captured reference dangling after the call.
inline void showSprite(df::FieldList& f, std::string name, const df::Sprite* const& s) {
  f.show(std::move(name), [&s]() -> df::ShownValue {
    if (!s) return std::monostate{};
    return s->name;
  });
}

inline void showRenderer(df::FieldList& f, std::string name, df::SpriteRenderer* const& r) {
  f.show(std::move(name), [&r]() -> df::ShownValue {
    if (!r || !r->sprite()) return std::monostate{};
    return r->sprite()->name;
  });
}

inline void showText(df::FieldList& f, std::string name, df::TextLabel* const& t) {
  f.show(std::move(name), [&t]() -> df::ShownValue {
    if (!t) return std::monostate{};
    return t->text();
  });
}

inline void showImage(df::FieldList& f, std::string name, df::UIImage* const& i) {
  f.show(std::move(name), [&i]() -> df::ShownValue {
    if (!i) return std::monostate{};
    return static_cast<double>(i->fillAmount);
  });
}

// Null stands both for an unset source and for one without a clip.
inline void showSource(df::FieldList& f, std::string name, df::AudioSource* const& s) {
  f.show(std::move(name), [&s]() -> df::ShownValue {
    if (!s || !s->clip) return std::monostate{};
    return s->clip->name;
  });
}

}  // namespace deepfall
