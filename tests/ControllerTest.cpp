// A game controller in the window, through SDL's own events: a virtual controller plugged in and
// pulled out again while a run is under way.
#include <gtest/gtest.h>

#ifdef DEEPFALL_HAS_SDL
#include <SDL.h>

#include "GameSceneRun.h"
#include "platform/sdl/SdlInput.h"
#include "ui/PauseMenu.h"

namespace {

using scenetest::GameSceneRun;

// Delivers what SDL has noticed (a controller come or gone) to the window's input.
void deliver(df::SdlInput& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) input.handle(e);
}

TEST(ControllerInput, UnpluggingTheControllerInUsePausesTheRun) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  GameSceneRun run({{"tutv2", 1}, {"firstStart", 1}});
  run.until(4);
  auto& pause = run.get<deepfall::PauseMenu>();
  {
    const int pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(pad, 0) << SDL_GetError();
    df::SdlInput input(run.engine());
    deliver(input);
    run.frames(30);
    ASSERT_FALSE(pause.paused) << "plugging a controller in changes nothing";

    ASSERT_EQ(SDL_JoystickDetachVirtual(pad), 0) << SDL_GetError();
    deliver(input);
    run.frames(2);
    EXPECT_TRUE(pause.paused);
    EXPECT_TRUE(deepfall::PauseMenu::GameIsPaused) << "the pause screen is up";
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

}  // namespace
#endif
