#include "platform/storage/StoredFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/core/SafeText.h"
#include "platform/storage/FileLock.h"

namespace df::storedfile {

namespace {

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// What a path that is not a plain file is, for "is a folder" and the like.
std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

// Writes every byte, retrying short writes and interruptions.
bool writeAll(int fd, const std::string& content) {
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Where nesting first goes deeper than kMaxDepth, or npos. Brackets inside strings do not count.
std::size_t tooDeepAt(const std::string& text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

// The library's message without its error number, in plain ASCII and not too long: it quotes
// what was read, which may be any bytes.
std::string plainMessage(const std::string& what) {
  std::size_t start = what.find("] ");
  std::string message = start == std::string::npos ? what : what.substr(start + 2);
  for (char& c : message)
    if (static_cast<unsigned char>(c) >= 0x7f || static_cast<unsigned char>(c) < 0x20) c = '?';
  constexpr std::size_t kLongest = 160;
  if (message.size() > kLongest) message = message.substr(0, kLongest) + "...";
  return message;
}

}  // namespace

ReadResult readWhole(const std::string& path) {
  ReadResult result;
  auto fail = [&](ReadResult::Status status, std::string problem) {
    result.status = status;
    result.problem = std::move(problem);
    result.content.clear();
    return result;
  };
  // Looked at before it is opened: opening a named pipe would wait for a writer, a device may
  // do anything.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return result;
    return fail(ReadResult::Status::unreadable, "cannot be opened: " + errnoText(errno));
  }
  if (!S_ISREG(info.st_mode)) return fail(ReadResult::Status::notAFile, kindOf(info.st_mode));

  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return result;
    return fail(ReadResult::Status::unreadable, "cannot be opened: " + errnoText(errno));
  }
  // It may have been swapped for something else in between.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(ReadResult::Status::notAFile, kindOf(info.st_mode));
  }
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return fail(ReadResult::Status::unreadable, "cannot be read: " + errnoText(err));
    }
    if (n == 0) break;
    result.content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  result.status = ReadResult::Status::ok;
  return result;
}

std::string parseJson(const std::string& text, nlohmann::json& out) {
  if (std::size_t at = tooDeepAt(text); at != std::string::npos)
    return "not a store: nested deeper than " + std::to_string(kMaxDepth) + " levels at byte " + std::to_string(at + 1);
  out = nlohmann::json::parse(text, nullptr, false);
  if (!out.is_discarded()) return {};
  // Syntax errors, numbers too large for a double, bad UTF-8: each means the file is damaged. The
  // reader says which without throwing (the browser build catches no exceptions).
  struct Complaint : nlohmann::json::json_sax_t {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) override {
      message = error.what();
      return false;
    }
    std::string message;
  } complaint;
  nlohmann::json::sax_parse(text, &complaint);
  return "not JSON: " + plainMessage(complaint.message);
}

std::string excerpt(const nlohmann::json& value) {
  if (value.is_object()) return "an object";
  if (value.is_array()) return "an array";
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return safetext::printable(text, 40);
}

std::string followLinks(const std::string& path) {
  std::filesystem::path at(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)) || ec) break;
    std::filesystem::path target = std::filesystem::read_symlink(at, ec);
    if (ec) break;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return at.string();
}

namespace {
std::string writeWithMode(const std::string& given, const std::string& content, int mode, FileLock* lock);
}

std::string writeAtomically(const std::string& given, const std::string& content, FileLock* lock) {
  return writeWithMode(given, content, -1, lock);
}

std::string writeSecretAtomically(const std::string& given, const std::string& content) {
  return writeWithMode(given, content, 0600, nullptr);
}

namespace {

// `mode` -1: the old file's permissions, or 0644 for a first one.
std::string writeWithMode(const std::string& given, const std::string& content, int mode, FileLock* lock) {
  const std::string path = followLinks(given);
  std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create folder " + folder.string() + ": " + ec.message();
  }

  // A name of its own for every write: two writers never rename each other's half-written file.
  std::string temporary = path + ".tmp.XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return "cannot create a temporary file next to " + path + ": " + errnoText(errno);
  // The new file keeps the old one's permissions unless it is a secret; a first one is readable
  // by all like any data file.
  struct stat old;
  if (mode < 0) mode = ::stat(path.c_str(), &old) == 0 ? static_cast<int>(old.st_mode & 07777) : 0644;
  ::fchmod(fd, static_cast<mode_t>(mode));
  if (!writeAll(fd, content) || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return "cannot write " + temporary + ": " + errnoText(err);
  }
  if (lock) lock->newFile(fd);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temporary.c_str());
    if (lock) lock->replaced(false);
    return "cannot write " + temporary + ": " + errnoText(err);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temporary.c_str());
    if (lock) lock->replaced(false);
    return "cannot replace " + path + ": " + errnoText(err);
  }
  if (lock) lock->replaced(true);
  // Make the rename itself durable; a failure here leaves a valid file either way.
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace

std::optional<std::string> moveAside(const std::string& given, std::string& problem) {
  const std::string path = followLinks(given);
  std::string destination = path + ".damaged";
  for (int n = 1; exists(destination); ++n) destination = path + ".damaged." + std::to_string(n);
  if (std::rename(path.c_str(), destination.c_str()) != 0) {
    problem = "cannot move it to " + destination + ": " + errnoText(errno);
    return std::nullopt;
  }
  return destination;
}

}  // namespace df::storedfile
