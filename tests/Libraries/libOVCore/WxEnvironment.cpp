// wx needs its base initialised (log, conversions); no display is used.
#include <gtest/gtest.h>
#include <wx/init.h>

namespace {
struct WxEnvironment : ::testing::Environment {
  void SetUp() override { ASSERT_TRUE(wxInitialize()); }
  void TearDown() override { wxUninitialize(); }
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new WxEnvironment);
}  // namespace
