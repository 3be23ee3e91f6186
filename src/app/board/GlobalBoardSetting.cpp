/*
 * Works out the board setting for this launch: the stored JSON file first, then the command line's
 * changes laid over it. The changes are checked on a copy, and the file and the caller's result
 * are written only once all have passed, so one bad option leaves the stored setting untouched.
 */
#include "app/board/GlobalBoardSetting.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/board/HttpClient.h"
#include "app/board/PlayerName.h"
#include "platform/storage/StoredFile.h"

namespace deepfall {

namespace {
// Drops parse()'s message and allows plain http, so it is of use only for a URL that has already
// been accepted.
ServerAddress address(const std::string& url) {
  ServerAddress a;
  ServerAddress::parse(url, a, true);
  return a;
}
}  // namespace

std::string GlobalBoardSetting::resolve(const std::string& prefsFile, const Change& change, GlobalBoardSetting& out) {
  const std::optional<std::string>& urlOption = change.url;
  const std::optional<std::string>& nameOption = change.name;
  const std::string file = settingFile(prefsFile);
  GlobalBoardSetting stored;
  // A file that cannot be read leaves the defaults, and a key of the wrong type is passed over on
  // its own.
  df::storedfile::ReadResult read = df::storedfile::readWhole(file);
  if (read.status == df::storedfile::ReadResult::Status::ok) {
    nlohmann::json doc;
    if (!df::storedfile::parseJson(read.content, doc).empty() || !doc.is_object())
      return "the board setting " + file + " is not a JSON object; mend or remove it";
    if (doc.contains("url") && doc["url"].is_string()) stored.url = doc["url"].get<std::string>();
    if (doc.contains("name") && doc["name"].is_string()) stored.name = doc["name"].get<std::string>();
    if (doc.contains("ca") && doc["ca"].is_string()) stored.ca = doc["ca"].get<std::string>();
    if (doc.contains("plainHttp") && doc["plainHttp"].is_boolean()) stored.plainHttp = doc["plainHttp"].get<bool>();
  }
  GlobalBoardSetting wanted = stored;
  if (urlOption) {
    if (*urlOption == "off") {
      wanted.url.reset();
    } else {
      ServerAddress address;
      if (std::string problem = ServerAddress::parse(*urlOption, address, change.allowPlainHttp); !problem.empty())
        return "--leaderboard " + problem;
      wanted.url = *urlOption;
    }
    wanted.plainHttp = change.allowPlainHttp && wanted.url && !address(*wanted.url).loopback();
  } else if (change.allowPlainHttp) {
    return "--allow-plain-http goes with the --leaderboard URL it allows";
  }
  if (change.ca) {
    if (*change.ca == "off") {
      wanted.ca.reset();
    } else {
      df::storedfile::ReadResult pem = df::storedfile::readWhole(*change.ca);
      if (pem.status != df::storedfile::ReadResult::Status::ok) return "--board-ca " + *change.ca + ": " + pem.problem;
      if (pem.content.find("-----BEGIN CERTIFICATE-----") == std::string::npos)
        return "--board-ca " + *change.ca + ": not a PEM certificate";
      std::error_code ec;
      std::filesystem::path absolute = std::filesystem::absolute(*change.ca, ec);
      // Kept as an absolute path, so that a launch from another folder still finds the file; only
      // the path is stored, not the certificate.
      wanted.ca = ec ? *change.ca : absolute.string();
    }
  }
  if (nameOption) {
    std::string name = normalName(*nameOption);
    if (std::string problem = nameProblem(name); !problem.empty()) return "--player-name: " + problem;
    wanted.name = name;
  }
  // A launch that changes nothing writes nothing.
  if (wanted.url != stored.url || wanted.name != stored.name || wanted.ca != stored.ca ||
      wanted.plainHttp != stored.plainHttp) {
    nlohmann::json doc = {{"name", wanted.name}};
    if (wanted.url) doc["url"] = *wanted.url;
    if (wanted.ca) doc["ca"] = *wanted.ca;
    if (wanted.plainHttp) doc["plainHttp"] = true;
    if (std::string problem = df::storedfile::writeAtomically(file, doc.dump(2) + "\n"); !problem.empty())
      return "cannot store the board setting in " + file + ": " + problem;
  }
  out = wanted;
  return "";
}

}  // namespace deepfall
