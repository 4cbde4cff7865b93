/*
 * Creates connections from empty, absolute and relative paths, expecting an object each time and
 * false from repeated check-ins.
 */
#include "ConnectionViaShmem.h"

#include <gtest/gtest.h>

using Tavrel::ConnectionViaShmem;

TEST(ConnectionViaShmem, AnyPathGivesADistinctConnectionThatNeverChecksIn) {
  boost::shared_ptr<ConnectionViaShmem> first;
  for (const std::string path : {"", "/nonexistent/companion", "/bin/true", "relative/path \xC3\xA9"}) {
    auto conn = ConnectionViaShmem::CreateProcessFromAbsolutePath(path);
    ASSERT_TRUE(conn) << path;
    EXPECT_NE(conn, first);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(conn->PeriodicCheckinToVerifyChildIsShownAndInteractive());
    // Keeps the previous connection alive, so the next cannot reuse its address and compare equal.
    first = conn;
  }
}
