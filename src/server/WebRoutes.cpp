/*
 * Serves the game's page files from memory, and the board page and verified replays from the
 * store. addWebRoutes reads the folder once into a map keyed by bare file name, preparing each
 * file's tag and, for types that are not text, a gzip copy. The handlers share that map and only
 * look names up in it, so a request never opens a file on disk. They hold the store by reference,
 * so it must outlive the server's use of these routes.
 */
#include "server/WebRoutes.h"

#include <httplib.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace deepfall::server {

namespace {

namespace fs = std::filesystem;

// Files the page may load; anything else in the folder is not served.
const std::map<std::string, std::string> kTypes = {
    {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"}, {".wasm", "application/wasm"},
    {".data", "application/octet-stream"}, {".css", "text/css; charset=utf-8"},       {".png", "image/png"},
};

// One file held in memory. `gzipped` is empty for text types and when compression failed, and the
// plain body is then sent; `etag` is computed from the uncompressed body.
struct PageFile {
  std::string type, body, gzipped, etag;
};

// The HTTP layer compresses text itself (gzip or brotli, as the client asks); the rest is kept
// compressed here.
bool textType(const std::string& type) { return type.rfind("text/", 0) == 0; }

// Compresses in a single deflate call, which works because deflateBound sizes the output for the
// worst case. Returns an empty string on failure, which the file route takes as having no
// compressed copy. The slowest, tightest level is affordable since each file is compressed once,
// at start.
std::string gzip(const std::string& in) {
  z_stream z{};
  // 15 + 16: a gzip wrapper around the deflate stream.
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int done = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return done == Z_STREAM_END ? out : std::string();
}

std::string etagOf(const std::string& body) {
  // FNV-1a: a change of any byte changes the tag.
  unsigned long long h = 1469598103934665603ull;
  for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
  // Two quotes, which HTTP requires around a tag, 16 hex digits and the closing null make 19
  // characters.
  char text[24];
  std::snprintf(text, sizeof text, "\"%016llx\"", h);
  return text;
}

// Makes text harmless inside both elements and quoted attributes. Working byte by byte is fine for
// UTF-8, whose multi-byte characters contain none of these ASCII values.
std::string escapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<long long> runId(const std::string& text) {
  // Eighteen digits at most, so the sum below cannot overflow: 999999999999999999 fits a long
  // long, while some 19-digit numbers do not. Signs, spaces and trailing letters are refused too,
  // so "12a" is no id, and "007" is 7.
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

constexpr int kBoardRows = 50;

// Builds the page afresh from the store's top 50 at each request. The name is the one free text in
// a row, so it alone is escaped; the other values are numbers.
std::string boardPage(RunStore& store) {
  std::string rows;
  for (const BoardEntry& e : store.top(kBoardRows, 0)) {
    const std::string run = std::to_string(e.run);
    rows += "<tr><td>" + std::to_string(e.rank) + "</td><td>" + escapeHtml(e.name) + "</td><td>" +
            std::to_string(e.score) + " m</td><td><a href=\"/?replay=" + run + "\" data-run=\"" + run +
            "\">Watch</a></td></tr>\n";
  }
  if (rows.empty()) rows = "<tr><td colspan=\"4\">No verified runs yet.</td></tr>\n";
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>Deepfall: the board</title>\n<style>body{margin:0;padding:1em;background:#11121f;color:#eee;"
         "font:17px/1.5 sans-serif}h1{font-size:1.4em}table{border-collapse:collapse;width:100%;max-width:40em}"
         "td,th{padding:.4em .6em;border-bottom:1px solid #334;text-align:left}a{color:#ffc94d}</style>\n"
         "</head><body>\n<h1>Deepfall: the board</h1>\n<p>Every run here was played again by the board before it "
         "counted. <a href=\"/\">Play</a></p>\n<table>\n<tr><th>#</th><th>Player</th><th>Distance</th><th>Replay</th>"
         "</tr>\n" +
         rows + "</table>\n</body></html>\n";
}

}  // namespace

std::string addWebRoutes(httplib::Server& server, RunStore& store, const std::string& pageFolder) {
  auto files = std::make_shared<std::map<std::string, PageFile>>();
  if (!pageFolder.empty()) {
    std::error_code ec;
    // Checked before any route is added, so on an error the server is left untouched. The error
    // code form reports a missing folder as "not a file" instead of throwing.
    if (!fs::is_regular_file(fs::path(pageFolder) / "index.html", ec))
      return "--web \"" + pageFolder + "\": no index.html there (give the web build's page folder, build/web/page)";
    for (const auto& entry : fs::directory_iterator(pageFolder, ec)) {
      const auto type = kTypes.find(entry.path().extension().string());
      // Subfolders are skipped, not searched: the file route's pattern has no slash and could not
      // name their files.
      if (!entry.is_regular_file() || type == kTypes.end()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      PageFile f;
      f.type = type->second;
      f.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (!textType(f.type)) f.gzipped = gzip(f.body);
      f.etag = etagOf(f.body);
      (*files)[entry.path().filename().string()] = std::move(f);
    }
  }

  // Must be added before the file route, whose pattern also matches "/board"; the first matching
  // route answers.
  server.Get("/board", [&store](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    res.set_content(boardPage(store), "text/html; charset=utf-8");
  });
  server.Get(R"(/v1/runs/([^/]+)/replay)", [&store](const httplib::Request& req, httplib::Response& res) {
    const std::optional<long long> id = runId(req.matches[1]);
    std::optional<RunRecord> run = id ? store.run(*id) : std::nullopt;
    // A malformed id, an unknown run and a run not yet verified or rejected all end in the same
    // 404.
    std::optional<std::string> replay = run && run->status == "verified" ? store.replayOf(*id) : std::nullopt;
    if (!replay) {
      res.status = 404;
      res.set_content(nlohmann::json{{"error", "unknown-run"}, {"message", "no verified run has that id"}}.dump(),
                      "application/json");
      return;
    }
    // A stored replay never changes.
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(*replay, "application/octet-stream");
  });
  // The map is captured by shared pointer, which keeps it alive after addWebRoutes returns.
  // Without a page folder it is empty, and even "/" answers 404.
  server.Get(R"(/([A-Za-z0-9_.-]*))", [files](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str().empty() ? "index.html" : req.matches[1].str();
    const auto found = files->find(name);
    if (found == files->end()) {
      res.status = 404;
      res.set_content(nlohmann::json{{"error", "not-found"}, {"message", "no such route"}}.dump(), "application/json");
      return;
    }
    const PageFile& f = found->second;
    // Every load asks again; an unchanged file costs a 304.
    res.set_header("Cache-Control", "no-cache");
    res.set_header("ETag", f.etag);
    // Tells caches to keep the gzip and plain answers apart, so a client that cannot unpack gzip
    // is not handed it.
    res.set_header("Vary", "Accept-Encoding");
    if (req.get_header_value("If-None-Match") == f.etag) {
      res.status = 304;
      return;
    }
    if (!f.gzipped.empty() && req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(f.gzipped, f.type);
    } else {
      res.set_content(f.body, f.type);
    }
  });
  return "";
}

}  // namespace deepfall::server
