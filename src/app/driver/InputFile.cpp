/*
 * Reads standard input or a file into one string, assigning a file's text to `out` only once it
 * was read whole.
 */
#include "app/driver/InputFile.h"

#include <iostream>
#include <iterator>

#include "platform/storage/StoredFile.h"

namespace deepfall {

std::string readInputFile(const std::string& path, std::string& out) {
  if (path == "-") {
    out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return std::cin.bad() ? "cannot read standard input" : "";
  }
  using Status = df::storedfile::ReadResult::Status;
  df::storedfile::ReadResult read = df::storedfile::readWhole(path);
  // A missing file gets its wording here; other failures keep the reader's own.
  if (read.status == Status::missing) return "does not exist";
  if (read.status != Status::ok) return read.problem;
  out = std::move(read.content);
  return "";
}

}  // namespace deepfall
