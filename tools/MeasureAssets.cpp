// Writes the sizes and lengths of the game's pictures and sounds as C++, so that a headless run can
// name them without painting or synthesising any (see Resources::knowAhead).

#include <cstdio>
#include <string>

#include "art/AssetRecipes.h"
#include "platform/services/Resources.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: deepfall_measure_assets OUT.cpp\n");
    return 2;
  }
  df::Resources res;
  deepfall::registerAssetRecipes(res);
  std::string out =
      "// Made by deepfall_measure_assets from the game's art and sound; do not edit.\n"
      "#include \"scenes/MeasuredAssets.h\"\n\nnamespace deepfall {\n\nnamespace {\n\n"
      "constexpr df::SpriteFacts kSprites[] = {\n";
  char line[256];
  for (const df::SpriteFacts& f : res.spriteFacts()) {
    std::snprintf(line, sizeof line, "    {\"%.*s\", %d, %d, %af},\n", static_cast<int>(f.name.size()), f.name.data(),
                  f.width, f.height, static_cast<double>(f.pixelsPerUnit));
    out += line;
  }
  out += "};\n\nconstexpr df::ClipFacts kClips[] = {\n";
  for (const df::ClipFacts& f : res.clipFacts()) {
    std::snprintf(line, sizeof line, "    {\"%.*s\", %d, %d},\n", static_cast<int>(f.name.size()), f.name.data(),
                  f.sampleRate, f.frames);
    out += line;
  }
  out +=
      "};\n\n}  // namespace\n\n"
      "std::span<const df::SpriteFacts> measuredSprites() { return kSprites; }\n"
      "std::span<const df::ClipFacts> measuredClips() { return kClips; }\n\n}  // namespace deepfall\n";
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "deepfall_measure_assets: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
