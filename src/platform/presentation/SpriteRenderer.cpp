/*
 * Lends out the current sprite's name without copying it.
 */
#include "platform/presentation/SpriteRenderer.h"

#include "platform/presentation/Sprite.h"

namespace df {

// A non-empty result dies with the sprite or a change of its name.
const char* SpriteRenderer::spriteName() const { return sprite_ ? sprite_->name.c_str() : ""; }

}  // namespace df
