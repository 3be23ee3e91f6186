#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deepfall {

// Every command of the game and of its server takes an option's value both as `--name value` and
// as `--name=value`: this splits each `--name=value` into two arguments. `flags` are the command's
// options that take no value; `--flag=...` for one of them is refused. Returns "" or the one line
// that names the fault.
std::string splitOptionValues(std::vector<std::string>& args, const std::vector<std::string_view>& flags);

}  // namespace deepfall
