// Experiments that move, with the installed plug-ins: the demo opened by an editor started in
// another folder shows and packs its pictures; a package unpacked anywhere runs its own copies of
// the stimuli, with or without the files it was made from; a missing stimulus is named alike by
// the event editor and by a run; elements copied into another experiment's window keep their
// pictures and their scoring; deleting what is used asks first and stops the runs it would change.
#include "ServerRanDry.h"
#include "ControlEvents.h"
#include "DeletionQuestion.h"
#include "DeletionQuestionAnswer.h"
#include "DataTable.h"
#include "EventEditorDriving.h"
#include "ExperimentCanvas.h"
#include "ExperimentWindowHarness.h"
#include "OVEditEventDlg.h"
#include "OVListCtrlBTE.h"
#include "OVListCtrlCheckableSimple.h"
#include "OVListCtrlResponses.h"
#include "OVParticipantInputDlg.h"
#include "OVTagSetDialogs.h"
#include "OrvaneSDK/OVPanelSwitcher.h"
#include "OVPlugIn.h"
#include "OVSimpleListView.h"
#include "OVUsedStimuliFiles.h"
#include "PictureExperiment.h"
#include "PulseTestServer.h"
#include "RowDoubleClick.h"
#include "WhenModal.h"
#include "WxTestEnvironment.h"

#include "OVCore/OVClipboard.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/RulesStoredForms.h"

#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <wx/ffile.h>
#include <wx/generic/msgdlgg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/zipstrm.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/wait.h>

WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;

namespace {
constexpr int kPicture = 300, kSound = 311;

struct Rgb {
  int r, g, b;
};

void WritePng(const wxString& path, Rgb c) {
  wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 200, 150);
  gdk_pixbuf_fill(pb, (guint32(c.r) << 24) | (guint32(c.g) << 16) | (guint32(c.b) << 8) | 0xff);
  gdk_pixbuf_save(pb, path.utf8_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
}

// A tenth of a second of silence, 16-bit mono.
void WriteWav(const wxString& path) {
  wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  const uint32_t rate = 44100, samples = rate / 10, data = samples * 2;
  std::ofstream out(path.fn_str(), std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + data);
  out << "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  out << "data";
  u32(data);
  out << std::string(data, '\0');
}

Rgb CentrePixel() {
  const wxSize screen = wxGetDisplaySize();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), screen.x / 2, screen.y / 2, 1, 1);
  if (!shot) return {-1, -1, -1};
  const guchar* p = gdk_pixbuf_get_pixels(shot);
  const Rgb c{p[0], p[1], p[2]};
  g_object_unref(shot);
  return c;
}
bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40; }

std::string Quoted(const wxString& path) { return "'" + std::string(path.utf8_str()) + "'"; }

struct RunOutcome {
  int status = -1;
  std::string err;
  size_t dataRows = 0;  // without the header
  bool sawWanted = false, sawUnwanted = false;
};

// An unattended run of the experiment while the screen's centre is watched for two colours.
RunOutcome RunUnattended(const wxString& experiment, const wxString& folder, Rgb wanted, Rgb unwanted,
                         const std::string& options = "") {
  const wxString out = folder + "/data.txt", err = folder + "/err.txt";
  const std::string cmd = "cd " + Quoted(folder) + " && HOME=" + Quoted(folder) + " timeout -k 10 120 '" +
                          std::getenv("OV_TEST_BUILD_DIR") + "/bin/OrvaneEditor' -q -e " + Quoted(experiment) + " -o " +
                          Quoted(out) + " -n P1 " + options + " >/dev/null 2>" + Quoted(err);
  RunOutcome o;
  std::atomic<bool> done{false};
  std::thread run([&] {
    o.status = std::system(cmd.c_str());
    done = true;
  });
  while (!done) {
    const Rgb c = CentrePixel();
    o.sawWanted |= Near(c, wanted);
    o.sawUnwanted |= Near(c, unwanted);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.join();
  o.status = WIFEXITED(o.status) ? WEXITSTATUS(o.status) : -1;
  std::ifstream in(err.fn_str());
  o.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const auto table = ovtest::ReadTable(std::string(out.utf8_str()));
  o.dataRows = table.empty() ? 0 : table.size() - 1;
  return o;
}

// Message boxes are answered with OK and remembered.
class Boxes : public wxModalDialogHook {
 public:
  std::vector<wxString> messages;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (!box) return wxID_NONE;
    messages.push_back(box->GetMessage());
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

// The picture and keyboard plug-ins the editor loaded.
ovdemo::PicturePlugIns InstalledPicturePlugIns() {
  ovdemo::PicturePlugIns plugins;
  plugins.image = OVPlugIn::GetSdkBaseEventPtr(kPicture);
  plugins.keys = dynamic_cast<OrvaneSDK::OVSdkInputPlugin*>(
      OVPlugIn::GetSdkBasePtr(OrvaneSDK::kPlugInIdKeyboardKeys, OrvaneSDK::kPlugInKindInput));
  return plugins;
}

// Two picture trials in one block (defined with the tests that copy them).
void BuildTwoPictureTrials(OVExperiment& x, const wxString& folder, const wxString& name, Rgb colour,
                           wchar_t key = L'f');

bool Succeeds(const wxString& command) {
  wxArrayString out, err;
  return wxExecute(command, out, err, wxEXEC_SYNC) == 0;
}
}  // namespace

class MovedExperiment : public ovtest::ExperimentWindowSuite {
 protected:
  static void SetUpTestSuite() {
    ExperimentWindowSuite::SetUpTestSuite();
    ovtest::LoadInstalledPlugInsForEditor();
    OVEditEventDlg::Register();  // a double click on an event opens its editor
  }
  static void TearDownTestSuite() {
    ovtest::UnloadInstalledPlugIns();
    ExperimentWindowSuite::TearDownTestSuite();
  }
  void SetUp() override {
    m_oldLog = wxLog::SetActiveTarget(m_log = new ovtest::CaptureLog);
    m_boxes.Register();
    OVEditEventDlg::GetMessageBox() = [this](wxWindow*, const wxString& message, long) {
      m_boxes.messages.push_back(message);
      return wxOK;
    };
    static int n = 0;
    m_root = ovtest::ScratchDir() + wxString::Format("/moved%d", ++n);
    wxFileName::Mkdir(m_root, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    m_frame = new wxFrame(nullptr, wxID_ANY, "experiment");
    m_events = new OVSimpleListView(m_frame, wxID_ANY);
    m_events->InitColumns();
    m_oldCwd = wxGetCwd();
  }
  void TearDown() override {
    wxSetWorkingDirectory(m_oldCwd);
    CloseExperimentWindows();
    m_frame->Destroy();
    ovtest::PumpFor(30);
    m_boxes.Unregister();
    delete wxLog::SetActiveTarget(m_oldLog);
  }

  static OVExperiment& ExperimentOf(OVExperimentView* view) {
    return *dynamic_cast<OVExperiment*>(view->GetDocument());
  }

  // The event editor on the experiment's event of that name.
  void EditEvent(OVExperiment& x, const wxString& name, const std::function<void(OVEditEventDlg&)>& act) {
    m_events->DeleteAllItems();
    const OVElementsList* events = x.GetElementsList(OVEventType);
    for (unsigned i = 0; i < events->Size(); ++i)
      if ((*events)[i]->GetName() == name) m_events->AppendWithData(name, (*events)[i]);
    ASSERT_EQ(m_events->GetItemCount(), 1) << name;
    m_events->SetSelection(0);
    ovtest::RunEventEditor(m_frame, x, m_events, false, false, act);
  }
  // The demo (responses "f" and "j") copied with its pictures into the scratch folder, in a window.
  OVExperimentView* OpenDemoCopy() {
    const wxString demoDir = m_root + "/demo";
    wxFileName::Mkdir(demoDir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString examples = wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/examples/demo";
    for (const char* name : {"Demo.ov5", "red-disc.png", "blue-square.jpg", "green-disc.bmp", "orange-square.png",
                             "purple-disc.jpg", "teal-square.bmp"})
      if (!wxCopyFile(examples + "/" + name, demoDir + "/" + name)) {
        ADD_FAILURE() << "cannot copy " << name;
        return nullptr;
      }
    return OpenExperimentWindow(demoDir + "/Demo.ov5");
  }
  // A response of the keyboard input on the key, named.
  static OVResponse* AddKeyResponse(OVExperiment& x, char key, const wxString& name) {
    OrvaneSDK::OVSdkInputPlugin* keys = InstalledPicturePlugIns().keys;
    boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> r = keys->CreateNewResponse();
    r->SetKeyCode(uint16_t(key));
    r->SetRespType(OrvaneSDK::ResponseType::kPress);
    x.CreateDefaultResponses(keys->GetPlugInID(),
                             {{name, ovdemo::StoredForm([&](wxDataOutputStream& o) { r->OnSaveToFile(o); })}});
    return dynamic_cast<OVResponse*>(x.GetElementsList(OVResponseType)->FindElement(name, nullptr));
  }
  // A new experiment window, never saved, holding what BuildTwoPictureTrials builds.
  static OVExperimentView* NewWindow(const wxString& dir, const wxString& name, Rgb colour, wchar_t key = L'f') {
    wxDocument* doc = s_manager->CreateDocument(wxString(), wxDOC_NEW);
    auto* view = doc ? dynamic_cast<OVExperimentView*>(doc->GetFirstView()) : nullptr;
    if (!view) return nullptr;
    // Filled before the window's first idle time, so it asks for no input.
    BuildTwoPictureTrials(ExperimentOf(view), dir, name, colour, key);
    view->GetCanvas()->UpdateAll();
    ovtest::PumpFor(50);
    return view;
  }
  // New windows side by side: the source "Red" in A, the target "Blue" in B, whose one response
  // is the key given.
  bool OpenRedAndBlue(OVExperimentView*& source, OVExperimentView*& target, wchar_t targetKey = L'f') {
    source = NewWindow(m_root + "/A", "Red", {220, 30, 30});
    target = NewWindow(m_root + "/B", "Blue", {30, 60, 220}, targetKey);
    if (!source || !target) return false;
    const wxSize screen = wxGetDisplaySize();
    source->GetFrame()->SetSize(0, 0, screen.x / 2, screen.y * 3 / 4);
    target->GetFrame()->SetSize(screen.x / 2, 0, screen.x / 2, screen.y * 3 / 4);
    ovtest::PumpFor(50);
    return true;
  }
  // A counterbalanced study in what BuildTwoPictureTrials made of `name`: its listed picture,
  // renamed "target", shows the list "pics", whose halves are the sublists "ConSub" and "IncSub"
  // tagged by the tag set "cond" (con, inc); "target" scores by that set, con by "Fkey" (the key
  // f) and inc by "Jkey" (the key j). Groups A and B run it.
  static OVEvent* MakeTagScored(OVExperiment& x, const wxString& folder, const wxString& name) {
    auto* fkey = x.GetElementAt<OVResponse>(0);
    fkey->SetName("Fkey");
    OVResponse* jkey = AddKeyResponse(x, 'j', "Jkey");
    auto* cond = ovdemo::AddElement<OVTagSet>(x, "cond");
    cond->SetContext(OVTagSet::ContextEventsAndStimLists);
    const uint32_t con = cond->AddTag("con")->GetElementID(), inc = cond->AddTag("inc")->GetElementID();
    auto* target = dynamic_cast<OVEvent*>(x.GetElementsList(OVEventType)->FindElement(name + " listed picture", nullptr));
    auto* pics = target ? x.GetElement<OVStimList>(target->GetStimListID()) : nullptr;
    if (!pics || !jkey) return nullptr;
    pics->SetName("pics");
    pics->AddFileItem(folder + "/list/l1.png");
    GuiInfoForSublist half;
    half.m_share = 0.5;
    pics->CreateSublist("ConSub", 0.5);
    pics->CreateSublist("IncSub", 0.5);
    half.m_tagId = con;
    pics->SetSublistInfoForIndex(0, "ConSub", half);
    half.m_tagId = inc;
    pics->SetSublistInfoForIndex(1, "IncSub", half);
    target->SetName("target");
    target->SetTagSetID_ForCorrectResponses(int(cond->GetElementID()));
    target->LinkCorrectResponse(int32_t(con), int32_t(fkey->GetElementID()));
    target->LinkCorrectResponse(int32_t(inc), int32_t(jkey->GetElementID()));
    for (const char* group : {"A", "B"}) ovdemo::AddElement<OVParticipantGroup>(x, group);
    return target;
  }
  static wxString Label(wxWindow* dialog, const char* name) {
    auto* label = ovtest::Get<wxStaticText>(dialog, name);
    return label ? label->GetLabel() : wxString("(none)");
  }

  ovtest::CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
  Boxes m_boxes;
  wxString m_root, m_oldCwd;
  wxFrame* m_frame = nullptr;
  OVSimpleListView* m_events = nullptr;
};

TEST_F(MovedExperiment, TheDemoShowsAndPacksItsPicturesFromAnEditorStartedElsewhere) {
  const wxString demo = wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/examples/demo";
  const wxString elsewhere = m_root + "/elsewhere";
  wxFileName::Mkdir(elsewhere);
  ASSERT_TRUE(wxSetWorkingDirectory(elsewhere));
  OVExperimentView* view = OpenExperimentWindow(demo + "/Demo.ov5");
  ASSERT_TRUE(view);

  EditEvent(ExperimentOf(view), "Red disc picture", [&](OVEditEventDlg& d) {
    EXPECT_EQ(Label(&d, "st_file_name"), "red-disc.png");
    EXPECT_EQ(Label(&d, "st_file_folder"), demo);
    // The size comes from the picture as the plug-in read it.
    EXPECT_EQ(Label(&d, "st_pixel_dimensions"), "320 x 240");
    // And the thumbnail shows the red disc.
    EXPECT_TRUE(ovtest::ThumbnailMiddleIs(&d, [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; }));
    ovtest::SaveScreenshot(&d, "moved_experiment_demo_picture_page");
  });
  EXPECT_TRUE(m_boxes.messages.empty()) << m_boxes.messages.front();

  wxString archive = m_root + "/out/demo.zip";
  wxFileName::Mkdir(m_root + "/out");
  ASSERT_TRUE(view->DoPack(demo + "/Demo.ov5", archive, OVExperimentView::kArchiveZip));
  wxFileInputStream file(archive);
  wxZipInputStream zip(file);
  std::vector<wxString> entries;
  while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) entries.push_back(entry->GetName(wxPATH_UNIX));
  EXPECT_EQ(entries, (std::vector<wxString>{"demo/experiment/Demo.ov5", "demo/experiment/blue-square.jpg",
                                            "demo/experiment/green-disc.bmp", "demo/experiment/orange-square.png",
                                            "demo/experiment/purple-disc.jpg", "demo/experiment/red-disc.png",
                                            "demo/experiment/teal-square.bmp"}));
  EXPECT_TRUE(m_boxes.messages.empty()) << m_boxes.messages.front();
}

TEST_F(MovedExperiment, AMissingStimulusIsNamedByTheEditorAsTheRunNamesIt) {
  const wxString demo = wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/examples/demo";
  const wxString copy = m_root + "/copy";
  ASSERT_TRUE(Succeeds("cp -r " + Quoted(demo) + " " + Quoted(copy)));
  ASSERT_TRUE(wxRemoveFile(copy + "/red-disc.png"));
  const wxString expected = MissingStimulusMessage("Red disc picture", copy + "/red-disc.png");

  OVExperimentView* view = OpenExperimentWindow(copy + "/Demo.ov5");
  ASSERT_TRUE(view);
  EditEvent(ExperimentOf(view), "Red disc picture", [](OVEditEventDlg&) {});
  EXPECT_TRUE(m_log->Has(expected)) << m_log->all;

  const RunOutcome run = RunUnattended(copy + "/Demo.ov5", m_root, {0, 0, 0}, {0, 0, 0});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find(std::string(expected.utf8_str())), std::string::npos) << run.err;
}

// Pictures stored relative and absolute, a picture list and a sound, packed as zip and as gzip
// tar; each unpacked into a fresh folder runs from its own copies: a packed picture changed after
// unpacking is the one shown, with the original files still there and after they are gone.
TEST_F(MovedExperiment, APackageRunsItsOwnCopiesWhereverItIsUnpacked) {
  ovtest::PulseTestServer pulse;
  ASSERT_TRUE(pulse.IsRunning());
  const Rgb red{220, 30, 30}, green{30, 200, 60}, blue{30, 60, 220}, yellow{230, 220, 40};
  const wxString exp = m_root + "/orig/Exp";
  WritePng(exp + "/pics/changing.png", red);
  WritePng(exp + "/absolute.png", blue);
  WritePng(exp + "/list/l1.png", yellow);
  WritePng(exp + "/list/l2.png", yellow);
  WriteWav(exp + "/sounds/beep.wav");

  {
    OVExperiment x;
    const ovdemo::PicturePlugIns plugins = InstalledPicturePlugIns();
    ASSERT_TRUE(plugins.image && plugins.keys);
    std::vector<ovdemo::PictureTrial> trials(3);
    trials[0].name = "Relative", trials[0].picture = "pics/changing.png", trials[0].timeLimitMs = 1500;
    trials[1].name = "Absolute", trials[1].picture = exp + "/absolute.png", trials[1].timeLimitMs = 300;
    trials[2].name = "Listed", trials[2].picture = exp + "/list/l1.png", trials[2].timeLimitMs = 300;
    wxString error;
    ASSERT_TRUE(ovdemo::BuildPictureExperiment(x, plugins, trials, {L'f'}, error)) << error;
    // The last trial's picture comes from a list instead.
    auto* list = ovdemo::AddElement<OVStimList>(x, "Pictures");
    list->SetListTypeID(kPicture);
    list->AddFileItem(exp + "/list/l1.png");
    list->AddFileItem(exp + "/list/l2.png");
    const OVElementsList& events = *x.GetElementsList(OVEventType);
    auto* listed = static_cast<OVEvent*>(events[events.Size() - 1]);
    listed->SetStimFiles({});
    listed->SetStimListID(list->GetElementID());
    // And a trial with a sound.
    OrvaneSDK::OVSdkEventPlugin* sound = OVPlugIn::GetSdkBaseEventPtr(kSound);
    ASSERT_TRUE(sound);
    std::unique_ptr<OrvaneSDK::OVSdkEventInstance> object(sound->CreateNewEventObject());
    auto* beep = ovdemo::AddElement<OVEvent>(x, "Beep");
    beep->SetPlugInID(kSound);
    beep->SetPlugInData(ovdemo::StoredForm([&](wxDataOutputStream& o) { object->OnSaveToFile(nullptr, o); }));
    sound->DeleteEventObject(object.release());
    auto* file = ovdemo::AddElement<OVStimFile>(x, "beep.wav");
    file->Set("sounds", "beep.wav", kSound);
    beep->GetUsedStimFiles().AddChildElement(file, 0);
    beep->m_timeLimitMs = 50;
    beep->m_endOnTimeLimit = true;
    auto* trial = ovdemo::AddElement<OVTrial>(x, "Sound");
    trial->LinkChild(beep);
    x.GetElementAt<OVBlock>(0)->LinkChild(trial);
    ASSERT_TRUE(x.SaveToFile(exp + "/exp.ov5", error)) << error;
  }
  const wxString original = exp + "/exp.ov5";
  wxFFile before(original);
  wxString originalBytes;
  before.ReadAll(&originalBytes, wxConvISO8859_1);

  // Both archives made first, from the same experiment.
  OVExperimentView* view = OpenExperimentWindow(original);
  ASSERT_TRUE(view);
  wxFileName::Mkdir(m_root + "/out");
  wxString zip = m_root + "/out/pk.zip", tgz = m_root + "/out/pk.tgz";
  ASSERT_TRUE(view->DoPack(original, zip, OVExperimentView::kArchiveZip));
  ASSERT_TRUE(view->DoPack(original, tgz, OVExperimentView::kArchiveTarGz));
  EXPECT_TRUE(m_boxes.messages.empty()) << m_boxes.messages.front();
  wxFFile after(original);
  wxString afterBytes;
  after.ReadAll(&afterBytes, wxConvISO8859_1);
  EXPECT_TRUE(afterBytes == originalBytes) << "packing changed the experiment on disk";

  struct Case {
    const char* unpack;
    wxString archive;
    bool removeOriginals;
  };
  const Case cases[] = {{"unzip -q %s -d %s", zip, false}, {"tar -xzf %s -C %s", tgz, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const wxString fresh = m_root + wxString::Format("/fresh%d", ++n);
    wxFileName::Mkdir(fresh);
    ASSERT_TRUE(Succeeds(wxString::Format(c.unpack, c.archive, fresh)));
    if (c.removeOriginals) {
      ASSERT_TRUE(wxFileName::Rmdir(m_root + "/orig", wxPATH_RMDIR_RECURSIVE));
    }
    WritePng(fresh + "/pk/experiment/pics/changing.png", green);

    const RunOutcome run = RunUnattended(fresh + "/pk/experiment/exp.ov5", fresh, green, red);
    // A busy suite can starve the test's sound server: the run then rightly fails, saying so.
    if (!ovtest::OnlyTheSoundServerRanDry(run.err)) {
      EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(run.dataRows, 4u) << run.err;
    EXPECT_TRUE(run.sawWanted) << "the changed picture was not shown";
    EXPECT_FALSE(run.sawUnwanted) << "the original picture was shown";
  }
}

namespace {
// Two picture trials in one block: `name` shows pics/p.png, `name` + " listed" the one picture of
// a list (list/l1.png), all of `colour`. Saved in `folder` by the editor, the pictures are stored
// relative to it; built alike, two experiments share every element id.
void BuildTwoPictureTrials(OVExperiment& x, const wxString& folder, const wxString& name, Rgb colour, wchar_t key) {
  WritePng(folder + "/pics/p.png", colour);
  WritePng(folder + "/list/l1.png", colour);
  const ovdemo::PicturePlugIns plugins = InstalledPicturePlugIns();
  ASSERT_TRUE(plugins.image && plugins.keys);
  std::vector<ovdemo::PictureTrial> trials(2);
  trials[0].name = name, trials[0].picture = folder + "/pics/p.png", trials[0].timeLimitMs = 400;
  trials[1].name = name + " listed", trials[1].picture = folder + "/list/l1.png", trials[1].timeLimitMs = 400;
  wxString error;
  ASSERT_TRUE(ovdemo::BuildPictureExperiment(x, plugins, trials, {key}, error)) << error;
  auto* list = ovdemo::AddElement<OVStimList>(x, "Pictures");
  list->SetListTypeID(kPicture);
  list->AddFileItem(folder + "/list/l1.png");
  auto* listed = x.GetElementAt<OVEvent>(1);
  listed->SetStimFiles({});
  listed->SetStimListID(list->GetElementID());
}

long RowNamed(OVListCtrlBTE* list, const wxString& name) {
  for (long row = 0; row < list->GetItemCount(); ++row)
    if (list->ElementAt(row) && list->ElementAt(row)->GetName() == name) return row;
  return -1;
}

// Ctrl and a key on a list of an experiment window, as a user gives them: a click below the list's
// rows makes it the window's active list (the one its commands act on), the rows are selected,
// then the keys go; waits for `done`.
bool KeyOn(OVExperimentView* view, OVListCtrlBTE* list, const std::vector<unsigned long>& rows, int key, int modifiers,
           const std::function<bool()>& done) {
  wxGetTopLevelParent(list)->Raise();
  const wxRect r = list->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(r.x + r.width / 2, r.y + r.height - 8);
  ovtest::PumpFor(30);
  sim.MouseClick();
  if (!ovtest::PumpUntil([&] { return view->GetActiveList() == list && wxWindow::FindFocus() == list; }, 5000))
    return false;
  list->SetSelected(rows);
  ovtest::PumpFor(30);
  sim.Char(key, modifiers);
  return ovtest::PumpUntil(done, 5000);
}

bool CtrlKeyOn(OVExperimentView* view, OVListCtrlBTE* list, const std::vector<unsigned long>& rows, int key,
               const std::function<bool()>& done) {
  return KeyOn(view, list, rows, key, wxMOD_CONTROL, done);
}

// The trial copied by Ctrl+C in one window's trials list and pasted by Ctrl+V into the other's.
bool CopyTrialAcross(OVExperimentView* source, OVExperimentView* target, const wxString& trial) {
  OVListCtrlBTE* trials = source->GetCanvas()->GetTrialsList();
  auto& into = *static_cast<OVExperiment*>(target->GetDocument());
  const unsigned trialCount = into.GetElementsList(OVTrialType)->Size();
  return CtrlKeyOn(source, trials, {static_cast<unsigned long>(RowNamed(trials, trial))}, 'c',
                   [] { return OVClipboard::GetRef().GetSize() == 1; }) &&
         CtrlKeyOn(target, target->GetCanvas()->GetTrialsList(), {}, 'v',
                   [&] { return into.GetElementsList(OVTrialType)->Size() == trialCount + 1; });
}
}  // namespace

// Trials and an event copied by Ctrl+C in one experiment window and pasted by Ctrl+V into another
// in a different folder show their own pictures there, not the files that the same relative paths
// (and the same element ids) name in the target: in the target's -q run and in its event editor
// after it was saved and opened again. Saved and never-saved experiments alike, on either side.
TEST_F(MovedExperiment, ElementsCopiedIntoAnotherExperimentWindowKeepTheirPictures) {
  const Rgb red{220, 30, 30}, blue{30, 60, 220};
  struct Case {
    const char* what;
    bool sourceSaved, targetSaved;
  };
  const Case cases[] = {{"saved into saved", true, true},
                        {"saved into never saved", true, false},
                        {"never saved into saved", false, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const wxString folder = m_root + wxString::Format("/case%d", ++n), a = folder + "/A", b = folder + "/B";
    // An experiment window: opened from its file (saved by the editor), or new and never saved.
    auto window = [&](const wxString& dir, const wxString& name, Rgb colour, bool saved) -> OVExperimentView* {
      if (saved) {
        OVExperiment x;
        BuildTwoPictureTrials(x, dir, name, colour);
        if (name == "Blue") x.GetElementAt<OVBlock>(0)->GetUsedTrials().RemoveAllElements();
        EXPECT_TRUE(x.OnSaveDocument(dir + "/" + name + ".ov5"));
        return OpenExperimentWindow(dir + "/" + name + ".ov5");
      }
      wxDocument* doc = s_manager->CreateDocument(wxString(), wxDOC_NEW);
      auto* view = doc ? dynamic_cast<OVExperimentView*>(doc->GetFirstView()) : nullptr;
      if (!view) return nullptr;
      // Filled before the window's first idle time, so it asks for no input.
      BuildTwoPictureTrials(ExperimentOf(view), dir, name, colour);
      if (name == "Blue") ExperimentOf(view).GetElementAt<OVBlock>(0)->GetUsedTrials().RemoveAllElements();
      view->GetCanvas()->UpdateAll();
      ovtest::PumpFor(50);
      return view;
    };
    OVExperimentView* source = window(a, "Red", red, c.sourceSaved);
    OVExperimentView* target = window(b, "Blue", blue, c.targetSaved);
    ASSERT_TRUE(source && target);
    const wxSize screen = wxGetDisplaySize();
    source->GetFrame()->SetSize(0, 0, screen.x / 2, screen.y * 3 / 4);
    target->GetFrame()->SetSize(screen.x / 2, 0, screen.x / 2, screen.y * 3 / 4);
    ovtest::PumpFor(50);
    OVExperiment& x = ExperimentOf(target);

    // Both trials of the source, then its picture event, each copied and pasted by its keys.
    ASSERT_TRUE(CtrlKeyOn(source, source->GetCanvas()->GetTrialsList(), {0, 1}, 'c',
                          [] { return OVClipboard::GetRef().GetSize() == 2; }));
    const unsigned trialCount = x.GetElementsList(OVTrialType)->Size();
    ASSERT_TRUE(CtrlKeyOn(target, target->GetCanvas()->GetTrialsList(), {}, 'v',
                          [&] { return x.GetElementsList(OVTrialType)->Size() == trialCount + 2; }));
    // The trials brought their events along, and the window lists them.
    EXPECT_GE(RowNamed(target->GetCanvas()->GetEventsList(), "Red picture"), 0);
    OVListCtrlBTE* events = source->GetCanvas()->GetEventsList();
    ASSERT_TRUE(CtrlKeyOn(source, events, {static_cast<unsigned long>(RowNamed(events, "Red picture"))}, 'c',
                          [] { return OVClipboard::GetRef().GetType() == OVEventType; }));
    ASSERT_TRUE(CtrlKeyOn(target, target->GetCanvas()->GetEventsList(), {}, 'v',
                          [&] { return RowNamed(target->GetCanvas()->GetEventsList(), "Red picture copy") >= 0; }));

    // The pasted trials run in the target's block; the target saved as the editor saves.
    OVBlock* block = x.GetElementAt<OVBlock>(0);
    for (const char* name : {"Red", "Red listed"})
      block->LinkChild(x.GetElementsList(OVTrialType)->FindElement(name, nullptr));
    const wxString saved = b + "/Blue.ov5";
    if (c.targetSaved) {
      ASSERT_TRUE(CtrlKeyOn(target, target->GetCanvas()->GetTrialsList(), {}, 's', [&] { return !x.IsModified(); }));
    } else {
      ASSERT_TRUE(x.OnSaveDocument(saved));
    }
    CloseExperimentWindows();

    const RunOutcome run = RunUnattended(saved, folder, red, blue);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.dataRows, 2u) << run.err;
    EXPECT_TRUE(run.sawWanted) << "the pasted trials' red pictures were not shown";
    EXPECT_FALSE(run.sawUnwanted) << "the target's own blue pictures were shown";

    OVExperimentView* reopened = OpenExperimentWindow(saved);
    ASSERT_TRUE(reopened);
    for (const char* name : {"Red picture", "Red picture copy"})
      EditEvent(ExperimentOf(reopened), name, [&](OVEditEventDlg& d) {
        EXPECT_EQ(Label(&d, "st_file_name"), "p.png") << name;
        EXPECT_EQ(Label(&d, "st_file_folder"), a + "/pics") << name;
        EXPECT_TRUE(ovtest::ThumbnailMiddleIs(&d, [](int r, int g, int b) { return r > 150 && g < 100 && b < 100; }))
            << name;
      });
    EXPECT_TRUE(m_boxes.messages.empty()) << m_boxes.messages.front();
    CloseExperimentWindows();
  }
}

// A trial whose picture ends on a time limit from a trial variable and carries a tag, copied by
// Ctrl+C in one experiment window and pasted by Ctrl+V into another: the target gets the variable
// (its event editor shows it, not "(No time limit trial variable created yet)") and a box names
// the tag the paste could not bring.
TEST_F(MovedExperiment, ATrialPastedIntoAnotherWindowBringsItsVariableTagsAndRulesAndNamesWhatItLeaves) {
  OVExperimentView *source = nullptr, *target = nullptr;
  ASSERT_TRUE(OpenRedAndBlue(source, target));

  OVExperiment& from = ExperimentOf(source);
  auto* deadline = ovdemo::AddElement<OVTrialVariable>(from, "Deadline");
  for (int ms : {1000, 1500}) deadline->GetVariable()->AddValue(new Tavrel::Var::IntSingleLevel(ms));
  auto* side = ovdemo::AddElement<OVTagSet>(from, "Side");
  side->SetContext(OVTagSet::ContextEventsAndStimLists);
  auto* picture = from.GetElementAt<OVEvent>(0);
  ASSERT_TRUE(picture->AcceptInputSettingsForEditor(1, 1, OVEvent::VariableTimeLimit, 400,
                                                    int(deadline->GetElementID())));
  picture->GetUsedTags().AddChildElement(side->AddTag("Left"), 0);
  const wxString pictureName = picture->GetName();
  // The trial is tagged red; one rule sets its colour tag, one presents a block of the source.
  auto* colour = ovdemo::AddElement<OVTagSet>(from, "Colour");
  OVTag* red = colour->AddTag("red");
  OVTrial* redTrial = from.GetElementAt<OVTrial>(0);
  redTrial->GetUsedTags().AddChildElement(red, 0);
  auto addRule = [&](const char* name, const OrderFormForActionCreation& action) {
    auto* rule = ovdemo::AddElement<OVRule>(from, name);
    rule->m_context = kContextTrialRules;
    rule->m_actionData = OVActionList{{action}}.Encode();
    redTrial->LinkRule(rule);
  };
  OrderFormForActionCreation tagIt, jump;
  tagIt.m_kind = kActSetTrialTag;
  tagIt.m_targetId = int32_t(colour->GetElementID());
  tagIt.m_secondTargetId = int32_t(red->GetElementID());
  jump.m_kind = kActPresentBlock;
  jump.m_targetId = int32_t(from.GetElementAt<OVBlock>(0)->GetElementID());
  addRule("Tag red", tagIt);
  addRule("Jump", jump);
  source->GetCanvas()->UpdateAll();
  ovtest::PumpFor(50);

  OVExperiment& x = ExperimentOf(target);
  ASSERT_TRUE(CopyTrialAcross(source, target, "Red"));

  ASSERT_EQ(m_boxes.messages.size(), 1u);
  EXPECT_NE(m_boxes.messages[0].Find("Trial \"Red\": its rule \"Jump\" (it names a block the paste does not bring)"),
            wxNOT_FOUND)
      << m_boxes.messages[0];
  EXPECT_EQ(m_boxes.messages[0].Find("its tags"), wxNOT_FOUND) << m_boxes.messages[0];
  auto* pastedTrial = dynamic_cast<OVTrial*>(x.GetElementsList(OVTrialType)->FindElement("Red", nullptr));
  ASSERT_TRUE(pastedTrial);
  ASSERT_EQ(pastedTrial->GetUsedTags().GetCount(), 1u);
  const auto* pastedRed = dynamic_cast<const OVTag*>(pastedTrial->GetUsedTags().GetElementPtr(0));
  ASSERT_TRUE(pastedRed);
  EXPECT_EQ(pastedRed->GetLongName_PrependsTagSetNameToTag(), "Colour: red");
  ASSERT_EQ(pastedTrial->GetUsedRules().GetCount(), 1u);
  const auto* pastedRule = dynamic_cast<const OVRule*>(pastedTrial->GetUsedRules().GetElementPtr(0));
  ASSERT_TRUE(pastedRule);
  EXPECT_EQ(pastedRule->GetName(), "Tag red");
  OVActionList actions;
  wxString problem;
  ASSERT_EQ(OVActionList::Decode(pastedRule->m_actionData, actions, problem), RulesBytesStatus::Ok);
  std::string error;
  EXPECT_TRUE(ActionsTargetsExist(x, actions.m_actions, "Tag red", error)) << error;
  EXPECT_EQ(actions.m_actions[0].m_secondTargetId, int32_t(pastedRed->GetElementID()));
  auto* pastedEvent = dynamic_cast<OVEvent*>(pastedTrial->GetUsedEvents().GetElementPtr(0));
  ASSERT_TRUE(pastedEvent);
  auto* variable = x.GetElement<OVTrialVariable>(pastedEvent->m_timeLimitVariableID);
  ASSERT_TRUE(variable) << "the pasted picture's time limit lost its trial variable";
  EXPECT_EQ(variable->GetName(), "Deadline");
  EXPECT_EQ(variable->GetVariable()->GetValueList().size(), 2u);
  ASSERT_EQ(pastedEvent->GetUsedTags().GetCount(), 1u);
  EXPECT_EQ(pastedEvent->GetUsedTags().GetElementPtr(0)->GetName(), "Left");

  EditEvent(x, pastedEvent->GetName(), [&](OVEditEventDlg& d) {
    auto* choice = ovtest::Get<wxChoice>(&d, "choice_limit_variable");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->GetStringSelection(), "Deadline");
  });
  CloseExperimentWindows();
}

namespace {
OVEvent* EventNamed(OVExperiment& x, const wxString& name) {
  return dynamic_cast<OVEvent*>(x.GetElementsList(OVEventType)->FindElement(name, nullptr));
}

// The cells of a data file's column, header first; empty when it has no such column.
std::vector<std::string> Column(const std::vector<std::vector<std::string>>& table, const std::string& name) {
  std::vector<std::string> cells;
  if (table.empty()) return cells;
  const auto at = std::find(table[0].begin(), table[0].end(), name);
  if (at == table[0].end()) return cells;
  for (const auto& row : table) cells.push_back(size_t(at - table[0].begin()) < row.size() ? row[at - table[0].begin()] : "");
  return cells;
}
}  // namespace

// A trial copied by Ctrl+C and pasted by Ctrl+V into an experiment without its response brings
// the response its picture accepts, though the target's ids run past the source's; its list comes
// with the tags of its items and sublists, in tag sets of their names. Nothing is left out, so no
// box, and the target's run writes the sublist's tag in its column.
TEST_F(MovedExperiment, ATrialPastedIntoAnotherWindowBringsItsAcceptedResponseAndItsListsTags) {
  OVExperimentView *source = nullptr, *target = nullptr;
  ASSERT_TRUE(OpenRedAndBlue(source, target, L'j'));
  OVExperiment& from = ExperimentOf(source);
  OVExperiment& x = ExperimentOf(target);
  for (int i = 0; i < 12; ++i) ovdemo::AddElement<OVRule>(x, wxString::Format("Spare %d", i));
  OVEvent* listed = EventNamed(from, "Red listed picture");
  ASSERT_TRUE(listed);
  auto* f = from.GetElementAt<OVResponse>(0);
  listed->GetAcceptedResponses().AddChildElement(f, 0);
  auto* half = ovdemo::AddElement<OVTagSet>(from, "Half");
  half->SetContext(OVTagSet::ContextEventsAndStimLists);
  auto* kind = ovdemo::AddElement<OVTagSet>(from, "Kind");
  kind->SetContext(OVTagSet::ContextEventsAndStimLists);
  auto* list = from.GetElement<OVStimList>(listed->GetStimListID());
  ASSERT_TRUE(list);
  list->CreateSublist("first", 1.0);
  GuiInfoForSublist info;
  info.m_share = 1.0;
  info.m_tagId = half->AddTag("first")->GetElementID();
  list->SetSublistInfoForIndex(0, "first", info);
  list->TagListItemWithThisTag(list->m_items[0].m_id, kind->AddTag("warm")->GetElementID());
  source->GetCanvas()->UpdateAll();

  ASSERT_TRUE(CopyTrialAcross(source, target, "Red listed"));
  EXPECT_TRUE(m_boxes.messages.empty()) << m_boxes.messages.front();

  OVEvent* pasted = EventNamed(x, "Red listed picture");
  ASSERT_TRUE(pasted);
  ASSERT_EQ(pasted->GetAcceptedResponses().GetCount(), 1u) << "the accepted response was dropped";
  const auto* accepted = dynamic_cast<const OVResponse*>(pasted->GetAcceptedResponses().GetElementPtr(0));
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->GetName(), "f");
  EXPECT_TRUE(accepted->GetResponseData() == f->GetResponseData());
  const auto* copy = x.GetElement<OVStimList>(pasted->GetStimListID());
  ASSERT_TRUE(copy);
  const auto* sublistTag = x.GetElement<OVTag>(copy->GetAllSublists().at(0).m_tagId);
  ASSERT_TRUE(sublistTag) << "the sublist lost its tag";
  EXPECT_EQ(sublistTag->GetLongName_PrependsTagSetNameToTag(), "Half: first");
  ASSERT_EQ(copy->m_items[0].m_tagIDs.size(), 1u);
  const auto* itemTag = x.GetElement<OVTag>(copy->m_items[0].m_tagIDs[0]);
  ASSERT_TRUE(itemTag);
  EXPECT_EQ(itemTag->GetLongName_PrependsTagSetNameToTag(), "Kind: warm");

  x.GetElementAt<OVBlock>(0)->LinkChild(x.GetElementsList(OVTrialType)->FindElement("Red listed", nullptr));
  const wxString saved = m_root + "/B/Blue.ov5";
  ASSERT_TRUE(x.OnSaveDocument(saved));
  CloseExperimentWindows();
  const RunOutcome run = RunUnattended(saved, m_root, {220, 30, 30}, {-100, -100, -100});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> halves = Column(ovtest::ReadTable(std::string((m_root + "/data.txt").utf8_str())), "Half");
  EXPECT_NE(std::find(halves.begin(), halves.end(), "first"), halves.end()) << "no row carries the sublist's tag";
}

// A trial cut by Ctrl+X and pasted by Ctrl+V into another window: the box that names what the
// paste could not bring says the elements were cut, not copied.
TEST_F(MovedExperiment, TheBoxAfterPastingCutElementsSaysTheyWereCut) {
  OVExperimentView *source = nullptr, *target = nullptr;
  ASSERT_TRUE(OpenRedAndBlue(source, target));
  OVExperiment& from = ExperimentOf(source);
  auto* jump = ovdemo::AddElement<OVRule>(from, "Jump");
  jump->m_context = kContextTrialRules;
  OrderFormForActionCreation present;
  present.m_kind = kActPresentBlock;
  present.m_targetId = int32_t(from.GetElementAt<OVBlock>(0)->GetElementID());
  jump->m_actionData = OVActionList{{present}}.Encode();
  from.GetElementAt<OVTrial>(0)->LinkRule(jump);
  source->GetCanvas()->UpdateAll();

  OVListCtrlBTE* trials = source->GetCanvas()->GetTrialsList();
  ASSERT_TRUE(CtrlKeyOn(source, trials, {static_cast<unsigned long>(RowNamed(trials, "Red"))}, 'x',
                        [&] { return !from.GetElementsList(OVTrialType)->FindElement("Red", nullptr); }));
  OVExperiment& x = ExperimentOf(target);
  const unsigned trialCount = x.GetElementsList(OVTrialType)->Size();
  ASSERT_TRUE(CtrlKeyOn(target, target->GetCanvas()->GetTrialsList(), {}, 'v',
                        [&] { return x.GetElementsList(OVTrialType)->Size() == trialCount + 1; }));
  ASSERT_EQ(m_boxes.messages.size(), 1u);
  EXPECT_TRUE(m_boxes.messages[0].StartsWith("The pasted elements were cut from another experiment without some of "
                                             "what they used there"))
      << m_boxes.messages[0];
  EXPECT_NE(m_boxes.messages[0].Find("Trial \"Red\": its rule \"Jump\""), wxNOT_FOUND) << m_boxes.messages[0];
  CloseExperimentWindows();
}

// The Delete key on an event that another event's feedback presents asks first, naming that
// feedback, and on a trial that two blocks use names the blocks; Cancel keeps everything and
// Continue deletes (both clicked). The run then stops before its first trial, naming the feedback.
TEST_F(MovedExperiment, DeletingWhatFeedbackOrBlocksUseAsksNamingThemAndTheRunStopsFirst) {
  OVExperimentView* view = NewWindow(m_root + "/A", "Red", {220, 30, 30});
  ASSERT_TRUE(view);
  OVExperiment& x = ExperimentOf(view);
  auto* bonus = ovdemo::AddElement<OVEvent>(x, "Bonus");
  OVFeedback feedback;
  feedback.m_condition = OVFeedback::AlwaysAtEventEnd;
  OrderFormForActionCreation present;
  present.m_kind = kActPresentEvent;
  present.m_targetId = int32_t(bonus->GetElementID());
  feedback.m_actionData = OVActionList{{present}}.Encode();
  EventNamed(x, "Red picture")->m_feedbackSet.m_feedbacks.push_back(feedback);
  ovdemo::AddElement<OVBlock>(x, "Extra")->LinkChild(x.GetElementAt<OVTrial>(0));
  view->GetCanvas()->UpdateAll();
  InstallDeletionQuestion();

  auto deleteAnswering = [&](OVListCtrlBTE* list, const wxString& name, const wxString& answer) {
    wxString asked;
    ovtest::AnswerDeletionQuestion(answer, asked);
    EXPECT_TRUE(KeyOn(view, list, {static_cast<unsigned long>(RowNamed(list, name))}, WXK_DELETE, wxMOD_NONE,
                      [&] { return !asked.empty(); }));
    return asked;
  };
  OVListCtrlBTE* events = view->GetCanvas()->GetEventsList();
  EXPECT_EQ(deleteAnswering(events, "Bonus", "Cancel"),
            "The feedback actions of the event \"Red picture\" name the event \"Bonus\"; runs stop at them until they "
            "are changed.\n\nDo you want to continue?");
  EXPECT_GE(RowNamed(events, "Bonus"), 0);
  OVListCtrlBTE* trials = view->GetCanvas()->GetTrialsList();
  EXPECT_EQ(deleteAnswering(trials, "Red", "Cancel"),
            "The trial \"Red\" is used by 2 blocks (\"Pictures\", \"Extra\"). It will be removed from them.\n\nDo you "
            "want to continue?");
  EXPECT_GE(RowNamed(trials, "Red"), 0);
  EXPECT_NE(deleteAnswering(events, "Bonus", "Continue"), "");
  EXPECT_TRUE(ovtest::PumpUntil([&] { return RowNamed(events, "Bonus") < 0; }, 5000));
  OVDeletionMgr::SetConfirmer(nullptr);

  const wxString saved = m_root + "/A/Red.ov5";
  ASSERT_TRUE(x.OnSaveDocument(saved));
  CloseExperimentWindows();
  const RunOutcome run = RunUnattended(saved, m_root, {220, 30, 30}, {-100, -100, -100});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("The feedback 1 of the event \"Red picture\""), std::string::npos) << run.err;
  EXPECT_EQ(run.dataRows, 0u) << "the run began before it stopped";
}

// A list deleted from under its picture event leaves the event without a file: the run stops
// before its first trial, naming the event (it used to stop at that trial, after the others).
TEST_F(MovedExperiment, APictureWhoseListWasDeletedStopsTheRunBeforeItsFirstTrial) {
  OVExperiment x;
  BuildTwoPictureTrials(x, m_root + "/A", "Red", {220, 30, 30});
  OVEvent* listed = EventNamed(x, "Red listed picture");
  ASSERT_TRUE(listed);
  ASSERT_TRUE(x.DeleteElementAndPurgeLinks(x.GetElement<OVStimList>(listed->GetStimListID())));
  const wxString saved = m_root + "/A/Red.ov5";
  ASSERT_TRUE(x.OnSaveDocument(saved));
  const RunOutcome run = RunUnattended(saved, m_root, {220, 30, 30}, {-100, -100, -100});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("Error: The event \"Red listed picture\" has no stimulus file."), std::string::npos) << run.err;
  EXPECT_EQ(run.dataRows, 0u) << "the run began before it stopped";
  EXPECT_FALSE(run.sawWanted) << "a picture was shown";
}

// A location variable that a picture's own settings name is named in the deletion question: runs
// would stop at that picture once the variable is gone.
TEST_F(MovedExperiment, AVariableThatAPicturesSettingsNameIsInTheDeletionQuestion) {
  OVExperiment x;
  auto* place = new OVTrialVariable(&x, OVTrialVariable::KindLocation);
  place->SetName("Place");
  x.AddNewElement(place);
  std::vector<ovdemo::PictureTrial> trials(1);
  trials[0].name = "Placed", trials[0].picture = m_root + "/pics/p.png";
  trials[0].positionVariableId = int(place->GetElementID());
  WritePng(trials[0].picture, {220, 30, 30});
  wxString error;
  ASSERT_TRUE(ovdemo::BuildPictureExperiment(x, InstalledPicturePlugIns(), trials, {L'f'}, error)) << error;
  EXPECT_EQ(OVDeletionMgr::DescribeUses(x, place),
            "The settings of the event \"Placed picture\" name the trial variable \"Place\"; runs stop at them until "
            "they are changed.");
}

// A trial whose responses "Fkey" and "Jkey" answer the keys f and j, copied by Ctrl+C and pasted by
// Ctrl+V into the demo, whose responses "f" and "j" answer the same keys: the pasted picture is
// scored by, and its trial's rule reads, the demo's response on each key (a second response on a key
// is never recorded), and one box says which response became which.
TEST_F(MovedExperiment, ATrialPastedOntoResponsesWithTheSameKeysKeepsItsScoringAndSaysSo) {
  OVExperimentView* source = NewWindow(m_root + "/A", "Red", {220, 30, 30});
  OVExperimentView* target = OpenDemoCopy();
  ASSERT_TRUE(source && target);

  OVExperiment& from = ExperimentOf(source);
  auto* fkey = from.GetElementAt<OVResponse>(0);
  fkey->SetName("Fkey");
  OVResponse* jkey = AddKeyResponse(from, 'j', "Jkey");
  ASSERT_TRUE(jkey);
  OVEvent* picture = EventNamed(from, "Red picture");
  ASSERT_TRUE(picture);
  picture->SetScoreType(0, ScoreTypeAndChosenResponsesForGUI::ListedResponses);
  picture->LinkCorrectResponse(0, int32_t(fkey->GetElementID()));
  auto* rule = ovdemo::AddElement<OVRule>(from, "Answered J");
  rule->m_context = kContextTrialRules;
  ExpressionFromGUI lastIsJ;
  lastIsJ.m_kind = kExprMeasure;
  lastIsJ.m_measure = kMeasureLastResponse;
  lastIsJ.m_operator = kOpEqual;
  lastIsJ.m_number = int32_t(jkey->GetElementID());
  MetaTFPredicate when;
  when.m_rows = {lastIsJ};
  rule->m_predicateData = when.Encode();
  OrderFormForActionCreation skip;
  skip.m_kind = kActSkipNextTrial;
  rule->m_actionData = OVActionList{{skip}}.Encode();
  from.GetElementAt<OVTrial>(0)->LinkRule(rule);
  source->GetCanvas()->UpdateAll();
  ovtest::PumpFor(50);

  OVExperiment& x = ExperimentOf(target);
  const OVResponse* f = dynamic_cast<const OVResponse*>(x.GetElementsList(OVResponseType)->FindElement("f", nullptr));
  const OVResponse* jResponse =
      dynamic_cast<const OVResponse*>(x.GetElementsList(OVResponseType)->FindElement("j", nullptr));
  ASSERT_TRUE(f && jResponse);
  ASSERT_TRUE(CopyTrialAcross(source, target, "Red"));

  ASSERT_EQ(m_boxes.messages.size(), 1u);
  for (const char* line : {"Response \"Fkey\" is this experiment's response \"f\"",
                           "Response \"Jkey\" is this experiment's response \"j\""})
    EXPECT_NE(m_boxes.messages[0].Find(line), wxNOT_FOUND) << m_boxes.messages[0];
  EXPECT_EQ(x.GetElementsList(OVResponseType)->Size(), 2u) << "a second response on one key";
  OVEvent* pasted = EventNamed(x, "Red picture");
  ASSERT_TRUE(pasted);
  const ScoreTypeAndChosenResponsesForGUI* correct = pasted->GetCorrectResponses(0);
  ASSERT_TRUE(correct);
  EXPECT_EQ(correct->m_responses, std::vector<int32_t>{int32_t(f->GetElementID())});
  auto* pastedTrial = dynamic_cast<OVTrial*>(x.GetElementsList(OVTrialType)->FindElement("Red", nullptr));
  ASSERT_TRUE(pastedTrial);
  ASSERT_EQ(pastedTrial->GetUsedRules().GetCount(), 1u);
  const auto* pastedRule = dynamic_cast<const OVRule*>(pastedTrial->GetUsedRules().GetElementPtr(0));
  ASSERT_TRUE(pastedRule);
  EXPECT_TRUE(RuleBytesName(x, pastedRule->m_predicateData, {}, OVResponseType, jResponse->GetElementID()))
      << "the rule no longer reads the j key's response";
  CloseExperimentWindows();
}

// A trial whose picture takes every response of its experiment ("Fkey" on f, "Kkey" on k), pasted
// by Ctrl+V into the demo (responses "f" and "j"), which has an event "Red picture" of its own:
// the pasted picture takes f and k as there, not j too, and the paste box says so in one line
// naming it as the demo now calls it; so does the box after pasting the picture itself.
TEST_F(MovedExperiment, AnEventTakingEveryResponseKeepsItsKeysWhenPastedAmongMore) {
  OVExperimentView* source = NewWindow(m_root + "/A", "Red", {220, 30, 30});
  OVExperimentView* target = OpenDemoCopy();
  ASSERT_TRUE(source && target);
  OVExperiment& from = ExperimentOf(source);
  from.GetElementAt<OVResponse>(0)->SetName("Fkey");
  ASSERT_TRUE(AddKeyResponse(from, 'k', "Kkey"));
  ASSERT_EQ(EventNamed(from, "Red picture")->GetAcceptedResponses().GetCount(), 0u) << "every response";

  OVExperiment& x = ExperimentOf(target);
  ASSERT_EQ(x.GetElementsList(OVResponseType)->Size(), 2u);
  OVEvent* own = EventNamed(x, "Red disc picture");
  ASSERT_TRUE(own);
  own->SetName("Red picture");
  target->GetCanvas()->UpdateAll();
  ASSERT_TRUE(CopyTrialAcross(source, target, "Red"));

  ASSERT_EQ(m_boxes.messages.size(), 1u);
  const wxString& box = m_boxes.messages[0];
  for (const char* line : {"This experiment has responses with the same input and settings as some of the pasted "
                           "elements use, under other names",
                           "Response \"Fkey\" is this experiment's response \"f\"",
                           "Event \"Red picture copy\": \"f\", \"Kkey\""})
    EXPECT_NE(box.Find(line), wxNOT_FOUND) << box;
  EXPECT_EQ(box.Find("Event \"Red picture\""), wxNOT_FOUND) << "names the demo's own event: " << box;
  OVEvent* pasted = EventNamed(x, "Red picture copy");
  ASSERT_TRUE(pasted);
  std::vector<wxString> takes;
  for (unsigned i = 0; i < pasted->GetAcceptedResponses().GetCount(); ++i)
    if (const OVElement* r = pasted->GetAcceptedResponses().GetElementPtr(i)) takes.push_back(r->GetName());
  EXPECT_EQ(takes, (std::vector<wxString>{"f", "Kkey"}));
  EXPECT_EQ(x.GetElementsList(OVResponseType)->Size(), 3u) << "k is brought, f is the demo's";

  // The picture alone, pasted once more by its keys into the demo's events list.
  OVListCtrlBTE* events = source->GetCanvas()->GetEventsList();
  ASSERT_TRUE(CtrlKeyOn(source, events, {static_cast<unsigned long>(RowNamed(events, "Red picture"))}, 'c',
                        [] { return OVClipboard::GetRef().GetType() == OVEventType; }));
  ASSERT_TRUE(CtrlKeyOn(target, target->GetCanvas()->GetEventsList(), {}, 'v',
                        [&] { return EventNamed(x, "Red picture copy 2") != nullptr; }));
  ASSERT_EQ(m_boxes.messages.size(), 2u);
  EXPECT_NE(m_boxes.messages[1].Find("Event \"Red picture copy 2\": \"f\", \"Kkey\""), wxNOT_FOUND)
      << m_boxes.messages[1];
  CloseExperimentWindows();
}

// A picture whose stored settings hold a size mode no version wrote, and no event name of their
// own (as older files have), stops a -q run with lines that all name the event.
TEST_F(MovedExperiment, ARefusedStoredValueIsNamedWithItsEvent) {
  OVExperiment x;
  BuildTwoPictureTrials(x, m_root + "/A", "Red", {220, 30, 30});
  OVEvent* picture = EventNamed(x, "Red picture");
  ASSERT_TRUE(picture);
  OrvaneSDK::OVSdkEventPlugin* image = InstalledPicturePlugIns().image;
  OrvaneSDK::OVSdkEventInstance* object = image->CreateNewEventObject();
  ASSERT_TRUE(object);
  {
    wxMemoryInputStream mem(picture->GetPlugInData().bytes.data(), picture->GetPlugInData().bytes.size());
    wxDataInputStream in(mem);
    OrvaneSDK::ManagerAndCachingObjectsDuringStreaming streaming;
    ASSERT_TRUE(object->OnLoadFromFile(&streaming, picture->GetPlugInData().formatVersion, in));
  }
  auto* visual = dynamic_cast<OrvaneSDK::OVSdkVisualEventInstanceBase*>(object);
  ASSERT_TRUE(visual);
  object->SetEventName("");
  visual->GetStimulusSize().m_Mode = 600;
  OVPlugInData damaged = ovdemo::StoredForm([&](wxDataOutputStream& o) { object->OnSaveToFile(nullptr, o); });
  damaged.formatVersion = picture->GetPlugInData().formatVersion;
  picture->SetPlugInData(damaged);
  image->DeleteEventObject(object);
  const wxString saved = m_root + "/A/Red.ov5";
  ASSERT_TRUE(x.OnSaveDocument(saved));

  const RunOutcome run = RunUnattended(saved, m_root, {220, 30, 30}, {-100, -100, -100});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("Unknown size mode (600) in the stored event \"Red picture\""), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("the stored event \"\""), std::string::npos) << run.err;
  EXPECT_EQ(run.dataRows, 0u) << "the run began before it stopped";
}

namespace {
// Shows the dialog modally, runs `act` once it is on the screen, then closes and destroys it.
void RunModally(wxDialog* dialog, const std::function<void()>& act) {
  dialog->CallAfter([dialog, act] {
    ovtest::PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, 5000);
    act();
    if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
  });
  dialog->ShowModal();
  dialog->Destroy();
}

// A click on the row, as a user selects it; waits until it is selected.
bool ClickRow(OVSimpleListView* rows, long row) {
  wxRect r;
  if (!rows || !rows->GetItemRect(row, r)) return false;
  wxUIActionSimulator sim;
  sim.MouseMove(rows->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2)));
  ovtest::PumpFor(30);
  sim.MouseClick();
  return ovtest::PumpUntil([&] { return rows->GetSelection() == row; }, 5000);
}

long RowWithText(OVSimpleListView* rows, const wxString& text) {
  for (long row = 0; rows && row < rows->GetItemCount(); ++row)
    if (rows->GetItemText(row) == text) return row;
  return -1;
}

// Tag Sets with the row of "cond" clicked; `act` runs on the dialog then.
void InTagSetsWithCondClicked(wxWindow* parent, OVExperiment& x,
                              const std::function<void(OVManageAllTagSetsDlg&)>& act) {
  auto* manager = new OVManageAllTagSetsDlg(parent, &x);
  RunModally(manager, [&] {
    // The list is filled at the dialog's first idle time.
    ASSERT_TRUE(ovtest::PumpUntil(
        [&] {
          wxIdleEvent idle;
          manager->ProcessWindowEvent(idle);
          return RowWithText(manager->GetListView(), "cond") >= 0;
        },
        5000));
    ASSERT_TRUE(ClickRow(manager->GetListView(), RowWithText(manager->GetListView(), "cond")));
    act(*manager);
  });
}

// Tag Sets: the row of "cond" and the Delete button clicked.
void DeleteTheTagSetByClicks(wxWindow* parent, OVExperiment& x) {
  InTagSetsWithCondClicked(parent, x, [&](OVManageAllTagSetsDlg& manager) {
    ovtest::ClickOn(manager.FindWindow(XRCID("ID_DELETE")));
    EXPECT_TRUE(
        ovtest::PumpUntil([&] { return !x.GetElementsList(OVTagSetType)->FindElement("cond", nullptr); }, 10000));
  });
}

// Tag Sets: the row of "cond", then its tag "inc" and the tags' Delete button clicked.
void DeleteTheTagIncByClicks(wxWindow* parent, OVExperiment& x) {
  InTagSetsWithCondClicked(parent, x, [&](OVManageAllTagSetsDlg& manager) {
    OVSimpleListView* tags = manager.GetValuesList();
    ASSERT_TRUE(ClickRow(tags, RowWithText(tags, "inc")));
    ovtest::ClickOn(manager.FindWindow(XRCID("ID_VAL_DELETE")));
    EXPECT_TRUE(ovtest::PumpUntil([&] { return tags->GetItemCount() == 1 && RowWithText(tags, "inc") < 0; }, 10000));
  });
}

// Participant Input: the keyboard's row, then the row of "Jkey" on its page and the page's Delete
// button clicked.
void DeleteTheResponseByClicks(wxWindow* parent, OVExperiment& x) {
  auto* dialog = new OVParticipantInputDlg(parent, &x);
  RunModally(dialog, [&] {
    const auto& inputs = dialog->GetInputPlugIns();
    long row = 0;
    while (row < long(inputs.size()) && inputs[size_t(row)]->GetPlugInID() != OrvaneSDK::kPlugInIdKeyboardKeys) ++row;
    ASSERT_TRUE(ClickRow(dialog->GetDevicesList(), row));
    wxWindow* page = dialog->GetSettingsSwitcher()->GetPanel(int(row));
    ASSERT_TRUE(page && ovtest::PumpUntil([&] { return page->IsShownOnScreen(); }, 5000));
    auto* responses = dynamic_cast<OVSimpleListView*>(page->FindWindow(XRCID("list")));
    ASSERT_TRUE(ClickRow(responses, RowWithText(responses, "Jkey")));
    ovtest::ClickOn(page->FindWindow(XRCID("ID_DELETE")));
    EXPECT_TRUE(
        ovtest::PumpUntil([&] { return !x.GetElementsList(OVResponseType)->FindElement("Jkey", nullptr); }, 10000));
  });
}
}  // namespace

// The tag set an event scores by (deleted in Tag Sets) and the one response a tag scores by
// (deleted in Participant Input), both by clicks: the question names the event and says runs stop
// at it, and a run of the saved study as group A stops there, naming the event, before any trial,
// instead of scoring every answer alike.
TEST_F(MovedExperiment, DeletingWhatAnEventScoresByAsksNamingItAndTheRunStopsThere) {
  struct Case {
    const char* what;
    void (*remove)(wxWindow*, OVExperiment&);
    wxString asked;
    std::string error;
  };
  const Case cases[] = {
      {"tag set", DeleteTheTagSetByClicks,
       "The tag set \"cond\" is used by 1 stimulus list (\"pics\"). It will be removed from it.\nThe Correct Response "
       "page of the event \"target\" names the tag set \"cond\"; runs stop at it until it is changed.\nThe data files "
       "will no longer have its column \"cond\".\n\nDo you want to continue?",
       "Error: The Correct Response page of the event \"target\" names a tag set that no longer exists.\n"},
      {"response", DeleteTheResponseByClicks,
       "The response \"Jkey\" is used by 1 event (\"target\"). It will be removed from it.\nThe Correct Response page "
       "of the event \"target\" will then have \"One or more of the following:\" with no response ticked for the tag "
       "\"inc\"; runs stop at it until it is changed.\n\nDo you want to continue?",
       "Error: The Correct Response page of the event \"target\" has \"One or more of the following:\" with no "
       "response ticked for the tag \"inc\".\n"},
  };
  InstallDeletionQuestion();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const wxString folder = m_root + "/" + c.what;
    OVExperimentView* view = NewWindow(folder, "Tagged", {220, 30, 30});
    ASSERT_TRUE(view);
    OVExperiment& x = ExperimentOf(view);
    ASSERT_TRUE(MakeTagScored(x, folder, "Tagged"));
    wxString asked;
    ovtest::WhenModal<wxGenericMessageDialog>([&](wxGenericMessageDialog* box) {
      asked = box->GetMessage();
      wxButton* button = ovtest::ButtonLabelled(box, "Continue");
      if (!button) return box->EndModal(wxID_CANCEL);
      ovtest::ClickOn(button);
    });
    c.remove(view->GetFrame(), x);
    EXPECT_EQ(asked, c.asked);

    const wxString saved = folder + "/Tagged.ov5";
    ASSERT_TRUE(x.OnSaveDocument(saved));
    CloseExperimentWindows();
    const RunOutcome run = RunUnattended(saved, folder, {220, 30, 30}, {-100, -100, -100}, "-g A");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(run.dataRows, 0u) << "the run began before it stopped";
  }
  OVDeletionMgr::SetConfirmer(nullptr);
}

// A trial whose picture scores by tag, copied by Ctrl+C and pasted by Ctrl+V into another window:
// the tag set comes along with the list's sublists and so does the scoring by it (no box says it
// was left out). The target's run writes each row's correct response by its sublist's tag: "f"
// (the target's response on the key of "Fkey") for con, "Jkey" for inc.
TEST_F(MovedExperiment, ATrialPastedIntoAnotherWindowKeepsItsScoringByTag) {
  OVExperimentView *source = nullptr, *target = nullptr;
  ASSERT_TRUE(OpenRedAndBlue(source, target));
  ASSERT_TRUE(MakeTagScored(ExperimentOf(source), m_root + "/A", "Red"));
  source->GetCanvas()->UpdateAll();
  ASSERT_TRUE(CopyTrialAcross(source, target, "Red listed"));
  for (const wxString& message : m_boxes.messages) EXPECT_EQ(message.Find("by tag"), wxNOT_FOUND) << message;

  OVExperiment& x = ExperimentOf(target);
  OVEvent* pasted = EventNamed(x, "target");
  ASSERT_TRUE(pasted);
  const auto* set = x.GetElement<OVTagSet>(pasted->GetTagSetID_ForCorrectResponses());
  ASSERT_TRUE(pasted->IsUsingResponsesBasedOnTags() && set) << "the pasted event lost its scoring by tag";
  EXPECT_EQ(set->GetName(), "cond");
  x.GetElementAt<OVBlock>(0)->LinkChild(x.GetElementsList(OVTrialType)->FindElement("Red listed", nullptr));
  const wxString saved = m_root + "/B/Blue.ov5";
  ASSERT_TRUE(x.OnSaveDocument(saved));
  CloseExperimentWindows();
  const RunOutcome run = RunUnattended(saved, m_root, {220, 30, 30}, {-100, -100, -100});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto table = ovtest::ReadTable(std::string((m_root + "/data.txt").utf8_str()));
  const std::vector<std::string> names = Column(table, "EventName"), conds = Column(table, "cond"),
                                 correct = Column(table, "CorrectResponses");
  ASSERT_TRUE(conds.size() == names.size() && correct.size() == names.size()) << "a column is missing";
  int scored = 0;
  for (size_t r = 1; r < names.size(); ++r) {
    if (names[r] != "target") continue;
    ++scored;
    EXPECT_EQ(correct[r], conds[r] == "con" ? "f" : "Jkey") << "row " << r << ", cond " << conds[r];
  }
  EXPECT_GT(scored, 0) << "no row of the pasted event";
}

namespace {
// A real double click on the event's row in the window's events list; `act` runs on the editor it
// opens once that is on the screen. Waits until the editor is gone.
void EditByDoubleClick(OVExperimentView* view, const wxString& name, const std::function<void(OVEditEventDlg&)>& act) {
  OVListCtrlBTE* events = view->GetCanvas()->GetEventsList();
  const long row = RowNamed(events, name);
  ASSERT_GE(row, 0) << name;
  bool acted = false;
  // The first editor of a program measures its pages: on a busy machine it takes a while.
  ovtest::WhenModal<OVEditEventDlg>(
      [&](OVEditEventDlg* d) {
        d->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        act(*d);
        acted = true;
        if (d->IsModal()) d->EndModal(wxID_CANCEL);
      },
      60000);
  view->GetFrame()->Raise();
  ovtest::PumpFor(50);
  ovtest::DoubleClickRow(events, row);
  EXPECT_TRUE(ovtest::PumpUntil(
      [&] {
        return acted && std::none_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                                     [](wxWindow* w) { return dynamic_cast<OVEditEventDlg*>(w); });
      },
      70000))
      << "the editor of " << name << " never came, or never closed";
}
}  // namespace

// The tag set an event scores by deleted by clicks, in the same session and after the study is
// saved and reopened, while another tag set stays: the event's editor (double-click) shows its
// scoring as it is, with no tag set chosen, no tags of the other set and no kind or response
// chosen; OK is refused with a message on the Correct Response page and Cancel keeps the page.
// Unticking "Use tags" by a click lets OK through, and a run scores each of the event's rows as the
// page then says (any response) instead of stopping.
TEST_F(MovedExperiment, AnEventWhoseTagSetWasDeletedShowsNoneChosenAndOKWaitsForAnotherScoring) {
  const wxString advice =
      "\n\nChoose a tag set, or untick \"Use tags to determine the correct response\" and choose another way of "
      "scoring.";
  InstallDeletionQuestion();
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "saved and reopened" : "same session");
    const wxString folder = m_root + (reopen ? "/reopened" : "/session");
    OVExperimentView* view = NewWindow(folder, "Tagged", {220, 30, 30});
    ASSERT_TRUE(view);
    ASSERT_TRUE(MakeTagScored(ExperimentOf(view), folder, "Tagged"));
    auto* side = ovdemo::AddElement<OVTagSet>(ExperimentOf(view), "side");
    side->SetContext(OVTagSet::ContextEventsAndStimLists);
    side->AddTag("left");
    side->AddTag("right");
    wxString asked;
    ovtest::AnswerDeletionQuestion("Continue", asked);
    DeleteTheTagSetByClicks(view->GetFrame(), ExperimentOf(view));
    ASSERT_NE(asked, "");
    const wxString saved = folder + "/Tagged.ov5";
    if (reopen) {
      ASSERT_TRUE(ExperimentOf(view).OnSaveDocument(saved));
      CloseExperimentWindows();
      view = OpenExperimentWindow(saved);
      ASSERT_TRUE(view);
    }
    OVExperiment& x = ExperimentOf(view);
    const uint32_t gone = EventNamed(x, "target")->GetTagSetID_ForCorrectResponses();
    m_boxes.messages.clear();

    EditByDoubleClick(view, "target", [&](OVEditEventDlg& d) {
      auto* useTags = ovtest::Get<wxCheckBox>(&d, "check_use_tag_values");
      auto* sets = ovtest::Get<wxChoice>(&d, "choice_tagsets");
      auto* kind = ovtest::Get<wxChoice>(&d, "choice_correct_response");
      auto* responses = ovtest::Get<OVListCtrlResponses>(&d, "checklist_responses");
      EXPECT_TRUE(useTags->GetValue());
      EXPECT_EQ(sets->GetSelection(), wxNOT_FOUND) << sets->GetStringSelection();
      EXPECT_EQ(ovtest::Get<OVSimpleListView>(&d, "listbox_tag_values")->GetItemCount(), 0);
      EXPECT_EQ(kind->GetSelection(), wxNOT_FOUND) << kind->GetStringSelection();
      EXPECT_FALSE(kind->IsEnabled());
      for (long row = 0; row < responses->GetItemCount(); ++row) EXPECT_FALSE(responses->IsChecked(row)) << row;

      ovtest::ClickOn(d.FindWindow(wxID_OK));
      ASSERT_TRUE(ovtest::PumpUntil([&] { return !m_boxes.messages.empty(); }, 5000)) << "OK went through";
      EXPECT_EQ(m_boxes.messages.front(),
                (reopen ? wxString("The Correct Response page scores by a tag set that no longer exists.")
                        : wxString("The Correct Response page scores by the tag set \"cond\", which no longer exists.")) +
                    advice);
      EXPECT_TRUE(d.IsModal());
      EXPECT_TRUE(ovtest::PumpUntil([&] { return useTags->IsShownOnScreen(); }, 5000)) << "not on its page";
      ovtest::SaveScreenshot(&d, reopen ? "deleted_tag_set_reopened" : "deleted_tag_set");
      ovtest::ClickOn(d.FindWindow(wxID_CANCEL));
    });
    EXPECT_EQ(m_boxes.messages.size(), 1u);
    EXPECT_TRUE(EventNamed(x, "target")->IsUsingResponsesBasedOnTags());
    EXPECT_EQ(EventNamed(x, "target")->GetTagSetID_ForCorrectResponses(), gone) << "Cancel changed the page";

    EditByDoubleClick(view, "target", [&](OVEditEventDlg& d) {
      auto* useTags = ovtest::Get<wxCheckBox>(&d, "check_use_tag_values");
      ASSERT_TRUE(ovtest::PumpUntil([&] { return useTags->IsShownOnScreen(); }, 5000));
      ovtest::ClickOn(useTags);
      ASSERT_TRUE(ovtest::PumpUntil([&] { return !useTags->GetValue(); }, 5000));
      ovtest::ClickOn(d.FindWindow(wxID_OK));
      EXPECT_TRUE(ovtest::PumpUntil([&] { return !d.IsModal(); }, 5000)) << "OK was refused";
    });
    EXPECT_EQ(m_boxes.messages.size(), 1u) << "OK after the change showed a message";
    EXPECT_FALSE(EventNamed(x, "target")->IsUsingResponsesBasedOnTags());

    ASSERT_TRUE(x.OnSaveDocument(saved));
    CloseExperimentWindows();
    const RunOutcome run = RunUnattended(saved, folder, {220, 30, 30}, {-100, -100, -100}, "-g A");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto table = ovtest::ReadTable(std::string((folder + "/data.txt").utf8_str()));
    const std::vector<std::string> names = Column(table, "EventName"), correct = Column(table, "CorrectResponses");
    ASSERT_EQ(correct.size(), names.size()) << "no column CorrectResponses";
    int rows = 0;
    for (size_t r = 1; r < names.size(); ++r) {
      if (names[r] != "target") continue;
      ++rows;
      EXPECT_EQ(correct[r], "(any)") << "row " << r;
    }
    EXPECT_GT(rows, 0) << "no row of the event";
  }
  OVDeletionMgr::SetConfirmer(nullptr);
}

// The tag "inc" an event scores by, deleted by clicks while its set stays: the question names the
// event's page and a run stops there. The event's editor (double-click) lists only "con", and OK
// first says that the choice for "inc" goes; answered Yes, it drops it: a run of the saved study
// goes through, scoring con rows by "Fkey" and the rows "inc" marked as any response.
TEST_F(MovedExperiment, OKOnAnEventWhoseTagWasDeletedDropsItsChoiceAndRunsGoThrough) {
  InstallDeletionQuestion();
  const wxString folder = m_root + "/tag";
  OVExperimentView* view = NewWindow(folder, "Tagged", {220, 30, 30});
  ASSERT_TRUE(view);
  OVExperiment& x = ExperimentOf(view);
  OVEvent* target = MakeTagScored(x, folder, "Tagged");
  ASSERT_TRUE(target);
  const OVElementsList& allTags = *x.GetElementsList(OVTagType);
  const int32_t con = int32_t(allTags.FindElement("con", nullptr)->GetElementID()),
                inc = int32_t(allTags.FindElement("inc", nullptr)->GetElementID());
  wxString asked;
  ovtest::AnswerDeletionQuestion("Continue", asked);
  DeleteTheTagIncByClicks(view->GetFrame(), x);
  EXPECT_NE(asked.Find("The Correct Response page of the event \"target\" names the tag \"inc\"; runs stop at it "
                       "until it is changed."),
            wxNOT_FOUND)
      << asked;
  const wxString saved = folder + "/Tagged.ov5";
  ASSERT_TRUE(x.OnSaveDocument(saved));
  RunOutcome run = RunUnattended(saved, folder, {220, 30, 30}, {-100, -100, -100}, "-g A");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("The Correct Response page of the event \"target\" names a tag"), std::string::npos)
      << run.err;

  m_boxes.messages.clear();
  OVEditEventDlg::GetMessageBox() = [this](wxWindow*, const wxString& message, long) {
    m_boxes.messages.push_back(message);
    return wxYES;
  };
  EditByDoubleClick(view, "target", [&](OVEditEventDlg& d) {
    auto* tags = ovtest::Get<OVSimpleListView>(&d, "listbox_tag_values");
    ASSERT_EQ(tags->GetItemCount(), 1);
    EXPECT_EQ(tags->GetItemText(0), "con");
    ovtest::ClickOn(d.FindWindow(wxID_OK));
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !d.IsModal(); }, 5000)) << "OK was refused";
  });
  ASSERT_EQ(m_boxes.messages.size(), 1u) << "OK did not say that the choice goes";
  EXPECT_TRUE(
      m_boxes.messages[0].StartsWith("The Correct Response page has a choice for the tag \"inc\", which was deleted."))
      << m_boxes.messages[0];
  target = EventNamed(x, "target");
  EXPECT_FALSE(target->GetCorrectResponses(inc)) << "the choice for the deleted tag is kept";
  ASSERT_TRUE(target->GetCorrectResponses(con));
  EXPECT_EQ(target->GetCorrectResponses(con)->m_responses.size(), 1u);

  ASSERT_TRUE(x.OnSaveDocument(saved));
  CloseExperimentWindows();
  run = RunUnattended(saved, folder, {220, 30, 30}, {-100, -100, -100}, "-g A");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto table = ovtest::ReadTable(std::string((folder + "/data.txt").utf8_str()));
  const std::vector<std::string> names = Column(table, "EventName"), conds = Column(table, "cond"),
                                 correct = Column(table, "CorrectResponses");
  ASSERT_TRUE(conds.size() == names.size() && correct.size() == names.size()) << "a column is missing";
  int conRows = 0, otherRows = 0;
  for (size_t r = 1; r < names.size(); ++r) {
    if (names[r] != "target") continue;
    ++(conds[r] == "con" ? conRows : otherRows);
    EXPECT_EQ(correct[r], conds[r] == "con" ? "Fkey" : "(any)") << "row " << r << ", cond " << conds[r];
  }
  EXPECT_GT(conRows, 0) << "no con row";
  EXPECT_GT(otherRows, 0) << "no row of the sublist that inc marked";
  OVDeletionMgr::SetConfirmer(nullptr);
}
