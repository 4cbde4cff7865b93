// Element choices in rule rows as a person makes them: the experiment window of the demo grown to
// 2,000, 10,000 and 20,000 events (or the event counts given as arguments); a double click opens
// the event editor on the first event, its Feedback page gets "Always, at the end of the event"
// ticked and "Present event" chosen in the action row's menu by a click and keys; an event is
// chosen in the row's drop-down by a click, typing and Return. The trial editor of the first trial
// does the same in a new rule on its Rules page, then "Cancel Rule Changes" and Escape close it.
// Prints the medians of the process's processor time per choice (needs a display and the built
// plug-ins; not a pass/fail test).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/docview.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "BenchApp.h"
#include "ChoiceDropdownExtendedMenu.h"
#include "DocumentWindowServices.h"
#include "DropdownButton.h"
#include "EmbeddedLayouts.h"
#include "EventFeedbackPanel.h"
#include "GrownDemo.h"
#include "ExperimentCanvas.h"
#include "LongListChoice.h"
#include "LongListChoicePopup.h"
#include "ModelFixtures.h"
#include "OVCore/OVExperiment.h"
#include "OVEditEventDlg.h"
#include "OVEditTrialDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "OVPlugIn.h"
#include "OrvaneSDK/OVPresenter.h"
#include "RuleComponentRowPanel.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"
#include "RulesPanel.h"
#include "RulesRowsPanels.h"
#include "SheetDialogObjectNameOrRename.h"
#include "wxDialogPersistentPosition.h"

using namespace Orvane;

namespace {
using ovbench::Median;
using ovbench::ProcessorMs;

constexpr int kRounds = 5;

void Pump(int ms) {
  wxStopWatch sw;
  do {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxMilliSleep(2);
  } while (sw.Time() < ms);
}

// Waits for the condition (at most two minutes: the slowest choices took minutes).
bool PumpUntil(const std::function<bool()>& done, int ms = 120000) {
  wxStopWatch sw;
  while (!done()) {
    if (sw.Time() > ms) return false;
    Pump(3);
  }
  return true;
}

void ClickAt(const wxPoint& screen, bool twice = false) {
  wxUIActionSimulator sim;
  sim.MouseMove(screen);
  Pump(30);
  if (twice)
    sim.MouseDblClick();
  else
    sim.MouseClick();
}

void ClickOn(const wxWindow* w) { ClickAt(w->GetScreenRect().GetPosition() + w->GetSize() / 2); }

// The keyboard path to the item with the label: its place among the items arrows stop at.
int PlaceInMenu(wxMenu* menu, const wxString& label) {
  int place = 0;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    if (item->GetItemLabelText() == label) return place;
    ++place;
  }
  return -1;
}

// Opens the menu of `owner` by a click on `target` and walks to the item by Home, Down and Return.
bool ChooseInMenu(wxWindow* owner, wxWindow* target, const wxString& label) {
  wxMenu* shown = nullptr;
  auto onOpen = [&](wxMenuEvent& e) {
    e.Skip();
    if (shown || !e.GetMenu()) return;
    shown = e.GetMenu();
    const int place = PlaceInMenu(shown, label);
    owner->CallAfter([place, menu = shown] {
      wxUIActionSimulator sim;
      sim.MouseMove(wxGetDisplaySize().x - 2, wxGetDisplaySize().y / 2);  // not over the menu
      Pump(60);
      if (place < 0) return gtk_menu_shell_cancel(GTK_MENU_SHELL(menu->m_menu));
      sim.Char(WXK_HOME);
      for (int i = 0; i < place; ++i) sim.Char(WXK_DOWN);
      sim.Char(WXK_RETURN);
    });
  };
  owner->Bind(wxEVT_MENU_OPEN, onOpen);
  ClickAt(target->GetScreenRect().GetPosition() + wxPoint(target->GetSize().x - 8, target->GetSize().y / 2));
  PumpUntil([&] { return shown != nullptr; }, 10000);
  owner->Unbind(wxEVT_MENU_OPEN, onOpen);
  return shown && PlaceInMenu(shown, label) >= 0;
}

// Chooses the left-hand item of a row through its menu; answers the processor time until the row
// shows it, laid out.
double ChooseAction(RuleComponentRowPanel* row, const wxString& label) {
  ChoiceDropdownExtendedMenu* menu = row->GetLeftHandMenu();
  const double before = ProcessorMs();
  if (!ChooseInMenu(menu, menu, label)) std::fprintf(stderr, "no \"%s\" in the row's menu\n", label.utf8_str().data());
  if (!PumpUntil([&] { return menu->GetTextOfSelectedMenuItem().Contains(label); }))
    std::fprintf(stderr, "\"%s\" was not chosen\n", label.utf8_str().data());
  Pump(20);
  return ProcessorMs() - before;
}

Tavrel::LongListChoice* ElementChoiceOf(RuleComponentRowPanel* row) {
  auto* book = row->GetBook();
  return dynamic_cast<Tavrel::LongListChoice*>(book->GetPage(size_t(book->GetSelection()))->FindWindow("rule_rhs_choice1"));
}

struct Times {
  std::map<std::string, std::vector<double>> ms;
  void Add(const std::string& what, double value) { ms[what].push_back(value); }
};

// "Present event" chosen anew each round (another action between), then an event chosen in its
// drop-down: opened by a click, the name typed, Return.
void ChooseEvents(RuleComponentRowPanel* row, Times& times, const std::string& where, const wxString& otherAction) {
  for (int round = 0; round < kRounds; ++round) {
    ChooseAction(row, otherAction);
    times.Add(where + ": \"Present event\" chosen", ChooseAction(row, "Present event"));
    Tavrel::LongListChoice* events = ElementChoiceOf(row);
    if (!events) return (void)std::fprintf(stderr, "the row shows no event drop-down\n");
    const wxString wanted = wxString::Format("Image %d", 1000 + round * 7);
    double before = ProcessorMs();
    ClickOn(events);
    PumpUntil([&] { return events->GetOpenList() && events->GetOpenList()->IsShownOnScreen(); }, 20000);
    Pump(20);
    times.Add(where + ": event list opened", ProcessorMs() - before);
    Tavrel::LongListChoicePopup* list = events->GetOpenList();
    if (!list) return (void)std::fprintf(stderr, "the event list did not open\n");
    before = ProcessorMs();
    wxUIActionSimulator sim;
    sim.MouseMove(list->GetSearchField()->GetScreenRect().GetPosition() + wxPoint(8, 8));
    sim.Text(wanted.Lower().utf8_str());
    PumpUntil([&] { return list->GetSearchField()->GetValue() == wanted.Lower(); }, 20000);
    sim.Char(WXK_RETURN);
    PumpUntil([&] { return !events->GetOpenList() && events->GetStringSelection() == wanted; });
    Pump(20);
    times.Add(where + ": event typed and chosen", ProcessorMs() - before);
  }
}

// Acts on the next modal dialog of type D once it is on screen, from inside its loop.
template <class D>
void WhenModal(const std::function<void(D*)>& act) {
  auto* timer = new wxTimer;
  timer->Bind(wxEVT_TIMER, [timer, act](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<D*>(w); dialog && dialog->IsModal() && dialog->IsShownOnScreen()) {
        timer->Stop();
        const auto actNow = act;  // the timer, holding `act`, goes while it runs
        timer->CallAfter([timer] { delete timer; });
        actNow(dialog);
        return;
      }
  });
  timer->Start(40);
}

void DoubleClickRow(wxListCtrl* list, long row) {
  list->EnsureVisible(row);
  Pump(50);
  wxRect r;
  list->GetItemRect(row, r, wxLIST_RECT_LABEL);
  ClickAt(list->ClientToScreen(wxPoint(r.x + 30, r.y + r.height / 2)), true);
}

void TickCondition(wxCheckListBox* conditions, const wxString& start) {
  for (unsigned i = 0; i < conditions->GetCount(); ++i) {
    if (!conditions->GetString(i).StartsWith(start)) continue;
    for (int y = 1; y < conditions->GetClientSize().y; ++y)
      if (conditions->HitTest(wxPoint(30, y)) == int(i)) {
        ClickAt(conditions->ClientToScreen(wxPoint(12, y + 6)));
        PumpUntil([&] { return conditions->GetCount() > 0 && conditions->IsChecked(0); }, 10000);
        Pump(300);
        return;
      }
  }
  std::fprintf(stderr, "no condition \"%s\"\n", start.utf8_str().data());
}

void FeedbackRound(ExperimentCanvas* canvas, Times& times) {
  bool done = false;
  WhenModal<OVEditEventDlg>([&](OVEditEventDlg* d) {
    auto* notebook = wxDynamicCast(wxWindow::FindWindowByName("notebook", d), wxNotebook);
    notebook->SetSelection(3);
    Pump(200);
    EventFeedbackPanel* panel = d->GetFeedbackPanel();
    TickCondition(panel->GetConditionList(), "Always, at the end of the event");
    PumpUntil([&] { return !panel->GetActionRows()->m_rows.empty(); }, 10000);
    ChooseEvents(panel->GetActionRows()->m_rows.at(0), times, "Event Editor, Feedback", "Restart trial");
    if (d->IsModal()) d->EndModal(wxID_CANCEL);
    done = true;
  });
  DoubleClickRow(canvas->GetEventsList(), 0);
  if (!PumpUntil([&] { return done; }, 1800000)) std::fprintf(stderr, "the event editor did not open\n");
  Pump(100);
}

void RulesRound(ExperimentCanvas* canvas, Times& times) {
  bool done = false;
  WhenModal<OVEditTrialDlg>([&](OVEditTrialDlg* d) {
    wxNotebook* notebook = d->Parts().notebook;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i)
      if (notebook->GetPageText(i) == "Rules") notebook->SetSelection(i);
    Pump(150);
    RulesPanel* rules = d->Parts().rulesPanel;
    wxWindow* gears = rules->GetGearsButton()->GetBitmapButton();
    ChooseInMenu(rules->GetGearsButton(), gears, "Create Rule...");
    SheetDialogObjectNameOrRename* sheet = nullptr;
    PumpUntil([&] { return (sheet = rules->GetNameSheet()) && sheet->IsShownOnScreen(); }, 10000);
    if (sheet) {
      sheet->GetNameField()->SetValue("Timing rule");
      ClickOn(sheet->GetOkButton());
      PumpUntil([&] { return !sheet->IsShown(); }, 10000);
      Pump(150);
    }
    ChooseEvents(rules->GetActionsPanel()->m_rows.at(0), times, "Trial Editor, Rules", "Repeat trial");
    auto* cancel = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel("Cancel Rule Changes", d));
    const double before = ProcessorMs();
    if (cancel) ClickOn(cancel);
    PumpUntil([&] { return !cancel || !cancel->IsShownOnScreen(); });
    Pump(20);
    wxUIActionSimulator sim;
    sim.MouseMove(d->GetScreenRect().GetPosition() + d->GetSize() / 2);
    sim.Char(WXK_ESCAPE);
    PumpUntil([&] { return !d->IsModal(); }, 60000);
    if (d->IsModal()) d->EndModal(wxID_CANCEL);
    times.Add("Trial Editor, Rules: \"Cancel Rule Changes\" then Escape", ProcessorMs() - before);
    done = true;
  });
  DoubleClickRow(canvas->GetTrialsList(), 0);
  if (!PumpUntil([&] { return done; }, 1800000)) std::fprintf(stderr, "the trial editor did not open\n");
  Pump(100);
}

class Bench : public BenchApp {
  bool OnInit() override {
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    Init_ui_db_XRC();
    wxDialogPersistentPosition::UsePersistence(false);
    return BenchApp::OnInit();
  }

  void Run() override {
    setenv("OV_PLUGIN_DIR", OV_BENCH_PLUGIN_DIR, 0);
    setenv("OV_SHARED_SUPPORT_DIR", OV_BENCH_SHARED_SUPPORT_DIR, 0);
    const std::string scratch = wxFileName::CreateTempFileName("ov-bench-rules").utf8_string();
    std::filesystem::remove(scratch);
    delete wxConfigBase::Set(new wxFileConfig("OrvaneBench", "", scratch + ".ini", "", wxCONFIG_USE_LOCAL_FILE));
    OVPlugIn::LocateAll(nullptr);
    OrvaneSDK::OVPresenterBase::SetActivePresenter(dynamic_cast<OrvaneSDK::OVPresenterBase*>(
        OVPlugIn::GetSdkBasePtr(OrvaneSDK::kPlugInIdPresenterCoreGraphics, OrvaneSDK::kPlugInKindPresenter)));
    OVEditEventDlg::Register();
    OVEditTrialDlg::Register();
    DocumentWindowServices::Get().showToolbarAndStatusBar = [](wxFrame*) {};
    auto* manager = new wxDocManager;
    OVExperiment::CreateOneWxDocTemplate(manager, CLASSINFO(OVExperimentView));

    for (unsigned events : CountsFromArguments({2000, 10000, 20000})) {
      const wxString path = GrownDemo(OV_QUICK_DEMO_DIR, scratch, events);
      wxDocument* doc = manager->CreateDocument(path, wxDOC_SILENT);
      auto* view = doc ? dynamic_cast<OVExperimentView*>(doc->GetFirstView()) : nullptr;
      if (!view) {
        std::fprintf(stderr, "the experiment window did not open\n");
        break;
      }
      PumpUntil([&] { return view->GetFrame() && view->GetFrame()->IsShownOnScreen(); }, 20000);
      Pump(300);
      Times times;
      FeedbackRound(view->GetCanvas(), times);
      RulesRound(view->GetCanvas(), times);
      for (const auto& [what, ms] : times.ms)
        std::printf("%u events, %s: median %.0f ms of processor time (%zu times, max %.0f ms)\n", events,
                    what.c_str(), Median(ms), ms.size(), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
      std::fflush(stdout);
      doc->Modify(false);
      manager->CloseDocuments(true);
      Pump(100);
    }
    delete manager;
    OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
    OVPlugIn::DeleteAllObjects();
    delete wxConfigBase::Set(nullptr);
    std::filesystem::remove_all(scratch);
    std::filesystem::remove(scratch + ".ini");
    ExitMainLoop();
  }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(Bench);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
