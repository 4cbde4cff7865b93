/*
 * Runs a wx application inside a Google Test program without entering wx's main loop. A global
 * environment starts the toolkit, an active event loop and a temporary configuration before the
 * tests, and takes them down afterwards. Since nothing dispatches events in between, tests call
 * PumpUntil or PumpFor to move them along; the click and window screenshot helpers do so
 * themselves.
 */
#include "GuiTestSupport.h"
#include "TestScratch.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <gtk/gtk.h>

namespace OVTest {
namespace {

wxString g_ConfigPath;

class WxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static char name[] = "ov_gui_test";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    wxApp::SetInstance(new wxApp);
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display";
    wxTheApp->CallOnInit();
    // A failed toolkit assertion must fail the test, not open a dialog that waits forever.
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
          ADD_FAILURE() << "wx assertion " << cond << " " << msg << " in " << func << " at " << file << ":" << line;
        });
    // Error logs go to stderr instead of message boxes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    m_Loop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(m_Loop);
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    g_ConfigPath = wxFileName::CreateTempFileName("ov_ui_test_config");
    // Creating the temporary name also creates a file; removing it lets the configuration start
    // from nothing.
    wxRemoveFile(g_ConfigPath);
    wxConfigBase::Set(new wxFileConfig("OrvaneUiTest", "", g_ConfigPath, "", wxCONFIG_USE_LOCAL_FILE));
  }
  void TearDown() override {
    // Deleting the configuration may write its file, so this comes before the file is removed.
    delete wxConfigBase::Set(nullptr);
    if (wxFileExists(g_ConfigPath)) wxRemoveFile(g_ConfigPath);
    // Destroy puts off deleting a top-level window until idle time, so pumping must follow while
    // the loop still exists.
    for (wxWindow* w : wxTopLevelWindows) w->Destroy();
    PumpFor(50);
    wxEventLoopBase::SetActive(nullptr);
    delete m_Loop;
    wxEntryCleanup();
  }

 private:
  wxEventLoopBase* m_Loop = nullptr;
};

// Registered during static initialization, before the tests run. Google Test owns and deletes the
// environment.
const auto* const g_Env = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

void PumpOnce() {
  wxTheApp->Yield(true);
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  wxStopWatch sw;
  while (!done()) {
    // A condition already met returns before any pumping; one that is not gets a last look at the
    // timeout.
    if (sw.Time() > timeoutMs) return done();
    PumpOnce();
    wxMilliSleep(2);
  }
  return true;
}

void PumpFor(int ms) {
  wxStopWatch sw;
  // Pumps at least once, even for 0 ms.
  do {
    PumpOnce();
    wxMilliSleep(2);
  } while (sw.Time() < ms);
}

wxString SaveScreenshot(const wxRect& r, const wxString& name) {
  // Read straight from the X server: what is on the screen now, popups included.
  const wxString path = wxString::FromUTF8(ovtest::ScreenshotPath(name.utf8_string() + ".png"));
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height);
  // Without a captured image no file is written, yet the path is still returned.
  if (shot) {
    gdk_pixbuf_save(shot, path.utf8_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
  }
  return path;
}

wxString SaveScreenshot(const wxWindow* window, const wxString& name) {
  PumpFor(150);  // let the window manager map and paint it
  return SaveScreenshot(window->GetScreenRect().Inflate(4), name);
}

void ClickOn(const wxWindow* window) {
  wxUIActionSimulator sim;
  const wxRect r = window->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  // Lets the window handle the pointer's arrival before the click.
  PumpFor(30);
  sim.MouseClick();
  PumpFor(30);
}

wxString ConfigFilePath() { return g_ConfigPath; }

}  // namespace OVTest
