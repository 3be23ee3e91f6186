/*
 * Queues the screens that the advert and leaderboard services ask for and passes the player's
 * answers back. `hook` installs callbacks that each build a screen, with one stored function per
 * choice, and put it at the back of the queue. Drawing and hit testing read the front screen
 * alone; `choose` and `escape` report the answer, take that screen off and run its function, which
 * lets the next one show.
 */
#include "platform/services/ServiceScreens.h"

#include <utility>

#include "platform/core/Time.h"
#include "platform/presentation/ScreenLayout.h"
#include "platform/services/AdService.h"
#include "platform/services/Leaderboard.h"

namespace df {

namespace {
// The game's deep blue, opaque: the screen is the player's to answer, not the menu behind it.
constexpr Color kBackdrop{0.07f, 0.08f, 0.16f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kSoft{0.85f, 0.85f, 0.9f, 1};
constexpr Color kFaint{0.7f, 0.7f, 0.8f, 1};
constexpr Color kStatus{1, 0.85f, 0.3f, 1};
constexpr float kMiddle = ScreenLayout::kWidth / 2;
}  // namespace

ServiceScreens::ServiceScreens(AdService& ads, Leaderboard& leaderboard, const Time& time)
    : ads_(ads), leaderboard_(leaderboard), time_(time) {}

// The installed callbacks hold `this`, so they must go before the object does; both services have
// to outlive it.
ServiceScreens::~ServiceScreens() { unhook(); }

void ServiceScreens::hook() {
  hooked_ = true;
  ads_.presenter = [this](AdKind kind, std::function<void(bool)> finish) { showAdvert(kind, std::move(finish)); };
  ads_.agePrompt = [this](std::function<void(int)> answer) { askAge(std::move(answer)); };
  leaderboard_.onShow = [this](const std::string& board, const std::vector<std::int64_t>& best) {
    showBoard(board, best);
  };
}

void ServiceScreens::unhook() {
  // Without this check, hooks set by someone else would be cleared. Screens still queued below are
  // dropped without running their answers.
  if (!hooked_) return;
  hooked_ = false;
  ads_.presenter = nullptr;
  ads_.agePrompt = nullptr;
  leaderboard_.onShow = nullptr;
  screens_.clear();
}

void ServiceScreens::showAdvert(AdKind kind, std::function<void(bool)> finish) {
  Screen s;
  s.advert = true;
  // The countdown starts when the advert is queued, even if another screen is in front of it.
  s.shownAt = time_.unscaledTime;
  s.length = kind == AdKind::rewarded ? ads_.rewardedSeconds() : kAdvertSeconds;
  s.title = kind == AdKind::rewarded ? "Rewarded advert" : "Advert";
  // Closed once the countdown has run out, it was watched; closed before, it was not.
  auto close = [this, finish = std::move(finish), shownAt = s.shownAt, length = s.length] {
    // With a length of 5 s, closing after 4.9 s passes false and closing after 5 s passes true.
    finish(time_.unscaledTime - shownAt >= length);
  };
  s.choices.push_back({"Close  \u2716", {780, 60, 260, 110}});
  s.chosen.push_back(close);
  s.escape = close;
  screens_.push_back(std::move(s));
}

void ServiceScreens::askAge(std::function<void(int)> answer) {
  Screen s;
  s.title = "How old are you?";
  s.lines = {"Adverts are chosen to suit your age.", "You are asked only once."};
  // Each range is answered with one age inside it, so "13 to 17" gives 15.
  const std::pair<const char*, int> ages[] = {{"Under 13", 12}, {"13 to 17", 15}, {"18 or older", 18}};
  float y = 1000;
  for (const auto& [label, age] : ages) {
    s.choices.push_back({label, {290, y, 500, 130}});
    s.chosen.push_back([answer, age = age] { answer(age); });
    y += 170;
  }
  // `escape` also stays unset, so only picking an age closes this screen.
  s.focusFirst = -1;  // no age is anybody's by default
  screens_.push_back(std::move(s));
}

void ServiceScreens::showBoard(const std::string&, const std::vector<std::int64_t>& best) {
  Screen s;
  // The board's name is the service's key for it; the player reads a title.
  s.title = "Best scores";
  s.lines = leaderboard_.screenLines(best);
  s.choices.push_back({"Close", {390, 1650, 300, 120}});
  s.chosen.push_back([] {});
  // An empty function rather than an unset one: `escape` refuses to close a screen that has none
  // set.
  s.escape = [] {};
  screens_.push_back(std::move(s));
}

std::string ServiceScreens::title() const { return screens_.empty() ? "" : screens_.front().title; }

ServiceScreens::Layout ServiceScreens::layout() const {
  Layout l{kBackdrop, {}, {}};
  if (screens_.empty()) return l;
  const Screen& s = screens_.front();
  l.texts.push_back({s.title, 72, {kMiddle, 420}, kWhite});
  float y = 560;
  for (const std::string& line : s.lines) {
    l.texts.push_back({line, 44, {kMiddle, y}, kSoft});
    y += 70;
  }
  if (s.advert) {
    double left = s.length - (time_.unscaledTime - s.shownAt);
    // Rounded down plus one, so 3.8 s left reads 4 and 0.4 s reads 1; it cannot read 0 while
    // closing still counts as not watched.
    std::string status =
        left > 0 ? "Ends in " + std::to_string(static_cast<int>(left) + 1) + " s" : "Advert over: you may close it";
    l.texts.push_back({"(a stand-in advert)", 44, {kMiddle, 860}, kFaint});
    l.texts.push_back({status, 64, {kMiddle, 1000}, kStatus});
  }
  l.choices = s.choices;
  l.focusFirst = s.focusFirst;
  return l;
}

int ServiceScreens::choiceAt(Vec2 p) const {
  if (screens_.empty()) return -1;
  const std::vector<Choice>& choices = screens_.front().choices;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // The left and top edges belong to the area, the right and bottom ones do not: the advert's
    // Close takes x from 780 up to, but not including, 1040.
    const Rect& r = choices[i].area;
    if (p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height) return static_cast<int>(i);
  }
  return -1;
}

bool ServiceScreens::choose(int index) {
  if (screens_.empty() || index < 0 || static_cast<std::size_t>(index) >= screens_.front().chosen.size()) return false;
  // Reported before the answer runs, so a listener hears of it ahead of anything the answer sets
  // off.
  if (onAnswer) onAnswer(index);
  close(screens_.front().chosen[static_cast<std::size_t>(index)]);
  return true;
}

bool ServiceScreens::escape() {
  if (screens_.empty() || !screens_.front().escape) return false;
  if (onAnswer) onAnswer(kEscaped);
  close(screens_.front().escape);
  return true;
}

void ServiceScreens::close(const std::function<void()>& answer) {
  // `answer` refers to a function inside the front screen, which `pop_front` destroys, so a copy
  // is run instead.
  std::function<void()> run = answer;
  screens_.pop_front();
  run();
}

}  // namespace df
