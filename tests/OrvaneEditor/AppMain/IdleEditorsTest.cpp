// The block, trial and event editors left alone: each opened by a double click on the first row of
// its list in the experiment window under a window manager, each page of it chosen by a click on
// its tab, then the hands taken off for 5 s. The editor's processor time in those seconds
// (getrusage of the whole process, every thread) stays under 20 ms in the median second on every
// page: a page that lays itself out or paints itself again and again keeps the program busy while
// nothing happens, second after second. (On a busy machine, a page's first showing can still be
// under way in one of them: a single busy second is not a page that never rests.)
#include "AppScenario.h"
#include "DemoScenario.h"
#include "ExperimentCanvas.h"
#include "OVEditBlockDlg.h"
#include "OVEditEventDlg.h"
#include "OVEditTrialDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "ScenarioInput.h"
#include "WindowManagerForTest.h"

#include <sys/resource.h>

#include <wx/notebook.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

using ovtest::Fact;
using ovtest::ScriptedApp;
using ovtest::TheFrame;
using ovtest::TheView;
using namespace Orvane;

namespace {
const auto* const g_wm = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

constexpr int kIdleSeconds = 5;
constexpr double kIdleLimitMs = 20;  // in the median second
constexpr int kMostSettlingS = 10;

double ProcessorMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return 1000.0 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

wxNotebook* TabsOf(wxWindow* w) {
  for (wxWindow* c : w ? w->GetChildren() : wxWindowList())
    if (auto* tabs = wxDynamicCast(c, wxNotebook) ? wxDynamicCast(c, wxNotebook) : TabsOf(c)) return tabs;
  return nullptr;
}

// One editor's pages in turn, each measured idle; notes "FACT idle <editor> '<page>' <ms> ms".
template <class D>
class PagesLeftAlone {
 public:
  PagesLeftAlone(OVElementType type, std::string name) : m_type(type), m_name(std::move(name)) {}

  bool Tick(ScriptedApp& app) {
    D* editor = ovtest::ModalOfType<D>();
    switch (m_state) {
      case State::Opening:
        if (editor && editor->IsActive()) {
          m_state = State::Choosing;
          m_ticks = 0;
        } else if (m_ticks++ % 200 == 0) {  // a double click a busy server lost is given again
          ovtest::DoubleClickRow(TheView(app)->GetCanvas()->GetListOfType(m_type), 0);
        }
        return false;
      case State::Choosing: {
        wxNotebook* tabs = TabsOf(editor);
        if (!tabs) return false;
        if (m_page >= tabs->GetPageCount()) {
          wxUIActionSimulator().Char(WXK_ESCAPE);
          m_state = State::Closing;
          m_ticks = 0;
          return false;
        }
        // Chosen by its tab, then given a second to lay itself out before the hands come off.
        if (tabs->GetSelection() != int(m_page)) {
          if (m_ticks++ % 40 == 0) ovtest::ClickAt(ovtest::TabCentre(tabs, m_page));
          m_settled = 0;
          return false;
        }
        if (++m_settled < 20) return false;
        m_quietAfter = 0;
        m_before = ProcessorMs();
        app.Rest(1000);
        m_state = State::Settling;
        return false;
      }
      case State::Settling: {
        // On a busy machine a page's first showing can take longer than that second: the 5 s are
        // measured once a second has passed quietly. A page that never quietens (one that lays
        // itself out again and again) is measured after kMostSettlingS and fails.
        const double now = ProcessorMs(), used = now - m_before;
        ++m_quietAfter;
        m_before = now;
        const bool quiet = used < kIdleLimitMs;
        if (!quiet && m_quietAfter < kMostSettlingS) {
          app.Rest(1000);
          return false;
        }
        m_seconds.clear();
        app.Rest(1000);
        m_state = State::Idle;
        return false;
      }
      case State::Idle: {
        // One reading a second: the time between two readings is counted in one of them.
        const double now = ProcessorMs();
        m_seconds.push_back(now - m_before);
        m_before = now;
        if (int(m_seconds.size()) < kIdleSeconds) {
          app.Rest(1000);
          return false;
        }
        std::vector<double> sorted = m_seconds;
        std::sort(sorted.begin(), sorted.end());
        wxString each;
        for (double ms : m_seconds) each += wxString::Format(" %.0f", ms);
        wxNotebook* tabs = TabsOf(editor);
        Fact(wxString::Format("idle %s '%s' %.0f ms (the median second; each:%s; measured after %d s)", m_name,
                              tabs ? tabs->GetPageText(m_page) : wxString("?"), sorted[sorted.size() / 2], each,
                              m_quietAfter));
        ++m_page;
        m_ticks = 0;
        m_state = State::Choosing;
        return false;
      }
      // Ended is not yet returned: the command that opened it still runs until its loop has gone.
      case State::Closing:
        if (!editor) return ++m_ended > 10;
        if (++m_ticks % 40 == 0) editor->EndModal(wxID_CANCEL);  // Escape lost on a busy server
        return false;
    }
    return false;
  }

 private:
  enum class State { Opening, Choosing, Settling, Idle, Closing };
  OVElementType m_type;
  std::string m_name;
  State m_state = State::Opening;
  size_t m_page = 0;
  int m_ticks = 0, m_settled = 0, m_ended = 0, m_quietAfter = 0;
  double m_before = 0;
  std::vector<double> m_seconds;  // processor time in each second left alone
};

template <class D>
ScriptedApp::Step LeftAlone(OVElementType type, const std::string& name) {
  auto pages = std::make_shared<PagesLeftAlone<D>>(type, name);
  return [pages](ScriptedApp& app) { return pages->Tick(app); };
}
}  // namespace

TEST(IdleEditors, EveryPageOfTheElementEditorsIsQuietWhileNothingHappens) {
  const std::string folder = ovtest::CopyOfTheDemo("idle_editors");
  ovtest::Scenario s;
  s.args = {folder + "/Demo.ov5"};
  s.timeoutSeconds = 400;
  s.steps = {ovtest::OneDocumentOpen,
             [](ScriptedApp& app) { return TheFrame(app) && TheFrame(app)->IsActive(); },
             ovtest::Settled,
             LeftAlone<OVEditBlockDlg>(OVBlockType, "block_editor"),
             LeftAlone<OVEditTrialDlg>(OVTrialType, "trial_editor"),
             LeftAlone<OVEditEventDlg>(OVEventType, "event_editor"),
             [](ScriptedApp& app) {
               for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
               return ovtest::CloseAllDocumentWindows(app);
             }};
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const std::string editor : {"block_editor", "trial_editor", "event_editor"}) {
    SCOPED_TRACE(editor);
    const int rules = ovtest::Find(log, "FACT idle " + editor + " '");
    ASSERT_NE(rules, -1) << "no page of it was left alone";
  }
  EXPECT_NE(ovtest::Find(log, "FACT idle block_editor 'Rules'"), -1);
  EXPECT_NE(ovtest::Find(log, "FACT idle trial_editor 'Rules'"), -1);
  for (const std::string& line : log) {
    const size_t at = line.find("FACT idle ");
    if (at == std::string::npos) continue;
    const size_t ms = line.rfind("' ");
    std::printf("%s\n", line.c_str() + at + 5);  // the table of pages
    EXPECT_LT(std::stod(line.substr(ms + 2)), kIdleLimitMs) << line.substr(at + 5);
  }
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}
