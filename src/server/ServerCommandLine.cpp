#include "server/ServerCommandLine.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <thread>

#include "app/OptionValues.h"

namespace deepfall::server {

namespace {

bool whole(const std::string& text, long long least, long long most, long long& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= least && out <= most;
}

}  // namespace

const char* serverHelpText() {
  return "deepfall-server: the global board of Deepfall; every run counts once its replay has played again\n"
         "\n"
         "  deepfall-server [--listen ADDR:PORT] [--db PATH|postgresql://...] [--workers N] [--http-threads N]\n"
         "                  [--max-replay BYTES] [--submit-rate N] [--read-rate N] [--lease S] [--keep-rejected DAYS]\n"
         "                  [--trust-proxy] [--web DIR]\n"
         "  deepfall-server admin [--db ...] top [N] | remove RUN | ban PLAYER | unban PLAYER\n"
         "\n"
         "  --listen ADDR:PORT  where to listen (127.0.0.1:8080); put a proxy that terminates TLS in front\n"
         "  --db PATH           a SQLite file, made when missing (deepfall-board.sqlite)\n"
         "  --db postgresql://USER@HOST/DB  a PostgreSQL database that several servers may share\n"
         "  --web DIR           serves the browser game from DIR (build/web/page) at /, the board's page at /board\n"
         "  --workers N         runs verified at once (one per core)\n"
         "  --http-threads N    requests answered at once (8)\n"
         "  --max-replay BYTES  largest replay accepted (2097152)\n"
         "  --submit-rate N     submissions per minute per client, 0 for no limit (30, bursts of 10)\n"
         "  --read-rate N       reads per minute per client, 0 for no limit (1200, bursts of 400)\n"
         "  --lease S           seconds before another instance takes over a run being verified (60); a worker\n"
         "                      renews its lease every third of it while it plays the run\n"
         "  --keep-rejected DAYS  days a rejected run's replay is kept for an operator, then deleted (7)\n"
         "  --trust-proxy       count clients by the proxy's X-Forwarded-For, not by the connection\n"
         "  --version, --help\n"
         "Every option takes its value as --option VALUE or as --option=VALUE.\n";
}

std::string parseServerCommandLine(const std::vector<std::string>& given, ServerCommandLine& out) {
  std::vector<std::string> args = given;
  if (std::string e = splitOptionValues(args, {"--help", "--version", "--trust-proxy"}); !e.empty()) return e;
  out.config.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help") {
      out.help = true;
      continue;
    }
    if (a == "--version") {
      out.version = true;
      continue;
    }
    if (a == "--trust-proxy") {
      out.config.trustProxy = true;
      continue;
    }
    static const char* kValued[] = {"--listen",      "--db",        "--workers", "--http-threads", "--max-replay",
                                    "--submit-rate", "--read-rate", "--lease",   "--web",          "--keep-rejected"};
    if (std::find(std::begin(kValued), std::end(kValued), a) == std::end(kValued))
      return "unknown option \"" + a + "\" (deepfall-server --help lists them)";
    if (i + 1 >= args.size() || args[i + 1].empty()) return a + " needs a value";
    const std::string& v = args[++i];
    long long n = 0;
    if (a == "--listen") {
      std::size_t colon = v.rfind(':');
      if (colon == std::string::npos || colon == 0 || !whole(v.substr(colon + 1), 0, 65535, n))
        return "--listen \"" + v + "\": give ADDRESS:PORT, such as 127.0.0.1:8080";
      out.config.host = v.substr(0, colon);
      if (out.config.host.size() > 2 && out.config.host.front() == '[' && out.config.host.back() == ']')
        out.config.host = out.config.host.substr(1, out.config.host.size() - 2);
      out.config.port = static_cast<int>(n);
    } else if (a == "--db") {
      out.db = v;
    } else if (a == "--web") {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(std::filesystem::path(v) / "index.html", ec))
        return "--web \"" + v + "\": no index.html there (give the web build's page folder, build/web/page)";
      out.config.webFolder = v;
    } else if (a == "--workers" || a == "--http-threads") {
      if (!whole(v, 1, 256, n)) return a + " \"" + v + "\": give 1 to 256";
      (a == "--workers" ? out.config.workers : out.config.httpThreads) = static_cast<int>(n);
    } else if (a == "--max-replay") {
      if (!whole(v, 1024, 1LL << 30, n)) return a + " \"" + v + "\": give 1024 to 1073741824 bytes";
      out.config.maxReplayBytes = static_cast<std::size_t>(n);
    } else if (a == "--submit-rate" || a == "--read-rate") {
      if (!whole(v, 0, 1000000, n)) return a + " \"" + v + "\": give 0 to 1000000 a minute";
      RateLimit& limit = a == "--submit-rate" ? out.config.submits : out.config.reads;
      // Bursts of a third of a minute's allowance, at least one request.
      limit = {static_cast<double>(n), std::max(1.0, static_cast<double>(n) / 3)};
    } else if (a == "--keep-rejected") {
      if (!whole(v, 1, 3650, n)) return a + " \"" + v + "\": give 1 to 3650 days";
      out.config.keepRejectedDays = static_cast<int>(n);
    } else if (a == "--lease") {
      if (!whole(v, 1, 86400, n)) return a + " \"" + v + "\": give 1 to 86400 seconds";
      out.config.leaseSeconds = static_cast<int>(n);
    }
  }
  return "";
}

}  // namespace deepfall::server
