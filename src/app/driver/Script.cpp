/*
 * Turns script text into a list of commands in time order. `parse` takes the text line by line,
 * cuts off comments, splits the rest into tokens and has `readLine` fill a command from them. Each
 * step reports failure as a text, empty when all is well, and the first failure ends the parse.
 * Argument counts, keywords and operation names are settled here, while what depends on a running
 * scene is not.
 */
#include "app/driver/Script.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "app/driver/Numbers.h"
#include "platform/core/SafeText.h"

namespace deepfall {

namespace {

// `text` is a view into the script's own text, so a token must not outlive it.
struct Token {
  std::string_view text;
  std::size_t end;  // offset just past the token in the line
};

std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  // A carriage return counts as space, so lines ending in CR LF read the same as those ending in
  // LF.
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    // Spaces at the end of a line leave `i` equal to `start`, and this test keeps them from adding
    // an empty token.
    if (i > start) tokens.push_back({line.substr(start, i - start), i});
  }
  return tokens;
}

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string inQuotes(std::string_view s) { return "\"" + df::safetext::printable(s) + "\""; }

const std::map<std::string_view, ScriptCommand::Kind>& kinds() {
  using K = ScriptCommand::Kind;
  // The keys are views of string literals, which last as long as the program, so the table can be
  // built once and kept.
  static const std::map<std::string_view, K> table{{"tilt", K::Tilt},         {"touch", K::Touch}, {"tap", K::Tap},
                                                   {"swipe", K::Swipe},       {"hold", K::Hold},   {"call", K::Call},
                                                   {"key", K::Key},           {"set", K::Set},     {"ads", K::Ads},
                                                   {"snapshot", K::Snapshot}, {"quit", K::Quit},   {"press", K::Press}};
  return table;
}

// Reads the command of one line (comment already cut off) into `c`; returns what is wrong, or "".
std::string readLine(std::string_view line, const std::vector<Token>& t, const df::GameRegistry& registry,
                     ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  // The first token can be read unchecked, since `parse` skips lines that have none.
  auto time = readNumber(t[0].text);
  if (!time) return "the time " + inQuotes(t[0].text) + " is not a number of seconds";
  if (*time < 0) return "the time " + inQuotes(t[0].text) + " is before the start";
  c.time = *time;
  if (t.size() < 2) return "a command must follow the time";
  std::string_view command = t[1].text;
  auto kind = kinds().find(command);
  if (kind == kinds().end()) return "unknown command " + inQuotes(command);
  c.kind = kind->second;
  // Leaves out the time and the command. The size check above keeps this subtraction from wrapping
  // round.
  const std::size_t argc = t.size() - 2;
  // Has no bounds check of its own: each case calls `count` first, or must otherwise know that the
  // argument is there.
  auto arg = [&](std::size_t i) { return t[2 + i].text; };
  auto count = [&](std::size_t lo, std::size_t hi, const char* usage) -> std::string {
    if (argc < lo || argc > hi) return std::string(command) + " takes " + usage;
    return "";
  };
  auto number = [&](std::size_t i, float& out) -> std::string {
    auto f = readFloat(arg(i));
    if (!f) return std::string(command) + ": " + inQuotes(arg(i)) + " is not a number";
    out = *f;
    return "";
  };
  // Like `number`, writes `out` only when the argument is valid.
  auto choice = [&](std::size_t i, std::string_view yes, std::string_view no, bool& out) -> std::string {
    if (arg(i) != yes && arg(i) != no)
      return std::string(command) + ": " + inQuotes(arg(i)) + " must be " + std::string(yes) + " or " + std::string(no);
    out = arg(i) == yes;
    return "";
  };
  std::string e;
  switch (c.kind) {
    case K::Tilt:
      // Assigns and tests in one go, so the first problem found is the one returned. The later
      // cases follow the same pattern.
      if (!(e = count(1, 1, "one value: tilt X")).empty()) return e;
      return number(0, c.x);
    case K::Touch: {
      if (!(e = count(3, 3, "a phase and a position: touch began|moved|stationary|ended X Y")).empty()) return e;
      static const std::map<std::string_view, df::TouchPhase> phases{{"began", df::TouchPhase::Began},
                                                                     {"moved", df::TouchPhase::Moved},
                                                                     {"stationary", df::TouchPhase::Stationary},
                                                                     {"ended", df::TouchPhase::Ended}};
      auto p = phases.find(arg(0));
      if (p == phases.end()) return "touch: unknown phase " + inQuotes(arg(0)) + " (began, moved, stationary or ended)";
      c.phase = p->second;
      if (!(e = number(1, c.x)).empty()) return e;
      return number(2, c.y);
    }
    case K::Tap:
      if (!(e = count(2, 2, "a position: tap X Y")).empty()) return e;
      if (!(e = number(0, c.x)).empty()) return e;
      return number(1, c.y);
    case K::Swipe:
      if (!(e = count(1, 2, "one or two values: swipe DX [DY]")).empty()) return e;
      if (!(e = number(0, c.x)).empty()) return e;
      // With DX alone, `c.y` keeps its default of 0 and the swipe is level.
      return argc == 2 ? number(1, c.y) : "";
    case K::Hold:
      if (!(e = count(1, 1, "one value: hold down|up")).empty()) return e;
      return choice(0, "down", "up", c.on);
    case K::Call:
      if (!(e = count(1, SIZE_MAX, "an operation: call Class.operation [ARGS]")).empty()) return e;
      c.name = arg(0);
      if (!registry.calls.count(c.name))
        return "call: unknown operation " + inQuotes(c.name) + " (deepfall sim --list-calls lists them)";
      // Starts at 1 because argument 0 is the operation: with two values after the name, `argc` is
      // 3 and `args` gets 2 entries.
      for (std::size_t i = 1; i < argc; ++i) c.args.emplace_back(arg(i));
      return "";
    case K::Key:
      if (!(e = count(2, 2, "a key name and down|up: key NAME down|up")).empty()) return e;
      c.name = arg(0);
      return choice(1, "down", "up", c.on);
    case K::Set: {
      if (!(e = count(2, SIZE_MAX, "a field and a value: set Class.field VALUE")).empty()) return e;
      // Which fields exist is known only once the scene runs; here only the form is checked.
      std::string_view target = arg(0);
      // Only the first dot is looked at, so "A.b.c" passes, while "A", ".b" and "A." are refused.
      auto dot = target.find('.');
      if (dot == std::string_view::npos || dot == 0 || dot + 1 == target.size())
        return "set: " + inQuotes(target) + " is not of the form Class.field";
      c.name = target;
      // Taken from the line rather than the tokens, to keep the spacing inside a value: in "1.5
      // set A.b 7  8" the target ends at offset 11 and the value is "7  8".
      c.value = trim(line.substr(t[2].end));
      return "";
    }
    case K::Ads:
      if (!(e = count(2, 2,
                      "a knob and a value: ads init ok|fail, ads rewarded ready|notready, ads rewarded-seconds S"))
               .empty())
        return e;
      c.name = arg(0);
      if (c.name == "init") return choice(1, "ok", "fail", c.on);
      if (c.name == "rewarded") return choice(1, "ready", "notready", c.on);
      if (c.name == "rewarded-seconds") {
        if (!(e = number(1, c.x)).empty()) return e;
        // Zero is accepted.
        if (c.x < 0) return "ads: rewarded-seconds " + inQuotes(arg(1)) + " is below 0";
        return "";
      }
      return "ads: unknown knob " + inQuotes(c.name) + " (init, rewarded or rewarded-seconds)";
    case K::Snapshot:
      // The label is the whole rest of the line, spaces included, and may be empty, which is why
      // no count is checked.
      c.name = trim(line.substr(t[1].end));
      return "";
    case K::Quit:
      return count(0, 0, "no values");
    case K::Press:
      // Which controls exist is known only once the scene runs.
      if (!(e = count(1, 1, "the name of a control: press NAME")).empty()) return e;
      c.name = arg(0);
      return "";
  }
  return "";
}

}  // namespace

const char* scriptOnly(ScriptCommand::Kind kind) {
  using K = ScriptCommand::Kind;
  switch (kind) {
    case K::Set:
      return "set";
    case K::Call:
      return "call";
    case K::Ads:
      return "ads";
    case K::Snapshot:
      return "snapshot";
    // A kind added to the enum counts as play until it is listed above.
    default:
      return nullptr;
  }
}

std::string Script::parse(std::string_view text, const df::GameRegistry& registry, Script& out) {
  // Commands are appended as lines pass, so after an error `out` holds those before the bad line,
  // not yet sorted.
  out.commands_.clear();
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so the number in a message matches the line in the file.
    ++number;
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Without a newline, `substr` above has taken all that is left, and the empty view ends the
    // loop. A newline at the very end adds no extra line.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // A '#' cuts anywhere, even inside a label or a value: "1 set A.b #3" is left without its
    // value and refused. The cut comes before the text check, so comments may hold any bytes.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // Labels, names and values go into the trace, which holds text.
    if (std::size_t bad = 0; !df::safetext::isUtf8(line, &bad))
      return "script line " + std::to_string(number) + ": byte " + std::to_string(bad + 1) + " is not UTF-8 text";
    std::vector<Token> tokens = tokenize(line);
    if (tokens.empty()) continue;
    ScriptCommand c;
    c.line = number;
    if (std::string error = readLine(line, tokens, registry, c); !error.empty())
      return "script line " + std::to_string(number) + ": " + error;
    out.commands_.push_back(std::move(c));
  }
  // Stability keeps commands of equal time as written: times 2, 1, 1 become the second line, the
  // third, then the first. `FrameDriver::frame` needs the order, as it stops at the first command
  // not yet due.
  std::stable_sort(out.commands_.begin(), out.commands_.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
  return "";
}

}  // namespace deepfall
