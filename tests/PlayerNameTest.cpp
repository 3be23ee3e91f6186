// Names on the global board: one composed form for one name, and nothing that hides, reorders or
// fakes what the board shows.
#include <gtest/gtest.h>

#include "app/board/PlayerName.h"

namespace deepfall {
namespace {

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(PlayerName, NamesAreComposedThenCheckedForWhatTheyWouldShow) {
  struct Case {
    const char* what;
    std::string name;
    const char* problem;  // a word of the refusal, or "" when the name is taken
  };
  const Case cases[] = {
      {"plain", "Ada", ""},
      {"accents and emoji", "Zo\u00eb \U0001F3AE", ""},
      {"24 characters of three bytes each", repeated("\u6c34", 24), ""},
      {"25 characters", std::string(25, 'x'), "longer than 24"},
      {"empty", "", "empty"},
      {"not UTF-8", "a\xff", "UTF-8"},
      {"overlong UTF-8", "\xc0\xaf", "UTF-8"},
      {"a control character", "a\nb", "control"},
      {"a right-to-left override", "Ada\u202egnp.exe", "reorders"},
      {"a bidirectional isolate", "\u2067Ada", "reorders"},
      {"a zero-width space", "A\u200bda", "invisible"},
      {"a zero-width joiner", "A\u200dda", "invisible"},
      {"a tag character", "Ada\U000E0041", "tag"},
      {"a Hangul filler that looks like nothing", "\u3164", "invisible"},
      {"private use", "\ue000", "no agreed look"},
      {"a line separator", "a\u2028b", "line break"},
      {"only marks", "\u0301\u0301", "nothing visible"},
      {"marks piled on one letter", "q\u0301\u0302\u0303\u0304", "combining marks"},
      {"three marks are fine", "q\u0301\u0302\u0303", ""},
      {"only spaces", "   ", "nothing visible"},
      {"a space at the end", "Ada ", "space"},
      {"a wide space at the start", "\u3000Ada", "space"},
      {"not composed", "Zoe\u0308", "NFC"},
  };
  for (const Case& c : cases) {
    std::string problem = nameProblem(c.name);
    if (std::string(c.problem).empty())
      EXPECT_EQ(problem, "") << c.what;
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": \"" << problem << "\"";
  }
  // A name typed decomposed is the composed one, and then taken.
  EXPECT_EQ(normalName("Zoe\u0308"), "Zo\u00eb");
  EXPECT_EQ(nameProblem(normalName("Zoe\u0308")), "");
  EXPECT_EQ(normalName("a\xff"), "a\xff") << "bytes that are not UTF-8 are left for the check to refuse";
}

}  // namespace
}  // namespace deepfall
