// "Experiment Options": what the pages show for the stored options, what OK writes back, and the
// data-folder check that may keep the dialog open.
#include "OVOptionsDlg.h"
#include "OptionsDialogsFixture.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "WxTestEnvironment.h"

#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>
#include <vector>

using namespace Orvane;

WX_TEST_ENVIRONMENT_GUI();

namespace {

// Adds two things to the base fixture: message boxes are recorded and answered by the test, and
// settings go to a file in the test's scratch folder.
class Options : public ovtest::OptionsDialogs {
 protected:
  void SetUp() override {
    // The base goes first because it creates the folder that the configuration file below is
    // placed in.
    OptionsDialogs::SetUp();
    // A real message box would wait for a user. Here the text is kept as "caption: message" and
    // the current value of answer is returned at once.
    OVOptionsDlg::MessageBoxHook() = [this](const wxString& message, const wxString& caption, long, wxWindow*) {
      boxes.push_back(caption + ": " + message);
      return answer;
    };
    // Set returns the previous configuration object and leaves it to the caller, hence the delete.
    // The new object then belongs to wxConfigBase until TearDown takes it back.
    delete wxConfigBase::Set(new wxFileConfig("", "", folder + "/cfg.ini", "", wxCONFIG_USE_LOCAL_FILE));
  }
  void TearDown() override {
    delete wxConfigBase::Set(nullptr);
    OptionsDialogs::TearDown();
  }
  // Shows the dialog, acts, presses OK; true when OK closed it.
  bool PressOK(
      OVOptionsDlg& dialog, const std::function<void()>& act = [] {}) {
    bool closed = false;
    RunModal(dialog, [&] {
      act();
      // Lets the controls that depend on others catch up with what act changed before OK reads
      // them.
      Idle(&dialog);
      Click(&dialog, wxID_OK);
      // Must be read here, straight after the click, because RunModal cancels a dialog that is
      // still open once this lambda returns.
      closed = !dialog.IsModal();
    });
    return closed;
  }
  void ShowPage(OVOptionsDlg& dialog, const wxString& label) {
    wxTreeCtrl* tree = dialog.GetPageTree();
    // Searches depth first and returns the first entry with this label, or an invalid item when
    // there is none. It is a std::function so that the lambda can call itself.
    std::function<wxTreeItemId(wxTreeItemId)> find = [&](wxTreeItemId item) -> wxTreeItemId {
      // Each level of the recursion needs its own cookie, as it holds the position among one
      // parent's children.
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie)) {
        if (tree->GetItemText(c) == label) return c;
        if (wxTreeItemId inner = find(c); inner.IsOk()) return inner;
      }
      return wxTreeItemId();
    };
    dialog.SelectPageEntry(find(tree->GetRootItem()));
    Idle(&dialog);
  }
  // The reply to the next message box. A test may change it between dialogs, since the hook reads
  // it at each call.
  int answer = wxYES;
  std::vector<wxString> boxes;
};

TEST_F(Options, ColoursShowAsStoredAndAnotherColourWritesBackUnchanged) {
  // The third case is one step away from white in a single component, and must still count as
  // another colour.
  struct Case {
    OVColour stored;
    int radio;  // 0 white, 1 black, 2 another
    bool selectEnabled;
    const char* rgb;
  } cases[] = {{{255, 255, 255}, 0, false, "( 255, 255, 255 )"},
               {{0, 0, 0}, 1, false, "( 0, 0, 0 )"},
               {{254, 255, 255}, 2, true, "( 254, 255, 255 )"}};
  for (const Case& c : cases) {
    x->m_backgroundColour = c.stored;
    // Both colours get the same value, so one radio index serves for the background and the patch.
    x->GetSensorPatch()->SetSensorPatchColour(c.stored);
    OVOptionsDlg dialog(frame, x.get());
    EXPECT_TRUE(PressOK(dialog, [&] {
      wxRadioButton* radios[] = {dialog.m_pRadioBgWhite, dialog.m_pRadioBgBlack, dialog.m_pRadioBgOther};
      wxRadioButton* patch[] = {dialog.m_pRadioPatchWhite, dialog.m_pRadioPatchBlack, dialog.m_pRadioPatchOther};
      EXPECT_TRUE(radios[c.radio]->GetValue()) << c.rgb;
      EXPECT_TRUE(patch[c.radio]->GetValue()) << c.rgb;
      EXPECT_EQ(dialog.m_pTextBgRgb->GetLabel(), c.rgb);
      EXPECT_EQ(dialog.FindWindow(OVOptionsDlg::ID_SELECT_BG_COLOR)->IsEnabled(), c.selectEnabled) << c.rgb;
    }));
    // Nothing was changed in the dialog, so OK must write back exactly the colour that was shown.
    EXPECT_TRUE(x->m_backgroundColour == c.stored) << c.rgb;
    EXPECT_TRUE(x->GetSensorPatch()->GetSensorPatchColour() == c.stored) << c.rgb;
  }
  // Switching to black and back to "Another color" brings the custom colour back.
  x->m_backgroundColour = OVColour(10, 20, 30);
  OVOptionsDlg dialog(frame, x.get());
  // The custom colour has to survive while black is chosen. The last step picks black again, so
  // black is what OK stores and not ( 10, 20, 30 ).
  EXPECT_TRUE(PressOK(dialog, [&] {
    dialog.m_pRadioBgBlack->SetValue(true);
    Idle(&dialog);
    EXPECT_EQ(dialog.m_pTextBgRgb->GetLabel(), "( 0, 0, 0 )");
    dialog.m_pRadioBgOther->SetValue(true);
    Idle(&dialog);
    EXPECT_EQ(dialog.m_pTextBgRgb->GetLabel(), "( 10, 20, 30 )");
    dialog.m_pRadioBgBlack->SetValue(true);
  }));
  EXPECT_TRUE(x->m_backgroundColour == OVColour(0, 0, 0));
}

TEST_F(Options, EveryPageTransfersItsValues) {
  OVSaveDataOptions& saving = x->GetSaveDataOptions();
  // Even options are on and odd ones off, so a check box tied to a neighbouring option would show
  // the wrong state.
  for (int i = 0; i < OVSaveDataOptions::kOptionCount; ++i) saving.SetSaveOption(i, i % 2 == 0);
  x->GetErrorCodes().SetCodeWithString(OVErrorCodes::Correct, " ok ");
  x->SetStimuliManagementOption(7);
  OVOptionsDlg dialog(frame, x.get());
  EXPECT_TRUE(PressOK(dialog, [&] {
    EXPECT_TRUE(dialog.m_pCheckParticipantName->GetValue());    // option 0
    EXPECT_FALSE(dialog.m_pCheckBlockName->GetValue());         // 1
    EXPECT_TRUE(dialog.m_pCheckParticipantGroup->GetValue());   // 8
    EXPECT_TRUE(dialog.m_pCheckSessionId->GetValue());          // 12
    EXPECT_FALSE(dialog.m_pCheckCorrectResponses->GetValue());  // 7
    EXPECT_TRUE(dialog.m_pCheckCumulativeTime->GetValue());     // 10
    EXPECT_TRUE(dialog.m_pCheckNoHeader->GetValue()) << "option 9 off: no header";
    EXPECT_FALSE(dialog.m_pCheckSaveEveryTrial->GetValue());  // 11
    EXPECT_EQ(dialog.m_pTextCodeCorrect->GetValue(), " ok ");
    EXPECT_TRUE(dialog.m_pRadioLoadOneTrial->GetValue()) << "an unknown loading option shows one trial at a time";

    dialog.m_pCheckBlockName->SetValue(true);
    dialog.m_pCheckParticipantName->SetValue(false);
    // This box is the reverse of option 9: a tick stores false. It is ticked already, because
    // option 9 started off.
    dialog.m_pCheckNoHeader->SetValue(true);
    dialog.m_pCheckSaveEveryTrial->SetValue(true);
    dialog.m_pCheckEventLog->SetValue(true);
    dialog.m_pTextCodeCorrect->SetValue("");
    dialog.m_pTextCodeIncorrect->SetValue("  X ");
    dialog.m_pTextCodeSelfCorrect->SetValue("S");
    dialog.m_pTextCodeNoResponse->SetValue("-");
  }));
  EXPECT_TRUE(saving.GetSaveOption(1));
  EXPECT_FALSE(saving.GetSaveOption(0));
  EXPECT_FALSE(saving.GetSaveOption(9)) << "\"Do not save a header\" ticked";
  EXPECT_TRUE(saving.GetSaveOption(11));
  // Option 12 was on and its box was not touched, so it must come back unchanged.
  EXPECT_TRUE(saving.GetSaveOption(12));
  const OVErrorCodes& codes = x->GetErrorCodes();
  EXPECT_EQ(codes.GetCodeAsString(OVErrorCodes::Correct), "") << "an empty code is stored empty";
  EXPECT_EQ(codes.GetCodeAsString(OVErrorCodes::Incorrect), "  X ") << "blanks are kept";
  EXPECT_EQ(codes.GetCodeAsString(OVErrorCodes::SelfCorrect), "S");
  EXPECT_EQ(codes.GetCodeAsString(OVErrorCodes::NoResponse), "-");
  // The fallback shown for the unknown value 7 is also what OK writes, so the 7 is gone
  // afterwards.
  EXPECT_EQ(x->GetStimuliManagementOption(), OVExperiment::StimuliLoadOneTrialAtATime);
  EXPECT_TRUE(x->GetRunOptions().GetSaveInternalEventLog());
}

// Reading stops at the first character that cannot belong to a whole number: "12e2" gives 12, not
// 1200, and "1.5" gives 1. Text with no leading number gives 0, and values too large for an int
// stop at its limits.
TEST_F(Options, PatchFieldsReadAsWholeNumbersAndClampToInt) {
  struct Case {
    const char* text;
    int stored;
  } cases[] = {{"-3", -3},
               {"12e2", 12},
               {"1.5", 1},
               {"", 0},
               {"abc", 0},
               {"  7", 7},
               {"99999999999", INT_MAX},
               {"-99999999999", INT_MIN}};
  for (const Case& c : cases) {
    OVOptionsDlg dialog(frame, x.get());
    EXPECT_TRUE(PressOK(dialog, [&] {
      // ChangeValue puts the text in directly, without key events, so even "abc" gets past the
      // filter on typed characters and reaches the parsing.
      dialog.m_pTextPatchSize->ChangeValue(c.text);
      dialog.m_pTextPatchX->ChangeValue(c.text);
      // Y gets a fixed value of its own, so a mix-up between the X and Y fields would show.
      dialog.m_pTextPatchY->ChangeValue("5");
      dialog.m_pCheckPatchDisable->SetValue(false);
    }));
    EXPECT_EQ(x->GetSensorPatch()->GetSensorPatchSize(), c.stored) << c.text;
    EXPECT_EQ(x->GetSensorPatch()->GetSensorPatchPosX(), c.stored) << c.text;
    EXPECT_EQ(x->GetSensorPatch()->GetSensorPatchPosY(), 5);
    EXPECT_FALSE(x->GetSensorPatch()->GetSensorPatchDisable());
  }
}

TEST_F(Options, TypedLettersNeverReachThePatchFields) {
  OVOptionsDlg dialog(frame, x.get());
  RunModal(dialog, [&] {
    // The keys are typed into a real control, so its page has to be on screen first.
    ShowPage(dialog, "Sensor Patch Settings");
    dialog.m_pTextPatchSize->ChangeValue("");
    ASSERT_TRUE(ovtest::TypeInto(dialog.m_pTextPatchSize, "1a2-x",
                                 [&] { return dialog.m_pTextPatchSize->GetValue().length() >= 3; }));
    // The "a" and the "x" are dropped. The minus is kept even at the end, so the filter looks at
    // the character and not at its place; that is also why the wait is for three characters.
    EXPECT_EQ(dialog.m_pTextPatchSize->GetValue(), "12-");
  });
}

TEST_F(Options, TreeShowsEachPage) {
  OVOptionsDlg dialog(frame, x.get());
  RunModal(dialog, [&] {
    EXPECT_EQ(dialog.GetPageBook()->GetSelection(), 0) << "opens on \"Background Color\"";
    ovtest::SaveScreenshot(&dialog, "options_background");
    // Each label goes with its page's index in the book. The tree and the book must keep the same
    // order, or a label would open another page.
    const std::pair<const char*, int> pages[] = {
        {"Saving Data", 1},   {"Error Codes", 2},       {"Columns to Save", 3},      {"Folder Location", 4},
        {"Miscellaneous", 5}, {"Memory Management", 6}, {"Sensor Patch Settings", 7}};
    for (const auto& page : pages) {
      ShowPage(dialog, page.first);
      EXPECT_EQ(dialog.GetPageBook()->GetSelection(), page.second) << page.first;
      // Turns a label into a file name, for example "Error Codes" into "options_error_codes".
      wxString name = wxString("options_") + page.first;
      name.Replace(" ", "_");
      ovtest::SaveScreenshot(&dialog, name.Lower());
    }
  });
}

// --- data folder --------------------------------------------------------------------------

TEST_F(Options, FolderNameChoosesTheSubFolderAndTheParseFindsTheChoice) {
  OVOptionsDlg dialog(frame, x.get());
  RunModal(dialog, [&] {
    ShowPage(dialog, "Folder Location");
    // SetValue sends a text event, as typing does, while ChangeValue would not.
    dialog.m_pTextFolderName->SetValue("Data");
    Idle(&dialog);
    EXPECT_TRUE(dialog.m_pRadioFolderSub->GetValue());
    EXPECT_EQ(dialog.m_pTextPath->GetValue(), "$(ExperimentFolder)/Data");
    ovtest::SaveScreenshot(&dialog, "options_folder_location_subfolder");
    dialog.m_pTextFolderName->SetValue("");
    Idle(&dialog);
    EXPECT_TRUE(dialog.m_pRadioFolderSub->GetValue()) << "an emptied name leaves the choice";
    EXPECT_EQ(dialog.m_pTextPath->GetValue(), "$(ExperimentFolder)/");

    // Only the exact "$(ExperimentFolder)" prefix is special; other dollar signs, as in
    // "$HOME/data", belong to an ordinary path. A closing slash with no name after it still means
    // the experiment folder itself.
    struct Case {
      const char* text;
      wxRadioButton* radio;
      const char* name;
    } cases[] = {{"$(ExperimentFolder)", dialog.m_pRadioFolderExperiment, ""},
                 {"$(ExperimentFolder)/", dialog.m_pRadioFolderExperiment, ""},
                 {"$(ExperimentFolder)/Results", dialog.m_pRadioFolderSub, "Results"},
                 {"/srv/lab$data", dialog.m_pRadioFolderAnother, ""},
                 {"$HOME/data", dialog.m_pRadioFolderAnother, ""},
                 {"", dialog.m_pRadioFolderExperiment, ""}};
    for (const Case& c : cases) {
      dialog.UpdateFolderBasedOnString(c.text);
      EXPECT_TRUE(c.radio->GetValue()) << c.text;
      EXPECT_EQ(dialog.m_pTextFolderName->GetValue(), c.name) << c.text;
    }
    // Relies on the empty string being the last case of the table, so new cases go before it.
    EXPECT_EQ(dialog.GetPathText(), "$(ExperimentFolder)") << "an empty string means the experiment folder";
  });
}

TEST_F(Options, MissingSubFolderIsCreatedOnYesAndCancelKeepsTheDialogOpen) {
  OVOptionsDlg first(frame, x.get());
  // Declining the question must leave both the disk question and the stored options open for
  // another try, which the second dialog makes.
  answer = wxCANCEL;
  bool stayedOpen = false;
  RunModal(first, [&] {
    first.m_pTextFolderName->SetValue("Data/2026/P1");
    Idle(&first);
    Click(&first, wxID_OK);
    stayedOpen = first.IsModal();
  });
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.size(), 1u);
  // The message shows the expanded path, with the experiment's folder in place of the variable and
  // a slash at the end.
  EXPECT_TRUE(boxes[0].StartsWith("Please Confirm: The directory \"" + folder + "/Data/2026/P1/\" does not exist."))
      << boxes[0];
  // This is the choice a new experiment starts with, so it shows that the refused OK did not store
  // the subfolder.
  EXPECT_EQ(x->GetSaveDataOptions().m_folderChoice, OVSaveDataOptions::DataFolder_PreviousFolder) << "nothing written";

  answer = wxYES;
  OVOptionsDlg second(frame, x.get());
  EXPECT_TRUE(PressOK(second, [&] { second.m_pTextFolderName->SetValue("Data/2026/P1"); }));
  EXPECT_TRUE(wxFileName::DirExists(folder + "/Data/2026/P1")) << "every missing level is made";
  EXPECT_EQ(x->GetSaveDataOptions().m_folderChoice, OVSaveDataOptions::DataFolder_SubFolder);
  EXPECT_EQ(x->GetSaveDataOptions().GetExpandedFolder(*x), folder + "/Data/2026/P1/")
      << "the run's data-file prompt starts there";
}

TEST_F(Options, AFileInTheWayKeepsTheDialogOnFolderLocation) {
  // An ordinary file takes the name the subfolder would need.
  std::ofstream((folder + "/Data").ToStdString()) << "x";
  OVOptionsDlg dialog(frame, x.get());
  bool stayedOpen = false;
  RunModal(dialog, [&] {
    dialog.m_pTextFolderName->SetValue("Data");
    Idle(&dialog);
    Click(&dialog, wxID_OK);
    stayedOpen = dialog.IsModal();
    // OK was pressed from another page, so the dialog itself must have turned to page 4, where the
    // problem can be corrected.
    EXPECT_EQ(dialog.GetPageBook()->GetSelection(), 4) << "\"Folder Location\" is shown";
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(m_log->Has("a file already exists at this location.")) << m_log->all;
  // This case is reported through the log with no question asked, because creating the folder is
  // not on offer.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Options, AFolderThatCannotBeCreatedIsReportedAndTheDialogStaysOpen) {
  // A file where a parent folder should be: no one, root included, can make the folder.
  std::ofstream((folder + "/locked").ToStdString()) << "x";
  OVOptionsDlg dialog(frame, x.get());
  bool stayedOpen = false;
  RunModal(dialog, [&] {
    // An absolute path, so it is not taken as a subfolder of the experiment. The default answer is
    // yes, so a question about creating it would be agreed to and the creation itself is what
    // fails.
    dialog.UpdateFolderBasedOnString(folder + "/locked/sub");
    Idle(&dialog);
    Click(&dialog, wxID_OK);
    stayedOpen = dialog.IsModal();
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(m_log->Has("could not be created")) << m_log->all;
}

TEST_F(Options, NeverSavedExperimentGetsTheNoticeOnceAndCloses) {
  // Undoes the saved mark that the base SetUp gives the experiment.
  x->SetDocumentSaved(false);
  OVOptionsDlg dialog(frame, x.get());
  EXPECT_TRUE(PressOK(dialog, [&] { dialog.m_pRadioFolderExperiment->SetValue(true); }));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].Contains("Your experiment has not yet been saved.")) << boxes[0];
  // The notice only informs: OK still closes the dialog and the choice is stored.
  EXPECT_EQ(x->GetSaveDataOptions().m_folderChoice, OVSaveDataOptions::DataFolder_ExperimentFolder);
}

TEST_F(Options, PreviousFolderIsNeverAskedAbout) {
  // Written before the dialog is built, to the test's own configuration file. The path names a
  // folder that does not exist, and a new experiment already has the previous folder as its
  // choice, so no radio button is set.
  wxConfigBase::Get()->Write("/LastExperimentRun/last_saved_results_dir", folder + "/gone/");
  OVOptionsDlg dialog(frame, x.get());
  EXPECT_TRUE(PressOK(dialog, [&] {
    Idle(&dialog);
    EXPECT_EQ(dialog.m_pTextPath->GetValue(), folder + "/gone/");
  }));
  EXPECT_TRUE(boxes.empty());
  // The missing folder is accepted without a question and is not created on the side either.
  EXPECT_FALSE(wxFileName::DirExists(folder + "/gone"));
}

}  // namespace
