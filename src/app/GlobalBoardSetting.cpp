/*
 * Merges the stored board setting with the command line's values: reads the file, lays the checked
 * options over it and writes it back only if something changed. The result is handed out at the
 * very end, so an error return leaves the caller's setting as it was.
 */
#include "app/GlobalBoardSetting.h"

#include <nlohmann/json.hpp>

#include "app/HttpClient.h"
#include "app/PlayerName.h"
#include "platform/StoredFile.h"

namespace deepfall {

std::string GlobalBoardSetting::resolve(const std::string& prefsFile, const std::optional<std::string>& urlOption,
                                        const std::optional<std::string>& nameOption, GlobalBoardSetting& out) {
  const std::string file = settingFile(prefsFile);
  GlobalBoardSetting stored;
  df::storedfile::ReadResult read = df::storedfile::readWhole(file);
  if (read.status == df::storedfile::ReadResult::Status::ok) {
    nlohmann::json doc;
    // Stopping here keeps a damaged file from being overwritten with defaults.
    if (!df::storedfile::parseJson(read.content, doc).empty() || !doc.is_object())
      return "the board setting " + file + " is not a JSON object; mend or remove it";
    if (doc.contains("url") && doc["url"].is_string()) stored.url = doc["url"].get<std::string>();
    if (doc.contains("name") && doc["name"].is_string()) stored.name = doc["name"].get<std::string>();
  }
  GlobalBoardSetting wanted = stored;
  if (urlOption) {
    if (*urlOption == "off") {
      wanted.url.reset();
    } else {
      ServerAddress address;
      // Parsed only as a check; the URL is stored as it was typed.
      if (std::string problem = ServerAddress::parse(*urlOption, address); !problem.empty())
        return "--leaderboard " + problem;
      wanted.url = *urlOption;
    }
  }
  if (nameOption) {
    if (std::string problem = nameProblem(*nameOption); !problem.empty()) return "--player-name: " + problem;
    wanted.name = *nameOption;
  }
  if (wanted.url != stored.url || wanted.name != stored.name) {
    nlohmann::json doc = {{"name", wanted.name}};
    // After "off" the key is left out, which the next read takes as no server.
    if (wanted.url) doc["url"] = *wanted.url;
    if (std::string problem = df::storedfile::writeAtomically(file, doc.dump(2) + "\n"); !problem.empty())
      return "cannot store the board setting in " + file + ": " + problem;
  }
  out = wanted;
  return "";
}

}  // namespace deepfall
