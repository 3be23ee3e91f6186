#pragma once

// Waits, in short sleeps, until `done()` holds or `limit` has passed; true when it held. The board's
// tests poll a server or a background sender with it.
#include <chrono>
#include <thread>

namespace deepfall::server::test {

template <class Condition>
bool within(std::chrono::seconds limit, Condition done) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace deepfall::server::test
