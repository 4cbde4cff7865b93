// The Run command of an experiment window: what the user is asked, and that background work is
// switched on again whichever way the command ends.
#include "OVRunCommand.h"
#include "OVRunDlg.h"
#include "OVCore/OVExperiment.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <fstream>
#include <vector>

// Checks what the Run command asks before a run: the run dialog, the name derived for the event
// log, and the folder where the data-file prompt starts. No dialog waits for a person:
// ModalAnswers closes shown dialogs from a timer, while in DataFilePrompt a modal hook answers
// message boxes and DataFileDialogHook puts a function in place of the file prompt. That function
// records the start folder and returns the path held in chosen. The folder tests work in a scratch
// directory with its own config file, and the looping ones clear the recorded folders before each
// case.
WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;

namespace {
// Ends each modal dialog as it appears with the next answer, noting its title.
struct ModalAnswers : wxTimer {
  std::vector<int> answers;
  std::vector<wxString> seen;
  wxDialog* last = nullptr;
  void Notify() override {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dlg = wxDynamicCast(w, wxDialog);
      // A dialog that was just answered can still be listed at the next tick; last keeps it from
      // using up a second answer. With no answers left, dialogs stay open.
      if (!dlg || !dlg->IsModal() || dlg == last || answers.empty()) continue;
      last = dlg;
      seen.push_back(dlg->GetTitle());
      const int answer = answers.front();
      // Taken off the list before it is used, so a dialog that opens as a result gets the
      // following answer.
      answers.erase(answers.begin());
      // Accepting the run dialog goes through its Run button, so its own handler does the work;
      // EndModal alone would bypass that. Other dialogs and other answers are ended directly.
      if (answer == wxID_OK && dynamic_cast<OVRunDlg*>(dlg)) {
        wxCommandEvent click(wxEVT_BUTTON, OVRunDlg::ID_RUN);
        dlg->FindWindow(OVRunDlg::ID_RUN)->GetEventHandler()->ProcessEvent(click);
      } else
        dlg->EndModal(answer);
      // One dialog per tick, since closing it can change the window list being walked.
      return;
    }
  }
};

struct RunCommandTest : ::testing::Test {
  OVExperiment exp;
  // The two arguments of each call, in call order; empty means background work was never switched.
  std::vector<std::pair<bool, bool>> switches;
  boost::function<void(bool, bool)> background = [this](bool a, bool b) { switches.emplace_back(a, b); };
  ModalAnswers modal;
  // RunExperimentFromWindow does not return while its dialog is open, so the answer has to come
  // from an event handled inside the modal loop. The timer must therefore be running beforehand.
  void SetUp() override { modal.Start(50); }
};
}  // namespace

TEST_F(RunCommandTest, CancelledRunDialogRunsNothingAndLeavesBackgroundWorkAlone) {
  modal.answers = {wxID_CANCEL};
  EXPECT_FALSE(RunExperimentFromWindow(nullptr, exp, background));
  EXPECT_EQ(modal.seen, std::vector<wxString>{"Run Experiment"});
  EXPECT_TRUE(switches.empty());
}

TEST(EventLogName, BesideTheDataFileAndNeverTheDataFileItself) {
  // Only the last extension is replaced, so run.2024.txt gives run.2024.log, and a name without
  // one gains .log. Data.log would map onto itself, hence the added " (event log)".
  const struct {
    const char* data;
    const char* log;
  } cases[] = {
      {"/data/Data.txt", "/data/Data.log"},
      {"/data/Orvane Data File.txt", "/data/Orvane Data File.log"},
      {"/data/run.2024.txt", "/data/run.2024.log"},
      {"/data/noext", "/data/noext.log"},
      {"/data/Data.log", "/data/Data (event log).log"},
  };
  for (const auto& c : cases) EXPECT_EQ(EventLogNameFor(c.data).GetFullPath(), c.log) << c.data;
}

// --- where the data-file prompt starts -------------------------------------------------------

namespace {
// Answers every message box with `answer` without showing it, noting its text.
struct BoxAnswers : wxModalDialogHook {
  int answer = wxID_YES;
  std::vector<wxString> texts;
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    // wxID_NONE lets the toolkit show the dialog as usual; another value becomes the result of
    // ShowModal.
    if (!box) return wxID_NONE;
    texts.push_back(box->GetCaption() + ": " + box->GetMessage());
    return answer;
  }
  void Exit(wxDialog*) override {}
};

struct DataFilePrompt : ::testing::Test {
  OVExperiment exp;
  wxString dir;
  BoxAnswers boxes;
  std::vector<wxString> startFolders;  // one per prompt shown
  wxString chosen;                     // what the prompt answers; empty: Cancel

  void SetUp() override {
    dir = ovtest::ScratchDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Folders left by an earlier run would make the missing-folder cases find what they expect to
    // be absent.
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    ASSERT_TRUE(wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL));
    // Nothing is written to this path; it gives $(ExperimentFolder) a value, namely dir.
    exp.SetFilename(dir + "/exp.ov5");
    exp.SetDocumentSaved(true);
    // Set returns the previous config object, which the caller must delete. The new one keeps its
    // file inside dir, so the user's settings stay out of the tests.
    delete wxConfigBase::Set(new wxFileConfig("", "", dir + "/cfg.ini", "", wxCONFIG_USE_LOCAL_FILE));
    DataFileDialogHook() = [this](wxWindow*, const wxString& prompt, const wxString& folder, const wxString& name) {
      EXPECT_EQ(prompt, "Save the Collected Data File as:");
      EXPECT_EQ(name, "Orvane Data File.txt");
      startFolders.push_back(folder);
      return chosen;
    };
    boxes.Register();
  }
  // The hook and the function refer to this fixture, and both outlive it unless removed here; the
  // config object would likewise carry over into later tests.
  void TearDown() override {
    boxes.Unregister();
    DataFileDialogHook() = nullptr;
    delete wxConfigBase::Set(nullptr);
  }
  // Sets all three fields each time, so no case inherits a folder from the one before.
  void Choose(int choice, const wxString& sub, const wxString& path) {
    OVSaveDataOptions& saving = exp.GetSaveDataOptions();
    saving.m_folderChoice = choice;
    saving.m_subFolderName = wxFileName(sub);
    saving.m_folderPath = wxFileName(path);
  }
  // Writes the same key that the prompt updates once a file is chosen.
  void Remember(const wxString& folder) {
    wxConfigBase::Get()->Write("/LastExperimentRun/last_saved_results_dir", folder);
  }
  // The prompt as the Run command shows it; true when a file was chosen.
  bool Prompt() {
    wxString path;
    return PromptForDataFileName(nullptr, exp, path, "Save the Collected Data File as:");
  }
};
}  // namespace

TEST_F(DataFilePrompt, EachFolderChoiceGivesTheStartFolder) {
  // The folders named by the cases exist beforehand, so no question about creating one may appear.
  wxFileName::Mkdir(dir + "/Data", 0755);
  wxFileName::Mkdir(dir + "/lab$data", 0755);
  wxFileName::Mkdir(dir + "/elsewhere/previous", 0755, wxPATH_MKDIR_FULL);
  const struct {
    const char* what;
    int choice;
    wxString sub, path, previous, want;
  } cases[] = {
      {"experiment folder", 0, "", "$(ExperimentFolder)", "", dir + "/"},
      {"experiment folder, separator after the variable", 0, "", "$(ExperimentFolder)/", "", dir + "/"},
      {"sub-folder by name only", 1, "Data", "", "", dir + "/Data/"},
      {"sub-folder through the variable", 1, "Data", "$(ExperimentFolder)/Data", "", dir + "/Data/"},
      {"another folder", 2, "", dir + "/elsewhere", "", dir + "/elsewhere/"},
      {"another folder with a plain $ in its name", 2, "", dir + "/lab$data", "", dir + "/lab$data/"},
      {"previous folder", 3, "", "/ignored", dir + "/elsewhere/previous/", dir + "/elsewhere/previous/"},
      {"previous folder before any run", 3, "", "", "", dir + "/"},
      {"nothing chosen at all", 2, "", "", "", dir + "/"},
  };
  chosen = dir + "/out.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Choose(c.choice, c.sub, c.path);
    // The previous case stored dir + "/" here. Without clearing it, "previous folder before any
    // run" would get its expected dir + "/" from that entry and not from the fallback.
    wxConfigBase::Get()->DeleteAll();
    if (!c.previous.empty()) Remember(c.previous);
    startFolders.clear();
    EXPECT_TRUE(Prompt());
    ASSERT_EQ(startFolders.size(), 1u);
    EXPECT_EQ(startFolders[0], c.want);
    // The streamed text is evaluated only on failure, so texts[0] is not read from an empty list.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
    EXPECT_EQ(wxConfigBase::Get()->Read("/LastExperimentRun/last_saved_results_dir", ""), dir + "/")
        << "the chosen file's folder is remembered";
  }
}

TEST_F(DataFilePrompt, MissingFolderIsOfferedYesCreatesEveryLevelNoStartsAboveItCancelRunsNothing) {
  const wxString missing = dir + "/Data/2026/P1/";
  const wxString question =
      "Please Confirm: The directory \"" + missing + "\" does not exist.\n\nWould you like Orvane to create it now?";
  // The order matters: Cancel and No leave the folder missing, so the next case is asked again,
  // while Yes creates it and must come last. After No the start is dir + "/", because not even
  // Data exists yet.
  const struct {
    int answer;
    bool prompted, created;
    wxString start;
  } cases[] = {{wxID_CANCEL, false, false, ""}, {wxID_NO, true, false, dir + "/"}, {wxID_YES, true, true, missing}};
  chosen = dir + "/out.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Choose(OVSaveDataOptions::DataFolder_SubFolder, "Data/2026/P1", "$(ExperimentFolder)/Data/2026/P1");
    boxes.answer = c.answer;
    boxes.texts.clear();
    startFolders.clear();
    EXPECT_EQ(Prompt(), c.prompted);
    // Three levels are missing (Data, 2026, P1), yet one question covers them all.
    EXPECT_EQ(boxes.texts, std::vector<wxString>{question});
    EXPECT_EQ(wxFileName::DirExists(missing), c.created);
    EXPECT_EQ(startFolders, c.prompted ? std::vector<wxString>{c.start} : std::vector<wxString>{});
  }
}

TEST_F(DataFilePrompt, UnusableFolderIsReportedAndThePromptStartsInTheNearestFolderThatExists) {
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // first prompt.
  std::ofstream((dir + "/Data").ToStdString()) << "a file, not a folder";
  // A file at the target itself is reported without a question. A file in place of the parent is
  // found only after the question is answered with the default Yes and creation fails.
  const struct {
    const char* what;
    wxString path, logged;
    size_t questions;
  } cases[] = {
      {"a file in the way", "$(ExperimentFolder)/Data", "a file already exists at this location.", 0},
      {"a file where a parent folder should be", "$(ExperimentFolder)/Data/2026", "could not be created", 1},
  };
  chosen = dir + "/out.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ovtest::CaptureLog* log = new ovtest::CaptureLog;
    wxLog* old = wxLog::SetActiveTarget(log);
    Choose(OVSaveDataOptions::DataFolder_SubFolder, "", c.path);
    boxes.texts.clear();
    startFolders.clear();
    EXPECT_TRUE(Prompt());
    EXPECT_EQ(boxes.texts.size(), c.questions);
    EXPECT_EQ(startFolders, std::vector<wxString>{dir + "/"});
    EXPECT_TRUE(log->Has(c.logged)) << log->all;
    EXPECT_TRUE(log->Has(dir + "/Data")) << "the folder is named: " << log->all;
    // SetActiveTarget returns the capture log, which is then deleted, so its text has to be
    // checked before this.
    delete wxLog::SetActiveTarget(old);
  }
}

// The options dialog told the user: a folder beside the experiment means nothing before it has
// a file. No folder is made next to wherever the program happens to run.
TEST_F(DataFilePrompt, NeverSavedExperimentStartsInThePreviousFolderAndMakesNone) {
  // Unlike exp, this experiment gets no file name, so a sub-folder has nothing to be relative to.
  OVExperiment fresh;
  wxFileName::Mkdir(dir + "/previous", 0755);
  const wxString cwd = wxGetCwd();
  // A "Results" folder made relative to the working directory would now land in dir, where the
  // last check looks for it.
  ASSERT_TRUE(wxSetWorkingDirectory(dir));
  fresh.GetSaveDataOptions().m_folderChoice = OVSaveDataOptions::DataFolder_SubFolder;
  fresh.GetSaveDataOptions().m_subFolderName = wxFileName("Results");
  chosen = dir + "/out.txt";
  for (const wxString& previous : {wxString(), dir + "/previous/"}) {
    SCOPED_TRACE(previous);
    wxConfigBase::Get()->DeleteAll();
    if (!previous.empty()) Remember(previous);
    startFolders.clear();
    wxString path;
    EXPECT_TRUE(PromptForDataFileName(nullptr, fresh, path, "Save the Collected Data File as:"));
    EXPECT_EQ(startFolders, std::vector<wxString>{previous});
  }
  // The working directory belongs to the whole process, so later tests would inherit the change.
  wxSetWorkingDirectory(cwd);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_FALSE(wxFileName::DirExists(dir + "/Results"));
}
