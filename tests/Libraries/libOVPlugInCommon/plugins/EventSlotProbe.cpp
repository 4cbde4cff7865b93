// An event plug-in whose every virtual operation, and every operation of its event object,
// records its slot.
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "SlotProbe.h"

namespace OrvaneSDK {

// A plug-in and its event object whose overrides each hand a fixed number to PROBE_HIT, so that a
// caller can tell which override a virtual table entry reached. The plug-in creates event objects
// and deletes them again, and the two classes are numbered separately, each following its own
// table. The numbers are written by hand and must agree with the lists in the SlotOrder test. Most
// overrides do nothing else, and their arguments stay unread.
class ProbeEventObject : public OVSdkBitmapObjectBase {
 public:
  ProbeEventObject() : OVSdkBitmapObjectBase(9001) {}
  // Where the return type allows, the macro's result is also returned, but the slot lists drop it
  // and compare only the recorded number.
  int GetOwnerTypeID() const override { return PROBE_HIT(2); }
  unsigned int ResponseID() const override { return PROBE_HIT(3); }
  bool WantsToPreventClickability() const override { return PROBE_HIT(4); }
  void SetResponseID(unsigned int, bool) override { PROBE_HIT(5); }
  void SetEventName(wxString) override { PROBE_HIT(6); }
  int OnStartingEvent() override { return PROBE_HIT(7); }
  int OnEndingEvent(bool) override { return PROBE_HIT(8); }
  bool GeneratesMultipleEvents() const override { return PROBE_HIT(9); }
  bool WantsToCustomizeItsOnsetTime() const override { return PROBE_HIT(10); }
  int ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() const override { return PROBE_HIT(11); }
  int OnEndingTrial(OVSdkBaseStimFile**, int) override { return PROBE_HIT(12); }
  int OnStartingTrial(OVSdkBaseStimFile**, int, int, int, boost::shared_ptr<const Interface_DREForPlugins>) override {
    return PROBE_HIT(13);
  }
  void OnSetTrialVariableValue(int, const Tavrel::Var::VarValue*) override { PROBE_HIT(14); }
  int GetUsedTrialVariableIDs(int*) override { return PROBE_HIT(15); }
  void SetOwnerPlugInPtr(OVSdkEventPlugin*) override { PROBE_HIT(16); }
  // Each base class declares its own virtual assignment with its own parameter type, so entries
  // 17, 38 and 45 are three separate overrides. None of them copies anything.
  OVSdkEventInstance& operator=(const OVSdkEventInstance&) override {
    PROBE_HIT(17);
    return *this;
  }
  int OnGenerateSubEvents() override { return PROBE_HIT(18); }
  Interface_EventInstanceForRuntime* GetFirstSubEvent() override {
    PROBE_HIT(19);
    return nullptr;
  }
  Interface_EventInstanceForRuntime* GetNextSubEvent() override {
    PROBE_HIT(20);
    return nullptr;
  }
  OVSdkEventPlugin* GetOwnerPlugInPtr() override {
    PROBE_HIT(21);
    return nullptr;
  }
  int GetRequiredHwPlugInID() const override { return PROBE_HIT(22); }
  // A string has to be returned, so the probe runs as an argument of Format and is recorded before
  // the text is built.
  wxString GetShortDescription() const override { return wxString::Format("%d", PROBE_HIT(23)); }
  int GetObsoleteSoundMode_ForUpgradingV4_to_V5_only() const override { return PROBE_HIT(24); }
  bool IsTimeBased() override { return PROBE_HIT(25); }
  void OnDeletingTrialVariable(int) override { PROBE_HIT(26); }
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming*, int, wxDataInputStream&) override {
    return PROBE_HIT(27);
  }
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming*, wxDataOutputStream&) override { return PROBE_HIT(28); }
  bool OnSetValueText(const wxString&) override { return PROBE_HIT(29); }
  void SetRequiredHwPlugInID(int) override { PROBE_HIT(30); }
  void SetStimuliFiles(OVSdkBaseStimFile**, unsigned int) override { PROBE_HIT(31); }
  void SetShouldPlaySynchronously_deprecated(bool) override { PROBE_HIT(32); }
  void SetMediaEndAction(int) override { PROBE_HIT(33); }
  int GetMediaEndAction() const override { return PROBE_HIT(34); }
  void SetInitialEventNameProvidedNoneIsPresentAlready(wxString) override { PROBE_HIT(35); }
  wxString GetEventName() const override { return wxString::Format("%d", PROBE_HIT(36)); }
  void OverrideSettingsForPreview() override { PROBE_HIT(37); }
  OVSdkVisualEventInstanceBase& operator=(const OVSdkVisualEventInstanceBase&) override {
    PROBE_HIT(38);
    return *this;
  }
  bool CalculateStimulusFrame(wxRect&) override { return PROBE_HIT(39); }
  void GetStimulusDimensions(int&, int&, bool) override { PROBE_HIT(40); }
  // The const and non-const forms are separate virtual functions with an entry each. Here the
  // non-const form comes first, 41 before 42, while for the presentation the const form is first,
  // 47 before 48.
  OVSdkStimPosition& GetStimulusPosition() override {
    PROBE_HIT(41);
    // A reference cannot be null, so the inherited member is returned where the pointer overrides
    // return nullptr.
    return m_Position;
  }
  const OVSdkStimPosition& GetStimulusPosition() const override {
    PROBE_HIT(42);
    return m_Position;
  }
  OVSdkStimSize& GetStimulusSize() override {
    PROBE_HIT(43);
    return m_Size;
  }
  // The result becomes the x coordinate only so that the probe fits into an expression that yields
  // a rectangle.
  wxRect GetStimulusRegion() override { return wxRect(PROBE_HIT(44), 0, 0, 0); }
  OVSdkBitmapObjectBase& operator=(const OVSdkBitmapObjectBase&) override {
    PROBE_HIT(45);
    return *this;
  }
  void SetStimulusOnset(int) override { PROBE_HIT(46); }
  const OVSdkStimPresentation& GetStimulusPresentation() const override {
    PROBE_HIT(47);
    return m_Presentation;
  }
  OVSdkStimPresentation& GetStimulusPresentation() override {
    PROBE_HIT(48);
    return m_Presentation;
  }
  void SetStimulusPresentation(OVSdkStimPresentation) override { PROBE_HIT(49); }
  int drawIntoCommonBitmap(OVSdkBaseStimFile**, int, OVSdkOffscreenBitmap*, wxRect&) override { return PROBE_HIT(50); }
  OVSdkOffscreenBitmap* GetOffscreenBitmapPtr() override {
    PROBE_HIT(51);
    return nullptr;
  }
  int DrawIntoPresentationScreen(OVPresenterBase&) override { return PROBE_HIT(52); }
  wxRect GetPresentationRectangle() const override { return wxRect(PROBE_HIT(53), 0, 0, 0); }
};

// The overrides written out here start at entry 17; the entries before that come from the macro on
// the next line. The order of the methods here does not matter, since the base classes fix the
// entries.
class ProbeEventPlugin : public OVSdkEventPlugin {
 public:
  // The same id that the event object passes to its base class.
  PROBE_SDK_BASE_SLOTS(9001)
  OVSdkEventInstance* CreateNewEventObject() override {
    PROBE_HIT(17);
    // The caller owns the new object and should give it back through DeleteEventObject.
    return new ProbeEventObject();
  }
  bool PluginDisplaysItsOwnErrorPopupDuringFileLoad() const override { return PROBE_HIT(18); }
  int GetPlugInID_ForListCreation() const override { return PROBE_HIT(19); }
  // Takes only what CreateNewEventObject returned, because it ends in a plain delete; the pointer
  // must not be used afterwards.
  void DeleteEventObject(OVSdkEventInstance* o) override {
    PROBE_HIT(20);
    delete o;
  }
  bool IsFileBased() const override { return PROBE_HIT(21); }
  bool IsVisual() const override { return PROBE_HIT(22); }
  bool SupportsStimListPreview() const override { return PROBE_HIT(23); }
  int LoadStimulusFile(const wxString&, OVSdkBaseStimFile*& f) override {
    // Sets the caller's pointer to a defined value, since no stimulus file is created.
    f = nullptr;
    return PROBE_HIT(24);
  }
  // Unlike the event object's method of the same name, which takes files and sits at entry 12,
  // this one has no arguments and sits at 25.
  int OnEndingTrial() override { return PROBE_HIT(25); }
  int OnPresentEvent(Interface_EventInstanceForRuntime&) override { return PROBE_HIT(26); }
  int OnPreStartExperiment(OVSdkEventInstance&, int) override { return PROBE_HIT(27); }
  int OnStartingTrial() override { return PROBE_HIT(28); }
  void UnloadStimulusFile(OVSdkBaseStimFile*) override { PROBE_HIT(29); }
  bool WarnIfFileIsNotAvailable(wxString&) override { return PROBE_HIT(30); }
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost*) override {
    PROBE_HIT(31);
    return nullptr;
  }
  void DeletePropertyPage(OVSdkBaseEditorPage*) override { PROBE_HIT(32); }
  int OnPreviewEvent(Interface_EventInstanceForRuntime&) override { return PROBE_HIT(33); }
  // The window must stay unread here and in the next override, because the SlotOrder test passes a
  // null address for it.
  bool OnPreviewFile(const wxString&, wxWindow&) override { return PROBE_HIT(34); }
  void ClearPreviewFileWindow(wxWindow&) override { PROBE_HIT(35); }
  void GetPreviewInfoImageStrings(wxString*, wxString*) override { PROBE_HIT(36); }
};

}  // namespace OrvaneSDK

// Makes ProbeEventPlugin the plug-in class of this module, whose object the test then gets from
// its loader.
OV_SDK_DECLARE_PLUGIN(ProbeEventPlugin)
