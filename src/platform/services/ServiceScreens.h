#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/services/Device.h"

namespace df {

class AdService;
class Leaderboard;
class Time;
enum class AdKind;

// The screens the stand-in services put over the game: the advert (with its countdown and close
// control), the age question and the leaderboard. One screen shows at a time, the others wait
// behind it. While one is up it takes every touch (see TouchRouter); the game goes on underneath.
//
// Where each text and choice sits is laid out here, in picture pixels (ScreenLayout.h), so that
// the window draws exactly what a touch is tested against, and the simulator taps the same places.
class ServiceScreens {
 public:
  // How long the stand-in interstitial runs before it counts as watched; a rewarded advert runs
  // as long as the advertising service says (`AdService::rewardedSeconds`, 5 s unless a script
  // changes it), the same in the window and the simulator.
  static constexpr double kAdvertSeconds = 5;

  struct Text {
    std::string line;
    int size;     // pixels
    Vec2 centre;  // picture pixels
    Color color;
  };
  struct Choice {
    std::string label;
    Rect area;  // picture pixels
  };
  // What the front screen shows now.
  struct Layout {
    Color backdrop;  // over the whole picture
    std::vector<Text> texts;
    std::vector<Choice> choices;
    // The choice the keys start on; none (-1) when the screen asks something only the player may
    // answer (the age question), so that Enter picks nothing until the focus has been moved.
    int focusFirst = 0;
  };

  ServiceScreens(AdService& ads, Leaderboard& leaderboard, const Time& time);
  ~ServiceScreens();
  ServiceScreens(const ServiceScreens&) = delete;
  ServiceScreens& operator=(const ServiceScreens&) = delete;

  // From now on the services ask the player through these screens (the window always; the
  // simulator with --dialogs). Until then, and after `unhook`, they answer at once.
  void hook();
  void unhook();

  bool up() const { return !screens_.empty(); }
  // The front screen's title, or "" when none is up.
  std::string title() const;
  // The front screen as it shows at this moment (the advert's countdown moves); empty when none is up.
  Layout layout() const;
  // The front screen's choice under `picture`, or -1.
  int choiceAt(Vec2 picture) const;
  // Picks the front screen's choice `index`, which closes it. Returns false for no such choice.
  bool choose(int index);
  // Escape: closes the front screen with its escape answer, when it has one. Returns whether it did.
  bool escape();
  bool hooked() const { return hooked_; }
  // Told of every answer given on a screen, as it is given: the choice's index, or kEscaped. A
  // replay keeps them, since they come between frames.
  static constexpr int kEscaped = -1;
  std::function<void(int choice)> onAnswer;

 private:
  struct Screen {
    std::string title;
    std::vector<std::string> lines;
    std::vector<Choice> choices;
    std::vector<std::function<void()>> chosen;  // one per choice
    std::function<void()> escape;               // unset: Escape does nothing
    int focusFirst = 0;
    bool advert = false;
    double shownAt = 0;  // real seconds
    double length = 0;   // real seconds the advert runs
  };
  void showAdvert(AdKind kind, std::function<void(bool watched)> finish);
  void askAge(std::function<void(int age)> answer);
  void showBoard(const std::string& board, const std::vector<std::int64_t>& best);
  // Takes the front screen off before running `answer`, which may put up the next one.
  void close(const std::function<void()>& answer);

  AdService& ads_;
  Leaderboard& leaderboard_;
  const Time& time_;
  std::deque<Screen> screens_;
  bool hooked_ = false;
};

}  // namespace df
