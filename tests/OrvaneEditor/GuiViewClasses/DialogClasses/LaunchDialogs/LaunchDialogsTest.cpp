// The start-up dialog (recent experiments, keys, new experiment with the chosen inputs) and the
// sheet that asks an experiment without inputs for one, driven as a user would.
#include "ExperimentSelectLaunchDialog.h"
#include "ExperimentWindowHarness.h"
#include "InputPluginLaunchDialogHelper.h"
#include "InputSelectLaunchDialog.h"
#include "OVPlugIn.h"
#include "PanelWithHoverActions.h"
#include "Screenshot.h"
#include "WindowManagerForTest.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

using ovtest::CaptureLog;
using ovtest::PumpFor;
using ovtest::PumpUntil;

// Drives the launch dialogs and the helper behind their input list with a real document manager,
// loaded plug-ins and the stored setting for the last input set. Plug-ins and manager are set up
// once for the suite; each test starts with an empty setting, an empty file history and a log of
// its own, and its documents are closed afterwards. Tests that depend on the setting write it
// before they construct the helper or dialog. User actions for a modal dialog go through RunModal,
// which queues them to run inside the dialog's own loop.
WX_TEST_ENVIRONMENT_GUI();
// Registered during static initialisation, before the tests are run. googletest owns the
// environment from here on, so it must not be deleted by this code.
static ::testing::Environment* const wm_env = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

namespace {

// These ids also appear as text in the stored set: "9102,9101" stands for the pad followed by the
// keys.
const int kKeys = 9101;  // "Keys Input", short "Keys", conflicts with the pad
const int kPad = 9102;   // "Pad Input", short "Pad"

class LaunchDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The broken test plug-ins are reported; no message box may wait for a person.
    delete wxLog::SetActiveTarget(new CaptureLog);
    // Set before the windows and plug-ins are prepared, and the 1 overwrites a value inherited
    // from the shell.
    setenv("OV_PLUGIN_DIR", REG_PLUGIN_DIR, 1);
    s_manager = ovtest::SetUpExperimentWindows();
    Orvane::OVPlugIn::LocateAll(nullptr);  // the broken test plug-ins make it answer false
  }
  static void TearDownTestSuite() {
    CloseAll();
    // Lets pending window destruction finish before the manager and then the plug-in objects are
    // deleted.
    PumpFor(50);
    delete s_manager;
    Orvane::OVPlugIn::DeleteAllObjects();
  }
  void SetUp() override {
    // The suite's log is kept in m_oldLog and not deleted. m_log only points at the active target
    // so that tests can query it.
    m_oldLog = wxLog::SetActiveTarget(m_log = new CaptureLog);
    StoreLastKnownSet("");
    while (s_manager->GetFileHistory()->GetCount()) s_manager->GetFileHistory()->RemoveFileFromHistory(0);
  }
  void TearDown() override {
    // Puts the suite's log back and deletes the one this test used, so m_log is dangling from here
    // on and closing messages go to the suite's log.
    delete wxLog::SetActiveTarget(m_oldLog);
    CloseAll();
    PumpFor(20);
  }
  // Closes every experiment window without asking to save.
  static void CloseAll() {
    // GetDocumentsVector returns a copy, so documents can leave the manager's list while the loop
    // runs. The modified flag is cleared first because closing a view of a modified document would
    // bring up the save question.
    for (wxDocument* doc : s_manager->GetDocumentsVector()) {
      doc->Modify(false);
      doc->DeleteAllViews();
    }
  }
  static void StoreLastKnownSet(const wxString& value) { wxConfigBase::Get()->Write("/most_recent_input_set", value); }
  static std::vector<wxString> Choices(wxChoice* choice) {
    std::vector<wxString> out;
    for (unsigned i = 0; i < choice->GetCount(); ++i) out.push_back(choice->GetString(i));
    return out;
  }
  // Shows the dialog modally and, once it is on screen with the pointer over it, runs act.
  static int RunModal(wxDialog& dialog, const std::function<void()>& act) {
    // Queued here and run once ShowModal processes events; a direct call would come before the
    // dialog is shown. act is copied into the lambda, and it must see to it that the dialog ends,
    // or ShowModal does not return.
    dialog.CallAfter([&dialog, act] {
      PumpUntil([&] { return dialog.IsShownOnScreen(); }, 2000);
      dialog.Raise();
      PumpFor(200);
      act();
    });
    return dialog.ShowModal();
  }
  static Orvane::OVExperiment* NewExperiment() {
    // wxDOC_NEW creates a document without asking for a file. The result is null when creation
    // fails or the document has another class.
    return wxDynamicCast(s_manager->CreateDocument(wxEmptyString, wxDOC_NEW), Orvane::OVExperiment);
  }

  static wxDocManager* s_manager;
  CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
};
wxDocManager* LaunchDialogs::s_manager = nullptr;

// The first path loses /Users and shows ".." in its place, while the shorter /Volumes/Data/Stroop
// stays whole. A file in the root gives "/". A single folder of 160 characters cannot be shortened
// from the outside any further, so it is cut to 150 and gets three dots.
TEST(LaunchFolderLine, ShortensFromTheOutsideAndCutsLongNames) {
  const wxString long160(160, 'f');
  struct Case {
    wxString file, expected;
  } cases[] = {
      {"/Users/lab/Documents/Experiments/Stroop/naming.ov5", "In \".../lab/Documents/Experiments/Stroop\""},
      {"/Volumes/Data/Stroop/naming.ov5", "In \"/Volumes/Data/Stroop\""},
      {"/naming.ov5", "In \"/\""},
      {"/a/" + long160 + "/x.ov5", "In \".../" + long160.Left(150) + "...\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExperimentSelectLaunchDialog::GenerateFilepathString(c.file), c.expected) << c.file;
}

TEST_F(LaunchDialogs, InputListFollowsTheLastKnownSet) {
  struct Case {
    const char* stored;
    // The combined third entry appears only when more than one usable input is left:
    // "9102,777,9101" drops 777 and gives Pad, Keys, whereas "garbage,,9101" leaves one input and
    // adds nothing.
    std::vector<wxString> strings;
    // Index into strings: 9102 alone selects 1, a combined set selects 2, and nothing usable falls
    // back to 0. -1 means no selection, which a stored id of a known plug-in that is no input
    // produces.
    int initial;
    bool conflicts;
  } cases[] = {
      {"", {"Keys Input", "Pad Input"}, 0, false},
      {"9102", {"Keys Input", "Pad Input"}, 1, false},
      {"777", {"Keys Input", "Pad Input"}, 0, false},    // unknown ids are skipped
      {"9201", {"Keys Input", "Pad Input"}, -1, false},  // a device, not an input
      {"9102,777,9101", {"Keys Input", "Pad Input", "Last Known Setup (Pad, Keys)"}, 2, true},
      {"garbage,,9101", {"Keys Input", "Pad Input"}, 0, false},
  };
  for (const Case& c : cases) {
    // Written before the helper is constructed, so each case starts from its own set.
    StoreLastKnownSet(c.stored);
    InputPluginLaunchDialogHelper list;
    EXPECT_EQ(list.GetListOfPluginStrings(), c.strings) << c.stored;
    EXPECT_EQ(list.GetInitialSelection(), c.initial) << c.stored;
    EXPECT_EQ(list.CheckConflictsForStartupDialog(), c.conflicts) << c.stored;
  }
}

TEST_F(LaunchDialogs, CommittingLoadsTheChosenInputsInStoredOrder) {
  StoreLastKnownSet("9102,777,9101");
  InputPluginLaunchDialogHelper list;
  Orvane::OVExperiment* set = NewExperiment();
  ASSERT_NE(set, nullptr);
  // Index 2 is the combined entry. Its inputs load as stored, pad before keys, although the single
  // entries list the keys first, and the unknown 777 is left out.
  list.CommitPluginSelection(2, set, true);
  EXPECT_EQ(set->GetUsedInputPlugInIDs(), (std::vector<int32_t>{kPad, kKeys}));

  Orvane::OVExperiment* outside = NewExperiment();
  // The list has three entries, so 7 is out of range: the helper logs this and loads the first
  // input, the keys.
  list.CommitPluginSelection(7, outside, true);
  EXPECT_TRUE(m_log->Has("Unknown selection. Choosing first available input device."));
  EXPECT_EQ(outside->GetUsedInputPlugInIDs(), (std::vector<int32_t>{kKeys}));
}

TEST_F(LaunchDialogs, StartUpDialogOffersFourRecentFilesWithCutNames) {
  const wxString dir = ovtest::ScratchDir();
  // 204 characters with the extension, so the label is cut to 150 and gets three dots.
  const wxString longName = wxString(200, 'n') + ".ov5";
  const wxString exact = wxString(146, 'e') + ".ov5";  // 150 characters with the extension
  // The history puts the latest file first, so the names are added from last to first: first.ov5
  // becomes entry 1, and fifth.ov5, added first, falls outside the four panels.
  for (const wxString& name : {wxString("fifth.ov5"), wxString("fourth.ov5"), exact, longName, wxString("first.ov5")})
    s_manager->AddFileToHistory(dir + "/" + name);
  StoreLastKnownSet("9101,9102");
  ExperimentSelectLaunchDialog dialog(nullptr, s_manager);
  EXPECT_EQ(Choices(dialog.GetInputChoice()).back(), "Last Known Setup (Keys, Pad)");
  // Both stored ids are usable, so the combined entry at index 2 is preselected and the conflict
  // panel shows.
  EXPECT_EQ(dialog.GetInputChoice()->GetSelection(), 2);
  EXPECT_TRUE(dialog.GetConflictPanel()->IsShown());
  wxString sentence = dialog.GetConflictText()->GetLabel();
  sentence.Replace("\n", " ");  // wrapped at 280 pixels
  EXPECT_EQ(sentence, "These 2 input devices may conflict. Go to Participant Input to modify the settings.");

  EXPECT_EQ(dialog.GetRecentPanel(1)->GetNameLabel()->GetLabel(), "first.ov5");
  EXPECT_EQ(dialog.GetRecentPanel(2)->GetNameLabel()->GetLabel(), longName.Left(150) + "...");
  EXPECT_EQ(dialog.GetRecentPanel(3)->GetNameLabel()->GetLabel(), exact);
  EXPECT_EQ(dialog.GetRecentPanel(2)->GetToolTipText(), dir + "/" + longName);
  EXPECT_EQ(dialog.GetRecentPanel(4)->GetFullFilenameFromPanel(), dir + "/fourth.ov5");
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(dialog.GetRecentPanel(n)->IsShown()) << n;
  EXPECT_FALSE(dialog.GetOpenPanel()->GetFolderLabel()->IsShown());

  dialog.GetInputChoice()->SetSelection(0);
  // SetSelection sends no event, so the choice event is delivered by hand to make the dialog
  // update its conflict panel.
  wxCommandEvent chosen(wxEVT_CHOICE, ExperimentSelectLaunchDialog::ID_INPUT_CHOICE);
  dialog.ProcessWindowEvent(chosen);
  EXPECT_FALSE(dialog.GetConflictPanel()->IsShown()) << "a single input has nothing to conflict with";

  // The pointer over an entry turns its name blue and shows the hover icon.
  RunModal(dialog, [&] {
    // The display width in the name keeps pictures from different screen sizes apart.
    ovtest::SaveScreenshot(&dialog, "launch_dialog_" + wxString::Format("%d", wxDisplay(0u).GetGeometry().width));
    // The long name gives up its middle so the dialog fits a small screen; the tooltip has it all.
    EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(dialog.GetScreenRect())) << dialog.GetSize().x;
    wxStaticText* cut = dialog.GetRecentPanel(2)->GetNameLabel();
    // The label still holds the full text; a control narrower than that text shows that it is
    // shortened only when drawn.
    EXPECT_LT(cut->GetSize().x, cut->GetTextExtent(cut->GetLabel()).x);
    EXPECT_EQ(cut->GetToolTipText(), dir + "/" + longName);
    EXPECT_EQ(ovtest::LayoutFaults(&dialog), "");
    wxUIActionSimulator pointer;
    const wxRect r = dialog.GetRecentPanel(1)->GetNameLabel()->GetScreenRect();
    // Aims 5 pixels inside the left edge at half height, so the pointer meets the name even if the
    // label is short.
    pointer.MouseMove(r.x + 5, r.y + r.height / 2);
    EXPECT_TRUE(PumpUntil([&] { return dialog.GetRecentPanel(1)->IsShowingHover(); }, 2000));
    EXPECT_EQ(dialog.GetRecentPanel(1)->GetNameLabel()->GetForegroundColour(), wxColour(0, 0, 255));
    ovtest::SaveScreenshot(&dialog, "launch_dialog_hover");
    // 40 pixels below the dialog's bottom edge is outside every entry, so the hover has to end.
    pointer.MouseMove(r.x + 5, dialog.GetScreenRect().GetBottom() + 40);
    EXPECT_TRUE(PumpUntil([&] { return !dialog.GetRecentPanel(1)->IsShowingHover(); }, 2000));
    // Ends the loop that RunModal is waiting in.
    dialog.EndModal(wxID_CANCEL);
  });
}

TEST_F(LaunchDialogs, KeysOpenRecentEntriesAndNewExperiments) {
  const wxString dir = ovtest::ScratchDir();
  // Added in reverse, so a.ov5 is entry 1 and d.ov5 entry 4: key 2 must give b.ov5 and key 4
  // d.ov5.
  for (const char* name : {"d.ov5", "c.ov5", "b.ov5", "a.ov5"}) s_manager->AddFileToHistory(dir + "/" + name);
  struct Case {
    int key;
    const char* what;
    // Separates the two ways to end with OK: a digit sets a path and no new request, while n sets
    // the request and leaves the path empty.
    bool newRequested;
    wxString path;
  } cases[] = {
      {'2', "2", false, dir + "/b.ov5"},
      {WXK_NUMPAD2, "keypad 2", false, dir + "/b.ov5"},
      {'4', "4", false, dir + "/d.ov5"},
      {'n', "n", true, ""},
  };
  for (const Case& c : cases) {
    ExperimentSelectLaunchDialog dialog(nullptr, s_manager);
    const int code = RunModal(dialog, [&] {
      wxUIActionSimulator keys;
      // The keypad gives digits only with Num Lock on, as a user has it for typing numbers.
      const bool keypad = c.key == WXK_NUMPAD2;
      if (keypad) keys.Char(WXK_NUMLOCK);
      keys.Char(c.key);
      // Num Lock is a toggle, so the second press restores the state that the next case starts
      // from.
      if (keypad) keys.Char(WXK_NUMLOCK);
      PumpUntil([&] { return !dialog.IsModal(); }, 3000);
      // If the key did nothing within 3 seconds the dialog is cancelled, so the test fails on the
      // return code instead of hanging.
      if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_OK) << c.what;
    EXPECT_EQ(dialog.IsNewRequested(), c.newRequested) << c.what;
    EXPECT_EQ(dialog.GetChosenPath(), c.path) << c.what;
  }
}

TEST_F(LaunchDialogs, NewExperimentGetsTheChosenInputs) {
  StoreLastKnownSet("9101,9102");
  // Counts are compared with this starting value, so the test does not depend on how many
  // documents are open already.
  const size_t before = s_manager->GetDocumentsVector().size();
  ExperimentSelectLaunchDialog dialog(nullptr, s_manager);
  RunModal(dialog, [&] {
    wxUIActionSimulator keys;
    keys.Char('n');
    PumpUntil([&] { return !dialog.IsModal(); }, 3000);
  });
  // Called after the modal loop has ended; the new document is expected only once this has run.
  dialog.CarryOutUserRequest();
  ASSERT_EQ(s_manager->GetDocumentsVector().size(), before + 1);
  // The new document is the last one in the manager's list.
  auto* experiment = wxDynamicCast(s_manager->GetDocumentsVector().back(), Orvane::OVExperiment);
  ASSERT_NE(experiment, nullptr);
  EXPECT_EQ(experiment->GetUsedInputPlugInIDs(), (std::vector<int32_t>{kKeys, kPad}));
  EXPECT_FALSE(experiment->IsModified()) << "closing an untouched new experiment must not ask to save";
}

TEST_F(LaunchDialogs, CancelledFileDialogOpensNothing) {
  s_manager->AddFileToHistory(ovtest::ScratchDir() + "/a.ov5");
  const size_t before = s_manager->GetDocumentsVector().size();
  ExperimentSelectLaunchDialog dialog(nullptr, s_manager);
  // The native file chooser is no toolkit window: it is answered with Escape, as a user would.
  bool modalWhileChoosing = false;
  int ticks = 0;
  wxTimer closer;
  closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // Ticks come every 300 ms. The first two are skipped to give the file chooser time to appear,
    // and after the twentieth no more keys are sent.
    if (++ticks < 3 || ticks > 20) return;
    // Remembers whether the dialog was still modal at one of the Escape presses, since that can no
    // longer be seen after RunModal returns.
    modalWhileChoosing = modalWhileChoosing || dialog.IsModal();
    // The key goes to the window that has the focus. Once the chooser is gone, a further Escape
    // can reach the launch dialog, and the end of its loop is what the wait below looks for.
    wxUIActionSimulator().Char(WXK_ESCAPE);
  });
  closer.Start(300);
  RunModal(dialog, [&] {
    wxUIActionSimulator keys;
    keys.Char('o');
    PumpUntil([&] { return !dialog.IsModal(); }, 5000);
  });
  // Stopped before the checks, so no later tick sends Escape to another window.
  closer.Stop();
  EXPECT_TRUE(modalWhileChoosing) << "stepping aside for the file chooser must not end the dialog's loop";
  EXPECT_TRUE(dialog.GetChosenPath().empty());
  dialog.CarryOutUserRequest();
  EXPECT_EQ(s_manager->GetDocumentsVector().size(), before);
}

TEST_F(LaunchDialogs, ClosingWithoutSelectionLogsAndOpensNothing) {
  // 9201 is a device and no input, so the list opens without a selection.
  StoreLastKnownSet("9201");
  const size_t before = s_manager->GetDocumentsVector().size();
  ExperimentSelectLaunchDialog dialog(nullptr, s_manager);
  EXPECT_EQ(dialog.GetInputChoice()->GetSelection(), wxNOT_FOUND);
  // Called without showing the dialog, which is the same as a user who has chosen nothing.
  dialog.CarryOutUserRequest();
  EXPECT_TRUE(m_log->Has("Invalid selection of input device."));
  EXPECT_EQ(s_manager->GetDocumentsVector().size(), before);
}

TEST_F(LaunchDialogs, InputSheetShowsTheConflictAndLoadsOnOk) {
  StoreLastKnownSet("9101,9102");
  Orvane::OVExperiment* experiment = NewExperiment();
  ASSERT_NE(experiment, nullptr);
  wxWindow* frame = experiment->GetFirstView()->GetFrame();
  // The experiment window asks by itself once it is idle, without blocking the window.
  InputSelectLaunchDialog* sheet = nullptr;
  // The assignment inside the condition leaves sheet pointing at the match when the wait succeeds;
  // children of other classes give null. The assertion stops the test before a null sheet is used.
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (wxWindow* child : frame->GetChildren())
          if ((sheet = wxDynamicCast(child, InputSelectLaunchDialog)) && sheet->IsShown()) return true;
        return false;
      },
      3000));
  EXPECT_FALSE(sheet->IsModal()) << "the sheet must not run a modal loop";
  EXPECT_EQ(sheet->GetInputChoice()->GetSelection(), 2);
  // Page 1 carries the conflict warning and page 0 is the one for a choice without conflict.
  EXPECT_EQ(sheet->GetConflictPage(), 1);
  ovtest::SaveScreenshot(sheet, "input_sheet_conflict");
  // Changes from both inputs to the pad alone, so the loaded ids show that the current choice
  // counts and not the stored set.
  sheet->GetInputChoice()->SetSelection(1);
  wxCommandEvent chosen(wxEVT_CHOICE, InputSelectLaunchDialog::ID_INPUT_CHOICE);
  // Sent by hand, because SetSelection raises no choice event.
  sheet->ProcessWindowEvent(chosen);
  EXPECT_EQ(sheet->GetConflictPage(), 0);
  ovtest::SaveScreenshot(sheet, "input_sheet");
  ovtest::ClickOn(sheet->FindWindow(wxID_OK));
  // A simulated click is handled by the event loop, so the result is waited for. From here on the
  // test looks at the experiment and its frame, not at the sheet.
  EXPECT_TRUE(PumpUntil([&] { return !experiment->GetUsedInputPlugInIDs().empty(); }, 2000));
  EXPECT_EQ(experiment->GetUsedInputPlugInIDs(), (std::vector<int32_t>{kPad}));
  PumpFor(100);
  EXPECT_TRUE(frame->IsEnabled()) << "the window is usable again after the sheet";
}

TEST_F(LaunchDialogs, InputSheetRefusesALockedExperimentAndFallsBackWithoutSelection) {
  StoreLastKnownSet("9201");
  struct Case {
    bool locked;
    // Without a selection, OK still loads the first input into an unlocked experiment, while a
    // locked one stays empty.
    std::vector<int32_t> loaded;
    const char* logged;
  } cases[] = {
      {false, {kKeys}, "Unknown selection of input device."},
      {true, {}, "Unable to select the input plugin.  Experiment is locked."},
  };
  for (const Case& c : cases) {
    Orvane::OVExperiment* experiment = NewExperiment();
    // Locked after creation and before OK, the moment at which the refusal is tested.
    experiment->SetLockStateMinimal_forUseInPreview(c.locked);
    InputSelectLaunchDialog sheet(true, nullptr, experiment);
    EXPECT_EQ(sheet.GetInputChoice()->GetSelection(), wxNOT_FOUND);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    // Delivers OK straight to the dialog, which is never shown here.
    sheet.ProcessWindowEvent(ok);
    EXPECT_EQ(experiment->GetUsedInputPlugInIDs(), c.loaded) << c.locked;
    // The log is not emptied between the cases; the two messages differ, so each case still checks
    // its own.
    EXPECT_TRUE(m_log->Has(c.logged)) << c.locked;
  }
}

}  // namespace
