#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace deepfall::server {

// `deepfall-server admin [--db DB] COMMAND ...`: an operator's moderation of the board, on its
// database, while the server runs or not.
//   top [N] [--replays DIR]  the N best runs (10), each replay written to DIR (board-replays) for
//                            `deepfall replay FILE` to show
//   remove RUN               takes a run off the board; the player's next best run counts instead
//   ban PLAYER, unban PLAYER a banned player's runs are off the board, and it gets no tickets
// Returns the exit status: 0, 1 when the database fails or there is no such run or player, 2 for
// bad arguments (one line on `err`).
int runAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
const char* adminHelpText();

}  // namespace deepfall::server
