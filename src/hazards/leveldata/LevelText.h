#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hazards/leveldata/JsonWrapper.h"

namespace deepfall {

// The level text {"groups": {"rocks": [{"idLevel": 1, ...}, ...]}} and the records it maps to.
// Keys match by exact name; unknown keys are skipped, missing ones keep the record's defaults.
// A value of the wrong type is a problem reported with its line and column.
class LevelText {
 public:
  // A place in the text, counted from 1; columns count bytes.
  struct Position {
    int line = 1;
    int column = 1;
  };
  struct Problem {
    Position at;
    std::string what;  // "groups.rocks[3].xpos is a string, not a number"
    // The fault only leaves out the entry it is in; the entries around it are good.
    bool entryOnly = false;
    // "line 4, column 18: groups.rocks[3].xpos is a string, not a number"
    std::string describe() const;
  };
  struct Result {
    JsonWrapper data;                      // every well-formed entry, in text order
    std::vector<Position> entryPositions;  // where each entry of `data.groups.rocks` begins
    std::vector<Problem> problems;         // in text order; empty when the whole text is good
    // False when the text is not JSON: then the one problem is where it breaks off, and no entry is kept.
    bool isJson = true;
  };

  static Result read(std::string_view text);
  // The text for `data`: keys in the records' field order, indented for reading.
  static std::string write(const JsonWrapper& data);
};

}  // namespace deepfall
