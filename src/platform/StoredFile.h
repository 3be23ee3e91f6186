#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace df {

// Small files the services keep on disk (preferences, the local leaderboard): read whole,
// written atomically, and moved aside when they turn out to be damaged.
namespace storedfile {

struct ReadResult {
  enum class Status { ok, missing, unreadable };
  Status status = Status::missing;
  std::string content;  // the whole file when ok
  std::string problem;  // why it could not be read when unreadable
};

ReadResult readWhole(const std::string& path);

// Parses the file's text into `out`. Returns an empty text on success, otherwise where and why
// it is not JSON, in plain ASCII so that it can go into a log line.
std::string parseJson(const std::string& text, nlohmann::json& out);

// Writes `content` to `path.tmp` in the same folder (created when missing), flushes it to disk
// and renames it over `path`, so a crash leaves either the old or the new content.
// Returns an empty text on success, otherwise what went wrong; the old file is then untouched.
std::string writeAtomically(const std::string& path, const std::string& content);

// Moves a damaged file to `path.damaged`, or `path.damaged.1`, `.2`, ... when earlier copies
// exist (they are never overwritten). Returns where it went, or nothing with `problem` set.
std::optional<std::string> moveAside(const std::string& path, std::string& problem);

}  // namespace storedfile
}  // namespace df
