// Brings wxWidgets up once for a GoogleTest executable: WX_TEST_ENVIRONMENT_BASE() for
// headless tests (wxBase), WX_TEST_ENVIRONMENT_GUI() for tests that need windows and an event
// loop (the test then needs a display; mark it GUI in ov_add_test).
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <functional>
#include <memory>

namespace ovtest {

class WxBaseEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    m_init = std::make_unique<wxInitializer>();
    ASSERT_TRUE(m_init->IsOk());
  }
  void TearDown() override { m_init.reset(); }

 private:
  std::unique_ptr<wxInitializer> m_init;
};

class WxGuiEnvironment : public ::testing::Environment {
 public:
  // makeApp creates the application object (a plain wxApp unless the test needs its own).
  explicit WxGuiEnvironment(std::function<wxApp*()> makeApp = [] { return new wxApp; })
      : m_makeApp(std::move(makeApp)) {}
  void SetUp() override {
    static int argc = 1;
    static char arg0[] = "ovtest";
    static char* argv[] = {arg0, nullptr};
    wxApp::SetInstance(m_makeApp());
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display?";
    ASSERT_TRUE(wxTheApp->CallOnInit());
  }
  void TearDown() override {
    wxTheApp->OnExit();
    wxEntryCleanup();
  }

 private:
  std::function<wxApp*()> m_makeApp;
};

}  // namespace ovtest

// A name of its own each time: several test files may share one compiled batch (unity build).
#define OVTEST_JOIN2(a, b) a##b
#define OVTEST_JOIN(a, b) OVTEST_JOIN2(a, b)
#define WX_TEST_ENVIRONMENT_BASE()                                                \
  static ::testing::Environment* const OVTEST_JOIN(ovtest_wx_env_, __COUNTER__) = \
      ::testing::AddGlobalTestEnvironment(new ::ovtest::WxBaseEnvironment)
#define WX_TEST_ENVIRONMENT_GUI()                                                 \
  static ::testing::Environment* const OVTEST_JOIN(ovtest_wx_env_, __COUNTER__) = \
      ::testing::AddGlobalTestEnvironment(new ::ovtest::WxGuiEnvironment)
