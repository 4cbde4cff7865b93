// Previews of an edited event: it runs full screen through the engine with the page's values,
// and the experiment is left exactly as it was.
#include <atomic>
#include <chrono>
#include <thread>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "OVCore/OVExperiment.h"
#include "OVEventPreview.h"
#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "PictureExperiment.h"
#include "PictureRunLookup.h"
#include "ScreenSize.h"
#include "TestPlugIns.h"
#include "WxTestEnvironment.h"
#include "TestScratch.h"

// Last: X11 defines macros that clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtk/gtk.h>

// Runs the event preview against a small picture experiment and compares the experiment's state
// before and after. Each test fills an OVEventPreviewRequest with the experiment, the edited
// event, its plug-in and a run lookup, and lambdas play the part of the editor page. The preview
// call occupies the GUI thread, so the screen test needs a ScreenGrab thread that is started
// before the call and joined before its colours are read. The fixture builds plug-ins, experiment
// and scratch folder anew for each test, and the element count taken before a run must be the same
// after it.
WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;

namespace {

// Watches the screen from a connection of its own (the GUI thread is inside the run) until the
// point shows green or time is up, then saves the whole screen as the X server holds it.
class ScreenGrab {
 public:
  ScreenGrab(const std::string& name, int x, int y, int timeoutMs) {
    // The lambda copies the name, coordinates and timeout, but it also captures this, because the
    // colours are written into the object. The object must therefore outlive the thread, which the
    // join in the destructor ensures.
    m_thread = std::thread([=] {
      Display* d = XOpenDisplay(nullptr);
      // Without a connection both colours stay at -1, so a test that expects green above 150 fails
      // instead of waiting.
      if (!d) return;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      do {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        XImage* px = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
        // In a do-while loop continue jumps to the condition, so failed grabs still run into the
        // time limit.
        if (!px) continue;
        const unsigned long v = XGetPixel(px, 0, 0);
        XDestroyImage(px);
        // Red is taken from bits 16 to 23 and green from bits 8 to 15, so this relies on a screen
        // whose pixels are laid out as 0xRRGGBB.
        m_red = int((v >> 16) & 0xff);
        m_green = int((v >> 8) & 0xff);
      } while (!(m_green > 150 && m_red < 80) && std::chrono::steady_clock::now() < until);
      // Reached after a timeout as well, so a failing run also leaves a picture of what was on
      // screen.
      Save(d, name);
      XCloseDisplay(d);
    });
  }
  // Destroying a std::thread that is still joinable terminates the program, so the join must also
  // happen when a test is left early.
  ~ScreenGrab() { Join(); }
  void Join() {
    // The check makes a second Join harmless: the test joins before it reads the colours and the
    // destructor joins again.
    if (m_thread.joinable()) m_thread.join();
  }
  // -1 means that no pixel has been read yet. They are atomic because the grabbing thread writes
  // them while the owner can read them.
  std::atomic<int> m_red{-1}, m_green{-1};

 private:
  static void Save(Display* d, const std::string& name) {
    const ovtest::ScreenSize screen = ovtest::SizeOfScreen(d);
    const int w = screen.width, h = screen.height;
    XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, w, h, AllPlanes, ZPixmap);
    if (!img) return;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    // Rows in a pixbuf can be padded, so a row starts at yy * stride and not at yy * w * 3.
    const int stride = gdk_pixbuf_get_rowstride(pb);
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        const unsigned long v = XGetPixel(img, xx, yy);
        guchar* p = px + yy * stride + xx * 3;
        p[0] = (v >> 16) & 0xff;
        p[1] = (v >> 8) & 0xff;
        p[2] = v & 0xff;
      }
    gdk_pixbuf_save(pb, ovtest::ScreenshotPath(std::string(name) + ".png").c_str(), "png", nullptr, nullptr);
    g_object_unref(pb);
    XDestroyImage(img);
  }
  std::thread m_thread;
};

struct Preview : ::testing::Test {
  // Declared before x, so the experiment is destroyed while the plug-ins still exist.
  ovdemo::PicturePlugIns plugins;
  OVExperiment x;
  std::string dir = testing::TempDir() + "preview/";
  OVEvent* stored = nullptr;

  void SetUp() override {
    const char* plugInDir = getenv("OV_PLUGIN_DIR");
    // A failed assertion in SetUp makes googletest skip the test body, so no test runs with stored
    // still null.
    ASSERT_TRUE(plugInDir);
    wxString error;
    ASSERT_TRUE(plugins.Load(wxString::FromUTF8(plugInDir), error)) << error;
    OrvaneSDK::OVPresenterBase::SetActivePresenter(plugins.presenter);
    plugins.presenter->SetExperimentBackgroundColour(*wxWHITE);
    // Files of an earlier run are removed first, since a leftover text file would break the check
    // that the preview writes none.
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 200, 150);
    // The value is RGBA: red 0x20 is 32 and green 0xc0 is 192, which meets the limits of red below
    // 80 and green above 150 used by ScreenGrab.
    gdk_pixbuf_fill(pb, 0x20c030ff);  // green
    gdk_pixbuf_save(pb, (dir + "green.png").c_str(), "png", nullptr, nullptr);
    g_object_unref(pb);
    ASSERT_TRUE(ovdemo::BuildPictureExperiment(
        x, plugins, {{"shown", wxString::FromUTF8((dir + "green.png").c_str()), 0, 0, L'a', 1200}}, {L'a'}, error))
        << error;
    stored = x.GetElementAt<OVEvent>(0);
    // Saving is switched on with a real path so that the preview has a setting to suspend and
    // bring back.
    x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8((dir + "data.txt").c_str()));
  }

  // Sums the list sizes of every element type, so a leftover temporary element shows up whatever
  // its type.
  unsigned Elements() const {
    unsigned n = 0;
    for (int t = 0; t < OVElementTypeCount; ++t) n += x.GetElementsList(OVElementType(t))->Size();
    return n;
  }
};

}  // namespace

TEST_F(Preview, RunsTheEditedEventFullScreenWithThePagesValuesAndPutsTheExperimentBack) {
  auto* other = ovdemo::AddElement<OVBlock>(x, "Selected by the user");
  // A selected block other than the first makes a lost or moved selection visible afterwards.
  other->SetSelected(true);
  // Cleared after the set-up is complete, so a modified flag found later can only come from the
  // preview.
  x.Modify(false);
  const unsigned before = Elements();

  wxDialog editor(nullptr, wxID_ANY, "Event Editor");
  editor.Show();
  // The test owns this object and the request only borrows it, so it has to live until the preview
  // has returned.
  std::unique_ptr<OrvaneSDK::OVSdkEventInstance> host(plugins.image->CreateNewEventObject());
  bool pageAsked = false;
  OVEventPreviewRequest r;
  r.experiment = &x;
  r.editor = &editor;
  r.editedEvent = stored;
  r.plugin = plugins.image;
  r.hostObject = host.get();
  // The page shows the picture moved 400 pixels right of where the stored event has it.
  r.getPageValues = [&](OrvaneSDK::OVSdkEventInstance& o) {
    pageAsked = true;
    // Only the object passed in is changed. The grab looks 400 pixels right of the centre, so
    // green there shows that the page's value was used and not the stored position.
    dynamic_cast<OrvaneSDK::OVSdkBitmapObjectBase&>(o).GetStimulusPosition().m_X = 400;
  };
  r.lookup = ovdemo::PictureRunLookup(plugins);
  int backgroundSwitches = 0;
  // Counts up for allow and down otherwise, so zero at the end means the switches were balanced or
  // never happened.
  r.background = [&](bool allow, bool) { backgroundSwitches += allow ? 1 : -1; };

  const ovtest::ScreenSize screen = ovtest::TestScreen();
  // Has to be started before the preview, which returns only when the run is over.
  ScreenGrab grab("event_preview_picture", screen.CentreX() + 400, screen.CentreY(), 3000);
  EXPECT_TRUE(PreviewInTheActualRuntime(r));
  grab.Join();
  EXPECT_TRUE(pageAsked);
  EXPECT_LT(grab.m_red, 80);
  EXPECT_GT(grab.m_green, 150);  // the green picture where the page put it

  EXPECT_EQ(Elements(), before);  // no temporary element left
  EXPECT_FALSE(x.IsModified());
  EXPECT_FALSE(x.IsLocked());
  EXPECT_TRUE(other->IsSelected());
  EXPECT_FALSE(x.GetElementAt<OVBlock>(0)->IsSelected());
  EXPECT_TRUE(x.GetRunOptions().IsDataSaved());  // the preview's settings are reverted
  EXPECT_FALSE(x.GetRunOptions().IsPreview());
  EXPECT_EQ(backgroundSwitches, 0);
  EXPECT_FALSE(wxDirExists(dir + "data.txt") || wxFileExists(dir + "data.txt"));
  wxArrayString written;
  // Searches subfolders too, so a data file under another name or deeper down would also be found.
  EXPECT_EQ(wxDir::GetAllFiles(wxString::FromUTF8(dir.c_str()), &written, "*.txt"), 0u);
  EXPECT_TRUE(gtk_widget_get_visible(editor.GetHandle()));  // the editor is back
}

TEST_F(Preview, ALockedModifiedExperimentStaysSoAndFailuresAreShownNotThrown) {
  x.Modify(true);
  // Lock and modified flag are both set beforehand: the preview has to restore the earlier state,
  // not simply clear it.
  x.SetLockStateMinimal_forUseInPreview(true);
  const unsigned before = Elements();
  OVEventPreviewRequest r;
  r.experiment = &x;
  r.editedEvent = stored;
  r.plugin = plugins.image;
  r.lookup = ovdemo::PictureRunLookup(plugins);
  // Throws in the middle of preparing the run, so the checks below cover the clean-up on the
  // failure path.
  r.getPageValues = [](OrvaneSDK::OVSdkEventInstance&) { throw std::runtime_error("page broke"); };
  wxLogBuffer* log = new wxLogBuffer;
  wxLog* old = wxLog::SetActiveTarget(log);
  EXPECT_FALSE(PreviewInTheActualRuntime(r));
  // The text is copied before the buffer is deleted, and the old target is active again by then,
  // so nothing logs into a dead object.
  const wxString said = log->GetBuffer();
  wxLog::SetActiveTarget(old);
  delete log;
  EXPECT_TRUE(said.Contains("page broke")) << said;
  EXPECT_EQ(Elements(), before);
  EXPECT_TRUE(x.IsModified());
  EXPECT_TRUE(x.IsLocked());
}

// An event type that draws nothing plays after an information trial with a picture backdrop;
// without the picture plug-in it plays alone.
TEST_F(Preview, ANonVisualEventGetsTheBackdropTrialWhenThePicturePlugInIsThere) {
  struct DrawsNothing : ovtest::TestEventPlugin {
    bool IsVisual() const override { return false; }
  } sound;
  auto* ev = ovdemo::AddElement<OVEvent>(x, "beep");
  ev->SetPlugInID(sound.GetPlugInID());
  ev->m_endOnTimeLimit = true;
  // The event ends by itself after 50 ms, so the run needs no response.
  ev->m_timeLimitMs = 50;
  for (bool withPicture : {true, false}) {
    SCOPED_TRACE(withPicture);
    std::vector<wxString> lines;
    // The sink refers to lines, which lives for one pass of the loop, so it must be replaced
    // before the pass ends.
    OrvaneSDK::SetUserDebugLogSink([&](const wxString& line) { lines.push_back(line); });
    OVEventPreviewRequest r;
    r.experiment = &x;
    r.editedEvent = ev;
    r.plugin = &sound;
    r.lookup = ovdemo::PictureRunLookup(plugins);
    // Replaces just the event lookup: the test's own id gives sound, and id 300 gives the picture
    // plug-in in the first pass and null in the second.
    r.lookup.event = [&](int id) -> OrvaneSDK::OVSdkEventPlugin* {
      return id == sound.GetPlugInID() ? &sound : id == 300 && withPicture ? plugins.image : nullptr;
    };
    const unsigned before = Elements();
    EXPECT_TRUE(PreviewInTheActualRuntime(r));
    OrvaneSDK::SetUserDebugLogSink(boost::function<void(const wxString&)>());
    std::vector<wxString> trials;
    // Keeps the text after the first colon without leading blanks, which leaves the trial names in
    // the order they ran.
    for (auto& l : lines)
      if (l.Contains("Trial ")) trials.push_back(l.AfterFirst(':').Trim(false));
    EXPECT_EQ(trials, withPicture ? (std::vector<wxString>{"Temp Preview Info Trial", "Temp Preview Trial"})
                                  : std::vector<wxString>{"Temp Preview Trial"});
    EXPECT_EQ(Elements(), before);
  }
}
