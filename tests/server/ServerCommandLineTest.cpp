// deepfall-server's command line takes each value after a space or an equals sign, as the game's does.
#include <gtest/gtest.h>

#include "server/ServerCommandLine.h"

namespace deepfall::server {
namespace {

TEST(ServerCommandLine, TakesValuesAfterAnEqualsSign) {
  ServerCommandLine apart, joined;
  ASSERT_EQ(parseServerCommandLine(
                {"--listen", "127.0.0.1:9000", "--workers", "2", "--db", "a=b.sqlite", "--trust-proxy"}, apart),
            "");
  ASSERT_EQ(
      parseServerCommandLine({"--listen=127.0.0.1:9000", "--workers=2", "--db=a=b.sqlite", "--trust-proxy"}, joined),
      "");
  EXPECT_EQ(joined.config.port, 9000);
  EXPECT_EQ(joined.config.workers, apart.config.workers);
  EXPECT_EQ(joined.db, "a=b.sqlite");
  EXPECT_TRUE(joined.config.trustProxy);
  ServerCommandLine refused;
  EXPECT_EQ(parseServerCommandLine({"--trust-proxy=yes"}, refused), "--trust-proxy takes no value (given \"yes\")");
  EXPECT_NE(parseServerCommandLine({"--workers="}, refused), "");
}

}  // namespace
}  // namespace deepfall::server
