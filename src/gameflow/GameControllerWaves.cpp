#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/ObjectPooler.h"
#include "hazards/leveldata/JsonData.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "ui/Score.h"

namespace deepfall {

namespace {
constexpr int kRockWave = 1;
constexpr int kWallWave = 4;
}  // namespace

df::Sequence GameController::SpawnWaves() {
  wavesStarted_ = true;
  for (;;) {
    if (bs->PlayerDead) co_return;
    co_await df::waitSeconds(startWait);

    for (a = 0; a < hazardCount;) {
      if (hazType == kWallWave) {
        BigBoySettings(false);
        RandomSpawn();
        if (a + 1 != hazardCount) co_await df::waitSeconds(spawnWait);
        ++a;
      } else {
        // One recorded group: the rock-group handler clears `spawning` after each rock it has
        // placed and waited for, and raises `groupSpawning` once the group is over.
        jd->spawning = true;
        RandomSpawn();
        co_await df::waitUntil([this] { return !jd->spawning; });
        if (jd->groupSpawning) ++a;
      }
    }

    df::PreferenceStore& prefs = engine().prefs();
    if (static_cast<int>(sc->score) >= 1 && scene == 0) {
      // A quick restart skips the pauses around the first biome.
      co_await df::waitSeconds(prefs.getInt("firstStart") == 1 ? 0 : 3);
      tutRunning = false;
      scene = 1;
      jd->levelDupe = 1;
      RandomSpawn();
      sc->scoreDupeMulti += 0.7f;
      co_await df::waitSeconds(prefs.getInt("firstStart") == 1 ? 0 : 1);
      SelectSceneAndWhen();
    }

    if (sc->score >= static_cast<float>(sceneInterval) && scene != 0) {
      p->PausePower();
      co_await df::waitSeconds(1);
      start(recentSceneChange());
      RandomSpawn();
      // The metres per second grow at the first four changes only; the single-precision sum
      // after the third is just below 5.1, so the fourth still counts.
      if (static_cast<double>(sc->scoreDupeMulti) <= 5.1) {
        sc->scoreDupeMulti += 0.7f;
        if (auto* arrows = ArrowPartLvlUp->get<df::ParticleSystem>()) arrows->play();
      }
      co_await df::waitSeconds(prevChosenScene ? 2 : 4);
      SelectSceneAndWhen();
    }

    if (hazType == kRockWave)
      co_await df::waitSeconds(0.5);
    else
      co_await df::waitSeconds(engine().random().range(2.0f, 3.0f));

    rand = engine().random().range(0, 100);
    RandomType();
  }
}

void GameController::StartWaves() { start(SpawnWaves()); }

void GameController::SelectSceneAndWhen() {
  df::Random& random = engine().random();
  int distance = startShortInterval ? random.range(50, 100) : random.range(17, 55);
  startShortInterval = true;
  float score = sc->score;
  sceneInterval = distance + static_cast<int>(score);

  // Cave, dirt and lava early on; lava and the two hells later. A choice that kept the biome is
  // followed by one that leaves it.
  if (score < 250) {
    if (!prevChosenScene) {
      chosenScene = random.range(1, 4);
    } else if (scene == 1) {
      chosenScene = random.range(2, 4);
    } else if (scene == 2) {
      chosenScene = random.range(1, 3) == 1 ? 1 : 3;
    } else if (scene == 3) {
      chosenScene = random.range(1, 3);
    }
  } else {
    if (!prevChosenScene) {
      chosenScene = random.range(3, 6);
    } else if (scene == 5) {
      chosenScene = random.range(3, 5);
    } else if (scene == 4) {
      chosenScene = random.range(1, 3) == 1 ? 3 : 5;
    } else if (scene == 3) {
      chosenScene = random.range(4, 6);
    } else {
      chosenScene = random.range(3, 6);
    }
  }
  prevChosenScene = chosenScene == scene;
}

void GameController::RandomType() {
  df::Random& random = engine().random();
  switch (scene) {
    case 0:
    case 1:
      hazType = kRockWave;
      break;
    case 2:
    case 3:
      // Right after a change into dirt or lava, walls come in most waves.
      hazType = (recentScene2 ? rand <= 85 : rand <= 10) ? kWallWave : kRockWave;
      break;
    case 4:
    case 5:
      hazType = rand <= 10 ? kWallWave : kRockWave;
      break;
    default:
      break;
  }

  if (hazType == kWallWave && scene == 2) {
    hazardCount = random.range(3, 5);
    spawnWait = random.range(0.8f, 1.4f);
  } else if (hazType == kWallWave && scene >= 3 && scene <= 5) {
    hazardCount = random.range(3, 5);
    spawnWait = random.range(0.9f, 1.3f);
  } else if (hazType == kRockWave && scene == 0) {
    hazardCount = 0;
    spawnWait = 0;
  } else if (hazType == kRockWave && scene >= 1 && scene <= 5) {
    hazardCount = 1;
  }
}

void GameController::RandomSpawn() {
  df::Random& random = engine().random();
  if (hazType == kWallWave) {
    if (scene == 1)
      spawnWait = random.range(1.1f, 1.3f);
    else if (scene == 2)
      spawnWait = random.range(0.9f, 1.4f);
    else if (scene >= 3 && scene <= 5)
      spawnWait = random.range(0.9f, 1.3f);
  } else if (hazType == kRockWave) {
    if (scene == 0) {
      spawnWait = 0;
    } else if (scene == 1) {
      spawnWait = random.range(0.5f, 1.4f);
    } else if (scene == 2) {
      spawnWait = random.range(0.4f, 1.4f);
    } else if (scene >= 3 && scene <= 5) {
      // The first draw only keeps the sequence of draws as it has always been.
      spawnWait = random.range(0.4f, 1.4f);
      spawnWait = random.range(0.3f, 1.5f);
    }
  }
}

void GameController::BigBoySettings(bool isSpike) {
  ObjectPooler* pool = ObjectPooler::SharedInstance;
  df::Random& random = engine().random();
  float xpos = jd->xposP;
  float own = transform().rotation();

  if (scene >= 4 && isSpike) {
    // A side spike, turned to point away from the nearer shaft wall.
    if (df::GameObject* spike = pool ? pool->GetPooledObject(tag::kSideSpike) : nullptr) {
      spike->transform().setPosition({xpos, spawnValuesR.y, 0});
      spike->transform().setRotation(own + (xpos > 1 ? 90.0f : -90.0f));
      spike->setActive(true);
    }
    return;
  }

  if (hazType == kWallWave) {
    float x = random.range(-2.9f, 2.2f);
    if (df::GameObject* wall = pool ? pool->GetPooledObject(tag::kSpikeWall) : nullptr) {
      wall->transform().setPosition({x, spawnValues.y, 0});
      wall->transform().setRotation(own);
      wall->setActive(true);
    }
  }
  if (hazType == kRockWave) {
    if (df::GameObject* rock = pool ? pool->GetPooledObject(tag::kRock) : nullptr) {
      rock->transform().setPosition({xpos, spawnValues.y, 0});
      rock->transform().setRotation(own + random.range(0.0f, 360.0f));
      rock->setActive(true);
    }
  }
}

}  // namespace deepfall
