#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HookProbe.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/interface/Slider.h"
#include "platform/interface/TextLabel.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/services/Resources.h"

namespace {

using df::Json;

// A one-scene engine whose frames are a quarter second apart, so that state and clip times add up exactly.
class PresentationFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.25;

  // Loads a scene made by `build` and runs its first frame.
  void load(std::function<void(df::Scene&)> build) {
    df::GameRegistry registry;
    registry.scenes.push_back({0, "Test", std::move(build)});
    engine = std::make_unique<df::Engine>(df::EngineConfig{}, std::move(registry));
    engine->trace().setSink([this](const std::string& line) { lines.push_back(Json::parse(line)); });
    engine->loadScene(0);
    step();
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->frame(frame++ * kFrame);
  }
  // The traced events of kind `ev`, without their clock fields, in order.
  std::vector<Json> events(const std::string& ev) const {
    std::vector<Json> found;
    for (Json line : lines)
      if (line["ev"] == ev) {
        line.erase("frame");
        line.erase("t");
        line.erase("gt");
        found.push_back(line);
      }
    return found;
  }

  std::unique_ptr<df::Engine> engine;
  std::vector<Json> lines;
  int frame = 0;
};

// ---- Animator ----

using PresentationAnimator = PresentationFixture;

TEST_F(PresentationAnimator, TracesEveryTriggerAndFlagCallWithItsObject) {
  df::Animator* anim = nullptr;
  load([&](df::Scene& s) { anim = &s.create("Bird").add<df::Animator>(); });

  anim->setTrigger("Flap");
  anim->setBool("Dead", true);
  anim->setBool("Dead", true);  // unchanged, still the game's call
  anim->setBool("Dead", false);

  EXPECT_EQ(events("anim"), (std::vector<Json>{{{"ev", "anim"}, {"object", "Bird"}, {"trigger", "Flap"}}}));
  EXPECT_EQ(events("animflag"), (std::vector<Json>{
                                    {{"ev", "animflag"}, {"object", "Bird"}, {"name", "Dead"}, {"value", true}},
                                    {{"ev", "animflag"}, {"object", "Bird"}, {"name", "Dead"}, {"value", true}},
                                    {{"ev", "animflag"}, {"object", "Bird"}, {"name", "Dead"}, {"value", false}},
                                }));
  EXPECT_FALSE(anim->getBool("Dead"));
  EXPECT_FALSE(anim->getBool("Unknown"));
  step(3);  // an animator without states only records; nothing breaks
  EXPECT_EQ(anim->currentState(), "");
}

// A small bird: Idle holds, Flap plays once and goes on to Fly (looping); Fall is a one-way dive
// reached from anywhere while `falling` holds; Hit restarts whenever it is triggered.
class PresentationAnimatorMachine : public PresentationFixture {
 protected:
  void SetUp() override {
    load([this](df::Scene& s) {
      object = &s.create("Bird");
      anim = &object->add<df::Animator>();
      addState("Idle", 0, false);
      addState("Flap", 0.5f, false);
      addState("Fly", 1, true);
      addState("Fall", 0.5f, false);
      addState("Hit", 0.5f, false);
      anim->addTransition({.from = "Idle", .to = "Flap", .trigger = "Flap"});
      anim->addTransition({.from = "Flap", .to = "Fly", .atEnd = true});
      anim->addTransition({.from = "", .to = "Fall", .flag = "falling", .flagValue = true});
      anim->addTransition({.from = "Fall", .to = "Idle", .flag = "falling", .flagValue = false});
      anim->addTransition({.from = "", .to = "Hit", .trigger = "Hit"});
    });
    played.clear();
  }
  void addState(const std::string& name, float length, bool loop) {
    anim->addState({.name = name,
                    .length = length,
                    .loop = loop,
                    .animate = [this, name](float t) { played.emplace_back(name, t); },
                    .onEnd = [this, name] { ends.push_back(name); }});
  }

  df::GameObject* object = nullptr;
  df::Animator* anim = nullptr;
  std::vector<std::pair<std::string, float>> played;
  std::vector<std::string> ends;
};

TEST_F(PresentationAnimatorMachine, TriggerThenEndLeadOnAndLoopsWrap) {
  EXPECT_EQ(anim->currentState(), "Idle");  // the first state is the entry state

  anim->setTrigger("Flap");
  step(7);

  using P = std::pair<std::string, float>;
  EXPECT_EQ(played, (std::vector<P>{{"Idle", 0},  // Idle advances, then the trigger leads on
                                    {"Flap", 0},
                                    {"Flap", 0.25f},
                                    {"Flap", 0.5f},  // the end: reported, then on to Fly
                                    {"Fly", 0},
                                    {"Fly", 0.25f},
                                    {"Fly", 0.5f},
                                    {"Fly", 0.75f},
                                    {"Fly", 0}}));  // a loop wraps and never reports an end
  EXPECT_EQ(ends, std::vector<std::string>{"Flap"});
  EXPECT_FLOAT_EQ(anim->stateTime(), 1);

  // The trigger was consumed: back in Idle it does not fire again.
  anim->setBool("falling", true);
  step();
  anim->setBool("falling", false);
  step(2);
  EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(PresentationAnimatorMachine, ATriggerRestartsItsStateButAFlagDoesNot) {
  anim->setTrigger("Hit");
  step();
  anim->setTrigger("Hit");
  step(2);
  EXPECT_EQ(anim->currentState(), "Hit");
  EXPECT_FLOAT_EQ(anim->stateTime(), 0.25f);  // re-entered one frame ago
  EXPECT_TRUE(ends.empty());

  anim->setBool("falling", true);
  step(6);
  EXPECT_EQ(anim->currentState(), "Fall");
  EXPECT_FLOAT_EQ(anim->stateTime(), 1.25f);  // entered once, 5 frames ago, though the flag holds all along
  EXPECT_EQ(ends, (std::vector<std::string>{"Hit", "Fall"}));           // Hit ended in the frame it was left
  EXPECT_EQ(played.back(), std::make_pair(std::string("Fall"), 0.5f));  // held at its end
}

TEST_F(PresentationAnimatorMachine, TriggerWithoutTransitionWaitsUntilOneTakesIt) {
  anim->setBool("falling", true);
  step();
  anim->setTrigger("Flap");  // Fall has no use for it
  step(3);
  EXPECT_EQ(anim->currentState(), "Fall");

  anim->setBool("falling", false);
  step();
  EXPECT_EQ(anim->currentState(), "Idle");
  step();
  EXPECT_EQ(anim->currentState(), "Flap");

  // resetTrigger withdraws a pending trigger.
  anim->setBool("falling", true);
  step();
  anim->setTrigger("Flap");
  anim->resetTrigger("Flap");
  anim->setBool("falling", false);
  step(3);
  EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(PresentationAnimatorMachine, StandsStillWhileDisabledOrInactive) {
  anim->setTrigger("Flap");
  step(2);
  ASSERT_EQ(anim->currentState(), "Flap");
  ASSERT_FLOAT_EQ(anim->stateTime(), 0.25f);

  anim->setEnabled(false);
  step(4);
  object->setActive(false);
  anim->setEnabled(true);
  step(4);
  EXPECT_EQ(anim->currentState(), "Flap");
  EXPECT_FLOAT_EQ(anim->stateTime(), 0.25f);
  EXPECT_TRUE(ends.empty());

  object->setActive(true);
  anim->speed = 0.5f;
  step();
  EXPECT_FLOAT_EQ(anim->stateTime(), 0.375f);
  step();
  EXPECT_EQ(anim->currentState(), "Fly");
  EXPECT_EQ(ends, std::vector<std::string>{"Flap"});
}

// An animator that found nothing to follow may rest, but each thing a transition reads wakes it.
TEST_F(PresentationAnimatorMachine, AnimatorAtRestWakesOnEachChangeItReads) {
  step(8);
  ASSERT_EQ(anim->currentState(), "Idle");

  // A transition added later that holds at once (the flag reads false until set).
  anim->addTransition({.from = "Idle", .to = "Hit", .flag = "calm", .flagValue = false});
  step();
  EXPECT_EQ(anim->currentState(), "Hit");
  step(6);
  EXPECT_EQ(anim->currentState(), "Hit");  // the flag holds, but does not restart Hit

  // A flag.
  anim->setBool("falling", true);
  step();
  EXPECT_EQ(anim->currentState(), "Fall");
  anim->setBool("falling", false);
  step();
  ASSERT_EQ(anim->currentState(), "Idle");

  // A state that stood still reaching its end once time runs again.
  anim->speed = 0;
  anim->setTrigger("Flap");
  step(6);
  EXPECT_EQ(anim->currentState(), "Flap");
  anim->speed = 1;
  step();
  EXPECT_EQ(anim->currentState(), "Flap");
  step();
  EXPECT_EQ(anim->currentState(), "Fly");

  // A trigger set and withdrawn between two frames changes nothing.
  anim->setTrigger("Hit");
  anim->resetTrigger("Hit");
  step(3);
  EXPECT_EQ(anim->currentState(), "Fly");
}

TEST_F(PresentationAnimator, BadStatesAndTransitionsAreReportedNotFollowed) {
  df::Animator* anim = nullptr;
  load([&](df::Scene& s) {
    anim = &s.create("Door").add<df::Animator>();
    anim->addState({.name = "Shut"});
    anim->addState({.name = "Shut", .length = 3});
    anim->addState({.name = ""});
    anim->addTransition({.from = "Shut", .to = "Open"});
    anim->addTransition({.from = "Shut", .to = "Ajar", .trigger = "Push"});
  });
  anim->setTrigger("Push");
  step(2);
  EXPECT_EQ(anim->currentState(), "Shut");

  std::vector<std::string> messages;
  for (const Json& e : events("log")) messages.push_back(e["msg"]);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_NE(messages[0].find("'Door': state 'Shut' is added twice"), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("'Door': a state has no name"), std::string::npos) << messages[1];
  EXPECT_NE(messages[2].find("'Door': the transition to 'Open' has no trigger, flag or end condition"),
            std::string::npos)
      << messages[2];
  EXPECT_NE(messages[3].find("'Door': the transition from 'Shut' leads to unknown state 'Ajar'"), std::string::npos)
      << messages[3];
}

// ---- Text labels ----

using PresentationText = PresentationFixture;

TEST_F(PresentationText, TracesOnlyChanges) {
  df::TextLabel* label = nullptr;
  load([&](df::Scene& s) {
    label = &s.create("score").add<df::TextLabel>("0");
    label->setText("1");  // the scene's own starting text
  });
  label->setText("1");
  label->setText("2");
  label->setText("2");
  label->setText("");

  EXPECT_EQ(events("text"), (std::vector<Json>{{{"ev", "text"}, {"object", "score"}, {"value", "2"}},
                                               {{"ev", "text"}, {"object", "score"}, {"value", ""}}}));
  EXPECT_EQ(label->text(), "");
  EXPECT_EQ(label->changes(), 3u);  // the starting text, "2" and ""
}

// ---- Audio sources ----

// A clip of `seconds` at four samples a second.
df::AudioClip clipOf(const std::string& name, float seconds) {
  return {.name = name, .sampleRate = 4, .samples = std::vector<float>(static_cast<std::size_t>(seconds * 4), 0.f)};
}

class PresentationAudio : public PresentationFixture {
 protected:
  void SetUp() override {
    load([this](df::Scene& s) {
      df::Resources& res = s.engine().resources();
      heart = &res.addClip(clipOf("heart", 1));
      punch = &res.addClip(clipOf("punch", 0.5f));
      object = &s.create("Bird");
      source = &object->add<df::AudioSource>(heart);
      ambience = &s.create("cavebg").add<df::AudioSource>(heart);
      ambience->playOnAwake = true;
      ambience->loop = true;
    });
  }

  const df::AudioClip* heart = nullptr;
  const df::AudioClip* punch = nullptr;
  df::GameObject* object = nullptr;
  df::AudioSource* source = nullptr;
  df::AudioSource* ambience = nullptr;
};

TEST_F(PresentationAudio, PlaysAndOneShotsAreTraced) {
  source->play();
  source->playOneShot(punch);
  source->clip = nullptr;
  source->play();

  EXPECT_EQ(events("sound"), (std::vector<Json>{
                                 {{"ev", "sound"}, {"object", "cavebg"}, {"clip", "heart"}},  // on awake
                                 {{"ev", "sound"}, {"object", "Bird"}, {"clip", "heart"}},
                                 {{"ev", "sound"}, {"object", "Bird"}, {"clip", "punch"}},
                                 {{"ev", "sound"}, {"object", "Bird"}, {"clip", nullptr}},
                             }));
  EXPECT_FALSE(source->isPlaying());  // nothing to play
  EXPECT_STREQ(source->clipName(), "");
  EXPECT_STREQ(ambience->clipName(), "heart");

  // A switched-off source plays nothing; switching it on again plays it on awake.
  lines.clear();
  object->setActive(false);
  source->clip = heart;
  source->play();
  source->playOneShot(punch);
  ambience->setEnabled(false);
  ambience->setEnabled(true);
  EXPECT_EQ(events("sound"), (std::vector<Json>{{{"ev", "sound"}, {"object", "cavebg"}, {"clip", "heart"}}}));
}

TEST_F(PresentationAudio, PlayheadRunsOnRealTimeAndPitch) {
  engine->time().timeScale = 0;  // a paused game does not hold the music
  source->play();
  step(3);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->playhead(), 0.75f);
  step();
  EXPECT_FALSE(source->isPlaying());  // stops at the clip's end

  ambience->pitch = 2;
  step(3);
  EXPECT_TRUE(ambience->isPlaying());
  EXPECT_FLOAT_EQ(ambience->playhead(), 0.5f);  // 1.5 s into a 1 s loop

  ambience->pause();
  step(2);
  EXPECT_FALSE(ambience->isPlaying());
  EXPECT_FLOAT_EQ(ambience->playhead(), 0.5f);
  ambience->unPause();
  step();
  EXPECT_FLOAT_EQ(ambience->playhead(), 0);

  source->play();
  step(2);
  source->play();  // starts over
  EXPECT_FLOAT_EQ(source->playhead(), 0);
}

// Silent sources sit out the frame walk, but one that starts to sound moves in its creation place:
// played by a component made after it, it moves from the next frame; made before it, in this one.
TEST_F(PresentationFixture, SourcesThatStartToSoundKeepTheirPlaceInTheFrame) {
  std::vector<std::string> log;
  df::AudioSource *early = nullptr, *late = nullptr;
  std::function<void()> cue;
  load([&](df::Scene& s) {
    const df::AudioClip& heart = s.engine().resources().addClip(clipOf("heart", 1));
    early = &s.create("early").add<df::AudioSource>(&heart);
    s.create("cue").add<coretest::HookProbe>(log).whenUpdated = [&](coretest::HookProbe&) {
      if (cue) std::exchange(cue, nullptr)();
    };
    late = &s.create("late").add<df::AudioSource>(&heart);
  });
  const df::AudioClip* punch = &engine->resources().addClip(clipOf("punch", 0.5f));
  auto heads = [&] { return std::vector<float>{early->playhead(), late->playhead()}; };

  cue = [&] { early->play(), late->play(); };
  step();
  EXPECT_EQ(heads(), (std::vector<float>{0, 0.25f}));
  step(2);
  EXPECT_EQ(heads(), (std::vector<float>{0.5f, 0.75f}));
  cue = [&] { early->pause(); };
  step();  // the late one reaches its end and falls silent
  EXPECT_FALSE(late->isPlaying());
  EXPECT_EQ(heads(), (std::vector<float>{0.75f, 0}));

  cue = [&] { late->playOneShot(punch); };
  step();
  EXPECT_EQ(late->oneShots().size(), 1u);
  step();  // the one-shot has run its half second
  EXPECT_TRUE(late->oneShots().empty());
  EXPECT_EQ(heads(), (std::vector<float>{0.75f, 0}));
  cue = [&] { early->unPause(), late->play(); };
  step();
  EXPECT_EQ(heads(), (std::vector<float>{0.75f, 0.25f}));
  step();
  EXPECT_EQ(heads(), (std::vector<float>{0, 0.5f}));  // the early one ended at its clip's length
  EXPECT_FALSE(early->isPlaying());
}

TEST_F(PresentationAudio, OneShotsSoundToTheirEndWithoutTouchingTheClip) {
  source->playOneShot(punch, 0.5f);
  source->playOneShot(heart);
  EXPECT_EQ(source->clip, heart);
  EXPECT_FALSE(source->isPlaying());
  ASSERT_EQ(source->oneShots().size(), 2u);
  EXPECT_EQ(source->oneShots()[0].volumeScale, 0.5f);

  step(2);  // the punch is over
  ASSERT_EQ(source->oneShots().size(), 1u);
  EXPECT_EQ(source->oneShots()[0].clip, heart);

  source->stop();
  EXPECT_TRUE(source->oneShots().empty());

  ambience->playOneShot(punch);
  ambience->gameObject().setActive(false);  // switching off ends everything
  EXPECT_FALSE(ambience->isPlaying());
  EXPECT_TRUE(ambience->oneShots().empty());
}

// ---- Particle systems ----

using PresentationParticles = PresentationFixture;

TEST_F(PresentationParticles, ClockRunsOnSimulationSpeedAndABurstEnds) {
  df::ParticleSystem* dust = nullptr;
  df::ParticleSystem* sparks = nullptr;
  load([&](df::Scene& s) {
    dust = &s.create("dust").add<df::ParticleSystem>();
    dust->playOnAwake = false;
    sparks = &s.create("sparks").add<df::ParticleSystem>();
  });
  step(2);
  EXPECT_FALSE(dust->isPlaying());
  EXPECT_EQ(dust->playTime(), 0);
  EXPECT_TRUE(sparks->isPlaying());  // plays from the start when its object comes on
  sparks->gameObject().setActive(false);
  sparks->stop();
  sparks->gameObject().setActive(true);
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_EQ(sparks->playTime(), 0);

  dust->main.simulationSpeed = 2;
  dust->play();
  step(3);
  EXPECT_FLOAT_EQ(dust->playTime(), 1.5f);
  EXPECT_TRUE(dust->isPlaying());  // looping

  dust->main.loop = false;
  dust->main.startLifetime = 2;
  dust->play();  // restarts
  EXPECT_EQ(dust->playTime(), 0);
  step(3);
  EXPECT_TRUE(dust->isPlaying());
  step();
  EXPECT_FALSE(dust->isPlaying());
  step();
  EXPECT_FLOAT_EQ(dust->playTime(), 2);  // stopped systems stand still
}

// ---- Sliders ----

using PresentationSlider = PresentationFixture;

TEST_F(PresentationSlider, KeepsItsRangeAndReportsChangesOnly) {
  df::Slider* volume = nullptr;
  load([&](df::Scene& s) { volume = &s.create("musicSlider").add<df::Slider>(-80.f, 0.f); });
  std::vector<float> reported;
  volume->onValueChanged = [&](float v) { reported.push_back(v); };

  EXPECT_EQ(volume->value(), -80);
  volume->setValue(-20);
  volume->setValue(-20);
  volume->setValue(12);  // clamped to 0
  volume->setValue(0);
  volume->setValue(std::nanf(""));
  volume->setValue(-500);
  volume->setValueWithoutNotify(-40);
  EXPECT_EQ(reported, (std::vector<float>{-20, 0, -80}));
  EXPECT_EQ(volume->value(), -40);

  volume->setRange(0, -10);  // either order
  EXPECT_EQ(volume->minValue(), -10);
  EXPECT_EQ(volume->value(), -10);
  EXPECT_EQ(reported.size(), 3u);
}

}  // namespace
