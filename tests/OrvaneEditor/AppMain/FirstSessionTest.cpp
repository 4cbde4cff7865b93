// A first session: a new home folder, so GStreamer builds its registry anew once the window is
// drawn. A GStreamer plug-in that holds that scan until the test lets it go shows whether anything
// the user does waits for it: the Block Editor opens by a double click meanwhile.
#include "AppScenario.h"
#include "DemoScenario.h"
#include "OVEditBlockDlg.h"
#include "OVListCtrlBTE.h"
#include "RowDoubleClick.h"
#include "WindowManagerForTest.h"

#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

using ovtest::Fact;
using ovtest::ScriptedApp;
using namespace Orvane;

namespace {
const auto* const g_wm = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

bool Exists(const std::string& path) { return std::filesystem::exists(path); }
}  // namespace

TEST(FirstSession, TheBlockEditorOpensWhileGStreamerBuildsItsRegistry) {
  const std::string folder = ovtest::CopyOfTheDemo("first_session");
  const std::string held = folder + "/scan-held", release = folder + "/scan-release", done = folder + "/scan-done";
  ovtest::Scenario s;
  s.args = {folder + "/Demo.ov5"};
  s.timeoutSeconds = 150;
  // A registry of this session's own, scanned in this process, over the slow plug-in too.
  s.env = {{"GST_REGISTRY", folder + "/gst-registry.bin"},
           {"GST_REGISTRY_1_0", folder + "/gst-registry.bin"},
           {"GST_REGISTRY_FORK", "no"},
           {"GST_PLUGIN_PATH", OV_SLOW_GST_PLUGIN_DIR},
           {"GST_PLUGIN_PATH_1_0", OV_SLOW_GST_PLUGIN_DIR},
           {"OV_SLOW_PLUGIN_HELD", held},
           {"OV_SLOW_PLUGIN_RELEASE", release},
           {"OV_SLOW_PLUGIN_DONE", done}};
  s.steps = {
      ovtest::OneDocumentOpen,
      [](ScriptedApp& app) { return ovtest::TheFrame(app) && ovtest::TheFrame(app)->IsActive(); },
      // The scan has reached the slow plug-in.
      [held](ScriptedApp&) { return Exists(held); },
      [](ScriptedApp& app) {
        ovtest::DoubleClickRow(ovtest::TheView(app)->GetCanvas()->GetBlocksList(), 0);
        return true;
      },
      [](ScriptedApp&) { return ovtest::ModalOfType<OVEditBlockDlg>() != nullptr; },
      [done](ScriptedApp&) {
        Fact(wxString::Format("Block Editor opened while the scan was held %d", !Exists(done)));
        wxUIActionSimulator().Char(WXK_ESCAPE);
        return true;
      },
      [](ScriptedApp&) { return ovtest::ModalOfType<OVEditBlockDlg>() == nullptr; },
      [release](ScriptedApp&) {
        std::ofstream(release).put('\n');
        return true;
      },
      [done](ScriptedApp&) { return Exists(done); },
      [](ScriptedApp& app) {
        for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
        return ovtest::CloseAllDocumentWindows(app);
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(ovtest::Find(log, "FACT Block Editor opened while the scan was held 1"), -1);
  EXPECT_TRUE(Exists(held)) << "GStreamer never reached the slow plug-in";
  if (::testing::Test::HasFailure())
    for (const auto& line : log) std::cout << line << "\n";
  else
    std::filesystem::remove_all(folder);
}
