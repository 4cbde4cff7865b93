// The plug-in side of a run: drives event, input, device and presenter plug-ins through the
// plug-in interface in the order they expect, and offers them the run-time environment.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/colour.h>
#include <wx/string.h>

#include "OVRunEngine.h"
#include "OrvaneSDK/Interface_DREForPlugins.h"
#include "OrvaneSDK/Interface_EventDue.h"
#include "OrvaneSDK/OVHwPhySerial.h"

namespace OrvaneSDK {
class OVSdkBase;
class OVSdkEventPlugin;
class OVSdkEventInstance;
class OVSdkInputPlugin;
class OVPresenterBase;
class OVSdkBaseStimFile;
class OVSdkBaseResponse;
class Interface_EventInstanceForRuntime;
}  // namespace OrvaneSDK
namespace Tavrel {
namespace Var {
class VarValue;
}
}  // namespace Tavrel

namespace Orvane {

// The runtime side of one event of the plan (OVPlanEvent::slot indexes these).
struct OVRunEventObject {
  OrvaneSDK::OVSdkEventPlugin* plugin = nullptr;
  OrvaneSDK::OVSdkEventInstance* instance = nullptr;  // owned by whoever built the run
  std::vector<wxString> stimulusFiles;
  std::vector<OrvaneSDK::OVSdkBaseStimFile*> loaded;
  // The responses the event accepts, with their element ids.
  std::vector<std::pair<int, boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse>>> responses;
};

struct OVPlugInRunSetup {
  std::vector<OVRunEventObject> events;
  std::vector<OrvaneSDK::OVSdkInputPlugin*> inputs;
  // The inputs a pause between parts of the run listens to (plug-in ids); empty: every input.
  std::vector<int> pauseInputs;
  // What a pause takes as defined responses (an input that counts only those still ends it).
  OVRunEventObject pauseResponses;
  OrvaneSDK::OVPresenterBase* presenter = nullptr;
  // Hardware devices by plug-in id, for plug-ins that ask for one, and all of them, for
  // plug-ins that ask for every device (-2).
  std::function<OrvaneSDK::OVSdkBase*(int id)> findDevice;
  std::function<std::vector<OrvaneSDK::OVSdkBase*>()> allDevices;
  boost::function<void(bool, bool)> background;
  std::map<int, std::string> responseNames;  // element id -> name
  wxColour backgroundColour = *wxWHITE;
  bool loadAllStimuliBeforeRun = false;
  bool preview = false;
  bool smallWindow = false;
  bool showGrid = false;
  // The light-sensor patch: a square at (x, y) from the window's top left, shown with every
  // visual stimulus so a photodiode sees the onset.
  bool sensorPatch = false;
  int patchX = 0, patchY = 0, patchSize = 40;
  wxColour patchColour = *wxWHITE;
  // Serial ports the experiment's events and inputs use: device searches at the start leave
  // them to their users.
  std::vector<OrvaneSDK::OVHwPortInUse> portsInUse;
};

class OVRunEnvironment : public OrvaneSDK::Interface_DREForPlugins,
                         public OrvaneSDK::Interface_LateVerdicts,
                         public OrvaneSDK::Interface_EventDue {
 public:
  OrvaneSDK::TextResolver GetTextResolver() const override;
  void BroadcastStimulusOnset(int onsetCode, wxRect where) const override;
  void SetLastTypedString(const wxString& text) override { m_typed = text; }
  int FindIDOfDefinedResponse(const OrvaneSDK::OVSdkBaseResponse& response) const override;
  void OnDisplayUpdated() override;
  bool OnlyPreviewing() const override { return m_preview; }
  wxColour GetExperimentBackgroundColour() const override { return m_background; }
  void OnScreenErased() override { ++m_erasures; }
  wxString GetLastTypedString() const override { return m_typed; }
  void JudgeLater(OrvaneSDK::LateVerdict verdict) const override { m_late = verdict; }
  double EventDueAt() const override { return m_dueAt; }
  double HandBackAheadMs() const override { return m_aheadMs; }
  void StimulusHeardFrom(double at) const override { m_heardFrom = at; }
  void StimulusAskedLateBy(double ms) const override { m_askedLateBy = ms; }
  double ShowAt() const override {
    return m_presenting && m_displayed < 0 ? m_dueAt : std::numeric_limits<double>::quiet_NaN();
  }

  // Engine side.
  void SetPreview(bool b) { m_preview = b; }
  void SetBackground(const wxColour& c) { m_background = c; }
  void SetTextResolver(OrvaneSDK::TextResolver r) { m_resolver = r; }
  void SetDefinedResponses(const OVRunEventObject* ev) { m_event = ev; }
  const OVRunEventObject* DefinedResponses() const { return m_event; }
  // The stimulus is being presented (its first display update is its onset).
  void SetPresenting(bool on) { m_presenting = on; }
  void SetEventDue(double at, double aheadMs) {
    m_dueAt = at;
    m_aheadMs = aheadMs;
  }
  // The presenter whose stamped onsets the display updates carry.
  void SetPresenter(OrvaneSDK::OVPresenterBase* presenter) { m_presenter = presenter; }
  void BeginPresentation();
  // The onset the presenter reported during the presentation, or a negative value.
  double ReportedOnset() const;
  // How much earlier the stimulus said it should have been asked for (negative: it could have been
  // asked for that much later; NaN: it said nothing).
  double AskedLateBy() const { return m_askedLateBy; }
  // What the stimulus said of how it was heard: 0, kOnsetNeverHappened or kOnsetCutShort.
  int Heard() const { return m_heard; }
  // The verdict the stimulus left to the run during the presentation (empty: none).
  OrvaneSDK::LateVerdict TakeLateVerdict();
  int Erasures() const { return m_erasures; }

 private:
  OrvaneSDK::TextResolver m_resolver;
  wxString m_typed;
  bool m_preview = false;
  wxColour m_background = *wxWHITE;
  const OVRunEventObject* m_event = nullptr;
  OrvaneSDK::OVPresenterBase* m_presenter = nullptr;
  double m_displayed = -1;
  mutable double m_broadcast = -1;
  mutable int m_heard = 0;
  mutable OrvaneSDK::LateVerdict m_late;
  double m_dueAt = std::numeric_limits<double>::quiet_NaN();
  double m_aheadMs = 0;
  bool m_presenting = false;
  mutable double m_heardFrom = -1;
  mutable double m_askedLateBy = std::numeric_limits<double>::quiet_NaN();
  int m_erasures = 0;
};

class OVPlugInRunDevices : public IOVRunDevices {
 public:
  explicit OVPlugInRunDevices(OVPlugInRunSetup& setup);
  ~OVPlugInRunDevices() override;

  bool StartRun(std::string& error) override;
  void EndRun() override;
  bool StartTrial(const OVPlanTrial& trial, const std::vector<size_t>& eventOrder, std::string& error) override;
  void EndTrial(const OVPlanTrial& trial) override;
  void StartEventInput(const OVPlanEvent& ev) override;
  int SubEventCount(const OVPlanEvent& ev) override;
  void EventDue(double at, double aheadMs) override { m_dre->SetEventDue(at, aheadMs); }
  bool PresentEvent(const OVPlanEvent& ev, double& onset, std::string& error) override;
  bool StimuliMayBeCutShort() const override;
  bool LastStimulusCutShort() const override { return m_cutShort; }
  int LastStimulusJudgedLater() const override { return m_lastLate; }
  double LastStimulusAskedLateByMs() const override { return m_dre->AskedLateBy(); }
  std::vector<OVLateVerdict> TakeLateVerdicts(bool final) override;
  bool LateVerdictsPending() const override { return !m_judgedLater.empty(); }
  double FramePeriodMs() override;
  void ShowPendingDrawing() override;
  void SetBackgroundColour(unsigned char r, unsigned char g, unsigned char b) override;
  void PlaceEvent(const OVPlanEvent& ev, bool has, int x, int y) override;
  void ColourEvent(const OVPlanEvent& ev, bool has, uint32_t rgb) override;
  bool PollResponse(const OVPlanEvent* ev, OVRunResponse& out) override;
  bool TakesInput(const OVPlanEvent& ev) override;
  bool InputCanOutliveEvent(const OVPlanEvent& ev) override;
  void KeepInputOpen(const OVPlanEvent* ev, double until) override {
    m_open = ev;
    m_openUntil = until;
  }
  void TakeWaitingInput() override;
  void EndEventInput(const OVPlanEvent& ev) override;
  void EndEvent(const OVPlanEvent& ev, bool cancelled) override;
  bool CancelRequested() override;
  bool DeviceLost(std::string& error) override;
  void ShowPause(const std::string& message) override;
  void EndPause() override;
  std::vector<OVExtraColumn> ExtraColumns() override;

  boost::shared_ptr<OVRunEnvironment> Environment() const { return m_dre; }
  // The cancel key (Escape) was seen, or a caller asked for the run to stop.
  static void RequestCancel();

 private:
  OVRunEventObject& Slot(const OVPlanEvent& ev);
  void GiveLevel(const OVPlanEvent& ev, int variableId, const Tavrel::Var::VarValue* level);
  bool LoadStimuli(OVRunEventObject& ev, const std::string& name, std::string& error);
  void UnloadStimuli(OVRunEventObject& ev);
  bool Listens(const OVPlanEvent* ev, int inputPluginId) const;
  void PumpInput();
  // Presents the event and takes its onset (NaN: never seen or heard).
  bool PresentAndTakeOnset(const OVPlanEvent& ev, double& onset, std::string& error);
  void DrawSensorPatch(const OVRunEventObject& ev, bool on);
  // Keeps the verdict the presented stimulus left to the run, if any.
  void NoteLateVerdict(const std::string& event);
  // The patch at (x, y) from the window's top left as a presenter rectangle; false when none of
  // it is in the window (area: the window's size, or 0 x 0 when unknown).
  static bool SensorPatchRect(int x, int y, int size, wxSize area, bool yUp, wxRect& out);

  OVPlugInRunSetup& m_setup;
  boost::shared_ptr<OVRunEnvironment> m_dre;
  std::vector<OrvaneSDK::OVSdkBase*> m_started;  // to end, in reverse
  bool m_presenterStarted = false;
  double m_lastPump = -1e9;
  int m_trialNumber = 0;
  std::string m_trialName;
  std::vector<const OVPlanEvent*> m_trialEvents;
  OrvaneSDK::Interface_EventInstanceForRuntime* m_segment = nullptr;  // current segment, if split
  const OVPlanEvent* m_open = nullptr;  // an event that ended and still takes input until m_openUntil
  double m_openUntil = 0;
  bool m_cutShort = false;  // of the last presentation
  // Stimuli that play on past their events, until the run has their verdicts.
  struct Judged {
    OrvaneSDK::LateVerdict verdict;
    OVLateVerdict said;
  };
  std::vector<Judged> m_judgedLater;
  int m_lastLate = 0;  // the number of the last presentation's, 0: none
  int m_lateCount = 0;
  struct CancelWatch;
  std::unique_ptr<CancelWatch> m_cancel;
};

}  // namespace Orvane
