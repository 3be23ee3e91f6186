#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace df {

class FileLock;

// Small files the services keep on disk (preferences, the local leaderboard, recorded level data):
// read whole, written atomically, and moved aside when their content turns out to be damaged.
namespace storedfile {

struct ReadResult {
  // `notAFile`: a folder, device or named pipe; `unreadable`: a file that cannot be opened or read.
  // Neither is the store's to move aside: only a file whose content is wrong is.
  enum class Status { ok, missing, notAFile, unreadable };
  Status status = Status::missing;
  std::string content;  // the whole file when ok
  std::string problem;  // why it could not be read otherwise ("is a folder", "cannot be opened: ...")
};

// Reads the whole file `path` (following links). Never blocks: a named pipe or a device is not
// opened at all, only reported.
ReadResult readWhole(const std::string& path);

// The deepest nesting a stored file may have; a store is flat, so this is generous.
inline constexpr int kMaxDepth = 64;

// Parses the file's text into `out`. Returns an empty text on success, otherwise where and why
// it is not a readable JSON document (any failure of the JSON library counts, as does nesting
// deeper than kMaxDepth), in one short line of plain ASCII fit for a log line.
std::string parseJson(const std::string& text, nlohmann::json& out);

// A short excerpt of a parsed value for a message: numbers, strings and the like as written (cut
// off after a few dozen characters), objects and arrays by their kind only.
std::string excerpt(const nlohmann::json& value);

// `path` with symbolic links followed to the file they finally name (up to 40 of them), so that
// a linked store is written through to its target. A path that is not a link comes back as is.
std::string followLinks(const std::string& path);

// Writes `content` to a temporary file of its own next to `path`'s target (the folder is created
// when missing; a link is followed), flushes it to disk and renames it over the target, so a crash
// leaves either the old or the new content, and two writers never share a temporary file.
// Returns an empty text on success, otherwise what went wrong; the old file is then untouched.
// With `lock` (held on the old file), the new file is locked before it takes the old one's name.
std::string writeAtomically(const std::string& path, const std::string& content, FileLock* lock = nullptr);
// The same, for a secret: the file is readable by its owner only (0600), whatever the old one was.
std::string writeSecretAtomically(const std::string& path, const std::string& content);

// Moves a damaged file (a link's target) to `path.damaged`, or `path.damaged.1`, `.2`, ... when
// earlier copies exist (they are never overwritten). Returns where it went, or nothing with
// `problem` set.
std::optional<std::string> moveAside(const std::string& path, std::string& problem);

}  // namespace storedfile
}  // namespace df
