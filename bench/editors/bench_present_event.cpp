// Chooses "Present event" in a rule row, as a person does in the event editor's Feedback page or
// in the block and trial editors' rules: the row's right-hand book shows the page whose drop-down
// lists the experiment's events, filled then. On experiments of 2,000, 10,000 and 20,000 events
// (or the event counts given as arguments) prints the medians of 5 choosings of the wall-clock
// time and of the process's processor time (needs a display; not a pass/fail test).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "BenchApp.h"
#include "ModelFixtures.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"

using namespace Orvane;
using Book = RuleRowRHSChoiceBookWithHiddenCtrl;
using Clock = std::chrono::steady_clock;

namespace {
using ovbench::Median;
constexpr unsigned long kPresentEventPage = 21;
constexpr unsigned long kOtherPage = 2;

class Bench : public BenchApp {
  void Run() override {
    const wxString settings = wxFileName::CreateTempFileName("ov-bench-present-event");
    delete wxConfigBase::Set(new wxFileConfig("OrvaneBench", "", settings, "", wxCONFIG_USE_LOCAL_FILE));
    for (unsigned events : CountsFromArguments({2000, 10000, 20000})) {
      auto x = OVTest::MakeFullExperiment(OVTest::Size{1, events / 2, 2});
      auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
      frame->SetSizer(new wxBoxSizer(wxVERTICAL));
      auto* book = new Book(2, frame, wxID_ANY);
      frame->GetSizer()->Add(book, 0, wxALL, 2);
      frame->Show();
      wxTheApp->Yield(true);
      std::vector<double> wall, cpu;
      for (int round = 0; round < 5; ++round) {
        book->SetSelection(kOtherPage);
        book->RepopulateAllShownDropDowns(x.get());  // the page lists them anew when next shown
        wxTheApp->Yield(true);
        const auto t0 = Clock::now();
        const std::clock_t c0 = std::clock();
        book->SetSelection(kPresentEventPage);
        frame->Layout();
        wxTheApp->Yield(true);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        cpu.push_back(1000.0 * double(std::clock() - c0) / CLOCKS_PER_SEC);
      }
      std::printf("\"Present event\" chosen on %u events: median %.0f ms (processor %.0f ms), 5 rounds\n",
                  unsigned(x->GetElementsList(OVEventType)->Size()), Median(wall), Median(cpu));
      std::fflush(stdout);
      frame->Destroy();
      wxTheApp->Yield(true);
    }
    delete wxConfigBase::Set(nullptr);
    wxRemoveFile(settings);
    ExitMainLoop();
  }
};
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(Bench);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
