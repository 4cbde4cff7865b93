// The Run command of an experiment window: what the user is asked, and that background work is
// switched on again whichever way the command ends.
#include "OVRunCommand.h"
#include "OVRunDlg.h"
#include "OVCore/OVExperiment.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/timer.h>

#include <vector>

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
      if (!dlg || !dlg->IsModal() || dlg == last || answers.empty()) continue;
      last = dlg;
      seen.push_back(dlg->GetTitle());
      const int answer = answers.front();
      answers.erase(answers.begin());
      if (answer == wxID_OK && dynamic_cast<OVRunDlg*>(dlg)) {
        wxCommandEvent click(wxEVT_BUTTON, OVRunDlg::ID_RUN);
        dlg->FindWindow(OVRunDlg::ID_RUN)->GetEventHandler()->ProcessEvent(click);
      } else
        dlg->EndModal(answer);
      return;
    }
  }
};

struct RunCommandTest : ::testing::Test {
  OVExperiment exp;
  std::vector<std::pair<bool, bool>> switches;
  boost::function<void(bool, bool)> background = [this](bool a, bool b) { switches.emplace_back(a, b); };
  ModalAnswers modal;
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
