// The toolchain and test runner work before any component exists.
#include <gtest/gtest.h>
#include <cstdlib>

TEST(BuildSmoke, PluginDirIsGivenToTests) {
  const char* dir = std::getenv("OV_PLUGIN_DIR");
  ASSERT_NE(dir, nullptr);
  EXPECT_NE(std::string(dir).find("PlugIns"), std::string::npos);
}
