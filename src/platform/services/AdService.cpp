/*
 * Runs adverts, the age question and initialisation as a queue of closures: a public call traces
 * itself and, where it has something to report, posts a closure that pump delivers on a later
 * frame. Handlers therefore run from pump and may call back into the service freely. State is read
 * at two moments: readiness to show is checked when the call is made, while the outcome of
 * initialising or loading is decided at delivery. Without a backend hook the closures themselves
 * supply the answer.
 */
#include "platform/services/AdService.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/storage/PreferenceStore.h"

namespace df {

namespace {
const AdInfo kInterstitial{"interstitial"};
}  // namespace

std::string AdError::text() const { return code == 0 ? std::string() : std::to_string(code) + ": " + message; }

AdService::AdService(Trace& trace, Log& log, PreferenceStore& prefs, const Time& time)
    : trace_(trace), log_(log), prefs_(prefs), time_(time) {}

// The current frame number is stored with the entry, and pump requires a strictly later one, so
// even a zero delay never delivers within the asking frame. Posted on frame 10 at time 20.0 with a
// delay of 5, it goes out at the first pump past frame 10 whose time is at least 25.0.
void AdService::post(std::function<void()> deliver, double after) {
  queue_.push_back({time_.frameCount, time_.unscaledTime + after, std::move(deliver)});
}

void AdService::pump() {
  // Due entries leave the queue before the first one runs. A handler may post again, and pushing
  // to the deque during the walk would invalidate the iterator.
  std::vector<std::function<void()>> due;
  // In the order asked; one still playing (a rewarded advert) lets later ones by.
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->frame < time_.frameCount && it->dueAt <= time_.unscaledTime) {
      due.push_back(std::move(it->deliver));
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& deliver : due) deliver();
}

void AdService::traceCall(const char* op) const { trace_.emit("service", {{"service", "ads"}, {"op", op}}); }

void AdService::showAgeDialog(std::function<void(int age)> answered) {
  traceCall("showAgeDialog");
  if (prefs_.hasKey(kAgeKey)) {
    int age = prefs_.getInt(kAgeKey);
    post([answered = std::move(answered), age] {
      if (answered) answered(age);
    });
    return;
  }
  // Queued before the prompt is raised, since the answer may arrive inside that very call and
  // answerAge serves only those already waiting.
  waitingForAge_.push_back(std::move(answered));
  if (askingAge_) return;  // the dialog is already up; one answer serves every caller
  if (agePrompt) {
    // Set ahead of the hook for the same reason: answerAge clears it, and setting it afterwards
    // would leave it stuck after an immediate answer.
    askingAge_ = true;
    agePrompt([this](int age) { answerAge(age); });
  } else {
    answerAge(ageAnswer_);
  }
}

void AdService::answerAge(int age) {
  askingAge_ = false;
  if (age < 0) {
    log_.write("Ads: the age dialog answered " + std::to_string(age) + "; stored as 0");
    age = 0;
  }
  // From here on the key exists, so later calls to showAgeDialog take the stored path and do not
  // prompt.
  prefs_.setInt(kAgeKey, age);
  std::vector<std::function<void(int)>> waiting;
  waiting.swap(waitingForAge_);
  for (auto& answered : waiting)
    post([answered = std::move(answered), age] {
      if (answered) answered(age);
    });
}

void AdService::setCoppa(bool value) {
  trace_.emit("service", {{"service", "ads"}, {"op", "setCoppa"}, {"value", value}});
  coppa_ = value;
}

void AdService::setGdpr(bool value) {
  trace_.emit("service", {{"service", "ads"}, {"op", "setGdpr"}, {"value", value}});
  gdpr_ = value;
}

void AdService::setCcpa(bool value) {
  trace_.emit("service", {{"service", "ads"}, {"op", "setCcpa"}, {"value", value}});
  ccpa_ = value;
}

void AdService::initialize() {
  traceCall("initialize");
  if (attemptPending_) return;  // joins the attempt under way
  attemptPending_ = true;
  double wait = 0;
  // True only while the handlers of a failed attempt run, so a call made at another time starts
  // without delay. Repeated failures wait 1, 2, 4, 8, 16, then 32 seconds each time.
  if (reportingFailure_) {
    wait = retryWait_;
    retryWait_ = std::min(retryWait_ * 2, kLongestRetryWait);
  }
  post(
      [this] {
        // The attempt ends as the service stands when it reports.
        const bool success = initSucceeds_;
        // Cleared before the handlers run; otherwise a retry from one of them would count as
        // joining this finished attempt and be lost.
        attemptPending_ = false;
        // Once true it stays true: a later failed attempt is reported as a failure but does not
        // undo an earlier success.
        initialized_ = initialized_ || success;
        if (success) retryWait_ = kFirstRetryWait;
        AdError error = success ? AdError{} : AdError{1, "initialisation failed"};
        // A copy: a handler may subscribe, which counts from the next outcome on.
        std::vector<InitializedHandler> handlers;
        for (const auto& subscription : initSubscriptions_) handlers.push_back(subscription.second);
        reportingFailure_ = !success;
        if (onInitialized) onInitialized(success, error);
        for (const InitializedHandler& handler : handlers)
          if (handler) handler(success, error);
        reportingFailure_ = false;
      },
      wait);
}

void AdService::subscribeInitialized(const std::string& subscriber, InitializedHandler handler) {
  trace_.emit("service", {{"service", "ads"}, {"op", "subscribeInitialized"}});
  for (const auto& subscription : initSubscriptions_)
    if (subscription.first == subscriber) return;
  initSubscriptions_.emplace_back(subscriber, std::move(handler));
}

bool AdService::isInitialized() const {
  traceCall("isInitialized");
  return initialized_;
}

void AdService::loadInterstitial() {
  traceCall("loadInterstitial");
  post([this] {
    if (!initialized_) {
      if (onInterstitialLoadFailed) onInterstitialLoadFailed(kInterstitial, AdError{2, "service not initialised"});
      return;
    }
    interstitialReady_ = true;
    if (onInterstitialLoaded) onInterstitialLoaded(kInterstitial);
  });
}

bool AdService::isInterstitialReady() const {
  traceCall("isInterstitialReady");
  return interstitialReady_;
}

void AdService::showInterstitial() {
  traceCall("showInterstitial");
  if (!interstitialReady_) {
    post([this] {
      if (onInterstitialOpenFailed) onInterstitialOpenFailed(kInterstitial, AdError{3, "no interstitial loaded"});
    });
    return;
  }
  // Used up at the call, not when the advert opens, so a second call in the same frame already
  // gets error 3.
  interstitialReady_ = false;
  post([this] {
    if (onInterstitialOpened) onInterstitialOpened(kInterstitial);
    auto closed = [this] {
      if (onInterstitialClosed) onInterstitialClosed(kInterstitial);
    };
    // With a presenter, the closing notice is posted again and arrives at least a frame after its
    // finish callback. Without one, opened and closed follow each other in the same pump.
    if (presenter)
      presenter(AdKind::interstitial, [this, closed](bool) { post(closed); });
    else
      closed();
  });
}

bool AdService::isRewardedAdReady() const {
  traceCall("isRewardedAdReady");
  return rewardedReady_;
}

void AdService::showRewarded(std::function<void(bool watched)> finished) {
  traceCall("showRewarded");
  // Wrapped once so that an empty callback is tolerated on every path below.
  auto report = [finished = std::move(finished)](bool watched) {
    if (finished) finished(watched);
  };
  if (!rewardedReady_) {
    post([report] { report(false); });
    return;
  }
  if (!presenter) {
    post([report] { report(true); }, rewardedSeconds_);
    return;
  }
  post([this, report] {
    // Looked up again because the hook may have been unset between the call and this delivery; the
    // advert then counts as watched.
    if (presenter)
      presenter(AdKind::rewarded, [this, report](bool watched) { post([report, watched] { report(watched); }); });
    else
      report(true);
  });
}

}  // namespace df
