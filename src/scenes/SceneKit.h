#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/presentation/ScreenLayout.h"

namespace df {
struct AudioClip;
class AudioSource;
class ParticleSystem;
struct Sprite;
class SpriteRenderer;
class TextLabel;
class UIImage;
}  // namespace df

// The building kit of both scenes and of the templates: one word for each kind of thing a scene is
// made of. World things are drawn by sprite renderers in sorting orders; interface things are
// images and labels sized in pixels of the 1080x1920 reference screen.
namespace deepfall::kit {

// A scene object at a local position under `parent` (the scene's root when null).
df::GameObject& object(df::Scene& scene, std::string name, df::GameObject* parent = nullptr, df::Vec3 at = {},
                       bool active = true, std::string tag = "Untagged");

// A registered sprite or clip by name (null when there is none).
const df::Sprite* spriteNamed(df::Scene& scene, const std::string& name);
const df::AudioClip* clipNamed(df::Scene& scene, const std::string& name);

// A sprite in the world, drawn in `order`; the second form also scales the object.
df::SpriteRenderer& drawn(df::GameObject& o, const char* sprite, int order);
df::SpriteRenderer& drawn(df::GameObject& o, const char* sprite, int order, df::Vec3 scale);

// The whole reference screen, for images and blockers that cover it.
inline constexpr df::Vec2 kFullScreen{df::ScreenLayout::kWidth, df::ScreenLayout::kHeight};

// An interface image of `size` pixels.
df::UIImage& image(df::GameObject& o, const char* sprite, df::Vec2 size);

// An interface text.
df::TextLabel& label(df::GameObject& o, std::string text, float fontSize = 48, df::Color colour = {});

// The one look of every menu's buttons: a face (orange for the action the screen is for, blue for
// the others) with a white caption, in two sizes of the same proportions, so that the main menu, the
// pause screen, the end menu and the dialogs read as one game.
enum class ButtonLook { Primary, Plain };
enum class ButtonSize { Large, Small };
df::Vec2 buttonSize(ButtonSize size);
// Gives `o` the face and the caption; the caller adds the Button itself, of `buttonSize(size)`.
void buttonFace(df::GameObject& o, ButtonLook look, ButtonSize size, std::string caption);

// An audio source through the named mixer, starting with `clip` (none when null).
df::AudioSource& sound(df::GameObject& o, const char* clip, const char* mixer = "SFX");

// A particle effect: soft dots of one colour, `size` units across, `rate` a second (a burst's count).
df::ParticleSystem& effect(df::GameObject& o, df::Color colour = {1, 0.95f, 0.8f, 0.7f}, float size = 0.25f,
                           float rate = 20);

}  // namespace deepfall::kit
