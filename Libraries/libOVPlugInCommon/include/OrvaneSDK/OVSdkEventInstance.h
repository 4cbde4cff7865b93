#pragma once
// Event objects: what the run engine presents, and the bases every event type builds on.
// The order of the virtual members is part of the binary contract with plug-ins.
#include "OrvaneSDK/OVSdkTypes.h"

namespace OrvaneSDK {

class OV_SDK_API Interface_EventInstanceForRuntime {
 public:
  virtual ~Interface_EventInstanceForRuntime() = default;            // 0, 1
  virtual int GetOwnerTypeID() const = 0;                            // 2
  virtual unsigned int ResponseID() const { return 0; }              // 3
  virtual bool WantsToPreventClickability() const { return false; }  // 4
  virtual void SetResponseID(unsigned int id, bool clickable) {      // 5
    (void)id;
    (void)clickable;
  }
  virtual void SetEventName(wxString name) = 0;                             // 6
  virtual int OnStartingEvent() = 0;                                        // 7
  virtual int OnEndingEvent(bool cancelled) = 0;                            // 8
  virtual bool GeneratesMultipleEvents() const = 0;                         // 9
  virtual bool WantsToCustomizeItsOnsetTime() const = 0;                    // 10
  // The onset on the run timer, in ms; -1: none of its own (the moment it was presented counts);
  // kOnsetNeverHappened: the stimulus was never heard or seen, and the event has no onset.
  virtual int ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() const = 0;  // 11
  virtual int OnEndingTrial(OVSdkBaseStimFile** files, int count) = 0;      // 12
  virtual int OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                              boost::shared_ptr<const Interface_DREForPlugins> dre) = 0;  // 13
  virtual void OnSetTrialVariableValue(int id, const Tavrel::Var::VarValue* value) = 0;   // 14
  // Writes the ids into `ids` when it is not null; answers how many there are.
  virtual int GetUsedTrialVariableIDs(int* ids) = 0;            // 15
  virtual void SetOwnerPlugInPtr(OVSdkEventPlugin* owner) = 0;  // 16
};

constexpr int kOnsetNeverHappened = -2;
// Heard from its onset on, but not whole (a gap inside, or its end missing).
constexpr int kOnsetCutShort = -3;

class OV_SDK_API OVSdkEventInstance : public Interface_EventInstanceForRuntime {
 public:
  explicit OVSdkEventInstance(int ownerTypeID = 0);
  OVSdkEventInstance(const OVSdkEventInstance& other);
  ~OVSdkEventInstance() override;

  int GetOwnerTypeID() const override { return m_OwnerTypeID; }
  // The host decides which kind of its plug-in's events an object is (e.g. 341 for RSVP).
  void SetOwnerTypeID(int id) { m_OwnerTypeID = id; }
  void SetEventName(wxString name) override;
  int OnStartingEvent() override;
  int OnEndingEvent(bool cancelled) override;
  bool GeneratesMultipleEvents() const override;
  bool WantsToCustomizeItsOnsetTime() const override;
  int ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() const override;
  int OnEndingTrial(OVSdkBaseStimFile** files, int count) override;
  int OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                      boost::shared_ptr<const Interface_DREForPlugins> dre) override;
  void OnSetTrialVariableValue(int id, const Tavrel::Var::VarValue* value) override;
  int GetUsedTrialVariableIDs(int* ids) override;
  void SetOwnerPlugInPtr(OVSdkEventPlugin* owner) override { m_pOwner = owner; }

  virtual OVSdkEventInstance& operator=(const OVSdkEventInstance& other);  // 17
  // Splits the event into sub-events; answers how many there are (0: presented as one).
  virtual int OnGenerateSubEvents();                                          // 18
  virtual Interface_EventInstanceForRuntime* GetFirstSubEvent();              // 19
  virtual Interface_EventInstanceForRuntime* GetNextSubEvent();               // 20
  virtual OVSdkEventPlugin* GetOwnerPlugInPtr() { return m_pOwner; }          // 21
  virtual int GetRequiredHwPlugInID() const { return m_RequiredHwPlugInID; }  // 22
  virtual wxString GetShortDescription() const {                              // 23
    return "short description not available";
  }
  virtual int GetObsoleteSoundMode_ForUpgradingV4_to_V5_only() const { return -999; }  // 24
  virtual bool IsTimeBased() { return false; }                                         // 25
  virtual void OnDeletingTrialVariable(int id);                                        // 26
  virtual bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version,
                              wxDataInputStream& in);  // 27
  virtual bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager,
                            wxDataOutputStream& out);                           // 28
  virtual bool OnSetValueText(const wxString& text);                            // 29
  virtual void SetRequiredHwPlugInID(int id) { m_RequiredHwPlugInID = id; }     // 30
  virtual void SetStimuliFiles(OVSdkBaseStimFile** files, unsigned int count);  // 31
  virtual void SetShouldPlaySynchronously_deprecated(bool synchronous) {        // 32
    if (synchronous) m_MediaEndAction = 0;
  }
  virtual void SetMediaEndAction(int action) { m_MediaEndAction = action; }     // 33
  virtual int GetMediaEndAction() const { return m_MediaEndAction; }            // 34
  virtual void SetInitialEventNameProvidedNoneIsPresentAlready(wxString name);  // 35
  virtual wxString GetEventName() const;                                        // 36
  virtual void OverrideSettingsForPreview();                                    // 37

  // The stimulus files handed over by SetStimuliFiles (not owned).
  const std::vector<OVSdkBaseStimFile*>& GetStimuliFiles() const { return m_StimFiles; }

 protected:
  int m_OwnerTypeID;
  OVSdkEventPlugin* m_pOwner = nullptr;  // not owned
  int m_RequiredHwPlugInID = -1;
  int m_MediaEndAction = 0;
  wxString m_EventName;  // as stored, and written back as it was
  // The element's name as its owner gave it: names the event in messages when the stored form
  // has none, without writing it into that form.
  wxString m_OwnerGivenName;
  std::vector<OVSdkBaseStimFile*> m_StimFiles;
};

class OV_SDK_API OVSdkVisualEventInstanceBase : public OVSdkEventInstance {
 public:
  explicit OVSdkVisualEventInstanceBase(int ownerTypeID = 0);
  OVSdkVisualEventInstanceBase(const OVSdkVisualEventInstanceBase& other);
  ~OVSdkVisualEventInstanceBase() override;

  unsigned int ResponseID() const override;
  bool WantsToPreventClickability() const override;
  void SetResponseID(unsigned int id, bool clickable) override;
  void OnSetTrialVariableValue(int id, const Tavrel::Var::VarValue* value) override;
  int GetUsedTrialVariableIDs(int* ids) override;
  void OnDeletingTrialVariable(int id) override;
  // Stored form: the base's fields, then position and size.
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version, wxDataInputStream& in) override;
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) override;
  using OVSdkEventInstance::operator=;

  virtual OVSdkVisualEventInstanceBase& operator=(const OVSdkVisualEventInstanceBase& other);  // 38
  // The stimulus frame on the active presenter: centre offset from the screen centre, size.
  virtual bool CalculateStimulusFrame(wxRect& frame);  // 39
  // The stimulus's width and height: its natural size when `natural`, else passed through
  // the size settings (0 where unknown).
  virtual void GetStimulusDimensions(int& width, int& height, bool natural);  // 40
  virtual OVSdkStimPosition& GetStimulusPosition();                           // 41
  virtual const OVSdkStimPosition& GetStimulusPosition() const;               // 42
  virtual OVSdkStimSize& GetStimulusSize();                                   // 43
  virtual wxRect GetStimulusRegion();                                         // 44

  // The frame of a stimulus of the given size at `position` on the active presenter's surface.
  static void CalculateStimulusFrameForGivenDimensions(const OVSdkStimPosition& position, int width, int height,
                                                       wxRect& frame);

 protected:
  OVSdkStimPosition m_Position;
  OVSdkStimSize m_Size;
  unsigned int m_ResponseID = 0;
  bool m_PreventClickability = false;
  wxRect m_LastFrame;
};

class OV_SDK_API OVSdkBitmapObjectBase : public OVSdkVisualEventInstanceBase {
 public:
  explicit OVSdkBitmapObjectBase(int ownerTypeID = 0);
  OVSdkBitmapObjectBase(const OVSdkBitmapObjectBase& other);
  ~OVSdkBitmapObjectBase() override;

  // Draws the offscreen bitmap (or draws directly) and takes the presenter's onset.
  int OnStartingEvent() override;
  int OnEndingEvent(bool cancelled) override;
  bool WantsToCustomizeItsOnsetTime() const override;
  int ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() const override;
  int OnEndingTrial(OVSdkBaseStimFile** files, int count) override;
  int OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                      boost::shared_ptr<const Interface_DREForPlugins> dre) override;
  void OverrideSettingsForPreview() override;
  // Stored form: the visual base's fields, then the presentation options.
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version, wxDataInputStream& in) override;
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) override;
  using OVSdkVisualEventInstanceBase::operator=;

  virtual OVSdkBitmapObjectBase& operator=(const OVSdkBitmapObjectBase& other);  // 45
  virtual void SetStimulusOnset(int onset) { m_StimulusOnset = onset; }          // 46
  virtual const OVSdkStimPresentation& GetStimulusPresentation() const {         // 47
    return m_Presentation;
  }
  virtual OVSdkStimPresentation& GetStimulusPresentation() { return m_Presentation; }  // 48
  virtual void SetStimulusPresentation(OVSdkStimPresentation presentation);            // 49
  virtual int drawIntoCommonBitmap(OVSdkBaseStimFile** files, int count, OVSdkOffscreenBitmap* bitmap,
                                   wxRect& frame) = 0;                            // 50
  virtual OVSdkOffscreenBitmap* GetOffscreenBitmapPtr() { return m_pOffscreen; }  // 51
  virtual int DrawIntoPresentationScreen(OVPresenterBase& presenter) = 0;         // 52
  virtual wxRect GetPresentationRectangle() const { return m_PresentationRect; }  // 53

  int GetStimulusOnset() const { return m_StimulusOnset; }

 protected:
  void ReleaseOffscreenBitmap();

  OVSdkStimPresentation m_Presentation;
  wxRect m_PresentationRect;
  wxPoint m_PresentationPoint;
  OVSdkOffscreenBitmap* m_pOffscreen = nullptr;  // owned; made through the active presenter
  int m_StimulusOnset = -1;
};

}  // namespace OrvaneSDK
