/*
 * Normalizes a display name to NFC and gives the first reason it can't be shown, as text that fits
 * after the words "the name". nameProblem does not repair anything: it expects a name that has
 * been through normalName and refuses one that normalizing would still change. Both decode UTF-8
 * with ICU and keep no state between calls.
 */
#include "app/board/PlayerName.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

namespace deepfall {

namespace {

bool validUtf8(std::string_view text) {
  // U8_NEXT moves `i` past each sequence itself and gives a negative code point for an ill-formed
  // one.
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(text.size()); i < n;) {
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

std::string codePoint(UChar32 c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Why a character has no place in a name, or "".
std::string refused(UChar32 c) {
  const auto type = static_cast<UCharCategory>(u_charType(c));
  if (type == U_CONTROL_CHAR) return "a control character (" + codePoint(c) + ")";
  // Bidirectional controls and tag characters come before the general invisible test, which would
  // otherwise claim them with a vaguer reason: U+202E is a format character too.
  if (u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL))
    return "a character that reorders text (" + codePoint(c) + ", a bidirectional override or isolate)";
  if (c >= 0xE0000 && c <= 0xE007F) return "a tag character (" + codePoint(c) + ")";
  if (type == U_FORMAT_CHAR || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
    return "an invisible character (" + codePoint(c) + ", zero-width or formatting)";
  // Only U+2028 and U+2029 get here; a newline is a control character and was refused above.
  if (type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR) return "a line break (" + codePoint(c) + ")";
  if (type == U_PRIVATE_USE_CHAR || type == U_UNASSIGNED || type == U_SURROGATE)
    return "a character that has no agreed look (" + codePoint(c) + ", private use or unassigned)";
  return "";
}

}  // namespace

std::string normalName(std::string_view name) {
  if (!validUtf8(name)) return std::string(name);
  UErrorCode status = U_ZERO_ERROR;
  // ICU owns this shared instance, so it must not be deleted.
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(name);
  icu::UnicodeString composed = nfc->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size()))), status);
  if (U_FAILURE(status)) return std::string(name);
  std::string out;
  composed.toUTF8String(out);
  return out;
}

std::string nameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (!validUtf8(name)) return "the name is not valid UTF-8";
  if (name.size() > kMostNameBytes)
    return "the name is longer than " + std::to_string(kMostNameBytes) + " bytes of UTF-8";
  std::size_t chars = 0, marks = 0;
  bool visible = false;
  UChar32 first = 0, last = 0;
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(name.size()); i < n;) {
    UChar32 c;
    U8_NEXT(name.data(), i, n, c);
    if (std::string why = refused(c); !why.empty()) return "the name holds " + why;
    const auto type = static_cast<UCharCategory>(u_charType(c));
    const bool mark = type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
    // Counts marks in a row; any other character starts again at 0. With kMostMarks at 3, a letter
    // followed by four marks is refused at the fourth.
    marks = mark ? marks + 1 : 0;
    if (marks > kMostMarks)
      return "the name puts more than " + std::to_string(kMostMarks) + " combining marks on one character";
    if (!mark && !u_isUWhiteSpace(c)) visible = true;
    if (chars == 0) first = c;
    last = c;
    ++chars;
  }
  if (chars > kMostNameChars) return "the name is longer than " + std::to_string(kMostNameChars) + " characters";
  if (!visible) return "the name has nothing visible";
  // `first` and `last` are set by now, since an empty name returned early. Spaces inside the name
  // pass.
  if (u_isUWhiteSpace(first) || u_isUWhiteSpace(last)) return "the name starts or ends with a space";
  // For example, "e" followed by U+0301 composes to U+00E9, so the strings differ and the name is
  // refused.
  if (normalName(name) != name) return "the name is not in Unicode's composed form (NFC)";
  return "";
}

}  // namespace deepfall
