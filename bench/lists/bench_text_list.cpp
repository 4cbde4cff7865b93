// A text list of 10,000 lines: the list editor's text panel parses it into items (as OK does),
// the run compiles an experiment whose event shows each item once and plans its 10,000
// presentations, and "Expand Events That Use Lists" writes them out. Prints the median of each
// (needs a display for the panel; the exit status says whether parse < 200 ms and
// compile + plan < 1 s).
//   bench_text_list [repetitions=11]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include "EditTextBasedList.h"
#include "ModelFixtures.h"
#include "OVCompiledExperiment.h"
#include "OVCore/OVExperiment.h"
#include "OVRunOrder.h"
#include "TestPlugIns.h"

using namespace Orvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLines = 10000;

double MedianMs(int reps, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int r = 0; r < reps; ++r) {
    const auto t0 = Clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    m_reps = argc > 1 ? std::max(1, std::atoi(argv[1].mb_str())) : 11;
    CallAfter([this] { Run(); });
    return true;
  }
  int OnRun() override {
    wxApp::OnRun();
    return m_status;
  }

 private:
  void Run() {
    wxString text;
    for (int i = 0; i < kLines; ++i) text += wxString::Format("word %05d\n", i);
    OVExperiment x;
    auto* list = OVTest::Add<OVStimList>(x, "Words");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "List Items");
    auto* panel = new EditTextStimlist(frame, wxID_ANY);
    panel->GetListItemEntryTextArea_OrElseNull()->SetValue(text);
    const double parse = MedianMs(m_reps, [&] {
      list->RemoveAndDestroyAllItems();
      panel->PutItemsInProvidedList(list, false);
    });
    frame->Destroy();

    // One block, one trial, a fixation and the list's event.
    auto* trial = OVTest::Add<OVTrial>(x, "Trial");
    OVTest::Add<OVBlock>(x, "Block")->LinkChild(trial);
    for (const char* name : {"fixation", "word"}) {
      auto* ev = OVTest::Add<OVEvent>(x, name);
      ev->SetPlugInID(9001);
      trial->LinkChild(ev);
      if (wxString(name) == "word") ev->SetStimListID(list->GetElementID());
    }
    ovtest::TestEventPlugin plugin;
    OVEvent::SetEventPlugInLookup(
        [&](int id) -> OrvaneSDK::OVSdkEventPlugin* { return id == 9001 ? &plugin : nullptr; });
    size_t presentations = 0;
    const double compile = MedianMs(m_reps, [&] {
      OVCompiledExperiment run{boost::function<void(bool, bool)>()};
      OVPlugInLookup lookup;
      lookup.event = [&](int id) -> OrvaneSDK::OVSdkEventPlugin* { return id == 9001 ? &plugin : nullptr; };
      run.SetPlugInLookup(lookup);
      wxString error;
      if (!x.InstructCompiledExperimentBuilderToBuild(run, error))
        std::fprintf(stderr, "%s\n", error.utf8_str().data());
      OVRunOrder order(1, 0);
      presentations = order.ListItems(run.Plan().blocks.at(0).trials.at(0)).size();
    });
    size_t trials = 0;
    const double expand = MedianMs(std::max(1, m_reps / 4), [&] {
      std::unique_ptr<OVExperiment> copy(x.GetExpandedExperiment());
      trials = copy ? copy->GetElementsList(OVTrialType)->Size() : 0;
    });
    OVEvent::SetEventPlugInLookup(nullptr);
    std::printf("text list of %d lines (%u items): parse median %.1f ms\n", kLines, list->GetItemCount(), parse);
    std::printf("compile and plan %zu presentations: median %.1f ms\n", presentations, compile);
    std::printf("expand into %zu trials (Expand Events That Use Lists): median %.1f ms\n", trials, expand);
    m_status = parse < 200 && compile < 1000 && presentations == size_t(kLines) ? 0 : 1;
    ExitMainLoop();
  }

  int m_reps = 11;
  int m_status = 1;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
  wxLog::EnableLogging(false);
  return wxEntry(argc, argv);
}
