/*
 * Turns a font family name into the path of a font file by asking fontconfig for its nearest
 * match. The name becomes a pattern, which is restricted to scalable fonts, completed from the
 * configuration and then matched. The unique_ptrs release the fontconfig objects on every return.
 */
#include "platform/sdl/SystemFont.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace df {

std::string findSystemFont(const std::string& family, std::string& error) {
  error.clear();
  std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), FcConfigDestroy);
  if (!config) {
    error = "fontconfig cannot load its configuration";
    return "";
  }
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> wanted(
      FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str())), FcPatternDestroy);
  if (!wanted) {
    error = "fontconfig cannot read the font name \"" + family + "\"";
    return "";
  }
  // Only outline fonts scale to every size the game asks for.
  FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
  // Both substitutions must come before the match: they add the configured aliases and fill in
  // what the name left unsaid.
  FcConfigSubstitute(config.get(), wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> found(FcFontMatch(config.get(), wanted.get(), &result),
                                                                FcPatternDestroy);
  FcChar8* file = nullptr;
  if (!found || FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || !file) {
    error = "no font on this system matches \"" + family + "\"";
    return "";
  }
  // The path belongs to `found`, so it is copied into the returned string before the pattern is
  // destroyed.
  return reinterpret_cast<const char*>(file);
}

}  // namespace df
