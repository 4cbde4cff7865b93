// The picture event with the primary presenter: loading, the errors at load and trial start,
// copying, and a presented picture on screen with its onset.
#include <gtest/gtest.h>

#include "OVPresenterMacQuartz.h"
#include "OVSdkPicture.h"
#include "ScreenPixel.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVException.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <wx/datstrm.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/window.h>

#include <fstream>

// Runs the picture plug-in against a live presenter and checks its messages, stored form and
// pixels. Small files are written to the temporary directory, loaded by the plug-in into a
// stimulus file, handed to an event object at trial start, presented, and unloaded after the trial
// has ended. One presenter is started for the whole suite, so the screen contents and the last
// onset carry over from test to test; the tests that look at pixels therefore erase first and set
// a marker onset.
WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;

namespace {
// Collects the message text one per line and drops the level, so checks on it cannot tell an error
// from a verbose message.
struct CapturingLog : wxLog {
  wxString text;
  void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { text << msg << "\n"; }
};

// Redirects wx logging for the length of a scope. Verbose is switched on because wxLogVerbose
// messages are otherwise discarded before they reach the target.
struct Capture {
  Capture() : log(new CapturingLog), old(wxLog::SetActiveTarget(log)) { wxLog::SetVerbose(true); }
  ~Capture() {
    // The old target goes back before the delete, or wx would keep logging to a freed object.
    wxLog::SetActiveTarget(old);
    wxLog::SetVerbose(false);
    delete log;
  }
  // Must stay declared before old: members are initialised in this order, and old's initialiser
  // passes log to SetActiveTarget.
  CapturingLog* log;
  wxLog* old;
};

// TempDir() already ends with a separator, so the name is simply appended.
wxString Temp(const char* name) { return wxString::FromUTF8((testing::TempDir() + name).c_str()); }

// Writes a picture of one colour. PNG is lossless, so tests can compare screen pixels with r, g
// and b exactly.
wxString WritePng(const char* name, int w, int h, guchar r, guchar g, guchar b) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  // The fill colour is packed as RRGGBBAA: 0, 128, 255 becomes 0x0080FFFF. Without the casts a red
  // of 128 or more would be shifted into the sign bit of an int.
  gdk_pixbuf_fill(pb, (guint32(r) << 24) | (guint32(g) << 16) | (guint32(b) << 8) | 0xff);
  const wxString path = Temp(name);
  gdk_pixbuf_save(pb, path.utf8_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
  return path;
}

// Makes a file that exists but cannot be decoded, whatever its extension. The temporary stream
// closes at the end of its statement, so the text is on disk before the path is returned.
wxString WriteJunk(const char* name) {
  const wxString path = Temp(name);
  std::ofstream(path.utf8_str().data()) << "no picture here";
  return path;
}
}  // namespace

class PictureEvent : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    presenter = new OVPresenterMacQuartz();
    OVPresenterBase::SetActivePresenter(presenter);
    // The pixel checks beside a picture and after an erase expect this white.
    presenter->SetExperimentBackgroundColour(*wxWHITE);
    ASSERT_TRUE(presenter->Start(boost::function<void(bool, bool)>(), false, false));
  }
  static void TearDownTestSuite() {
    presenter->Terminate();
    delete presenter;
  }
  // A picture event object of the plug-in, kept for the test.
  OVSdkPictureObject* NewObject() {
    // The fixture keeps ownership: the returned pointer is valid until the next NewObject() or the
    // end of the test, and is null if the plug-in made another type.
    m_instance.reset(plugin.CreateNewEventObject());
    return dynamic_cast<OVSdkPictureObject*>(m_instance.get());
  }
  static OVPresenterMacQuartz* presenter;
  OVSdkPicture plugin;
  // Declared after plugin, so the event object is destroyed before the plug-in that created it.
  std::unique_ptr<OVSdkEventInstance> m_instance;
};
OVPresenterMacQuartz* PictureEvent::presenter = nullptr;

TEST_F(PictureEvent, StringsAndFiltersComeFromThePresenter) {
  wxString a, b;
  EXPECT_EQ(plugin.GetPlugInID(), 300);
  plugin.GetString(kStrDisplayName, a);
  EXPECT_EQ(a, "Picture File");
  for (int id : {100, 101}) {
    plugin.GetString(id, a);
    presenter->GetString(id, b);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.Contains("*.png"));
  }
}

TEST_F(PictureEvent, LoadErrorsNameTheFileAndKeepTheDecoderText) {
  OVSdkBaseStimFile* file = nullptr;
  {
    // Each failing load gets its own capture, so text from one cannot satisfy the checks of the
    // other.
    Capture c;
    EXPECT_EQ(plugin.LoadStimulusFile(Temp("missing.png"), file), kPictureFailed);
    EXPECT_TRUE(c.log->text.Contains("missing.png")) << c.log->text;
    EXPECT_TRUE(c.log->text.Contains("The file does not exist!")) << c.log->text;
  }
  {
    Capture c;
    EXPECT_EQ(plugin.LoadStimulusFile(WriteJunk("junk.jpg"), file), kPictureFailed);
    EXPECT_TRUE(c.log->text.Contains("Failed to import")) << c.log->text;  // the presenter's, captured
    EXPECT_TRUE(c.log->text.Contains("The file could not be read.")) << c.log->text;
  }
  EXPECT_EQ(plugin.LoadStimulusFile(WritePng("ok.png", 8, 6, 255, 0, 0), file), kPictureOk);
  auto* pic = dynamic_cast<OVSdkPictureFile*>(file);
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->GetFileType(), OVSdkBaseStimFile::kPicture);
  // Starting at -1 shows up a call that leaves the dimensions unset.
  int w = -1, h = -1;
  pic->GetBitmapDimensions(w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 6);
  plugin.UnloadStimulusFile(file);
}

TEST_F(PictureEvent, TrialStartRefusesPicturesThatCannotBeShown) {
  struct Case {
    wxString path;
    int number;
    const char* text;
  } cases[] = {{Temp("gone.png"), 3, "This file does not exist."},
               {WriteJunk("junk2.png"), 2, "not supported by the selected presenter"}};
  for (const Case& c : cases) {
    OVSdkBaseStimFile* file = nullptr;
    {
      // The load is meant to fail here; its messages are silenced only for this block, and the
      // resulting file is still passed to the trial start.
      wxLogNull quiet;
      plugin.LoadStimulusFile(c.path, file);
    }
    OVSdkPictureObject object;
    try {
      object.OnStartingTrial(&file, 1, 0, 0, boost::shared_ptr<const Interface_DREForPlugins>());
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the unload and the next case still run.
      ADD_FAILURE() << "no exception for " << c.path;
    } catch (const OVException& e) {
      EXPECT_EQ(e.GetNumber(), c.number);
      EXPECT_EQ(e.GetPhase(), OVException::kStartingTrial);
      EXPECT_TRUE(e.GetText().Contains(c.text)) << e.GetText();
      EXPECT_TRUE(e.GetText().Contains(c.path)) << e.GetText();
    }
    plugin.UnloadStimulusFile(file);
  }
  // A trial without stimulus files is no error: the start returns 0 and the object has no picture.
  OVSdkPictureObject object;
  EXPECT_EQ(object.OnStartingTrial(nullptr, 0, 0, 0, boost::shared_ptr<const Interface_DREForPlugins>()), 0);
  EXPECT_EQ(object.GetPictureFile(), nullptr);
}

TEST_F(PictureEvent, CopiesTakeSettingsButNotTheTrialsPicture) {
  OVSdkBaseStimFile* file = nullptr;
  plugin.LoadStimulusFile(WritePng("copy.png", 4, 4, 0, 0, 255), file);
  OVSdkPictureObject a, b;
  a.SetStimuliFiles(&file, 1);
  a.GetStimulusPosition().m_X = 77;
  // Makes sure the source really holds a picture; otherwise the null checks on the copy would
  // prove nothing.
  ASSERT_EQ(a.GetPictureFile(), file);
  b = a;
  EXPECT_EQ(b.GetStimulusPosition().m_X, 77);
  EXPECT_EQ(b.GetPictureFile(), nullptr);
  OVSdkEventInstance& asBase = b;
  // Both sides have the base type here, so overload resolution picks the base class's assignment,
  // not the one taking an OVSdkPictureObject.
  asBase = static_cast<const OVSdkEventInstance&>(a);  // through the base slot
  EXPECT_EQ(b.GetPictureFile(), nullptr);
  plugin.UnloadStimulusFile(file);
}

TEST_F(PictureEvent, StoredFormKeepsPositionSizeAndPresentation) {
  OVSdkPictureObject a;
  a.GetStimulusPosition().m_X = -120;
  a.GetStimulusPosition().m_Y = 45;
  a.GetStimulusSize().m_Mode = OVSdkStimSize::kPixels;
  a.GetStimulusSize().m_Width = 30;
  a.GetStimulusSize().m_Height = 20;
  a.GetStimulusPresentation().m_EraseBefore = true;
  a.GetStimulusPresentation().m_UseOffscreenBuffer = false;
  a.SetPositionVariableID(12);
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  ASSERT_TRUE(a.OnSaveToFile(nullptr, out));
  std::vector<char> bytes(mem.GetSize());
  mem.CopyTo(bytes.data(), bytes.size());
  // Whole; saved before the location variable (it ends 4 bytes earlier); damaged at the end.
  const struct {
    size_t cut;
    bool ok;
    int variable;
  } cases[] = {{bytes.size(), true, 12},
               {bytes.size() - 4, true, -1},
               {bytes.size() - 1, false, -1},
               {bytes.size() - 5, false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    wxMemoryInputStream min(bytes.data(), c.cut);
    wxDataInputStream in(min);
    OVSdkPictureObject b;
    const bool ok = b.OnLoadFromFile(nullptr, 36, in);
    EXPECT_EQ(ok, c.ok);
    // After a failed load the object's contents are not compared, so the -1 in those rows is never
    // used.
    if (!ok) continue;
    EXPECT_EQ(b.GetStimulusPosition(), a.GetStimulusPosition());
    EXPECT_EQ(b.GetStimulusSize(), a.GetStimulusSize());
    EXPECT_EQ(b.GetStimulusPresentation(), a.GetStimulusPresentation());
    EXPECT_EQ(b.GetPositionVariableID(), c.variable);
  }
}

TEST_F(PictureEvent, PresentedPictureIsOnScreenAtItsPositionWithItsOnset) {
  OVSdkBaseStimFile* file = nullptr;
  ASSERT_EQ(plugin.LoadStimulusFile(WritePng("show.png", 60, 40, 0, 128, 255), file), kPictureOk);
  auto* object = NewObject();
  ASSERT_TRUE(object);
  object->GetStimulusPosition().m_X = -200;  // 200 left of the centre, 100 up
  object->GetStimulusPosition().m_Y = 100;
  // A picture at its own size is drawn from its decoded pixels even when buffering is on; a
  // scaled one is prepared in a buffer at trial start.
  const struct {
    bool buffered;
    int width, height;  // 0: the picture's own size
    bool hasBuffer;
  } cases[] = {{true, 0, 0, false}, {true, 120, 80, true}, {false, 0, 0, false}};
  for (const auto& c : cases) {
    const bool buffered = c.buffered;
    // Needed between cases: the 120 wide picture would otherwise still cover the point that the
    // following 60 wide case expects to be white.
    presenter->EraseScreen(true);
    object->GetStimulusPresentation().m_UseOffscreenBuffer = buffered;
    object->GetStimulusSize().m_Mode = c.width ? OVSdkStimSize::kPixels : OVSdkStimSize::kNatural;
    object->GetStimulusSize().m_Width = c.width;
    object->GetStimulusSize().m_Height = c.height;
    ASSERT_EQ(object->OnStartingTrial(&file, 1, 0, 0, boost::shared_ptr<const Interface_DREForPlugins>()), 0);
    EXPECT_EQ(object->GetOffscreenBitmapPtr() != nullptr, c.hasBuffer);
    // Trial start may go without a buffer, but must not rewrite the user's setting to match.
    EXPECT_TRUE(object->GetStimulusPresentation().m_UseOffscreenBuffer == buffered);
    // A marker value, so an onset that presenting failed to record is noticed.
    presenter->SetLastStimOnset(-3);
    ASSERT_EQ(plugin.OnPresentEvent(*object), 0);
    EXPECT_NE(object->GetStimulusOnset(), -3);
    EXPECT_EQ(object->GetStimulusOnset(), presenter->LastStimOnset());
    const auto& win = *presenter->GetWindowContext();
    const int cx = presenter->GetPresenterRect().width / 2 - 200, cy = presenter->GetPresenterRect().height / 2 + 100;
    EXPECT_EQ(win.PixelAt(cx, cy), (Tavrel::Gfx::Pixel{0, 128, 255, 255})) << buffered;
    // For 60x40 the halves are 30 and 20: the point 28 left of the centre must be coloured and the
    // one 31 left white. For 120x80 these move to 58 and 61, which proves the scaling.
    const int halfW = (c.width ? c.width : 60) / 2, halfH = (c.height ? c.height : 40) / 2;
    EXPECT_EQ(win.PixelAt(cx - halfW + 2, cy + halfH - 2), (Tavrel::Gfx::Pixel{0, 128, 255, 255})) << buffered;
    EXPECT_EQ(win.PixelAt(cx - halfW - 1, cy), (Tavrel::Gfx::Pixel{255, 255, 255, 255})) << buffered;
    // Ending the trial makes the object drop its picture, so the next case can start afresh and
    // the unload leaves no stale pointer behind.
    object->OnEndingTrial(&file, 1);
    EXPECT_EQ(object->GetPictureFile(), nullptr);
  }
  plugin.UnloadStimulusFile(file);
}

// Erasing after an event leaves the erase for the next update (the next stimulus's): it gets
// no flush, and on a display with frames no frame, of its own.
TEST_F(PictureEvent, EraseAfterGoesOutWithTheNextUpdate) {
  OVSdkBaseStimFile* file = nullptr;
  ASSERT_EQ(plugin.LoadStimulusFile(WritePng("erase.png", 60, 40, 200, 0, 0), file), kPictureOk);
  auto* object = NewObject();
  ASSERT_TRUE(object);
  object->GetStimulusPresentation().m_EraseAfter = true;
  presenter->EraseScreen(true);
  ASSERT_EQ(object->OnStartingTrial(&file, 1, 0, 0, boost::shared_ptr<const Interface_DREForPlugins>()), 0);
  ASSERT_EQ(plugin.OnPresentEvent(*object), 0);
  // ScreenPixel takes screen coordinates, hence the window's own position is added to half the
  // presenter's size.
  const wxPoint centre = presenter->GetExperimentWindow()->GetScreenPosition() +
                         wxPoint(presenter->GetPresenterRect().width / 2, presenter->GetPresenterRect().height / 2);
  const Tavrel::Gfx::Pixel red{200, 0, 0, 255}, white{255, 255, 255, 255};
  // The picture must be visible first, or finding red after the event ends would say nothing about
  // a delayed erase.
  ASSERT_EQ(ScreenPixel(centre.x, centre.y), red);
  presenter->SetLastStimOnset(-3);
  object->OnEndingEvent(false);
  EXPECT_FALSE(presenter->IsUpToDate());
  EXPECT_EQ(presenter->LastStimOnsetExact(), -3);  // no update, no onset
  EXPECT_EQ(ScreenPixel(centre.x, centre.y), red);
  // Stands in for the next stimulus's update, which carries the waiting erase to the screen.
  presenter->ForceUpdates();
  EXPECT_EQ(ScreenPixel(centre.x, centre.y), white);
  object->OnEndingTrial(&file, 1);
  plugin.UnloadStimulusFile(file);
}
