#include "hazards/leveldata/LevelText.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "hazards/leveldata/LevelLimits.h"
#include "platform/core/SafeText.h"

namespace deepfall {

namespace {

using Json = nlohmann::json;

// Walks the text for the parser and keeps, where the handler can see it, how far the parser has read.
// The parser reports values without their place; the read position right after each value gives it.
class ReadingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  ReadingIterator(const char* at, const char** readTo) : at_(at), readTo_(readTo) {}
  reference operator*() const { return *at_; }
  ReadingIterator& operator++() {
    *readTo_ = ++at_;
    return *this;
  }
  ReadingIterator operator++(int) {
    ReadingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const ReadingIterator& o) const { return at_ == o.at_; }
  bool operator!=(const ReadingIterator& o) const { return at_ != o.at_; }

 private:
  const char* at_;
  const char** readTo_;
};

// Turns byte offsets into lines and columns. Offsets mostly come in text order, so it moves on from
// the last one it was asked for.
class Locator {
 public:
  explicit Locator(std::string_view text) : text_(text) {}
  LevelText::Position at(std::size_t offset) {
    if (offset > text_.size()) offset = text_.size();
    if (offset < scanned_) {
      scanned_ = 0;
      line_ = 1;
      lineStart_ = 0;
    }
    for (; scanned_ < offset; ++scanned_) {
      if (text_[scanned_] == '\n') {
        ++line_;
        lineStart_ = scanned_ + 1;
      }
    }
    return {line_, static_cast<int>(offset - lineStart_) + 1};
  }

 private:
  std::string_view text_;
  std::size_t scanned_ = 0;
  int line_ = 1;
  std::size_t lineStart_ = 0;
};

enum class Kind { Null, Bool, Integer, Float, String, Object, Array };

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "true or false";
    case Kind::Integer:
      return "a whole number";
    case Kind::Float:
      return "a number with a fraction";
    case Kind::String:
      return "a string";
    case Kind::Object:
      return "an object";
    case Kind::Array:
      return "an array";
  }
  return "a value";
}

struct FieldRule {
  const char* key;
  int RockSpawnData::*whole;      // for JSON integers
  float RockSpawnData::*real;     // for JSON numbers
  float lowest = 0, highest = 0;  // what the game can place, for numbers
};

using L = LevelLimits;
constexpr FieldRule kFields[] = {
    {"idLevel", &RockSpawnData::idLevel, nullptr},
    {"idGroup", &RockSpawnData::idGroup, nullptr},
    {"idRock", &RockSpawnData::idRock, nullptr},
    {"timeBetween", nullptr, &RockSpawnData::timeBetween, L::kLowestTimeBetween, L::kHighestTimeBetween},
    {"xpos", nullptr, &RockSpawnData::xpos, L::kLowestXpos, L::kHighestXpos},
    {"speed", nullptr, &RockSpawnData::speed, L::kLowestSpeed, L::kHighestSpeed},
    {"size", nullptr, &RockSpawnData::size, L::kLowestSize, L::kHighestSize},
};

std::string numberText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// A number as the parser gave it.
struct Number {
  std::optional<std::int64_t> whole;  // set for JSON integers that fit
  double value = 0;
};

// Builds the records straight from the parser's events, keeping the path of each value so that a
// fault names where it is.
class Reader {
 public:
  Reader(std::string_view text, LevelText::Result& out) : text_(text), locator_(text), out_(out) {}

  const char* readTo = nullptr;  // advanced by ReadingIterator

  bool null() { return scalar(Kind::Null, {}); }
  bool boolean(bool) { return scalar(Kind::Bool, {}); }
  bool number_integer(Json::number_integer_t v) { return scalar(Kind::Integer, {v, static_cast<double>(v)}); }
  bool number_unsigned(Json::number_unsigned_t v) {
    Number n{std::nullopt, static_cast<double>(v)};
    if (v <= static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
      n.whole = static_cast<std::int64_t>(v);
    return scalar(Kind::Integer, n);
  }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return scalar(Kind::Float, {std::nullopt, v}); }
  bool string(Json::string_t&) { return scalar(Kind::String, {}); }
  bool binary(Json::binary_t&) { return scalar(Kind::String, {}); }
  bool start_object(std::size_t) { return open(Kind::Object); }
  bool start_array(std::size_t) { return open(Kind::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(Json::string_t& k) {
    stack_.back().key = k;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // The library's message carries its own place first; ours is counted the same way as the others.
    std::string what = e.what();
    if (auto column = what.find("column "); column != std::string::npos) {
      if (auto colon = what.find(": ", column); colon != std::string::npos) what = what.substr(colon + 2);
    } else if (auto number = what.find("] "); number != std::string::npos) {
      what = what.substr(number + 2);  // the library's error number
    }
    out_.isJson = false;
    // It quotes what was last read, which may be any bytes.
    problem(position > 0 ? position - 1 : 0, "not valid JSON: " + df::safetext::printable(what));
    return false;
  }

 private:
  enum class Role { Top, Groups, Rocks, Entry, Skip };
  struct Frame {
    Role role;
    std::size_t start;     // offset of the opening bracket
    std::string key;       // the key of the value being read, in objects
    std::size_t next = 0;  // index of the next element, in arrays
    bool found = false;    // the object's required key has been seen
  };

  static bool tokenChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
           c == '.';
  }

  // Where the value just read begins. The parser has read its last character, and one more after
  // a number.
  std::size_t valueStart(Kind kind) const {
    std::size_t end = static_cast<std::size_t>(readTo - text_.data());
    if (kind == Kind::Object || kind == Kind::Array) return end - 1;
    if (kind == Kind::String) {
      for (std::size_t i = end - 1; i-- > 0;) {
        if (text_[i] != '"') continue;
        std::size_t slashes = 0;
        while (i - slashes > 0 && text_[i - slashes - 1] == '\\') ++slashes;
        if (slashes % 2 == 0) return i;
      }
      return 0;
    }
    if (end > 0 && !tokenChar(text_[end - 1])) --end;
    while (end > 0 && tokenChar(text_[end - 1])) --end;
    return end;
  }

  // The path of the value being read: groups.rocks[3].xpos.
  std::string path() const {
    std::string p;
    for (const Frame& f : stack_) {
      // An array's counter has already moved past the element being read.
      if (f.role == Role::Rocks) {
        p += "[" + std::to_string(f.next > 0 ? f.next - 1 : 0) + "]";
      } else if (!f.key.empty()) {
        if (!p.empty()) p += ".";
        p += f.key;
      }
    }
    return p;
  }

  void problem(std::size_t offset, std::string what, bool entryOnly = false) {
    out_.problems.push_back({locator_.at(offset), std::move(what), entryOnly});
  }

  void wrongType(std::size_t start, Kind found, const char* expected, bool entryOnly = false) {
    problem(start, path() + " is " + kindName(found) + ", not " + expected, entryOnly);
  }

  // Takes one value (a scalar, or the opening of a container) into the record being built and
  // says which role the container plays.
  Role take(Kind kind, const Number& n) {
    const std::size_t start = valueStart(kind);
    if (stack_.empty()) {
      if (kind == Kind::Object) return Role::Top;
      problem(start, std::string("the text is ") + kindName(kind) + ", not an object");
      return Role::Skip;
    }
    Frame& f = stack_.back();
    switch (f.role) {
      case Role::Top:
        if (f.key != "groups") return Role::Skip;
        f.found = true;
        if (kind == Kind::Object) return Role::Groups;
        wrongType(start, kind, "an object");
        return Role::Skip;
      case Role::Groups:
        if (f.key != "rocks") return Role::Skip;
        f.found = true;
        if (kind == Kind::Array) {
          // As with any repeated key, the last "rocks" is the one that counts.
          out_.data.groups.rocks.clear();
          out_.entryPositions.clear();
          return Role::Rocks;
        }
        wrongType(start, kind, "an array");
        return Role::Skip;
      case Role::Rocks:
        ++f.next;
        if (kind == Kind::Object) {
          entry_ = {};
          entryStart_ = start;
          entryGood_ = true;
          return Role::Entry;
        }
        wrongType(start, kind, "an object", true);
        return Role::Skip;
      case Role::Entry:
        for (const FieldRule& rule : kFields) {
          if (f.key != rule.key) continue;
          if (rule.whole) {
            if (kind != Kind::Integer) {
              wrongType(start, kind, "a whole number", true);
              entryGood_ = false;
            } else if (!n.whole || *n.whole < std::numeric_limits<int>::min() ||
                       *n.whole > std::numeric_limits<int>::max()) {
              problem(start, path() + " is out of range for a whole number", true);
              entryGood_ = false;
            } else {
              entry_.*rule.whole = static_cast<int>(*n.whole);
            }
          } else if (kind != Kind::Integer && kind != Kind::Float) {
            wrongType(start, kind, "a number", true);
            entryGood_ = false;
          } else if (!(n.value >= rule.lowest && n.value <= rule.highest)) {
            // Checked on the parsed double, before it becomes a float it may not fit.
            problem(start,
                    path() + " is " + numberText(n.value) + ", outside the " + numberText(rule.lowest) + " to " +
                        numberText(rule.highest) + " the game can place",
                    true);
            entryGood_ = false;
          } else {
            entry_.*rule.real = static_cast<float>(n.value);
          }
          return Role::Skip;
        }
        return Role::Skip;
      case Role::Skip:
        return Role::Skip;
    }
    return Role::Skip;
  }

  bool scalar(Kind kind, const Number& n) {
    take(kind, n);
    return true;
  }
  bool open(Kind kind) {
    Role role = take(kind, {});
    stack_.push_back({role, valueStart(kind), {}, 0, false});
    return true;
  }
  bool close() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    switch (f.role) {
      case Role::Top:
        if (!f.found) problem(f.start, "there is no \"groups\" object");
        break;
      case Role::Groups:
        if (!f.found) problem(f.start, "\"groups\" has no \"rocks\" array");
        break;
      case Role::Entry:
        if (entryGood_) {
          out_.data.groups.rocks.push_back(entry_);
          out_.entryPositions.push_back(locator_.at(entryStart_));
        }
        break;
      default:
        break;
    }
    return true;
  }

  std::string_view text_;
  Locator locator_;
  LevelText::Result& out_;
  std::vector<Frame> stack_;
  RockSpawnData entry_;
  std::size_t entryStart_ = 0;
  bool entryGood_ = true;
};

// The shortest decimal text that reads back as the same float, so 0.3f is written as 0.3.
double shortest(float v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  if (ec != std::errc()) return v;
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

}  // namespace

std::string LevelText::Problem::describe() const {
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ": " + what;
}

LevelText::Result LevelText::read(std::string_view text) {
  Result result;
  Reader reader(text, result);
  reader.readTo = text.data();
  ReadingIterator first(text.data(), &reader.readTo), last(text.data() + text.size(), &reader.readTo);
  Json::sax_parse(first, last, &reader);
  if (!result.isJson) {
    // Whatever was found before the text broke off is beside the point.
    result.problems.erase(result.problems.begin(), result.problems.end() - 1);
    result.data = {};
    result.entryPositions.clear();
  }
  return result;
}

std::string LevelText::write(const JsonWrapper& data) {
  nlohmann::ordered_json rocks = nlohmann::ordered_json::array();
  for (const RockSpawnData& r : data.groups.rocks) {
    nlohmann::ordered_json e;
    e["idLevel"] = r.idLevel;
    e["idGroup"] = r.idGroup;
    e["idRock"] = r.idRock;
    e["timeBetween"] = shortest(r.timeBetween);
    e["xpos"] = shortest(r.xpos);
    e["speed"] = shortest(r.speed);
    e["size"] = shortest(r.size);
    rocks.push_back(std::move(e));
  }
  nlohmann::ordered_json top;
  top["groups"]["rocks"] = std::move(rocks);
  return top.dump(4);
}

}  // namespace deepfall
