// Re-targets the one block editor at a block of 10,000 trials (or as many as the first argument
// says), fills it and shows it, as a double click in the experiment window does; prints the
// median and spread of that round (needs a display; not a pass/fail test).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "ModelFixtures.h"
#include "OVEditBlockDlg.h"

using namespace Orvane;
using Clock = std::chrono::steady_clock;

namespace {
class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    wxDialogPersistentPosition::UsePersistence(false);
    CallAfter([this] { Run(); });
    return true;
  }

 private:
  void Run() {
    long trials = 10000;
    if (argc > 1 && (!wxString(argv[1]).ToLong(&trials) || trials < 1)) trials = 10000;
    auto x = OVTest::MakeFullExperiment(OVTest::Size{1, unsigned(trials), 1});
    auto* block = x->GetElementAt<OVBlock>(0);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* list = new OVSimpleListView(frame, wxID_ANY);
    list->InitColumns();
    for (unsigned i = 0; i < x->GetElementsList(OVBlockType)->Size(); ++i)
      list->AppendWithData(x->GetElementAt<OVBlock>(i)->GetName(),
                           static_cast<OVElement*>(x->GetElementAt<OVBlock>(i)));
    frame->Show();
    OVEditBlockDlg::GetSingletonBlockEditor(x.get(), list, true, false, true);

    std::vector<double> ms;
    for (int round = 0; round < 21; ++round) {
      list->DeselectAllItems();
      list->SetSelection(0);
      const auto t0 = Clock::now();
      auto* editor = OVEditBlockDlg::GetSingletonBlockEditor(x.get(), list, false, false, false);
      editor->InitDialog();
      editor->Show();
      wxTheApp->Yield(true);
      if (round > 0) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (editor->GetTitle() != "Block Editor" ||
          editor->TheTemp()->GetNumberOfUsedTrials() != block->GetNumberOfUsedTrials())
        std::fprintf(stderr, "round %d did not show the block\n", round);
      editor->Hide();
      editor->SimulateDestruction();
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "block editor re-target, fill and show on a block of %u trials: median %.1f ms, min %.1f ms, "
        "max %.1f ms (%zu rounds)\n",
        block->GetNumberOfUsedTrials(), ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
    if (auto* editor = OVEditBlockDlg::GetSingletonBlockEditor(nullptr, nullptr, false, false, false))
      editor->Destroy();
    frame->Destroy();
    ExitMainLoop();
  }
};
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
