/*
 * Plays a replay through a real engine and judges whether the run comes out as recorded. The
 * player sets the engine up from the header, then feeds it one record at a time, while the engine
 * calls back at scene loads and frame starts so that state hashes can be compared. One record is
 * kept read ahead, and `next_` is the number of the frame about to run. Finishing plays what is
 * left and gathers the outcome, which verifyReplay holds against the file's end record. After a
 * set-up error nothing is played.
 */
#include "app/replays/ReplayPlayer.h"

#include "app/replays/ReplayRules.h"

#include "app/driver/Snapshot.h"

#include <time.h>
#include "platform/services/AdService.h"
#include "platform/services/Resources.h"
#include "platform/services/ServiceScreens.h"
#include "platform/storage/PreferenceStore.h"

namespace deepfall {

ReplayPlayer::ReplayPlayer(ReplayReader& replay, df::GameRegistry registry, Sink trace,
                           std::optional<std::string> levelText)
    : replay_(replay), header_(replay.header()), recorded_(replay.result()), trace_(std::move(trace)) {
  const ReplayHeader& h = header_;
  df::EngineConfig config;
  config.seed = h.seed;
  config.screenWidth = h.screenWidth;
  config.screenHeight = h.screenHeight;
  config.safeX = h.safeArea.x;
  config.safeY = h.safeArea.y;
  config.safeWidth = h.safeArea.width;
  config.safeHeight = h.safeArea.height;
  config.traceSink = trace_;
  driver_ = std::make_unique<FrameDriver>(std::make_unique<df::Engine>(config, std::move(registry)), trace_);
  df::Engine& engine = driver_->engine();
  // Put in before the hash below is taken, so that a replay made on other level data can be played
  // by supplying that data.
  if (levelText) engine.resources().addText("lvl1", std::move(*levelText));
  // Other level data would only show up later as a puzzling divergence, so it is refused before
  // any scene starts.
  if (levelHash(engine) != h.levelHash) {
    error_ = "recorded with other level data than this game's \"lvl1\" (give it with --level)";
    return;
  }
  // The services and stored values are set before the start, so that the first scene already finds
  // them as recorded.
  df::AdService& ads = engine.ads();
  ads.setInitSucceeds(h.adsInit);
  ads.setRewardedReady(h.adsRewarded);
  driver_->setUpPrefs({h.prefs.begin(), h.prefs.end()});
  // The services ask through their screens as they did; the replay holds the answers.
  if (h.serviceScreens) engine.screens().hook();
  // Observed before the start so that the first scene's load is not missed: with `runStart` 0 that
  // load is the run's own.
  engine.setFrameObserver(this);
  driver_->start(h.firstScene);
  readAhead();
}

void ReplayPlayer::readAhead() {
  // Having no next record can mean the end of the frames or a file altered since it was checked;
  // only the second is a divergence.
  hasAhead_ = replay_.next(ahead_);
  if (!hasAhead_ && replay_.changedSinceCheck()) diverge(next_, "the file changed while it was read");
}

ReplayPlayer::~ReplayPlayer() {
  if (!driver_) return;
  // Callbacks are taken off first, so that the teardown cannot call into a player that is being
  // destroyed.
  driver_->engine().setFrameObserver(nullptr);
  driver_->engine().screens().unhook();
  // The scene goes before the trace's sink, since its teardown may still write.
  driver_.reset();
}

void ReplayPlayer::diverge(long frame, std::string what) {
  // Only the first divergence is kept, with the last match known at that moment; later ones are
  // often just its consequences.
  if (!divergence_) divergence_ = Divergence{frame, lastMatched_, std::move(what)};
}

void ReplayPlayer::applyEvents(const ReplayFrame& f) {
  for (const ReplayEvent& e : f.events) {
    switch (e.kind) {
      case ReplayEvent::Kind::ScreenAnswer: {
        df::ServiceScreens& screens = driver_->engine().screens();
        bool answered = e.value == df::ServiceScreens::kEscaped ? screens.escape() : screens.choose(e.value);
        // An answer without a screen is noted, but playing goes on.
        if (!answered) diverge(next_, "the recorded answer finds no service screen to answer");
        break;
      }
      case ReplayEvent::Kind::Command: {
        ScriptCommand c;
        c.kind = static_cast<ScriptCommand::Kind>(e.command);
        // The kind is a raw byte from the file, so anything but `set` and `ads` is passed over.
        if (c.kind != ScriptCommand::Kind::Set && c.kind != ScriptCommand::Kind::Ads) break;
        c.name = e.name;
        c.value = e.text;
        c.on = e.on;
        c.x = e.x;
        driver_->runner().apply(c);
        break;
      }
      case ReplayEvent::Kind::Snapshot:
        driver_->writeSnapshot(f.realNow, e.name);
        break;
      case ReplayEvent::Kind::RunTicket:
        // A run's first frame plays on its ticket's seed from here, as it did when recorded.
        if (next_ != loadedBefore_) diverge(next_, "the board's ticket comes with no run that starts");
        // Earlier runs of the session may have tickets too. Theirs are applied, but only the
        // ticket of the recorded run is held against the header.
        if (next_ == header_.runStart && (e.name != header_.ticket || e.seed != header_.ticketSeed))
          diverge(next_, "the run's ticket is not the one its header names");
        if (next_ == header_.runStart) ticketMet_ = true;
        // Has to happen before the frame runs, or its first random draws would come from the old
        // seed.
        driver_->engine().random().reseed(e.seed);
        break;
    }
  }
}

bool ReplayPlayer::step() {
  // A last record that runs no frame also stops here; it stays in `ahead_` for finish() to apply.
  if (!error_.empty() || finished_ || !hasAhead_ || !ahead_.runs) return false;
  const ReplayFrame& f = ahead_;
  applyEvents(f);
  // Tested after the events, because they are what sets `ticketMet_`.
  if (next_ == header_.runStart && !header_.ticket.empty() && !ticketMet_)
    diverge(next_, "the run did not play on the ticket its header names");
  // The recorded frame brings its own input, as the engine took it then.
  df::Input& input = driver_->engine().input();
  // Missing touches or acceleration mean no change, so the input keeps what an earlier frame set.
  if (f.touches) input.setTouches(*f.touches);
  if (f.acceleration) input.setAcceleration(*f.acceleration);
  for (const df::Input::KeyEvent& k : f.keys) input.setKey(k.name, k.down);
  for (const df::InputAction& a : f.actions) input.queue(a);
  driver_->runFrame(f.realNow);
  // Counted before reading on, so that a problem met in reading is put on the coming frame.
  // readAhead() also overwrites the record `f` refers to, so `f` must not be used after it.
  ++next_;
  readAhead();
  return true;
}

void ReplayPlayer::frameStarts(df::Engine& engine, double) {
  const long frame = engine.time().frameCount;
  // Counts from the run's start: with `runStart` 500, hashes are taken at frames 500, 620, 740 and
  // so on. Frames before the run's scene has loaded take none.
  const long k = frame - header_.runStart;
  if (!runLoaded_ || k % kCheckpointFrames != 0) return;
  std::uint64_t hash = hasher_(engine);
  found_.checkpoints.emplace_back(k, hash);
  const auto& recorded = recorded_.checkpoints;
  // Matched by position and by frame. `lastMatched_` stops moving after a divergence, so it keeps
  // naming the last frame known to agree. A differing number of hashes is left to verifyReplay.
  if (checkpoint_ < recorded.size() && recorded[checkpoint_].first == k) {
    if (recorded[checkpoint_].second != hash)
      diverge(frame, "the game state differs from the recorded one");
    else if (!divergence_)
      lastMatched_ = frame;
  }
  ++checkpoint_;
}

void ReplayPlayer::sceneLoads(df::Engine& engine, int index) {
  ++sceneLoads_;
  const long count = engine.time().frameCount;
  loadedBefore_ = count;
  const ReplayResult& r = recorded_;
  // The outcome is taken at the load that ends the run, since by finish() the state would be
  // another scene's. With `runStart` 500 and 700 run frames, that load is due at count 1200.
  // Tested before the start below, so the load that starts the run cannot also end it.
  if (runLoaded_ && r.endedBySceneLoad && count == header_.runStart + r.runFrames && !found_.endedBySceneLoad) {
    readOutcome(engine, found_);
    found_.endedBySceneLoad = true;
  }
  // A wrong scene is noted as a divergence but still counts as the run's start, so the hashes are
  // taken all the same.
  if (!runLoaded_ && count == header_.runStart) {
    runLoaded_ = true;
    if (index != header_.runScene) diverge(count, "the run's scene did not load as recorded");
  }
}

void ReplayPlayer::finish() {
  if (finished_ || !error_.empty()) return;
  while (step()) {
  }
  finished_ = true;
  // The last record runs no frame, but its events must act before the outcome is read.
  if (hasAhead_ && !ahead_.runs) applyEvents(ahead_);
  // Whether the file changed under the last records too.
  if (hasAhead_) readAhead();
  if (!runLoaded_) diverge(header_.runStart, "the run's scene did not load at the recorded frame");
  // Skipped when a scene load ended the run, as it would overwrite the figures taken at that
  // moment.
  if (!found_.endedBySceneLoad) readOutcome(driver_->engine(), found_);
  found_.frames = next_;
  found_.runFrames = next_ - header_.runStart;
  driver_->finish(driver_->engine().time().unscaledTime);
}

namespace {

// Counts the calling thread's own CPU time, so replays checked on other threads do not use up this
// one's budget. Two readings compare only when taken on the same thread.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

Verification verifyReplay(std::string_view bytes, df::GameRegistry registry, const VerifyBudget& budget) {
  ReplayReader replay;
  PlayRules rules(registry.backCall);
  // Set before opening, because the rules look at the frames while the file is being read.
  // `backCall` is likewise read before the registry is moved away.
  replay.inspect([&rules](const ReplayFrame& f, long index) { rules.look(f, index); });
  replay.openBytes(bytes);
  return verifyReplay(replay, rules, std::move(registry), budget);
}

Verification verifyReplayFile(const std::string& path, df::GameRegistry registry) {
  ReplayReader replay;
  PlayRules rules(registry.backCall);
  replay.inspect([&rules](const ReplayFrame& f, long index) { rules.look(f, index); });
  replay.openFile(path);
  return verifyReplay(replay, rules, std::move(registry));
}

Verification verifyReplay(ReplayReader& replay, const PlayRules& rules, df::GameRegistry registry,
                          const VerifyBudget& budget) {
  Verification v;
  if (ReplayProblem problem = replay.problem(); problem != ReplayProblem::None) {
    // A changed file counts as one that does not reproduce (1); one that cannot be read as a whole
    // replay gives 2.
    v.status = problem == ReplayProblem::Changed ? 1 : 2;
    v.message = replay.message();
    return v;
  }
  // A recording that breaks the play rules is turned down before an engine is built for it.
  if (!rules.notPlay().empty()) {
    v.message = std::string(kNotPlay) + ": " + rules.notPlay();
    return v;
  }
  // Read before the player is built, so that setting up the engine counts towards the budget.
  const double cpuFrom = threadCpuSeconds();
  ReplayPlayer player(replay, std::move(registry));
  if (!player.error().empty()) {
    v.message = player.error();
    return v;
  }
  auto over = [&](const std::string& what) {
    v.status = 1;
    v.divergingFrame = player.frame();
    v.message = "stopped at frame " + std::to_string(player.frame()) + ": over its verification budget (" + what + ")";
    return v;
  };
  while (player.step()) {
    // The limits are looked at only every so many frames, so a run may go somewhat past them. A
    // limit of 0 means none.
    if (player.frame() % VerifyBudget::kAskEveryFrames != 0) continue;
    if (budget.mostSceneLoads > 0 && player.sceneLoads() > budget.mostSceneLoads)
      return over("more than " + std::to_string(budget.mostSceneLoads) + " scene loads");
    if (budget.mostCpuSeconds > 0 && threadCpuSeconds() - cpuFrom > budget.mostCpuSeconds)
      return over("more than " + std::to_string(static_cast<long>(budget.mostCpuSeconds)) + " CPU seconds");
    if (budget.keepGoing && !budget.keepGoing()) {
      // Marked apart from the status, because an interrupted check says nothing about the replay.
      v.interrupted = true;
      v.message = "interrupted before its end";
      return v;
    }
  }
  // The loop leaves the last record untouched; this applies it and gathers the result.
  player.finish();
  v.found = player.result();
  const ReplayResult& want = replay.result();
  const ReplayResult& got = v.found;
  auto fails = [&](long frame, const std::string& what, long matchedAt) {
    v.status = 1;
    v.divergingFrame = frame;
    v.message = "does not reproduce: diverges at frame " + std::to_string(frame) + ": " + what +
                (matchedAt >= 0 ? " (it still matched at frame " + std::to_string(matchedAt) + ")" : "");
    return v;
  };
  // Comes before the comparisons at the end, since a divergence met while playing lies nearer to
  // the cause.
  if (player.divergence()) {
    const auto& d = *player.divergence();
    return fails(d.frame, d.what, d.matchedAt);
  }
  const long runStart = replay.header().runStart;
  const long lastMatched = player.lastMatched();
  if (got.checkpoints.size() != want.checkpoints.size()) {
    // The first hash that one side lacks gives the frame: with 5 recorded and 4 made, it is the
    // fifth, at run frame 480. The sizes differ here, so the longer list has an entry at `common`.
    std::size_t common = std::min(got.checkpoints.size(), want.checkpoints.size());
    long at = common < want.checkpoints.size() ? want.checkpoints[common].first : got.checkpoints[common].first;
    return fails(runStart + at,
                 "the replay holds " + std::to_string(want.checkpoints.size()) + " state hashes, the run makes " +
                     std::to_string(got.checkpoints.size()),
                 lastMatched);
  }
  // Frames count from 0, so a session of 1200 ends at frame 1199; an empty one gives 0 rather than
  // -1.
  const long end = want.frames > 0 ? want.frames - 1 : 0;
  if (got.finalHash != want.finalHash)
    return fails(end, "the game state at the end differs from the recorded one", lastMatched);
  if (got.hasScore != want.hasScore || got.score != want.score)
    return fails(
        end, "the run scores " + std::to_string(got.score) + " m, the replay says " + std::to_string(want.score) + " m",
        lastMatched);
  if (got.best != want.best)
    return fails(end, "the best is " + std::to_string(got.best) + ", the replay says " + std::to_string(want.best),
                 lastMatched);
  if (got.endedBySceneLoad != want.endedBySceneLoad)
    return fails(end,
                 std::string("the run ends ") + (got.endedBySceneLoad ? "with a scene load" : "with the session") +
                     ", the replay says otherwise",
                 lastMatched);
  if (got.runFrames != want.runFrames || got.frames != want.frames)
    return fails(
        end,
        "the run lasts " + std::to_string(got.runFrames) + " frames, the replay says " + std::to_string(want.runFrames),
        lastMatched);
  // Reached only when the hashes, score, best, way of ending and frame counts all agree.
  v.status = 0;
  double seconds = replay.lastFrameTime() - replay.runStartTime();
  char length[32];
  std::snprintf(length, sizeof length, "%.1f", seconds);
  v.message = "reproduces: " + (want.hasScore ? std::to_string(want.score) + " m, " : std::string()) + "best " +
              std::to_string(want.best) + ", " + std::to_string(want.runFrames) + " frames (" + length + " s)";
  return v;
}

}  // namespace deepfall
