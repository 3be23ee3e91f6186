#include "scenes/game/Backdrop.h"

#include "gameflow/Tags.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/ScrollingTexture.h"
#include "platform/presentation/SpriteRenderer.h"
#include "scenery/Ground.h"
#include "scenery/caveBgMovement.h"
#include "scenes/GameTuning.h"
#include "scenes/OpeningScenery.h"
#include "scenes/SceneKit.h"

namespace deepfall {

Backdrop buildBackdrop(df::Scene& s, df::GameObject& dirLight) {
  // The ground strip of the opening; the character looks it up by name, so it comes first.
  df::GameObject& groundObj = kit::object(s, kGroundName, nullptr, {tuning::kShaftMiddle, -11, 0});
  kit::drawn(groundObj, "ground", tuning::kGroundOrder);  // 9 by 3 units
  groundObj.add<df::ScrollingTexture>();
  auto& ground = groundObj.add<Ground>();
  auto& groundAnim = groundObj.add<df::Animator>();

  // Backgrounds: each biome's picture scrolls; the opening's sky, clouds and dark overlay.
  df::GameObject& skybg = kit::object(s, "skybg", nullptr, tuning::kBehindView, false);
  kit::drawn(skybg, "skyBg", tuning::kBackOrder, tuning::kScreenCover);
  df::GameObject& Clouds = kit::object(s, "Clouds", nullptr, {tuning::kShaftMiddle, -3, 0}, false);
  kit::drawn(Clouds, "clouds", tuning::kBackOrder + 1, {6, 3, 1});
  df::GameObject& blackthing = kit::object(s, "blackthing", nullptr, tuning::kBehindView, false);
  kit::drawn(blackthing, "black", tuning::kBackOrder + 2, tuning::kScreenCover).color = {1, 1, 1, 0};
  df::GameObject& cavebgStartOnly = kit::object(s, "cavebgStartOnly", nullptr, tuning::kBehindView, false);
  kit::drawn(cavebgStartOnly, "caveBg", tuning::kBackOrder, tuning::kScreenCover);

  struct Biome {
    const char* name;
    const char* sprite;
    const char* tag;
  };
  const Biome biomes[] = {{"cavebg", "caveBg", tag::kRockyBackground},
                          {"dirtbg", "dirtBg", tag::kUntagged},
                          {"lavabg", "lavaBg", tag::kUntagged},
                          {"hellbg", "hellBg", tag::kUntagged}};
  // The biome backgrounds share a parent; a biome change moves the incoming one to place 4, the
  // last, so that it lies over the others.
  df::GameObject& bgHolder = kit::object(s, "bgHolder");
  // Under a leaving background lies the incoming one's picture, where it will start scrolling, so
  // that a change cross-fades instead of passing through black.
  df::GameObject& incoming = kit::object(s, "bgIncoming", nullptr, tuning::kBehindView);
  df::SpriteRenderer& incomingArt = kit::drawn(incoming, "caveBg", tuning::kBackOrder - 1, tuning::kScreenCover);
  incomingArt.setSprite(nullptr);
  auto& incomingTexture = incoming.add<df::ScrollingTexture>();
  std::array<df::GameObject*, 4> backgrounds{};
  std::array<caveBgMovement*, 4> movers{};
  std::array<df::Animator*, 4> exits{};
  for (int i = 0; i < 4; ++i) {
    df::GameObject& bg = kit::object(s, biomes[i].name, &bgHolder, tuning::kBehindView, false, biomes[i].tag);
    df::SpriteRenderer& art = kit::drawn(bg, biomes[i].sprite, tuning::kBackOrder, tuning::kScreenCover);
    auto& texture = bg.add<df::ScrollingTexture>();
    caveBgMovement& mover = bg.add<caveBgMovement>();
    mover.bgRend = &texture;
    mover.dirLight = &dirLight;
    movers[i] = &mover;
    // A leaving background fades out; at the end of its fade the incoming one is shown and this
    // one hidden. It is back in its shown state by the time a later change shows it again.
    auto& exit = bg.add<df::Animator>();
    exit.addState({.name = "shown", .animate = [&art](float) { art.color = {1, 1, 1, 1}; }});
    // The incoming background is the one a change has put last among the backgrounds.
    exit.addState({.name = "leaving",
                   .length = tuning::kBackgroundFade,
                   .animate =
                       [&art, &bg, &bgHolder, &incomingArt, &incomingTexture](float t) {
                         art.color.a = 1 - t / tuning::kBackgroundFade;
                         df::GameObject& next = bgHolder.child(bgHolder.childCount() - 1);
                         if (&next == &bg) return;
                         incomingArt.setSprite(next.get<df::SpriteRenderer>()->sprite());
                         incomingTexture.offset = next.get<df::ScrollingTexture>()->offset;
                       },
                   .onEnd =
                       [&mover, &incomingArt] {
                         mover.DisableWall();
                         incomingArt.setSprite(nullptr);
                       }});
    exit.addTransition({.from = "shown", .to = "leaving", .trigger = i == 0 ? "ExitCaveTrig" : "caveTrig"});
    exit.addTransition({.from = "leaving", .to = "shown", .atEnd = true});
    if (i == 0) {
      // The rocky cave lights up when a change returns to it (it has already faded in under the
      // one that left).
      exit.addState({.name = "appearing", .length = tuning::kBackgroundFade, .animate = [&art](float t) {
                       float k = 0.7f + 0.3f * t / tuning::kBackgroundFade;
                       art.color = {k, k, k, 1};
                     }});
      exit.addTransition({.to = "appearing", .trigger = "AppearTrig"});
      exit.addTransition({.from = "appearing", .to = "shown", .atEnd = true});
    }
    exits[i] = &exit;
    backgrounds[i] = &bg;
  }
  df::GameObject& CharFallLines = kit::object(s, "CharFallLines", nullptr, tuning::kAtPlayer, false);
  kit::drawn(CharFallLines, "fallLines", tuning::kPlayerOrder - 1, {3, 3, 1});

  // The opening from the menu and the restart's flash; they end by showing the rocky cave.
  buildOpening(s, {.sky = skybg,
                   .clouds = Clouds,
                   .black = blackthing,
                   .ground = groundObj,
                   .groundAnim = groundAnim,
                   .cave = *backgrounds[0],
                   .playerAt = tuning::kAtPlayer,
                   .playerSortingOrder = tuning::kPlayerOrder});

  return {groundObj,       ground,      groundAnim, skybg, Clouds,       blackthing,
          cavebgStartOnly, backgrounds, movers,     exits, CharFallLines};
}

}  // namespace deepfall
