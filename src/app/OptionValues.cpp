/*
 * Rewrites an argument list so that later parsing meets one form of option; the new list is built
 * aside and replaces `args` only when no flag was refused.
 */
#include "app/OptionValues.h"

#include "platform/core/SafeText.h"

namespace deepfall {

std::string splitOptionValues(std::vector<std::string>& args, const std::vector<std::string_view>& flags) {
  std::vector<std::string> apart;
  apart.reserve(args.size());
  for (const std::string& a : args) {
    // The first '=' splits, so `--a=b=c` becomes `--a` and `b=c`.
    std::size_t eq = a.find('=');
    if (a.rfind("--", 0) != 0 || eq == std::string::npos) {
      apart.push_back(a);
      continue;
    }
    std::string name = a.substr(0, eq);
    for (std::string_view flag : flags)
      if (name == flag) return name + " takes no value (given \"" + df::safetext::printable(a.substr(eq + 1)) + "\")";
    apart.push_back(std::move(name));
    apart.push_back(a.substr(eq + 1));
  }
  args = std::move(apart);
  return "";
}

}  // namespace deepfall
