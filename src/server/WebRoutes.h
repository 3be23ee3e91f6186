#pragma once

#include <string>

#include "server/RunStore.h"

namespace httplib {
class Server;
}

namespace deepfall::server {

// The browser game and the board's own page, beside the API:
//   GET /                      the game's page (the files of the web build's page folder, `--web DIR`)
//   GET /NAME                  its other files (.js, .wasm, .data), gzip-compressed for a client that
//                              takes it, with ETags: an unchanged file answers 304
//   GET /board                 the top runs, each with a link that plays its replay in the page
//   GET /v1/runs/ID/replay     a verified run's replay, as submitted
// The folder is read once at start; a file that changes needs a restart. Returns "" or what is
// wrong with the folder.
std::string addWebRoutes(httplib::Server& server, RunStore& store, const std::string& pageFolder);

}  // namespace deepfall::server
