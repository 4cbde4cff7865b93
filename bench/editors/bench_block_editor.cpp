// Opens the block editor and the trial editor for the first time, as a person who has no saved
// settings does (a first session, after a crash), on experiments of 1,000, 5,000 and 10,000 trials
// of two events each (or the trial counts given as arguments): building the hidden editor, filling
// it and showing it, three times over with the editors destroyed in between; the medians of the
// wall-clock time and of the process's processor time (which a busy machine inflates less). Then
// re-targets the open block editor at its block again, as a double click does, and prints the
// median of those rounds; and the processor times of the program's very first round, which pays
// for what later editors share (needs a display; not a pass/fail test).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "BenchApp.h"
#include "ModelFixtures.h"
#include "OVEditBlockDlg.h"
#include "OVEditTrialDlg.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"

using namespace Orvane;
using Clock = std::chrono::steady_clock;

namespace {
using ovbench::Median;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
double CpuMsSince(std::clock_t c0) { return 1000.0 * double(std::clock() - c0) / CLOCKS_PER_SEC; }

struct Timing {
  double wallMs = 0;
  double cpuMs = 0;
};

// Settings as a first session has them: an empty configuration file and nothing measured yet.
void FreshSettings(const wxString& folder, int round) {
  const wxString path = folder + wxString::Format("/settings%d", round);
  delete wxConfigBase::Set(new wxFileConfig("OrvaneBench", "", path, "", wxCONFIG_USE_LOCAL_FILE));
  RuleRowRHSChoiceBookWithHiddenCtrl::ForgetCommonSize();
}

OVSimpleListView* ListOf(wxFrame* frame, OVExperiment& x, OVElementType type) {
  auto* list = new OVSimpleListView(frame, wxID_ANY);
  list->InitColumns();
  const OVElementsList& elements = *x.GetElementsList(type);
  for (unsigned long i = 0; i < elements.Size(); ++i) list->AppendWithData(elements[i]->GetName(), elements[i]);
  list->SetSelection(0);
  return list;
}

template <class Element>
using Singleton = std::function<OVEditElementBaseDlgNoXRCT<Element>*(OVExperiment*, wxWindow*, bool, bool, bool)>;

// Builds the editor hidden as an experiment window does, then opens it on the list's first element.
template <class Element>
Timing FirstOpening(const Singleton<Element>& editorOf, OVExperiment& x, wxWindow* list) {
  const auto t0 = Clock::now();
  const std::clock_t c0 = std::clock();
  editorOf(&x, list, true, false, true);
  auto* editor = editorOf(&x, list, false, false, false);
  editor->InitDialog();
  editor->Show();
  wxTheApp->Yield(true);
  const Timing t{MsSince(t0), CpuMsSince(c0)};
  editor->Hide();
  editor->SimulateDestruction();
  return t;
}

// The editor made for the next first opening.
void DestroyEditors() {
  for (wxWindow* editor :
       {static_cast<wxWindow*>(OVEditBlockDlg::GetSingletonBlockEditor(nullptr, nullptr, false, false, false)),
        static_cast<wxWindow*>(OVEditTrialDlg::GetSingletonEditor(nullptr, nullptr, false, false, false))})
    if (editor) editor->Destroy();
  wxTheApp->Yield(true);
}

double RetargetMedian(OVExperiment& x, wxWindow* list) {
  std::vector<double> ms;
  for (int round = 0; round < 7; ++round) {
    const auto t0 = Clock::now();
    auto* editor = OVEditBlockDlg::GetSingletonBlockEditor(&x, list, false, false, false);
    editor->InitDialog();
    editor->Show();
    wxTheApp->Yield(true);
    ms.push_back(MsSince(t0));
    editor->Hide();
    editor->SimulateDestruction();
  }
  return Median(ms);
}

class Bench : public BenchApp {
  bool OnInit() override {
    wxDialogPersistentPosition::UsePersistence(false);
    return BenchApp::OnInit();
  }

  void Run() override {
    const wxString folder = wxFileName::CreateTempFileName("ov-bench-editor");
    wxRemoveFile(folder);
    wxMkdir(folder);
    int round = 0;
    bool firstOfProgram = true;
    for (unsigned trials : CountsFromArguments({1000, 5000, 10000})) {
      auto x = OVTest::MakeFullExperiment(OVTest::Size{1, trials, 2});
      auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
      wxWindow* blocks = ListOf(frame, *x, OVBlockType);
      wxWindow* trialList = ListOf(frame, *x, OVTrialType);
      frame->Show();

      std::vector<double> blockWall, blockCpu, trialWall, trialCpu;
      double again = 0;
      for (int repeat = 0; repeat < 3; ++repeat) {
        FreshSettings(folder, ++round);
        const Timing block = FirstOpening<OVBlock>(&OVEditBlockDlg::GetSingletonBlockEditor, *x, blocks);
        FreshSettings(folder, ++round);
        const Timing trial = FirstOpening<OVTrial>(&OVEditTrialDlg::GetSingletonEditor, *x, trialList);
        blockWall.push_back(block.wallMs), blockCpu.push_back(block.cpuMs);
        trialWall.push_back(trial.wallMs), trialCpu.push_back(trial.cpuMs);
        // What the program pays once, before anything measured is shared between editors.
        if (firstOfProgram)
          std::printf("first round of the program: block editor processor %.0f ms, trial editor processor %.0f ms\n",
                      block.cpuMs, trial.cpuMs);
        firstOfProgram = false;
        if (repeat == 0) again = RetargetMedian(*x, blocks);
        DestroyEditors();
      }
      std::printf(
          "%u trials (%u events), fresh settings, medians of 3: first opening of the block editor %.0f ms (processor "
          "%.0f ms), of the trial editor %.0f ms (processor %.0f ms); block editor opened again: median %.1f ms\n",
          trials, unsigned(x->GetElementsList(OVEventType)->Size()), Median(blockWall), Median(blockCpu),
          Median(trialWall), Median(trialCpu), again);
      std::fflush(stdout);

      frame->Destroy();
      wxTheApp->Yield(true);
    }
    delete wxConfigBase::Set(nullptr);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    ExitMainLoop();
  }
};
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(Bench);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
