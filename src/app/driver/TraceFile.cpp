/*
 * Owns the trace's output stream from open to destruction, buffering its lines and reporting write
 * errors in finish.
 */
#include "app/driver/TraceFile.h"

#include <cerrno>
#include <system_error>

#include "platform/core/SafeText.h"

namespace deepfall {

namespace {
std::string named(const std::string& path) { return "--trace \"" + df::safetext::printable(path) + "\""; }
}  // namespace

TraceFile::~TraceFile() {
  // Standard output belongs to the whole process, so it is flushed but not closed.
  if (file_ && file_ != stdout)
    std::fclose(file_);
  else if (file_)
    std::fflush(file_);
}

std::string TraceFile::open(const std::string& path) {
  path_ = path;
  file_ = path == "-" ? stdout : std::fopen(path.c_str(), "w");
  if (!file_) return named(path) + ": cannot open the file for writing";
  // Must come before the first write; lines then wait in a 65536-byte buffer until it fills or is
  // flushed.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  return "";
}

std::function<void(const std::string& line)> TraceFile::sink() const {
  // Copies the stream pointer, so take the sink after open.
  return [f = file_](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
  };
}

void TraceFile::flush() {
  if (file_) std::fflush(file_);
}

std::string TraceFile::finish() {
  // A trace that did not reach its file is a failed run (a full disk, a closed output).
  if (!file_) return "";
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  const int err = errno;
  // ferror also catches an earlier failed write when this flush succeeds; the reason may then be
  // missing.
  if (flushed && !std::ferror(file_)) return "";
  std::string problem = named(path_) + ": cannot write the trace";
  if (err != 0) problem += " (" + std::error_code(err, std::generic_category()).message() + ")";
  return problem;
}

}  // namespace deepfall
