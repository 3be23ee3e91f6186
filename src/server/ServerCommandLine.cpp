/*
 * Turns the server's file, environment and command line settings into one ServerCommandLine. A
 * single table, settings(), ties each option name to a function that checks a value and stores it,
 * so the three sources share the same names and limits. parseServerCommandLine applies the sources
 * from weakest to strongest, and a later one overwrites what an earlier one stored. Errors travel
 * as strings: an empty one means success, and the first other one ends the parse, leaving in place
 * whatever was stored before it.
 */
#include "server/ServerCommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "app/OptionValues.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace deepfall::server {

namespace {

constexpr std::string_view kEnvironmentPrefix = "DEEPFALL_SERVER_";
// A configuration file is a page of settings, not a database.
constexpr std::size_t kMostConfigBytes = 64 * 1024;

// True when all of `text` is one decimal number within the limits. from_chars takes no leading
// space or plus sign and reports overflow through `ec`; the test on `end` refuses "80x", where
// reading stops at the x. `out` may be written even when the answer is false, so use it only after
// true.
bool whole(const std::string& text, long long least, long long most, long long& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= least && out <= most;
}

// Only these lower-case spellings count; "YES" gives nullopt, which the callers turn into an
// error.
std::optional<bool> yesNo(const std::string& v) {
  if (v == "yes" || v == "true" || v == "on" || v == "1") return true;
  if (v == "no" || v == "false" || v == "off" || v == "0") return false;
  return std::nullopt;
}

// One setting: how many values it takes (0: a switch on the command line, yes/no elsewhere) and
// how it is applied. Returns "" or what is wrong with the value.
struct Setting {
  // False for a switch, to which the command line gives the value "yes" by itself.
  bool valued;
  std::function<std::string(const std::string& value, ServerCommandLine& out)> apply;
};

// Leaves `out` alone when the value is refused, so an earlier setting stands. The cast loses
// nothing as long as `most` fits an int, which holds for every entry in the table.
std::string number(const std::string& v, long long least, long long most, const char* unit, int& out) {
  long long n = 0;
  if (!whole(v, least, most, n))
    return "\"" + v + "\": give " + std::to_string(least) + " to " + std::to_string(most) + unit;
  out = static_cast<int>(n);
  return "";
}

// Built on the first call and shared from then on. A name here is at once the option without its
// dashes and the name in the file; the environment's spelling is converted to it.
const std::map<std::string, Setting>& settings() {
  using C = ServerCommandLine;
  static const std::map<std::string, Setting> table = {
      {"listen",
       {true,
        [](const std::string& v, C& out) -> std::string {
          // The last colon parts the port from the address, so an IPv6 address may hold colons of
          // its own: "[::1]:8080" gives "[::1]" and 8080, and the brackets then go, leaving "::1".
          // Port 0 is accepted.
          std::size_t colon = v.rfind(':');
          long long n = 0;
          if (colon == std::string::npos || colon == 0 || !whole(v.substr(colon + 1), 0, 65535, n))
            return "\"" + v + "\": give ADDRESS:PORT, such as 127.0.0.1:8080";
          out.config.host = v.substr(0, colon);
          if (out.config.host.size() > 2 && out.config.host.front() == '[' && out.config.host.back() == ']')
            out.config.host = out.config.host.substr(1, out.config.host.size() - 2);
          out.config.port = static_cast<int>(n);
          return "";
        }}},
      {"db",
       {true,
        [](const std::string& v, C& out) -> std::string {
          out.db = v;
          return "";
        }}},
      {"web",
       {true,
        [](const std::string& v, C& out) -> std::string {
          std::error_code ec;
          // With an error code given, this call reports an unreadable or missing path as false
          // instead of throwing.
          if (!std::filesystem::is_regular_file(std::filesystem::path(v) / "index.html", ec))
            return "\"" + v + "\": no index.html there (give the web build's page folder, build/web/page)";
          out.config.webFolder = v;
          return "";
        }}},
      {"workers", {true, [](const std::string& v, C& out) { return number(v, 1, 256, "", out.config.workers); }}},
      {"http-threads",
       {true, [](const std::string& v, C& out) { return number(v, 1, 256, "", out.config.httpThreads); }}},
      {"max-replay",
       {true,
        [](const std::string& v, C& out) -> std::string {
          int n = 0;
          // number() fills an int, while the setting is a size_t, so the value passes through `n`.
          // The upper limit, 1 << 30, still fits an int.
          std::string e = number(v, 1024, 1 << 30, " bytes", n);
          if (e.empty()) out.config.maxReplayBytes = static_cast<std::size_t>(n);
          return e;
        }}},
      {"submit-rate",
       {true,
        [](const std::string& v, C& out) -> std::string {
          int n = 0;
          std::string e = number(v, 0, 1000000, " a minute", n);
          // Bursts of a third of a minute's allowance, at least one request.
          if (e.empty()) out.config.submits = {double(n), std::max(1.0, n / 3.0)};
          return e;
        }}},
      {"read-rate",
       {true,
        [](const std::string& v, C& out) -> std::string {
          int n = 0;
          std::string e = number(v, 0, 1000000, " a minute", n);
          // 1200 a minute allows bursts of 400. A rate of 2 would come to 0.67, which the floor
          // lifts to 1; a rate of 0 also gets a burst of 1.
          if (e.empty()) out.config.reads = {double(n), std::max(1.0, n / 3.0)};
          return e;
        }}},
      {"lease",
       {true, [](const std::string& v, C& out) { return number(v, 1, 86400, " seconds", out.config.leaseSeconds); }}},
      {"keep-rejected",
       {true, [](const std::string& v, C& out) { return number(v, 1, 3650, " days", out.config.keepRejectedDays); }}},
      {"header-timeout",
       {true,
        [](const std::string& v, C& out) { return number(v, 1, 300, " seconds", out.config.headerTimeoutSeconds); }}},
      {"body-timeout",
       {true,
        [](const std::string& v, C& out) { return number(v, 1, 3600, " seconds", out.config.bodyTimeoutSeconds); }}},
      {"max-connections",
       {true, [](const std::string& v, C& out) { return number(v, 16, 1000000, "", out.config.maxConnections); }}},
      {"trust-proxy",
       {false,
        [](const std::string& v, C& out) -> std::string {
          std::optional<bool> on = yesNo(v);
          if (!on) return "\"" + v + "\": give yes or no";
          out.config.trustProxy = *on;
          return "";
        }}},
      {"access-log",
       {true,
        [](const std::string& v, C& out) -> std::string {
          std::optional<bool> on = yesNo(v);
          if (!on) return "\"" + v + "\": give yes or no";
          out.config.accessLog = *on;
          return "";
        }}},
  };
  return table;
}

// isspace is undefined for negative values, hence the unsigned char. Text of spaces alone is
// emptied by the first erase, and the second then has nothing to do.
std::string trimmed(std::string s) {
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), space));
  s.erase(std::find_if_not(s.rbegin(), s.rend(), space).base(), s.end());
  return s;
}

// Serves the file and the environment; `where` opens the message so that the operator can find the
// value. The command line looks its options up itself, because it must know whether one takes a
// value before it has the value.
std::string apply(const std::string& name, const std::string& value, const std::string& where, ServerCommandLine& out) {
  auto it = settings().find(name);
  if (it == settings().end())
    return where + ": no setting is called \"" + name + "\" (deepfall-server --help lists them)";
  if (std::string e = it->second.apply(value, out); !e.empty()) return where + " " + e;
  return "";
}

std::string readConfig(const std::string& file, ServerCommandLine& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read the configuration " + file;
  // One byte more than the limit is asked for, so an oversized file shows itself without being
  // read whole: 65536 bytes pass, 65537 do not.
  std::string text(kMostConfigBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMostConfigBytes)
    return "the configuration " + file + " is over " + std::to_string(kMostConfigBytes) + " bytes";
  std::istringstream lines(text);
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    // A # starts a comment wherever it stands, and there is no quoting, so a value cannot contain
    // one. Trimming also drops the carriage return that getline leaves from files with Windows
    // line ends.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const std::string where = file + " line " + std::to_string(n);
    // The first = divides the line; later ones belong to the value.
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) return where + ": give NAME = VALUE";
    std::string name = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
    if (value.empty()) return where + ": " + name + " needs a value";
    // Checked before apply() so that the message names the line alone, without the setting's name
    // added to the place.
    if (!settings().count(name))
      return where + ": no setting is called \"" + name + "\" (deepfall-server --help lists them)";
    if (std::string e = apply(name, value, where + ": " + name, out); !e.empty()) return e;
  }
  return "";
}

}  // namespace

// Names and defaults are plain text here, apart from settings() and the defaults in
// ServerCommandLine, so a change to either needs one in this text too.
const char* serverHelpText() {
  return "deepfall-server: the global board of Deepfall; every run counts once its replay has played again\n"
         "\n"
         "  deepfall-server [--config FILE] [OPTION...]      serves the board\n"
         "  deepfall-server backup FILE [--config FILE] [--db PATH]\n"
         "                                                   copies a SQLite board, while it serves, to FILE\n"
         "  deepfall-server admin [--db ...] top [N] | remove RUN | ban PLAYER | unban PLAYER\n"
         "\n"
         "  --config FILE       settings, one NAME = VALUE a line, NAME an option below without its dashes\n"
         "  --listen ADDR:PORT  where to listen (127.0.0.1:8080); put a proxy that terminates TLS in front\n"
         "  --db PATH           a SQLite file, made when missing (deepfall-board.sqlite)\n"
         "  --db postgresql://USER@HOST/DB  a PostgreSQL database that several servers may share\n"
         "  --web DIR           serves the browser game from DIR (build/web/page) at /, the board's page at /board\n"
         "  --workers N         runs verified at once (one per core)\n"
         "  --http-threads N    requests answered at once (16); slow clients take none of them\n"
         "  --max-replay BYTES  largest replay accepted (2097152)\n"
         "  --submit-rate N     submissions per minute per client, 0 for no limit (30, bursts of 10)\n"
         "  --read-rate N       reads per minute per client, 0 for no limit (1200, bursts of 400)\n"
         "  --lease S           seconds before another instance takes over a run being verified (60); a worker\n"
         "                      renews its lease every third of it while it plays the run\n"
         "  --keep-rejected DAYS  days a rejected run's replay is kept for an operator, then deleted (7)\n"
         "  --header-timeout S  seconds for a request's head to arrive, else the connection closes (5)\n"
         "  --body-timeout S    seconds for its body to follow (30)\n"
         "  --max-connections N connections open at once; more wait in the listen backlog (4096)\n"
         "  --trust-proxy       count clients by the proxy's X-Forwarded-For, not by the connection\n"
         "  --access-log yes|no a line per request on standard error (yes)\n"
         "  --version, --help\n"
         "\n"
         "Each option may also be set by the environment, DEEPFALL_SERVER_ and its name in capitals\n"
         "(DEEPFALL_SERVER_HTTP_THREADS=32, DEEPFALL_SERVER_CONFIG=FILE); the command line wins over the\n"
         "environment, which wins over the file. Every option takes its value as --option VALUE or as\n"
         "--option=VALUE.\n";
}

// The names keep their prefix, which parseServerCommandLine cuts off. Should a name occur twice,
// emplace keeps the first. An entry without = is passed over.
std::map<std::string, std::string> serverEnvironment() {
  std::map<std::string, std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    std::size_t equals = entry.find('=');
    if (entry.starts_with(kEnvironmentPrefix) && equals != std::string_view::npos)
      out.emplace(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return out;
}

std::string parseServerCommandLine(const std::vector<std::string>& given, ServerCommandLine& out,
                                   const std::map<std::string, std::string>& environment) {
  // hardware_concurrency may answer 0 when it cannot tell, and at least one worker is needed. This
  // is set before any source is read, so that each of them can override it.
  out.config.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> args = given;
  if (std::string e = splitOptionValues(args, {"--help", "--version", "--trust-proxy"}); !e.empty()) return e;
  // "backup" counts only as the first word. It and its file are taken out, because the loops below
  // would refuse a bare word as an unknown option.
  if (!args.empty() && args[0] == "backup") {
    if (args.size() < 2 || args[1].empty() || args[1].starts_with("--"))
      return "backup needs the file to write: deepfall-server backup FILE";
    out.command = ServerCommandLine::Command::Backup;
    out.backupTo = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }

  // The file first, the environment over it, the command line over both.
  std::string config;
  if (auto it = environment.find(std::string(kEnvironmentPrefix) + "CONFIG"); it != environment.end())
    config = it->second;
  // The file must be known before any option is applied, so --config is looked for in a pass of
  // its own. It replaces the environment's choice, and the last one given wins.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--config") continue;
    if (i + 1 >= args.size() || args[i + 1].empty()) return "--config needs a file";
    config = args[i + 1];
  }
  if (!config.empty())
    if (std::string e = readConfig(config, out); !e.empty()) return e;

  for (const auto& [variable, value] : environment) {
    // Each key must begin with the prefix, as those from serverEnvironment() do: the cut goes by
    // length alone, and substr throws on a shorter key.
    std::string name = variable.substr(kEnvironmentPrefix.size());
    if (name == "CONFIG") continue;
    // HTTP_THREADS becomes http-threads. A variable with the prefix that matches no setting is an
    // error, so a misspelt one stops the parse.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return c == '_' ? '-' : static_cast<char>(std::tolower(c)); });
    if (std::string e = apply(name, value, variable, out); !e.empty()) return e;
  }

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    // Help and version are only noted. Parsing goes on, and a later wrong option still returns an
    // error.
    if (a == "--help") {
      out.help = true;
      continue;
    }
    if (a == "--version") {
      out.version = true;
      continue;
    }
    std::optional<std::string> value;
    // Its file has been read already; the step skips the name so that it is not taken for an
    // option.
    if (a == "--config") {
      if (!value) ++i;
      continue;
    }
    auto it = a.starts_with("--") ? settings().find(a.substr(2)) : settings().end();
    if (it == settings().end()) return "unknown option \"" + a + "\" (deepfall-server --help lists them)";
    if (!it->second.valued && !value) value = "yes";  // a switch
    if (!value) {
      // An empty value is refused here just as in the file. Otherwise the next argument is taken
      // as it stands, even when it begins with dashes.
      if (i + 1 >= args.size() || args[i + 1].empty()) return a + " needs a value";
      value = args[++i];
    }
    if (std::string e = it->second.apply(*value, out); !e.empty()) return a + " " + e;
  }
  return "";
}

}  // namespace deepfall::server
