#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace df {

class Log;
class PreferenceStore;
class Time;
class Trace;

// What went wrong with an advertising request; code 0 means nothing did.
struct AdError {
  int code = 0;
  std::string message;
  // The error as text for a log line: empty for no error, else "CODE: MESSAGE".
  std::string text() const;
};

// The advert a notification is about.
struct AdInfo {
  std::string adUnit;
};

enum class AdKind { interstitial, rewarded };

// Stand-in for the advertising mediation service. It reports asynchronously: notifications are
// delivered by `pump`, at the start of a later frame, never inside the call that asked, so a
// handler that asks again (a retried initialisation) cannot recurse.
//
// The notification handlers belong to the service, which outlives every scene: a handler must
// not hold on to objects of a scene (the engine's services are fine).
class AdService {
 public:
  // The entry of its own that the age dialog keeps in the preference store: the age answered.
  static constexpr const char* kAgeKey = "ads.ageAnswered";
  // Real seconds a rewarded advert plays before it counts as watched, on the services' stand-in
  // screen (the window, sim --dialogs) and without one (the simulator) alike.
  static constexpr double kRewardedSeconds = 5;

  AdService(Trace& trace, Log& log, PreferenceStore& prefs, const Time& time);
  AdService(const AdService&) = delete;
  AdService& operator=(const AdService&) = delete;

  // Delivers the notifications asked for on earlier frames, in the order they were asked.
  // Those asked for while delivering wait for the next frame.
  void pump();

  // The age dialog: asks the user's age once and stores the answer; later calls answer from the
  // stored answer. Either way `answered` gets the age in whole years on a later frame.
  void showAgeDialog(std::function<void(int age)> answered);

  // Privacy flags, to be set before initialising.
  void setCoppa(bool value);
  void setGdpr(bool value);
  void setCcpa(bool value);

  // Starts initialising; the outcome comes through `onInitialized` and every subscription, once
  // per attempt. One attempt runs at a time: a call while one is under way (or waiting to be
  // retried) joins it. So the handlers of one failure report, however many ask again, cause one
  // new attempt, and a scene that asks again at its start adds none. A retry asked by a failure
  // report waits before it starts: kFirstRetryWait real seconds after the first failure, twice as
  // long after each further one, up to kLongestRetryWait; a success starts the count afresh.
  void initialize();
  bool isInitialized() const;
  static constexpr double kFirstRetryWait = 1;
  static constexpr double kLongestRetryWait = 32;

  // A handler of the initialised event.
  using InitializedHandler = std::function<void(bool success, const AdError& error)>;
  // Subscribes `handler` under the name `subscriber`, once: a subscriber already subscribed stays
  // subscribed with its first handler. Every outcome calls `onInitialized`, then each subscription
  // in the order made. Subscriptions last as long as the service.
  void subscribeInitialized(const std::string& subscriber, InitializedHandler handler);
  std::size_t initializedSubscriptions() const { return initSubscriptions_.size(); }

  // The shared interstitial advert. Loading succeeds once the service is initialised (checked
  // when the outcome is delivered); showing needs a loaded advert and uses it up.
  void loadInterstitial();
  bool isInterstitialReady() const;
  void showInterstitial();

  bool isRewardedAdReady() const;
  // Shows the rewarded advert; `finished` gets true on a later frame when it was watched to the
  // end, false when it was closed early or none was ready. Without a backend to show it, the
  // advert plays `rewardedSeconds` of real time and is watched to the end.
  void showRewarded(std::function<void(bool watched)> finished);

  // Notifications, set by the game.
  InitializedHandler onInitialized;
  std::function<void(const AdInfo& ad)> onInterstitialLoaded;
  std::function<void(const AdInfo& ad, const AdError& error)> onInterstitialLoadFailed;
  std::function<void(const AdInfo& ad)> onInterstitialOpened;
  std::function<void(const AdInfo& ad, const AdError& error)> onInterstitialOpenFailed;
  std::function<void(const AdInfo& ad)> onInterstitialClosed;

  // Behaviour of the stand-in from now on (`--ads` and the `ads` script command); an attempt to
  // initialise ends as the knob stands when it reports.
  void setInitSucceeds(bool succeeds) { initSucceeds_ = succeeds; }
  void setRewardedReady(bool ready) { rewardedReady_ = ready; }
  void setRewardedSeconds(double seconds) { rewardedSeconds_ = seconds; }
  double rewardedSeconds() const { return rewardedSeconds_; }
  // The age the dialog answers when no backend asks the user (the simulator).
  void setAgeAnswer(int age) { ageAnswer_ = age; }

  // What the game set, for the backend and for checks; not traced.
  bool coppa() const { return coppa_; }
  bool gdpr() const { return gdpr_; }
  bool ccpa() const { return ccpa_; }

  // Backend hooks; unset in the simulator, where the dialog answers at once and adverts are
  // watched to the end on the next pump. `answer` and `finish` may be called on any later
  // frame; what they report is delivered on the frame after that.
  std::function<void(std::function<void(int age)> answer)> agePrompt;
  std::function<void(AdKind kind, std::function<void(bool watched)> finish)> presenter;

 private:
  struct Pending {
    long frame;    // the frame that asked
    double dueAt;  // real time from which it may be delivered
    std::function<void()> deliver;
  };
  // Delivered on a later frame, once `after` real seconds have passed.
  void post(std::function<void()> deliver, double after = 0);
  void traceCall(const char* op) const;
  void answerAge(int age);

  Trace& trace_;
  Log& log_;
  PreferenceStore& prefs_;
  const Time& time_;
  std::deque<Pending> queue_;

  bool initSucceeds_ = true;
  bool rewardedReady_ = true;
  double rewardedSeconds_ = kRewardedSeconds;
  int ageAnswer_ = 18;

  bool coppa_ = false, gdpr_ = false, ccpa_ = false;
  bool initialized_ = false;
  bool interstitialReady_ = false;
  bool askingAge_ = false;
  std::vector<std::function<void(int)>> waitingForAge_;
  std::vector<std::pair<std::string, InitializedHandler>> initSubscriptions_;
  bool attemptPending_ = false;    // an initialisation attempt has been asked for and not reported yet
  bool reportingFailure_ = false;  // the handlers of a failed attempt are being called
  double retryWait_ = kFirstRetryWait;
};

}  // namespace df
