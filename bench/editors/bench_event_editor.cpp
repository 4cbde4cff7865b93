// Opens the event editor on a picture event (a 1920 x 1080 PNG) of an experiment of 10,000 trials
// of five events (or the trial count given as argument), fills it and presses OK, as the
// experiment window does; prints the median and spread of the whole round, for the same picture
// opened again and for a picture written anew before each round (decoded every time), and the
// first round of the program (needs a display; not a pass/fail test). With the argument "idle"
// the program idles 2 s before its first round, as a user reading the window would, and the
// editor's pages are measured meanwhile as the program does; each idle step's cost is printed
// ("idle-all": until the measuring is done). With "once" only the first round is made.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "BenchApp.h"
#include "EmbeddedLayouts.h"
#include "ModelFixtures.h"
#include "EventEditorIdleMeasuring.h"
#include "OVEditEventDlg.h"
#include "OVPlugIn.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkAbi.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"

using namespace Orvane;
using Clock = std::chrono::steady_clock;

namespace {
constexpr int kPictureID = 300;  // the picture plug-in

// One round: opens the editor on the list's middle row, lets it show, presses OK; answers its
// milliseconds.
double Round(wxFrame* frame, OVExperiment* x, OVSimpleListView* list) {
  list->DeselectAllItems();
  list->SetSelection(list->GetCount() / 2);
  const auto t0 = Clock::now();
  auto* dialog = new OVEditEventDlg(frame, x, list, false, false);
  dialog->InitDialog();
  dialog->CallAfter([dialog] {
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(dialog->FindWindow(wxID_OK));
    dialog->GetEventHandler()->ProcessEvent(ok);
    if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
  });
  const int result = dialog->ShowModal();
  delete dialog;  // now, not on idle: the plug-ins that made its objects go before the loop ends
  if (result != wxID_OK) std::fprintf(stderr, "a round did not end with OK\n");
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void Report(const char* what, unsigned events, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf(
      "event editor open, fill, OK on a 1920 x 1080 picture event of %u events, %s: median %.1f ms, "
      "min %.1f ms, max %.1f ms (%zu rounds)\n",
      events, what, ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

bool ArgumentGiven(int argc, const wxCmdLineArgsArray& argv, const char* word) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == word) return true;
  return false;
}

// Idles as the program's main loop does for `seconds`; answers the processor milliseconds of
// each pass while the measuring was under way.
std::vector<double> IdleFor(double seconds) {
  std::vector<double> steps;
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) {
    const bool measuring = EventEditorIdleMeasuring::Measuring();
    const std::clock_t c0 = std::clock();
    wxTheApp->Yield(true);
    if (measuring) steps.push_back(1000.0 * double(std::clock() - c0) / CLOCKS_PER_SEC);
    wxMilliSleep(5);
  }
  return steps;
}

// Trials in blocks of a hundred, as a large experiment has them; fewer trials in one block.
OVTest::Size ExperimentOf(unsigned trials) {
  return trials >= 100 ? OVTest::Size{trials / 100, 100, 5} : OVTest::Size{1, trials, 5};
}

class Bench : public BenchApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    Init_ui_db_XRC();
    wxDialogPersistentPosition::UsePersistence(false);
    return BenchApp::OnInit();
  }

 private:
  void Run() override {
    OVPlugIn::LocateAll(nullptr);
    // The picture page loads its picture through the presenter, as in the editor.
    OrvaneSDK::OVPresenterBase::SetActivePresenter(dynamic_cast<OrvaneSDK::OVPresenterBase*>(
        OVPlugIn::GetSdkBasePtr(OrvaneSDK::kPlugInIdPresenterCoreGraphics, OrvaneSDK::kPlugInKindPresenter)));
    OrvaneSDK::OVSdkEventPlugin* picture = OVPlugIn::GetSdkBaseEventPtr(kPictureID);
    if (!picture) {
      std::fprintf(stderr, "The picture plug-in is not in OV_PLUGIN_DIR.\n");
      ExitMainLoop();
      return;
    }
    // The name's empty file goes at once: only the picture beside it is used.
    const wxString base = wxFileName::CreateTempFileName("ovbench");
    wxRemoveFile(base);
    const wxString png = base + ".png";
    wxImage(1920, 1080).SaveFile(png, wxBITMAP_TYPE_PNG);
    auto x = OVTest::MakeFullExperiment(ExperimentOf(CountsFromArguments({10000}).front()));
    const unsigned events = unsigned(x->GetElementsList(OVEventType)->Size());
    auto* event = x->GetElementAt<OVEvent>(events / 2);
    auto* object = picture->CreateNewEventObject();
    object->SetOwnerPlugInPtr(picture);
    event->SetNewSdkObject(object, true);
    auto* file = new OVStimFile(x.get());
    file->Set(wxFileName(png).GetPath(), wxFileName(png).GetFullName(), kPictureID);
    x->AddNewElement(file);
    event->SetStimFiles({file});

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* list = new OVSimpleListView(frame, wxID_ANY);
    list->InitColumns();
    for (unsigned i = events / 2 - std::min(events / 2, 10u); i < std::min(events, events / 2 + 10); ++i)
      list->AppendWithData(x->GetElementAt<OVEvent>(i)->GetName(),
                           static_cast<OVElement*>(x->GetElementAt<OVEvent>(i)));
    frame->Show();
    if (ArgumentGiven(argc, argv, "idle") || ArgumentGiven(argc, argv, "idle-all")) {
      // The program starts measuring after its window's first idle: the window's showing is not a step.
      IdleFor(0.2);
      EventEditorIdleMeasuring::Start(frame, x.get(), list);
      // "idle-all" idles until the measuring is done, however slow the machine (under a profiler).
      const bool all = ArgumentGiven(argc, argv, "idle-all");
      std::vector<double> steps = IdleFor(2.0);
      while (all && EventEditorIdleMeasuring::Measuring()) {
        const std::vector<double> more = IdleFor(1.0);
        steps.insert(steps.end(), more.begin(), more.end());
      }
      std::printf("idle 2 s first, measuring %s; longest idle pass: processor %.1f ms\nidle steps (processor ms):",
                  EventEditorIdleMeasuring::Measuring() ? "not finished" : "finished",
                  steps.empty() ? 0.0 : *std::max_element(steps.begin(), steps.end()));
      for (const double step : steps) std::printf(" %.0f", step);
      std::printf("\n");
    }
    const std::clock_t c0 = std::clock();
    const double first = Round(frame, x.get(), list);
    const double firstCpu = 1000.0 * double(std::clock() - c0) / CLOCKS_PER_SEC;
    const int rounds = ArgumentGiven(argc, argv, "once") ? 1 : 20;
    std::vector<double> same, changed;
    for (int round = 0; round < rounds; ++round) same.push_back(Round(frame, x.get(), list));
    for (int round = 0; round < rounds; ++round) {
      wxImage(1920, 1080).SaveFile(png, wxBITMAP_TYPE_PNG);
      changed.push_back(Round(frame, x.get(), list));
    }
    Report("the same picture", events, same);
    Report("the picture written anew before each round", events, changed);
    std::printf("first round of the program: %.1f ms (processor %.1f ms)\n", first, firstCpu);
    frame->Destroy();
    wxRemoveFile(png);
    OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
    OVPlugIn::DeleteAllObjects();
    ExitMainLoop();
  }
};
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(Bench);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
