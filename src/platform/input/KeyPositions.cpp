/*
 * Looks keys up in one constant table that pairs a usage number with a name and a caption. usageOf
 * and captionOf search it by name through byName, while nameOf scans it by number. Nothing here
 * changes the table, so the lookups share no mutable state and can be called in any order.
 */
#include "platform/input/KeyPositions.h"

#include <array>

namespace df::keypositions {

namespace {

// The views point at string literals, so they stay valid for the whole run.
struct Position {
  int usage;
  std::string_view name, caption;
};

// The keys a player may choose for the game's actions, with the names SDL gives their positions
// (in lower case) and their captions.
constexpr std::array kPositions{
    Position{4, "a", "A"},
    Position{5, "b", "B"},
    Position{6, "c", "C"},
    Position{7, "d", "D"},
    Position{8, "e", "E"},
    Position{9, "f", "F"},
    Position{10, "g", "G"},
    Position{11, "h", "H"},
    Position{12, "i", "I"},
    Position{13, "j", "J"},
    Position{14, "k", "K"},
    Position{15, "l", "L"},
    Position{16, "m", "M"},
    Position{17, "n", "N"},
    Position{18, "o", "O"},
    Position{19, "p", "P"},
    Position{20, "q", "Q"},
    Position{21, "r", "R"},
    Position{22, "s", "S"},
    Position{23, "t", "T"},
    Position{24, "u", "U"},
    Position{25, "v", "V"},
    Position{26, "w", "W"},
    Position{27, "x", "X"},
    Position{28, "y", "Y"},
    Position{29, "z", "Z"},
    Position{30, "1", "1"},
    Position{31, "2", "2"},
    Position{32, "3", "3"},
    Position{33, "4", "4"},
    Position{34, "5", "5"},
    Position{35, "6", "6"},
    Position{36, "7", "7"},
    Position{37, "8", "8"},
    Position{38, "9", "9"},
    Position{39, "0", "0"},
    Position{40, "return", "Enter"},
    Position{41, "escape", "Escape"},
    Position{42, "backspace", "Backspace"},
    Position{43, "tab", "Tab"},
    Position{44, "space", "Space"},
    Position{45, "-", "-"},
    Position{46, "=", "="},
    Position{47, "[", "["},
    Position{48, "]", "]"},
    Position{49, "\\", "\\"},
    Position{51, ";", ";"},
    Position{52, "'", "'"},
    Position{53, "`", "`"},
    Position{54, ",", ","},
    Position{55, ".", "."},
    Position{56, "/", "/"},
    Position{79, "right", "Right"},
    Position{80, "left", "Left"},
    Position{81, "down", "Down"},
    Position{82, "up", "Up"},
    Position{224, "left ctrl", "Left Ctrl"},
    Position{225, "left shift", "Left Shift"},
    Position{226, "left alt", "Left Alt"},
    Position{228, "right ctrl", "Right Ctrl"},
    Position{229, "right shift", "Right Shift"},
    Position{230, "right alt", "Right Alt"},
};

// Compares names exactly, so "z" finds its row and "Z" gives null; callers must check for null
// before reading the row.
const Position* byName(std::string_view name) {
  for (const Position& p : kPositions)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace

// Maps "space" to 44, for example; an unknown name gives nullopt, not a number.
std::optional<int> usageOf(std::string_view name) {
  const Position* p = byName(name);
  return p ? std::optional<int>(p->usage) : std::nullopt;
}

// Usage 29 gives "z"; a number without a row, such as 50 or 227, gives the empty view.
std::string_view nameOf(int usage) {
  for (const Position& p : kPositions)
    if (p.usage == usage) return p.name;
  return "";
}

// A name without a row comes back as its own caption. That view is the caller's, so it lasts only
// as long as the caller's string.
std::string_view captionOf(std::string_view name) {
  const Position* p = byName(name);
  return p ? p->caption : name;
}

}  // namespace df::keypositions
