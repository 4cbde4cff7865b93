#include "OVPlugInRunDevices.h"

#include "EngineText.h"
#include "OVUsedStimuliFiles.h"

#include <algorithm>

#include "OVCore/TrialVariables.h"
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/font.h>
#include <wx/log.h>
#include <wx/window.h>

#include "OrvaneSDK/OVException.h"
#include "OrvaneSDK/OVFileKind.h"
#include "OrvaneSDK/OVHwDevice.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkBitmap.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkResponse.h"
#include "OrvaneSDK/OVSdkStringInput.h"
#include "OrvaneSDK/OVTimer.h"
#include "Platform/CancelKey.h"

using namespace OrvaneSDK;

namespace Orvane {

using EngineText::Utf8;
constexpr auto Now = EngineText::TimerMs;

namespace {

std::atomic<bool> g_cancelRequested{false};

std::string PlugInName(const OVSdkBase* p) {
  wxString name;
  if (p) p->GetString(kStrDisplayName, name);
  if (name.empty() && p) name = wxString::Format("plug-in %d", p->GetPlugInID());
  return Utf8(name);
}

// Runs a plug-in call; a plug-in exception becomes an error text naming where it happened.
template <class F>
bool Guarded(const std::string& where, std::string& error, F&& call) {
  try {
    return call();
  } catch (const OVException& e) {
    error = where + ": " + Utf8(e.GetDisplayText());
  } catch (const std::exception& e) {
    error = where + ": " + e.what();
  }
  return false;
}

// While a plug-in prepares or presents an event, the errors and warnings it logs name that event
// and its trial: its own texts know neither.
class ErrorsNamePlace : public wxLog {
 public:
  ErrorsNamePlace(const std::string& event, const std::string& trial)
      : m_place(wxString::FromUTF8(("The event \"" + event + "\" of the trial \"" + trial + "\": ").c_str())),
        m_previous(wxLog::GetActiveTarget()) {
    wxLog::SetActiveTarget(this);
  }
  ~ErrorsNamePlace() override { wxLog::SetActiveTarget(m_previous); }
  ErrorsNamePlace(const ErrorsNamePlace&) = delete;
  ErrorsNamePlace& operator=(const ErrorsNamePlace&) = delete;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override {
    if (!m_previous) return;
    const bool named = level == wxLOG_Error || level == wxLOG_Warning;
    m_previous->LogRecord(level, named ? m_place + msg : msg, info);
  }

 private:
  wxString m_place;
  wxLog* m_previous;
};

}  // namespace

// Escape ends a run at any wait. The key never reaches the inputs as a response. The toolkit
// sees it only in the window that has the keyboard, so the display is also watched as a whole.
struct OVPlugInRunDevices::CancelWatch : public wxEventFilter {
  CancelWatch() { wxEvtHandler::AddFilter(this); }
  ~CancelWatch() override { wxEvtHandler::RemoveFilter(this); }
  bool KeyPressed() {
    // Asking the display costs a system call: once a millisecond is enough.
    const double now = Now();
    if (now - lastLook < 1.0) return false;
    lastLook = now;
    return display.Pressed();
  }
  Platform::CancelKeyWatch display;
  double lastLook = -1e9;
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_KEY_DOWN && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE) {
      g_cancelRequested = true;
      OVSdkUserCancelChecker::MarkUserCancel();
      return Event_Processed;
    }
    return Event_Skip;
  }
};

// ---- run-time environment

TextResolver OVRunEnvironment::GetTextResolver() const {
  if (m_resolver) return m_resolver;
  return [](const wxString& text, bool) { return text; };
}

void OVRunEnvironment::BroadcastStimulusOnset(int onsetCode, wxRect) const {
  // These two codes are a stimulus's word, after its onset, that it was not heard whole.
  if (onsetCode == kOnsetNeverHappened || onsetCode == kOnsetCutShort) {
    m_heard = onsetCode;
    return;
  }
  if (m_broadcast < 0) m_broadcast = Now();
}

void OVRunEnvironment::OnDisplayUpdated() {
  // The presenter calls this right after an update; the first one of a presentation is the
  // onset, as the presenter stamped it (the time the pixels reached the screen), else now.
  double stamped = -1;
  const bool fresh = m_presenter && m_presenter->TakeFreshOnset(stamped);
  if (m_displayed < 0) m_displayed = fresh ? stamped : Now();
}

void OVRunEnvironment::BeginPresentation() {
  m_displayed = m_broadcast = m_heardFrom = -1;
  m_heard = 0;
  m_askedLateBy = std::numeric_limits<double>::quiet_NaN();
  m_late.clear();
  double stale;
  if (m_presenter) m_presenter->TakeFreshOnset(stale);  // an onset of an earlier update
}

LateVerdict OVRunEnvironment::TakeLateVerdict() {
  LateVerdict verdict;
  verdict.swap(m_late);
  return verdict;
}

double OVRunEnvironment::ReportedOnset() const {
  // A sound says when it was heard: a display update meanwhile is not its onset.
  if (m_heardFrom >= 0) return m_heardFrom;
  return m_displayed >= 0 ? m_displayed : m_broadcast;
}

int OVRunEnvironment::FindIDOfDefinedResponse(const OVSdkBaseResponse& response) const {
  if (m_event)
    for (const auto& r : m_event->responses)
      if (r.second && response.Matches(*r.second)) return r.first;
  return -1;
}

// ---- devices

OVPlugInRunDevices::OVPlugInRunDevices(OVPlugInRunSetup& setup) : m_setup(setup), m_dre(new OVRunEnvironment) {
  m_dre->SetPreview(setup.preview);
  m_dre->SetBackground(setup.backgroundColour);
}

OVPlugInRunDevices::~OVPlugInRunDevices() { EndRun(); }

void OVPlugInRunDevices::RequestCancel() {
  g_cancelRequested = true;
  OVSdkUserCancelChecker::MarkUserCancel();
}

OVRunEventObject& OVPlugInRunDevices::Slot(const OVPlanEvent& ev) { return m_setup.events.at(size_t(ev.slot)); }

namespace {
// The file of the presenter the editor installs (the one drawing pictures and text).
constexpr char kPresenterFile[] = "pr-CoreGraphics.so";

// Why a stimulus file did not load, as the end of the sentence that names it: a FIFO, device or
// folder is neither missing nor damaged, and without a presenter no picture file can load.
std::string StimulusProblem(const OVSdkEventPlugin& plugin, const wxString& path, int code) {
  const wxString kind = OrvaneSDK::NonRegularFileKind(path);
  if (!kind.empty()) return ": it is " + Utf8(kind) + ", not a file.";
  if (!wxFileExists(path)) return ": the file does not exist.";
  if (plugin.IsVisual() && !OVPresenterBase::GetActivePresenter())
    return std::string(": no presenter plug-in is loaded to draw it (\"") + kPresenterFile +
           "\" is missing from the plug-in folder).";
  return " (error " + std::to_string(code) + ").";
}
}  // namespace

bool OVPlugInRunDevices::LoadStimuli(OVRunEventObject& ev, const std::string& name, std::string& error) {
  UnloadStimuli(ev);
  for (const wxString& path : ev.stimulusFiles) {
    OVSdkBaseStimFile* file = nullptr;
    int r = -1;
    std::string where = "The event \"" + name + "\" could not load its stimulus file \"" + Utf8(path) + "\"";
    if (!Guarded(where, error, [&] { return (r = ev.plugin->LoadStimulusFile(path, file)) == 0 && file; })) {
      // A missing file is named as the editor names it; anything else says what the path is.
      if (error.empty())
        error = OrvaneSDK::NonRegularFileKind(path).empty() && !wxFileExists(path)
                    ? Utf8(MissingStimulusMessage(wxString::FromUTF8(name), path))
                    : where + StimulusProblem(*ev.plugin, path, r);
      return false;
    }
    ev.loaded.push_back(file);
  }
  ev.instance->SetStimuliFiles(ev.loaded.empty() ? nullptr : ev.loaded.data(), unsigned(ev.loaded.size()));
  return true;
}

void OVPlugInRunDevices::UnloadStimuli(OVRunEventObject& ev) {
  if (ev.loaded.empty()) return;
  if (ev.instance) ev.instance->SetStimuliFiles(nullptr, 0);
  for (auto* f : ev.loaded) ev.plugin->UnloadStimulusFile(f);
  ev.loaded.clear();
}

bool OVPlugInRunDevices::StartRun(std::string& error) {
  g_cancelRequested = false;
  OVSdkUserCancelChecker::ClearUserCancel();
  OVSdkInputPlugin::ClearLostDeviceReport();
  m_cancel.reset(new CancelWatch);
  OVTimer::GetTimer()->SetCancellationCheck([this] { return CancelRequested(); });
  OVSdkPendingInput::SetDropper([this] {
    for (auto* in : m_setup.inputs) in->OnFlushInput();
  });

  // Every plug-in the run uses, once, in a stable order: event plug-ins, then inputs.
  std::vector<OVSdkBase*> used;
  for (auto& ev : m_setup.events)
    if (std::find(used.begin(), used.end(), ev.plugin) == used.end()) used.push_back(ev.plugin);
  for (auto* in : m_setup.inputs) used.push_back(in);

  // Hardware devices go to the plug-ins that ask for them: ids from n = 1 on until -1; -2
  // stands for every device plug-in.
  std::vector<OVSdkBase*> devices;
  auto hand = [&](OVSdkBase* p, OVHwBaseDevice* dev, int n) {
    p->SetHwDevicePtr(dev, n);
    if (std::find(devices.begin(), devices.end(), dev) == devices.end()) devices.push_back(dev);
  };
  for (auto* p : used)
    for (int n = 1; n <= 64; ++n) {
      const int id = p->GetHwDevicePlugInID(n);
      if (id == -2) {
        if (m_setup.allDevices)
          for (OVSdkBase* d : m_setup.allDevices())
            if (auto* dev = dynamic_cast<OVHwBaseDevice*>(d)) hand(p, dev, n);
        break;
      }
      if (id <= 0) break;
      auto* dev = dynamic_cast<OVHwBaseDevice*>(m_setup.findDevice ? m_setup.findDevice(id) : nullptr);
      if (!dev) {
        error = "The plug-in \"" + PlugInName(p) + "\" needs the hardware device plug-in " + std::to_string(id) +
                ", which is not installed.";
        return false;
      }
      hand(p, dev, n);
    }

  // Events are bound to their devices before the devices open their connections.
  int n = 0;
  for (auto& ev : m_setup.events) {
    std::string where = "The event \"" + Utf8(ev.instance->GetEventName()) + "\" could not be prepared";
    if (!Guarded(where, error, [&] { return ev.plugin->OnPreStartExperiment(*ev.instance, n++) == 0; })) {
      if (error.empty()) error = where + " by the plug-in \"" + PlugInName(ev.plugin) + "\".";
      return false;
    }
  }

  RunningExperimentNecessities necessities(m_dre);
  auto start = [&](OVSdkBase* p) {
    int r = 0;
    std::string where = "The plug-in \"" + PlugInName(p) + "\" could not start the experiment";
    if (!Guarded(where, error, [&] { return (r = p->OnStartExperiment(necessities)) == 0; })) {
      if (error.empty())
        error = where + (r == -10 ? ": its device was not found (error -10)." : " (error " + std::to_string(r) + ").");
      return false;
    }
    m_started.push_back(p);
    return true;
  };
  for (auto* d : devices)
    if (!start(d)) return false;

  if (OVPresenterBase* pr = m_setup.presenter) {
    pr->SetRunTimeEnvironment(m_dre);
    m_dre->SetPresenter(pr);
    pr->SetExperimentBackgroundColour(m_setup.backgroundColour);
    pr->SetOnlyPreviewing(m_setup.preview);
    boost::function<void(bool, bool)> bg = m_setup.background;
    if (!bg) bg = [](bool, bool) {};
    std::string where = "The presenter \"" + PlugInName(pr) + "\" could not open the experiment window";
    if (!Guarded(where, error, [&] { return pr->Start(bg, m_setup.preview, m_setup.smallWindow); })) {
      if (error.empty()) error = where + ".";
      return false;
    }
    m_presenterStarted = true;
    if (m_setup.showGrid) pr->DrawGrid();
  }

  for (auto* p : used) {
    if (auto* in = dynamic_cast<OVSdkInputPlugin*>(p)) {
      int r = 0;
      std::string where = "The input \"" + PlugInName(in) + "\" is not ready";
      if (!Guarded(where, error, [&] {
            return (r = in->LastDitchSettingsRecoveryOrWarningsPreExperimentRun_UseWithCaution(m_dre)) == 0;
          })) {
        if (error.empty()) error = where + " (error " + std::to_string(r) + ").";
        return false;
      }
    }
    if (!start(p)) return false;
  }

  if (m_setup.loadAllStimuliBeforeRun)
    for (auto& ev : m_setup.events)
      if (!LoadStimuli(ev, Utf8(ev.instance->GetEventName()), error)) return false;
  return true;
}

void OVPlugInRunDevices::EndRun() {
  m_judgedLater.clear();  // before the plug-ins whose code they hold go
  ShowPendingDrawing();  // the last event's erase shows when it ends, not when the window goes
  for (auto& ev : m_setup.events) UnloadStimuli(ev);
  for (auto it = m_started.rbegin(); it != m_started.rend(); ++it) {
    try {
      (*it)->OnEndExperiment();
    } catch (const std::exception& e) {
      wxLogError("The plug-in \"%s\" failed to end the experiment: %s", PlugInName(*it), e.what());
    }
  }
  m_started.clear();
  if (m_presenterStarted) {
    m_presenterStarted = false;
    try {
      m_setup.presenter->Terminate();
    } catch (const std::exception& e) {
      wxLogError("The presenter failed to close the experiment window: %s", e.what());
    }
    m_setup.presenter->SetRunTimeEnvironment(boost::shared_ptr<Interface_DREForPlugins>());
    m_dre->SetPresenter(nullptr);
  }
  // The presenter outlives the run: left marked as previewing, the event editor would take every
  // later click for one made during a preview and refuse it. Also when it never started.
  if (m_setup.presenter) m_setup.presenter->SetOnlyPreviewing(false);
  if (m_cancel) {
    OVTimer::GetTimer()->SetCancellationCheck(boost::function<bool()>());
    OVSdkPendingInput::SetDropper(boost::function<void()>());
    m_cancel.reset();
  }
}

// A level hands the event its trial's value of the variable; null takes it back to its own.
void OVPlugInRunDevices::GiveLevel(const OVPlanEvent& ev, int variableId, const Tavrel::Var::VarValue* level) {
  if (OVSdkEventInstance* instance = Slot(ev).instance) instance->OnSetTrialVariableValue(variableId, level);
}

void OVPlugInRunDevices::PlaceEvent(const OVPlanEvent& ev, bool has, int x, int y) {
  Tavrel::Var::LocationSingleLevel level(0);
  level.SetX(x);
  level.SetY(y);
  GiveLevel(ev, ev.positionVariableId, has ? &level : nullptr);
}

void OVPlugInRunDevices::ColourEvent(const OVPlanEvent& ev, bool has, uint32_t rgb) {
  Tavrel::Var::ColorSingleLevel level(0);
  level.SetColor(wxColour((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
  GiveLevel(ev, ev.colourVariableId, has ? &level : nullptr);
}

// The new colour fills the window from the next erase on, as the experiment's own would.
void OVPlugInRunDevices::SetBackgroundColour(unsigned char r, unsigned char g, unsigned char b) {
  m_setup.backgroundColour = wxColour(r, g, b);
  m_dre->SetBackground(m_setup.backgroundColour);
  if (OVPresenterBase* pr = m_setup.presenter) pr->SetExperimentBackgroundColour(m_setup.backgroundColour);
}

bool OVPlugInRunDevices::StartTrial(const OVPlanTrial& trial, const std::vector<size_t>& order, std::string& error) {
  ++m_trialNumber;
  m_trialName = trial.name;
  m_trialEvents.clear();
  TrialInfoNecessities info;
  info.m_TrialName = wxString::FromUTF8(trial.name);
  info.m_TrialNumber = m_trialNumber;
  info.m_DRE = m_dre;
  for (auto* in : m_setup.inputs) {
    in->LearnTheTrialNameString(info);
    if (!Guarded("The input \"" + PlugInName(in) + "\" could not start the trial \"" + trial.name + "\"", error,
                 [&] { return in->OnStartTrial(info) == 0; }))
      return false;
  }
  std::set<OVSdkEventPlugin*> plugins;
  for (size_t i : order) {
    const OVPlanEvent& pe = trial.events[i];
    OVRunEventObject& ev = Slot(pe);
    m_trialEvents.push_back(&pe);
    ErrorsNamePlace place(pe.name, trial.name);
    if (plugins.insert(ev.plugin).second) ev.plugin->OnStartingTrial();
    if (!m_setup.loadAllStimuliBeforeRun && !LoadStimuli(ev, pe.name, error)) return false;
    ev.instance->SetEventName(wxString::FromUTF8(pe.name));
    std::string where = "The event \"" + pe.name + "\" of the trial \"" + trial.name + "\" could not start";
    int r = 0;
    if (!Guarded(where, error, [&] {
          return (r = ev.instance->OnStartingTrial(ev.loaded.empty() ? nullptr : ev.loaded.data(),
                                                   int(ev.loaded.size()), 0, 0, m_dre)) == 0;
        })) {
      if (error.empty()) {
        error = where + " (error " + std::to_string(r) + ")";
        for (auto& f : ev.stimulusFiles) error += "; stimulus file \"" + Utf8(f) + "\"";
        error += ".";
      }
      return false;
    }
  }
  return true;
}

void OVPlugInRunDevices::ShowPendingDrawing() {
  OVPresenterBase* pr = m_setup.presenter;
  if (m_presenterStarted && pr && !pr->IsUpToDate()) pr->ForceUpdates();
}

void OVPlugInRunDevices::EndTrial(const OVPlanTrial& trial) {
  std::set<OVSdkEventPlugin*> plugins;
  for (const OVPlanEvent* pe : m_trialEvents) {
    OVRunEventObject& ev = Slot(*pe);
    try {
      ev.instance->OnEndingTrial(ev.loaded.empty() ? nullptr : ev.loaded.data(), int(ev.loaded.size()));
      if (plugins.insert(ev.plugin).second) ev.plugin->OnEndingTrial();
    } catch (const std::exception& e) {
      wxLogError("The event \"%s\" of the trial \"%s\" failed to end: %s", pe->name, trial.name, e.what());
    }
    if (!m_setup.loadAllStimuliBeforeRun) UnloadStimuli(ev);
  }
  m_trialEvents.clear();
  for (auto* in : m_setup.inputs) in->OnEndTrial();
}

bool OVPlugInRunDevices::Listens(const OVPlanEvent* ev, int id) const {
  // Without an event: the pause between parts.
  const std::vector<int>& ids = ev ? ev->inputPluginIds : m_setup.pauseInputs;
  return ids.empty() || std::find(ids.begin(), ids.end(), id) != ids.end();
}

void OVPlugInRunDevices::StartEventInput(const OVPlanEvent& ev) {
  m_dre->SetDefinedResponses(&Slot(ev));
  for (auto* in : m_setup.inputs) {
    if (!Listens(&ev, in->GetPlugInID())) continue;
    // What an event that ended still takes is kept; the run drops the rest by its time.
    if (m_open && Listens(m_open, in->GetPlugInID())) {
      in->OnStartEventInput();
      continue;
    }
    // Where releases count, a key still down from before would answer this event on its
    // release: wait until everything is up. Input that came between events is dropped.
    if (!in->GetConstReferenceToKeypressKeyreleaseSettings().m_IgnoreReleases) {
      RAII_InputDetectionForCyclingOverAllDevices context(m_dre);
      if (in->WaitForAllKeysToBeReleased(&context)) RequestCancel();
    }
    in->OnFlushInput();
    in->OnStartEventInput();
  }
}

int OVPlugInRunDevices::SubEventCount(const OVPlanEvent& pe) {
  OVSdkEventInstance* obj = Slot(pe).instance;
  m_segment = nullptr;
  if (!obj->GeneratesMultipleEvents()) return 0;
  obj->OnGenerateSubEvents();
  int n = 0;
  for (auto* s = obj->GetFirstSubEvent(); s; s = obj->GetNextSubEvent()) ++n;
  m_segment = obj->GetFirstSubEvent();
  return n > 0 ? n : -1;
}

bool OVPlugInRunDevices::PresentEvent(const OVPlanEvent& pe, double& onset, std::string& error) {
  if (!PresentAndTakeOnset(pe, onset, error)) return false;
  // Anything but a visual stimulus (which takes the erase of the event before into its own update)
  // shows that erase as it begins, not before: a sound placed ahead would otherwise cut the picture
  // before it short. One that hands back before its onset leaves it to the stimulus that begins
  // with it.
  if (!Slot(pe).plugin->IsVisual() && !(m_dre->HandBackAheadMs() > 0)) ShowPendingDrawing();
  // Keys typed before the stimulus was shown are no answer to it. The run drops each single key
  // that came before the onset, but a typed answer is one response dated by its first key: one
  // such key (typed while the stimulus was drawn on a busy machine) would date, and so lose, the
  // whole answer.
  OVSdkKeyboardStringReader::Get().DropTypedBefore(std::isnan(onset) ? Now() : onset);
  return true;
}

bool OVPlugInRunDevices::PresentAndTakeOnset(const OVPlanEvent& pe, double& onset, std::string& error) {
  OVRunEventObject& ev = Slot(pe);
  Interface_EventInstanceForRuntime* what = m_segment ? m_segment : ev.instance;
  ErrorsNamePlace place(pe.name, m_trialName);
  m_lastLate = 0;
  m_dre->BeginPresentation();
  double before = Now();
  int r = 0;
  std::string where = "The event \"" + pe.name + "\" could not be presented";
  if (!Guarded(where, error, [&] { return (r = what->OnStartingEvent()) >= 0; })) {
    if (error.empty()) error = where + " (error " + std::to_string(r) + ").";
    return false;
  }
  // Drawing while starting (a passage's placeholders) is not the stimulus: the onset is the
  // first frame of the presentation itself.
  m_dre->BeginPresentation();
  DrawSensorPatch(ev, true);  // into the frame the stimulus goes out with
  before = Now();
  m_dre->SetPresenting(true);
  const bool presented = Guarded(where, error, [&] { return (r = ev.plugin->OnPresentEvent(*what)) >= 0; });
  m_dre->SetPresenting(false);
  if (!presented) {
    if (error.empty()) error = where + " (error " + std::to_string(r) + ").";
    return false;
  }
  NoteLateVerdict(pe.name);
  // The frame the presenter reported, else the event's own onset, else when it was asked.
  onset = m_dre->ReportedOnset();
  m_cutShort = m_dre->Heard() == kOnsetCutShort;
  if (m_dre->Heard() == kOnsetNeverHappened) {
    onset = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (onset < 0 && what->WantsToCustomizeItsOnsetTime()) {
    int custom = what->ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent();
    if (custom >= 0) onset = custom;
    // Never heard or seen: no onset to record (the engine counts the event's times from now).
    if (custom == kOnsetNeverHappened) {
      onset = std::numeric_limits<double>::quiet_NaN();
      return true;
    }
  }
  if (onset < 0) onset = before;
  return true;
}

void OVPlugInRunDevices::NoteLateVerdict(const std::string& event) {
  m_lastLate = 0;
  LateVerdict verdict = m_dre->TakeLateVerdict();
  if (!verdict) return;
  m_lastLate = ++m_lateCount;
  m_judgedLater.push_back({verdict, OVLateVerdict{m_lastLate, false, event, m_trialName}});
}

std::vector<OVLateVerdict> OVPlugInRunDevices::TakeLateVerdicts(bool final) {
  std::vector<OVLateVerdict> notWhole;
  for (auto it = m_judgedLater.begin(); it != m_judgedLater.end();) {
    int heard = 0;
    bool known = final;
    {
      ErrorsNamePlace place(it->said.event, it->said.trial);
      try {
        known = it->verdict(final, heard) || final;
      } catch (const std::exception& e) {
        wxLogError("How the stimulus was heard could not be learnt: %s", e.what());
        known = true;
      }
    }
    if (!known) {
      ++it;
      continue;
    }
    if (heard == kOnsetNeverHappened || heard == kOnsetCutShort) {
      notWhole.push_back(it->said);
      notWhole.back().notHeard = heard == kOnsetNeverHappened;
    }
    it = m_judgedLater.erase(it);
  }
  return notWhole;
}

double OVPlugInRunDevices::FramePeriodMs() {
  return m_presenterStarted && m_setup.presenter ? m_setup.presenter->FramePeriodMs() : 0;
}

// The stored numbers may be anything an int holds: the sums are made wide, the patch is cut to
// the window where its size is known, and nothing is drawn when none of it is inside.
bool OVPlugInRunDevices::SensorPatchRect(int x, int y, int size, wxSize area, bool yUp, wxRect& out) {
  int64_t left = x, top = y, right = left + size, bottom = top + size;
  if (area.x > 0 && area.y > 0) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, area.x);
    bottom = std::min<int64_t>(bottom, area.y);
  }
  if (right <= left || bottom <= top) return false;
  const auto narrow = [](int64_t v) { return int(std::min<int64_t>(std::max<int64_t>(v, INT_MIN), INT_MAX)); };
  // Presenter rectangles give the centre as an offset from the window's centre.
  const int64_t cx = left + (right - left) / 2 - area.x / 2;
  int64_t cy = top + (bottom - top) / 2 - area.y / 2;
  if (yUp) cy = -cy;
  out = wxRect(narrow(cx), narrow(cy), narrow(right - left), narrow(bottom - top));
  return true;
}

void OVPlugInRunDevices::DrawSensorPatch(const OVRunEventObject& ev, bool on) {
  OVPresenterBase* pr = m_setup.presenter;
  if (!m_setup.sensorPatch || !pr || !ev.plugin->IsVisual()) return;
  wxSize area(0, 0);
  if (wxWindow* w = pr->GetExperimentWindow()) area = w->GetClientSize();
  wxRect patch;
  if (!SensorPatchRect(m_setup.patchX, m_setup.patchY, m_setup.patchSize, area, pr->GetYAxisOrientation() > 0, patch))
    return;
  const wxColour c = on ? m_setup.patchColour : m_setup.backgroundColour;
  pr->DrawSolidColoredPatch(patch, c, c);
}

void OVPlugInRunDevices::PumpInput() {
  // Runs are synchronous on the GUI thread: key presses reach the inputs and the cancel watch
  // only when the toolkit's events are dispatched. Once a millisecond is enough and keeps the
  // step from a deadline to the next onset short.
  const double now = Now();
  if (now - m_lastPump < 1.0) return;
  m_lastPump = now;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  for (int i = 0; loop && i < 32 && loop->Pending(); ++i) loop->Dispatch();
  if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

bool OVPlugInRunDevices::TakesInput(const OVPlanEvent& ev) {
  for (auto* in : m_setup.inputs)
    if (Listens(&ev, in->GetPlugInID())) return true;
  return false;
}

bool OVPlugInRunDevices::InputCanOutliveEvent(const OVPlanEvent& ev) {
  for (auto* in : m_setup.inputs)
    if (Listens(&ev, in->GetPlugInID()) &&
        (!in->ResponsesOutliveTheirEvent() || !in->GetConstReferenceToKeypressKeyreleaseSettings().m_IgnoreReleases))
      return false;
  return true;
}

void OVPlugInRunDevices::TakeWaitingInput() {
  for (auto* in : m_setup.inputs) in->OnTakeWaitingInput();
}

bool OVPlugInRunDevices::PollResponse(const OVPlanEvent* pe, OVRunResponse& out) {
  PumpInput();
  // Where an event that ended still takes input, a response is its own when it came before its
  // limit, and is matched with its defined responses.
  const OVPlanEvent* open = pe ? m_open : nullptr;
  for (auto* in : m_setup.inputs) {
    const bool forEvent = Listens(pe, in->GetPlugInID());
    const bool forOpen = open && Listens(open, in->GetPlugInID());
    if (!forEvent && !forOpen) continue;
    InputDetectedFunction detected = in->GetIsInputDetectedFunctionPtr();
    RAII_InputDetectionForCyclingOverAllDevices context(m_dre);
    if (!detected || !detected(&context)) continue;
    const double seen = Now();
    int stamped = 0;
    boost::shared_ptr<OVSdkBaseResponse> r = in->OnGetCompleteResponse(stamped, m_dre);
    if (!r) continue;
    const OVSdkDiscreteKeySettings& keys = in->GetConstReferenceToKeypressKeyreleaseSettings();
    if (keys.m_IgnoreReleases && r->GetRespType() == ResponseType::kRelease) continue;
    // An input that knows the time finely gives it with its fraction; otherwise its stamp is
    // whole milliseconds cut down, and the middle of that millisecond is the unbiased time.
    // Neither is believed when later than our polling saw the response.
    double time = seen;
    const double exact = r->GetEventTimeExact();
    if (exact >= 0 && exact <= seen)
      time = exact;
    else if (stamped > 0 && stamped <= seen)
      time = std::min(stamped + 0.5, seen);
    const bool toOpen = forOpen && time < m_openUntil;
    if (!toOpen && !forEvent) continue;  // came between the two events
    int id = toOpen ? -1 : r->GetResponseID();
    if (id <= 0 && toOpen) {
      const OVRunEventObject* current = m_dre->DefinedResponses();
      m_dre->SetDefinedResponses(&Slot(*open));
      id = m_dre->FindIDOfDefinedResponse(*r);
      m_dre->SetDefinedResponses(current);
    } else if (id <= 0) {
      id = m_dre->FindIDOfDefinedResponse(*r);
    }
    if (id <= 0 && pe && keys.m_OnlyDefinedResponses) continue;
    out = OVRunResponse();
    out.responseId = id > 0 ? id : 0;
    auto name = m_setup.responseNames.find(out.responseId);
    out.name = name != m_setup.responseNames.end() ? name->second : "(undefined)";
    out.time = time;
    out.inputPluginId = in->GetPlugInID();
    for (int f = 1; f <= in->GetNumberOfResponseAdditionalFields(); ++f)
      out.additional.push_back(Utf8(in->GetResponseAdditionalField(*r, f)));
    return true;
  }
  return false;
}

void OVPlugInRunDevices::EndEventInput(const OVPlanEvent& ev) {
  for (auto* in : m_setup.inputs)
    if (Listens(&ev, in->GetPlugInID())) in->OnEndEventInput(g_cancelRequested);
}

void OVPlugInRunDevices::EndEvent(const OVPlanEvent& pe, bool cancelled) {
  OVSdkEventInstance* obj = Slot(pe).instance;
  DrawSensorPatch(Slot(pe), false);  // goes out with the next update
  try {
    if (m_segment) {
      m_segment->OnEndingEvent(cancelled);
      m_segment = cancelled ? nullptr : obj->GetNextSubEvent();
    } else {
      obj->OnEndingEvent(cancelled);
    }
  } catch (const std::exception& e) {
    m_segment = nullptr;
    wxLogError("The event \"%s\" failed to end: %s", pe.name, e.what());
  }
  m_dre->SetDefinedResponses(nullptr);
}

bool OVPlugInRunDevices::CancelRequested() {
  PumpInput();
  if (!g_cancelRequested && m_cancel && m_cancel->KeyPressed()) RequestCancel();
  // A plug-in that saw the cancel key in a wait of its own marks it for everyone.
  return g_cancelRequested || OVSdkUserCancelChecker::HasUserCancelled();
}

bool OVPlugInRunDevices::DeviceLost(std::string& error) {
  wxString text;
  if (!OVSdkInputPlugin::GetLostDeviceReport(text)) return false;
  error = Utf8(text);
  return true;
}

void OVPlugInRunDevices::ShowPause(const std::string& message) {
  // Every response of the experiment ends a pause, also with inputs that count only defined ones.
  m_dre->SetDefinedResponses(&m_setup.pauseResponses);
  // Keys that came before the pause do not end it.
  for (auto* in : m_setup.inputs)
    if (Listens(nullptr, in->GetPlugInID())) {
      in->OnFlushInput();
      in->OnStartEventInput();
    }
  OVPresenterBase* pr = m_setup.presenter;
  if (!pr) return;
  pr->EraseScreen(false);
  wxColour ink = m_setup.backgroundColour.GetLuminance() < 0.5 ? *wxWHITE : *wxBLACK;
  const wxFont face(wxFontInfo(24));
  OVSdkNonPersistentFont font(face, ink);
  // Presenter rectangles are centred on the screen centre: a rectangle as large as the message
  // puts it in the middle of the screen. Lines longer than the widest wrap.
  const int widest = 1200;
  const wxString text = wxString::FromUTF8(message);
  int width = 0, height = 0;
  for (const wxString& line : wxSplit(text, '\n', '\0')) {
    int w = 0, h = 0;
    pr->GetPresenterTextExtent(line, &w, &h, &face);
    width = std::max(width, w);
    height += std::max(h, 1) * (1 + w / widest);
  }
  pr->DrawTextIntoExperimentWindow(text, font, wxRect(0, 0, std::min(width + 2, widest), height), L'\0', true, false,
                                   -1);
}

// Sounds: stimuli from files that are not drawn, judged by how much of them was heard.
bool OVPlugInRunDevices::StimuliMayBeCutShort() const {
  for (const OVRunEventObject& ev : m_setup.events)
    if (ev.plugin && !ev.plugin->IsVisual() && ev.plugin->IsFileBased()) return true;
  return false;
}

std::vector<OVExtraColumn> OVPlugInRunDevices::ExtraColumns() {
  std::vector<OVExtraColumn> columns;
  for (auto* in : m_setup.inputs)
    for (int f = 1; f <= in->GetNumberOfResponseAdditionalFields(); ++f) {
      // The second argument asks for the field's own part of the header ("String"); the first
      // part (1) names the input.
      wxString header = in->GetAdditionalFieldHeader(f, 2);
      if (header.empty()) header = wxString::Format("%s %d", PlugInName(in), f);
      columns.push_back({in->GetPlugInID(), f, Utf8(header)});
    }
  return columns;
}

void OVPlugInRunDevices::EndPause() {
  for (auto* in : m_setup.inputs)
    if (Listens(nullptr, in->GetPlugInID())) in->OnEndEventInput(false);
  m_dre->SetDefinedResponses(nullptr);
  if (m_setup.presenter) m_setup.presenter->EraseScreen(true);
}

}  // namespace Orvane
