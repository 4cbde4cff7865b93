// Time the rules page of a trial editor takes to show a trial (its pool of 200 rules and its rule
// of 12 criteria and 12 actions loaded into the rows) and to show another rule of the pool.
// Needs a display (run under scripts/with-display). Prints medians in milliseconds.
//   bench_rules_page [repeats=15]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "ModelFixtures.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVListCtrlCheckableSimple.h"
#include "RulesFormsFixtures.h"
#include "RulesPageHost.h"
#include "RulesPanel.h"

using namespace Orvane;
using OVTest::Act;
using OVTest::Crit;

namespace {

using Clock = std::chrono::steady_clock;

using Host = RulesPageHost;

// Does one round of what the event loop would do, since main never enters that loop. Work the page
// puts off until later happens here.
void Pump() {
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

// Takes the upper of the two middle values when the count is even, and 0 for an empty list.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  wxApp::SetInstance(new wxApp);
  wxEntryStart(argc, argv);
  wxTheApp->OnInit();

  OVExperiment x;
  OVTrial* trial = OVTest::Add<OVTrial>(x, "Target");
  OVTest::Add<OVTrial>(x, "Other");
  MetaTFPredicate big;
  OVActionList bigActions;
  for (int i = 0; i < 12; ++i) {
    // The thresholds run from 1 to 12 and the last argument alternates, so the rows differ when
    // they are loaded.
    big.m_rows.push_back(Crit(kExprMeasure, kMeasurePresentations, kOpLess, i + 1, -1, -1, "", "", i % 2 == 0));
    bigActions.m_actions.push_back(Act(i % 2 ? kActRepeatTrial : kActSkipNextTrial));
  }
  // All 200 rules hold the same criteria and actions and differ in name. The first is linked to
  // the trial, so the page has a rule to load.
  for (int i = 0; i < 200; ++i) {
    auto* rule = OVTest::Add<OVRule>(x, wxString::Format("rule %d", i));
    rule->m_context = kContextTrialRules;
    rule->m_predicateData = big.Encode();
    rule->m_actionData = bigActions.Encode();
    if (i == 0) trial->LinkRule(rule);
  }
  auto* host = new Host(&x, trial);
  host->Show();
  // Several rounds let the work of first showing the window finish before anything is timed.
  for (int i = 0; i < 20; ++i) Pump();

  std::vector<double> retarget, select, hiding, filling, loading;
  auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
  for (int r = 0; r < repeats; ++r) {
    // t0 spans all three steps of re-targeting, while t1 is restarted for the second and third, so
    // retarget is about the sum of the other three.
    auto t0 = Clock::now();
    host->rules->OnPseudoDestroy();
    hiding.push_back(since(t0));
    auto t1 = Clock::now();
    host->rules->ResetPanelWithNewElement(trial);
    filling.push_back(since(t1));
    t1 = Clock::now();
    // Pumped and timed apart from the reset, to catch the work that the reset leaves to later
    // events.
    Pump();
    loading.push_back(since(t1));
    retarget.push_back(since(t0));
    // Goes from 1 to 199 and then back to 1, so row 0 is never chosen and two repeats in a row
    // pick different rows.
    const long other = 1 + r % 199;
    t0 = Clock::now();
    host->rules->GetPoolList()->Select(other);
    // Inside the timed stretch, so that work deferred by the selection counts too.
    Pump();
    select.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::printf("rules page, 200 rules of 12 criteria and 12 actions, %d repeats\n", repeats);
  std::printf("  re-target on a trial: median %.1f ms (max %.1f)\n", Median(retarget),
              *std::max_element(retarget.begin(), retarget.end()));
  std::printf("    of which: emptied %.1f, pool and lists filled %.1f, rule loaded %.1f (medians)\n", Median(hiding),
              Median(filling), Median(loading));
  std::printf("  select another rule:  median %.1f ms (max %.1f)\n", Median(select),
              *std::max_element(select.begin(), select.end()));
  host->Destroy();
  // wx puts off deleting top-level windows until idle time, so this round lets it happen before
  // the cleanup.
  Pump();
  wxEntryCleanup();
  return 0;
}
