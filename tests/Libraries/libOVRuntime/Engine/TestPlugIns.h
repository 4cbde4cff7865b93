// Small plug-ins built against the plug-in interface that record every call the run makes, for
// the engine's tests and its timing bench.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <wx/datstrm.h>
#include <wx/filename.h>

#include "OrvaneSDK/Interface_DREForPlugins.h"
#include "OrvaneSDK/OVException.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkResponse.h"
#include "OrvaneSDK/OVSdkStimFile.h"
#include "OrvaneSDK/OVTimer.h"

namespace ovtest {

using namespace OrvaneSDK;

// Holds the one log shared by the whole program: a static local of an inline function is the same
// object in each source file that includes this header. It is built on first use, and entries keep
// the order of the calls. Nothing in this header empties it, so a test that compares the whole log
// clears it first through the returned reference.
inline std::vector<std::string>& CallLog() {
  static std::vector<std::string> log;
  return log;
}
inline void Note(const std::string& s) { CallLog().push_back(s); }

struct TestStimFile : OVSdkBaseStimFile {
  bool LoadStimFile(const wxString&) override { return true; }
  int GetFileType() const override { return 1; }
};

// Draws nothing: bitmaps come back null and the drawing calls return 0. What a test can observe is
// the log, the stored stimulus onset and the notifications passed to the run-time environment.
struct TestPresenter : OVPresenterBase {
  int GetPlugInID() const override { return 9003; }
  bool GetString(int id, wxString& t) const override {
    if (id != kStrDisplayName) return OVPresenterBase::GetString(id, t);
    t = "Test Presenter";
    return true;
  }
  bool ManuallyKeepsOffscreenBuffer() const override { return false; }
  OVSdkOffscreenBitmap* CreateBitmap(OVSdkStimPosition&, OVSdkStimSize&, bool) override { return nullptr; }
  OVSdkBitmapFromFile* CreateBitmap(const wxString&) override { return nullptr; }
  void DeleteBitmap(OVSdkBitmapFromFile*) const override {}
  void DeleteBitmap(OVSdkOffscreenBitmap*) const override {}
  bool IsFileReadable(const wxFileName&) const override { return true; }
  bool ExperimentWindowHasKeyboardFocus() const override { return true; }
  bool Start(boost::function<void(bool, bool)> done, bool, bool) override {
    Note("presenter Start");
    // Both reports are made before Start returns, (true, false) and then (false, false), and they
    // are made even when failStart turns the result into false. An empty function is skipped.
    if (done) done(true, false), done(false, false);
    return !failStart;
  }
  void Terminate() override { Note("presenter Terminate"); }
  int DrawBitmap(const OVSdkBitmapFromFile*, bool, OVSdkOffscreenBitmap&, const wxRect*) override { return 0; }
  int DrawBitmapIntoExperimentWindow(const OVSdkBitmapBase*, bool, const wxRect*, bool) override { return 0; }
  int DrawBitmapIntoWidget(const OVSdkBitmapBase*, wxDC&, bool, wxWindow*, const wxRect*) override { return 0; }
  int DrawTextOffscreen(const wxString&, const Interface_NonPersistentFont&, const wxRect&, OVSdkOffscreenBitmap&,
                        const wchar_t&) override {
    return 0;
  }
  int DrawTextIntoExperimentWindow(const wxString& text, const Interface_NonPersistentFont&, const wxRect&,
                                   const wchar_t&, bool, bool, int) override {
    Note("presenter text " + std::string(text.utf8_str()));
    return 0;
  }
  void EraseScreen(bool) override {
    if (auto dre = GetRunTimeEnvironment()) dre->OnScreenErased();
  }
  void EraseStim(const wxRect&, bool) override {}
  // The frame the stimulus appears with: `frameLatencyMs` after the request.
  void ForceUpdates() override {
    // The wait must come before the clock is read, so that the latency is part of the onset: a
    // request at 100 ms with a latency of 16 is stored as 116 ms or slightly later. The
    // environment is told last, when the new onset can already be read.
    if (frameLatencyMs > 0) Orvane::OVTimer::GetTimer()->Block(frameLatencyMs);
    SetLastStimOnset(Orvane::OVTimer::GetTimer()->GetElapsedTimeExact());
    if (auto dre = GetRunTimeEnvironment()) dre->OnDisplayUpdated();
  }
  void DrawSolidColoredPatch(const wxRect& r, const wxColour& c, const wxColour&) override {
    // Logs position, size and the first colour only, so a red 30 by 40 patch at 10,20 reads
    // "presenter patch 10,20 30x40 #FF0000".
    Note(wxString::Format("presenter patch %d,%d %dx%d %s", r.x, r.y, r.width, r.height,
                          c.GetAsString(wxC2S_HTML_SYNTAX))
             .ToStdString());
  }
  void DrawGrid() override { Note("presenter DrawGrid"); }
  void FillWindowWithExperimentBackgroundColor(wxWindow*, wxDC*) override {}
  void GetPresenterTextExtent(const wxString&, int* w, int* h, const wxFont*) override { *w = *h = 10; }
  int GetTextHeightForFont(const wxFont*) override { return 10; }
  void DrawOneLabeledRectangle(const wxRect&, const wxColour&, const wxString&) override {}

  double frameLatencyMs = 0;
  bool failStart = false;
};

// One segment of a split event, presented like an event of its own.
struct TestSegment : OVSdkEventInstance {
  // Carries the same plug-in id as TestEventObject, so a segment belongs to TestEventPlugin too.
  explicit TestSegment(std::string n) : OVSdkEventInstance(9001), name(std::move(n)) {}
  int OnStartingEvent() override {
    Note("segment OnStartingEvent " + name);
    return 0;
  }
  int OnEndingEvent(bool) override {
    Note("segment OnEndingEvent " + name);
    return 0;
  }
  std::string name;
};

struct TestEventObject : OVSdkEventInstance {
  TestEventObject() : OVSdkEventInstance(9001) {}
  // Events named "split<N>" present themselves as N segments.
  int Segments() const {
    wxString n = GetEventName();
    long v = 0;
    // Mid(5) is what follows "split": "split3" gives 3, while "split" and "splitter" have no
    // number there and give -1. "split0" gives 0, which still counts as a split event, only with
    // no segments.
    return n.StartsWith("split") && n.Mid(5).ToLong(&v) ? int(v) : -1;
  }
  bool GeneratesMultipleEvents() const override { return Segments() >= 0; }
  int OnGenerateSubEvents() override {
    // Clearing destroys the segments of an earlier call, so pointers handed out before are no
    // longer valid. The new ones are named from s1 upwards; an event that is not split gets none
    // and returns 0.
    segments.clear();
    for (int i = 0; i < Segments(); ++i) segments.emplace_back(new TestSegment("s" + std::to_string(i + 1)));
    return int(segments.size());
  }
  // Rewinds the cursor and shares the stepping with GetNextSubEvent, so an empty list gives null
  // at once. The segments stay owned by this object, and OnGenerateSubEvents has to run first to
  // fill the list.
  Interface_EventInstanceForRuntime* GetFirstSubEvent() override {
    cursor = 0;
    return GetNextSubEvent();
  }
  Interface_EventInstanceForRuntime* GetNextSubEvent() override {
    return cursor < segments.size() ? segments[cursor++].get() : nullptr;
  }
  std::vector<std::unique_ptr<TestSegment>> segments;
  size_t cursor = 0;
  // Text items of stimulus lists; the text "refused" is refused.
  bool OnSetValueText(const wxString& t) override {
    // The text is stored before it is judged, so "refused" stays in the field although the call
    // returns false.
    text = t;
    return t != "refused";
  }
  wxString text;
  // A text "variable N" names the trial variable N in the settings, as a picture's location does.
  int GetUsedTrialVariableIDs(int* ids) override {
    long id = 0;
    // The prefix with its space is nine characters long, so "variable 7" yields id 7. With a null
    // array only the count is returned; otherwise ids needs room for one entry.
    if (!text.StartsWith("variable ") || !text.Mid(9).ToLong(&id)) return 0;
    if (ids) ids[0] = int(id);
    return 1;
  }
  // The text is kept after the base's fields, so an expanded experiment's events carry theirs.
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* m, wxDataOutputStream& out) override {
    if (!OVSdkEventInstance::OnSaveToFile(m, out)) return false;
    out.WriteString(text);
    return out.IsOk();
  }
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* m, int version, wxDataInputStream& in) override {
    // The base must read its fields first, in the order OnSaveToFile wrote them, or the text would
    // be taken from the wrong place in the stream.
    if (!OVSdkEventInstance::OnLoadFromFile(m, version, in)) return false;
    text = in.ReadString();  // none in bytes stored without one
    return true;
  }
  int OnStartingTrial(OVSdkBaseStimFile** files, int count, int, int,
                      boost::shared_ptr<const Interface_DREForPlugins>) override {
    Note("event OnStartingTrial " + std::string(GetEventName().utf8_str()) + " files=" + std::to_string(count));
    // The call is logged before this check, so an event named "throws" leaves its note even though
    // its trial start fails.
    if (GetEventName() == "throws")
      OVException::Throw(OVException::kStartingTrial, "Unable to open file: \"gone.png\".", 3);
    (void)files;
    return 0;
  }
  int OnStartingEvent() override {
    Note("event OnStartingEvent " + std::string(GetEventName().utf8_str()));
    return 0;
  }
  int OnEndingEvent(bool cancelled) override {
    Note("event OnEndingEvent " + std::string(GetEventName().utf8_str()) + (cancelled ? " cancelled" : ""));
    return 0;
  }
  int OnEndingTrial(OVSdkBaseStimFile**, int) override {
    Note("event OnEndingTrial " + std::string(GetEventName().utf8_str()));
    return 0;
  }
};

struct TestEventPlugin : OVSdkEventPlugin {
  int GetPlugInID() const override { return 9001; }
  bool GetString(int id, wxString& t) const override {
    if (id != kStrDisplayName) return OVSdkEventPlugin::GetString(id, t);
    t = "Test Event";
    return true;
  }
  OVSdkEventInstance* CreateNewEventObject() override {
    auto* e = new TestEventObject;
    e->SetOwnerPlugInPtr(this);
    return e;
  }
  int OnPresentEvent(Interface_EventInstanceForRuntime& instance) override {
    // A failing event returns before anything is logged or shown, so it leaves no note and no new
    // onset. The test for an empty failingEvent keeps unnamed events from matching the default.
    if (!failingEvent.empty() && static_cast<OVSdkEventInstance&>(instance).GetEventName() == failingEvent) return -1;
    // Segments are logged by their own name field, other events by their event name, so the cast
    // has to tell them apart first.
    if (auto* seg = dynamic_cast<TestSegment*>(&instance))
      Note("plugin OnPresentEvent " + seg->name);
    else
      Note("plugin OnPresentEvent " +
           std::string(static_cast<OVSdkEventInstance&>(instance).GetEventName().utf8_str()));
    // Showing the event amounts to this call, which stores the onset and informs the environment.
    // Without an active presenter the event still succeeds.
    if (OVPresenterBase* p = OVPresenterBase::GetActivePresenter()) p->ForceUpdates();
    return 0;
  }
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost*) override { return nullptr; }
  bool IsVisual() const override { return true; }
  bool IsFileBased() const override { return fileBased; }
  bool fileBased = false;  // its events then show a file, as pictures do
  wxString failingEvent;   // the event whose presentation fails, stopping the run there
  int OnPreStartExperiment(OVSdkEventInstance& e, int n) override {
    Note("plugin OnPreStartExperiment " + std::string(e.GetEventName().utf8_str()) + " " + std::to_string(n));
    return 0;
  }
  int OnStartExperiment(RunningExperimentNecessities& n) override {
    Note("plugin OnStartExperiment");
    // A nonzero startResult is returned as it is and the base's start is not run; the note is made
    // either way.
    return startResult ? startResult : OVSdkEventPlugin::OnStartExperiment(n);
  }
  int OnEndExperiment() override {
    Note("plugin OnEndExperiment");
    return 0;
  }
  int OnStartingTrial() override {
    Note("plugin OnStartingTrial");
    return 0;
  }
  int OnEndingTrial() override {
    Note("plugin OnEndingTrial");
    return 0;
  }
  int LoadStimulusFile(const wxString& path, OVSdkBaseStimFile*& file) override {
    // A missing file gives -2 and leaves the pointer untouched. An existing one is not read: it
    // just yields a new TestStimFile, which lives until UnloadStimulusFile deletes it.
    if (!wxFileExists(path)) return -2;
    file = new TestStimFile;
    return 0;
  }
  void UnloadStimulusFile(OVSdkBaseStimFile* file) override { delete file; }
  int startResult = 0;
};

// Key presses scripted as (ms after the onset of the n-th presentation, key code).
struct TestInputPlugin : OVSdkInputPlugin {
  // Detect is static and handed out as a plain function pointer, so it finds its plug-in here.
  // There is one slot, set by the constructor and emptied by the destructor, so only one instance
  // should be alive at a time.
  static TestInputPlugin*& Self() {
    static TestInputPlugin* s = nullptr;
    return s;
  }
  TestInputPlugin() { Self() = this; }
  ~TestInputPlugin() override { Self() = nullptr; }
  int GetPlugInID() const override { return 9002; }
  void GetShortString(wxString& t) const override { t = "Test keys"; }
  boost::shared_ptr<Interface_ParticipantInputWindowHelper> GetParticipantInputWindowHelper() override {
    return boost::shared_ptr<Interface_ParticipantInputWindowHelper>();
  }
  InputDetectedFunction GetIsInputDetectedFunctionPtr() const override { return &Detect; }
  static bool Detect(RAII_InputDetectionForCyclingOverAllDevices*) {
    auto* s = Self();
    // Looks only at the front press, so presses must be scripted in ascending time. It removes
    // nothing: a press due at 1250 ms is reported from then on until OnGetCompleteResponse takes
    // it.
    return s && !s->pending.empty() && s->pending.front().first <= Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  }
  boost::shared_ptr<OVSdkBaseResponse> OnGetCompleteResponse(int& time,
                                                             boost::shared_ptr<Interface_DREForPlugins> dre) override {
    boost::shared_ptr<OVSdkBaseResponse> r(new OVSdkDiscreteKeyResp);
    r->SetInputPlugInID(9002);
    // Reads the front without a check, so this may be called only while a press is pending, as
    // after Detect has returned true.
    r->SetKeyCode(uint16_t(pending.front().second));
    if (reportExact) {
      // As the keyboard does: whole milliseconds cut down, and the exact time on the response.
      r->SetEventTimeExact(pending.front().first);
      time = int(pending.front().first);
      // Uses the press's due time rather than the time of polling. A press due at 1250.7 after an
      // onset at 1000.2 gives time 1250 and exactRt 250.5. This path needs an active presenter.
      exactRt = pending.front().first - OVPresenterBase::GetActivePresenter()->LastStimOnsetExact();
    } else {
      time = Orvane::OVTimer::GetTimer()->GetElapsedTime();
    }
    pending.pop_front();
    SetResponseIDForLastResponse(*r, dre);
    return r;
  }
  int OnStartExperiment(RunningExperimentNecessities&) override {
    Note("input OnStartExperiment");
    return 0;
  }
  int OnEndExperiment() override {
    Note("input OnEndExperiment");
    return 0;
  }
  int OnStartTrial(const TrialInfoNecessities& t) override {
    Note("input OnStartTrial " + std::string(t.m_TrialName.utf8_str()));
    return OVSdkInputPlugin::OnStartTrial(t);
  }
  int OnStartEventInput() override {
    Note("input OnStartEventInput");
    // Presses scripted for this presentation become due relative to now.
    double now = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
    // Presses left over from the previous presentation are dropped, so they cannot answer this
    // one.
    pending.clear();
    if (presentation < script.size())
      for (auto& s : script[presentation]) pending.push_back({now + s.first, s.second});
    // Counts each opening of event input, across trials too, and is not reset. Once it passes the
    // end of the script, no presses become pending.
    ++presentation;
    return 0;
  }
  int OnEndEventInput(bool c) override {
    Note(std::string("input OnEndEventInput") + (c ? " cancelled" : ""));
    return 0;
  }
  int OnEndTrial() override {
    Note("input OnEndTrial");
    return 0;
  }
  std::vector<std::vector<std::pair<double, int>>> script;
  bool reportExact = false;
  double exactRt = -1;  // the last exactly reported response's time from the latest onset
  std::deque<std::pair<double, int>> pending;
  size_t presentation = 0;
};

// A defined response of the test input: the key with that code.
inline boost::shared_ptr<OVSdkBaseResponse> Key(int code) {
  boost::shared_ptr<OVSdkBaseResponse> r(new OVSdkDiscreteKeyResp);
  // The same id that OnGetCompleteResponse sets, so a defined response and a scripted press agree
  // in plug-in and key code.
  r->SetInputPlugInID(9002);
  r->SetKeyCode(uint16_t(code));
  return r;
}

}  // namespace ovtest
