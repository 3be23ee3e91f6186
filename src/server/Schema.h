#pragma once

#include <string>
#include <vector>

namespace deepfall::server {

enum class Dialect { Sqlite, Postgres };

// The board's schema as the steps that build it, oldest first: a database at version N has run
// the first N. New versions of the server append steps and never change old ones.
const std::vector<std::string>& schemaSteps(Dialect dialect);

}  // namespace deepfall::server
