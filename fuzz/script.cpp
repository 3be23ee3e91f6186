// The script reader: any text is a script or one line naming the line that is wrong.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "app/driver/Script.h"
#include "scenes/GameRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const df::GameRegistry registry = deepfall::gameRegistry();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  deepfall::Script script;
  std::string error = deepfall::Script::parse(text, registry, script);
  requireOneLine(error, "a script error");
  if (error.empty()) {
    // What is kept goes into the trace: labels and names are text.
    for (const deepfall::ScriptCommand& c : script.commands()) {
      require(df::safetext::isUtf8(c.name) && df::safetext::isUtf8(c.value), "a kept name or value is not UTF-8");
      require(c.time >= 0, "a command before the start");
    }
  }
  return 0;
}
