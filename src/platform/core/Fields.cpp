/*
 * Reads component fields through their table entries: what a snapshot shows of a reference, lookup
 * by name, and the list of references left unset. Showing and checking both go through target, so
 * they agree on what counts as unset.
 */
#include "platform/core/Fields.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/interface/TextLabel.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/Sprite.h"
#include "platform/presentation/SpriteRenderer.h"

namespace df {

ShownValue Field::show(Component* c) const {
  const void* t = target(c);
  if (!t) return std::monostate{};
  switch (shows) {
    case Shows::Active:
      return static_cast<const GameObject*>(t)->activeSelf();
    case Shows::Sprite:
      return static_cast<const Sprite*>(t)->name;
    case Shows::Renderer:
      // A renderer without a sprite shows as null, just like an unset reference.
      if (const Sprite* s = static_cast<const SpriteRenderer*>(t)->sprite()) return s->name;
      return std::monostate{};
    case Shows::Text:
      return static_cast<const TextLabel*>(t)->text();
    case Shows::Fill:
      return static_cast<double>(static_cast<const UIImage*>(t)->fillAmount);
    case Shows::Clip:
      if (const AudioClip* clip = static_cast<const AudioSource*>(t)->clip) return clip->name;
      return std::monostate{};
    case Shows::Enabled:
      // asComponent converted the pointer to Component before it became void, so this cast gets
      // back the same base pointer.
      return static_cast<const Component*>(t)->enabled();
    case Shows::Name:
      return static_cast<const Component*>(t)->gameObject().name();
    case Shows::Nothing:
    case Shows::ByType:
      break;
  }
  return std::monostate{};
}

const Field* FieldTable::find(std::string_view name) const {
  // The first match wins, and a derived table lists its base's fields first, so a repeated name
  // finds the base's field.
  for (const Field& f : fields_)
    if (name == f.name) return &f;
  return nullptr;
}

const FieldTable& FieldTable::none() {
  static const FieldTable empty;
  return empty;
}

std::string unsetReferences(Component& c, Need by) {
  std::string unset;
  for (const Field& f : c.fields())
    if (f.type == FieldType::Reference && f.need == by && !f.isSet(&c))
      unset += (unset.empty() ? std::string(c.className()) + " on '" + c.gameObject().name() + "': " : ", ") + f.name;
  return unset;
}

}  // namespace df
