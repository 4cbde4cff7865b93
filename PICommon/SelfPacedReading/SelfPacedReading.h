#pragma once
// Self-paced reading and RSVP: a passage split into segments at its block delimiters, each
// segment presented as an event of its own. Self-paced reading (owner type 340) shows the
// passage as running text with placeholder characters standing in for the words not yet read;
// RSVP (341) shows one word at a time at the centre.

#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkTextObject.h"

#include <vector>

namespace OrvaneSDK {

class SPREventObject;

// Sub-events that exist only inside an SPR or RSVP event.
class OV_SDK_API Interface_SPR_RSVP_EventInstaces_That_Really_Are_Not : public Interface_EventInstanceForRuntime {};

// One word: a complete text object that renders itself offscreen at trial start, plus the
// placeholder characters that stand in for it.
class OV_SDK_API SPRWord {
 public:
  explicit SPRWord(OVSdkEventPlugin* owner, int ownerTypeID);
  virtual ~SPRWord();

  int OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                      boost::shared_ptr<const Interface_DREForPlugins> dre);
  int OnEndingTrial(OVSdkBaseStimFile** files, int count);
  void SetParent(SPREventObject* parent);
  void ConfigureBasicOptions(const wxColour& colour, bool firstDrawingFlag, int positionCode);
  void SetXYPosition(const wxPoint& point);
  void SetText_PlusOptionallyFont(const wxString& text, boost::shared_ptr<OVSdkFont> font);
  // Only stores the string; nothing is drawn or measured until one of the draw methods below runs.
  void SetStandinInfo(const wxString& placeholder) { m_Placeholder = placeholder; }
  const wxString& GetStandinInfo() const { return m_Placeholder; }
  // This and the next two accessors dereference m_Text without a null check, so a word must have
  // its text object for as long as it is in use.
  wxString GetFinalRuntimeTrialText() const { return m_Text->GetOnScreenText(); }
  wxString GetShortDescription() const { return m_Text->GetShortDescription(); }
  // Hands out a changeable reference although the method is const, so code holding a const word
  // can still alter its text object.
  OVSdkTextObject& GetTextObject() const { return *m_Text; }

  void DrawRealWord_NotPlaceholder();
  void EraseWordArea();
  void DrawWordPlaceholderCharsIfEnabled();
  void FinishTheWord(bool lastBlock);

 private:
  boost::shared_ptr<OVSdkTextObject> m_Text;
  SPREventObject* m_pParent = nullptr;  // not owned
  wxString m_Placeholder;
};

class OV_SDK_API SPRSegment : public Interface_SPR_RSVP_EventInstaces_That_Really_Are_Not {
 public:
  explicit SPRSegment(SPREventObject* parent) : m_pParent(parent) {}
  ~SPRSegment() override;
  // m_Words holds owning raw pointers, so a memberwise copy would leave two segments responsible
  // for the same words. Segments are therefore passed around by pointer.
  SPRSegment(const SPRSegment&) = delete;
  SPRSegment& operator=(const SPRSegment&) = delete;

  int GetOwnerTypeID() const override;
  unsigned int ResponseID() const override;
  bool WantsToPreventClickability() const override;
  void SetEventName(wxString) override {}
  int OnStartingEvent() override;
  int OnEndingEvent(bool cancelled) override;
  // False here and true in SPREventObject, which keeps the expansion one level deep: an event
  // yields segments, and a segment yields nothing further.
  bool GeneratesMultipleEvents() const override { return false; }
  bool WantsToCustomizeItsOnsetTime() const override { return true; }
  // Paired with WantsToCustomizeItsOnsetTime returning true. Despite the name, this override only
  // reads m_Onset, so calling it twice changes nothing; the value is -1 until an onset has been
  // stored.
  int ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() const override { return m_Onset; }
  int OnEndingTrial(OVSdkBaseStimFile** files, int count) override;
  int OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                      boost::shared_ptr<const Interface_DREForPlugins> dre) override;
  void OnSetTrialVariableValue(int, const Tavrel::Var::VarValue*) override {}
  // Reports no trial variables and leaves the caller's array untouched. SPREventObject has its own
  // versions of the trial variable methods, so the variables are handled once for the whole
  // passage and not again per segment.
  int GetUsedTrialVariableIDs(int*) override { return 0; }
  void SetOwnerPlugInPtr(OVSdkEventPlugin*) override {}

  // The size comes from m_Rect alone and the unnamed flag has no effect. A default wxRect is
  // empty, so both results are 0 until the rectangle has been set.
  void GetStimulusDimensions(int& width, int& height, bool) const {
    width = m_Rect.width;
    height = m_Rect.height;
  }
  wxRect GetPresentationRectangle() const { return m_Rect; }
  wxString GetShortDescription() const;
  bool GetIsLastBlock() const { return m_LastBlock; }
  void SetIsLastBlock(bool last) { m_LastBlock = last; }
  // The pointer is not owned. The event holds its segments by shared_ptr, so a segment that
  // someone else also holds can outlive its parent; it must then be given a new parent or no
  // longer use this pointer.
  void SetParentObject(SPREventObject* parent) { m_pParent = parent; }
  // The vector and the words stay the property of the segment; the pointers are good only while
  // the segment lives.
  const std::vector<SPRWord*>& GetWords() const { return m_Words; }

  void AddTextObject(const wxString& text);
  void PresentSegment();
  void DrawPlaceholderCharsIfEnabled();
  // Running-text layout; the state is shared by all segments of the event so words flow on.
  void CalculatePositionsAndSetColorForWords_SPR(bool& newLine, wxSize& previous, wxPoint& pen, wxPoint& lineStart,
                                                 boost::shared_ptr<const Interface_DREForPlugins> dre);
  // Takes none of the references that the running-text version carries from segment to segment,
  // because a word shown at the centre does not depend on where the previous one ended.
  void CalculatePositionsAndSetColorForWords_RSVP(boost::shared_ptr<const Interface_DREForPlugins> dre);

 private:
  bool m_LastBlock = false;
  std::vector<SPRWord*> m_Words;  // owned
  SPREventObject* m_pParent = nullptr;
  wxRect m_Rect;
  int m_Onset = -1;
};

class OV_SDK_API SPREventObject : public OVSdkTextObject {
 public:
  enum SPRDrawMethod { kCumulative = 0, kNonCumulative = 1 };
  enum { kSPR = 340, kRSVP = 341 };

  SPREventObject();
  // A memberwise copy would share the segments through their shared_ptr while their m_pParent
  // still pointed at the source event, so copying needs its own code.
  SPREventObject(const SPREventObject& other);
  ~SPREventObject() override;

  int OnStartingEvent() override;
  int OnEndingEvent(bool cancelled) override;
  bool GeneratesMultipleEvents() const override { return true; }
  int OnEndingTrial(OVSdkBaseStimFile** files, int count) override;
  int OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                      boost::shared_ptr<const Interface_DREForPlugins> dre) override;
  // There is one assignment operator for each base level. They are virtual, so an assignment made
  // through a base reference still reaches this class and does not stop at the base part.
  OVSdkEventInstance& operator=(const OVSdkEventInstance& other) override;
  int OnGenerateSubEvents() override;
  Interface_EventInstanceForRuntime* GetFirstSubEvent() override;
  Interface_EventInstanceForRuntime* GetNextSubEvent() override;
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version, wxDataInputStream& in) override;
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) override;
  OVSdkVisualEventInstanceBase& operator=(const OVSdkVisualEventInstanceBase& other) override;
  wxRect GetStimulusRegion() override;
  OVSdkBitmapObjectBase& operator=(const OVSdkBitmapObjectBase& other) override;
  // The event itself contributes no drawing: this, DrawIntoPresentationScreen and OnPresentEvent
  // do nothing and return 0. What appears on screen comes from the segments and their words.
  int drawIntoCommonBitmap(OVSdkBaseStimFile**, int, OVSdkOffscreenBitmap*, wxRect&) override { return 0; }
  int DrawIntoPresentationScreen(OVPresenterBase&) override { return 0; }
  OVSdkTextObject& operator=(const OVSdkTextObject& other) override;
  int OnPresentEvent() override { return 0; }
  // Returns the stored passage, which may differ from GetOnScreenText.
  wxString GetText() const override { return m_Passage; }
  wxString GetOnScreenText() const override;
  void SetText(const wxString& text) override;
  void SetTextWrapper(OVSdkTextWrapperBase* wrapper) override;
  void OnSetTrialVariableValue(int id, const Tavrel::Var::VarValue* value) override;
  int GetUsedTrialVariableIDs(int* ids) override;
  void OnDeletingTrialVariable(int id) override;
  virtual SPREventObject& operator=(const SPREventObject& other);  // 60
  // Splits the passage into segments and words (only when they must be built again); the
  // first segment or null.
  virtual SPRSegment* GenerateSubEvents();  // 61

  SPRDrawMethod GetDrawMethod() const { return m_DrawMethod; }
  void SetDrawMethod(SPRDrawMethod m) { m_DrawMethod = m; }
  const wxString& GetBlockDelimiters() const { return m_BlockDelimiters; }
  // Changes the string only. Segments that already exist keep their old split until they are built
  // again.
  void SetBlockDelimiters(const wxString& d) { m_BlockDelimiters = d; }
  const wxString& GetWordDelimiters() const { return m_WordDelimiters; }
  wchar_t GetPlaceHolder() const { return m_PlaceHolder; }
  void SetPlaceHolder(wchar_t c) { m_PlaceHolder = c; }
  bool GetShouldReplaceDelimsWithSpace() const { return m_ReplaceDelimsWithSpace; }
  void SetShouldReplaceDelimsWithSpace(bool on);
  bool GetStimCleaning() const { return m_StimCleaning; }
  bool GetSubEventsGenerated() const { return m_SubEventsGenerated; }
  const wxString& GetComposedText() const { return m_ComposedText; }
  const std::vector<boost::shared_ptr<SPRSegment>>& GetSegments() const { return m_Segments; }
  // Drops the event's references, which destroys every segment not held elsewhere. Raw segment
  // pointers taken earlier may then dangle, and m_SubEventIndex and m_SubEventsGenerated keep
  // their values.
  void ClearSubObjectsList() { m_Segments.clear(); }
  // A colour trial variable whose level inks the text in runs; -1: the font's own colour.
  int GetColourVariableID() const { return m_ColourVariableID; }
  void SetColourVariableID(int id) { m_ColourVariableID = id; }

  int DoStartEvent(SPRSegment* segment);
  int DoStartPreviewEvent(SPRSegment* segment);
  static void StripDoubleNewlineChars(wxString& text, const wchar_t& wrap);
  static void StripMultiLineAndWrapChars(wxString& text, const wchar_t& wrap);
  void CalculatePositionsAndSetColorForSegments(boost::shared_ptr<const Interface_DREForPlugins> dre);

 private:
  wxString LineBreakCharacters(bool withBlockDelimiters) const;
  void InkInOwnColour();

  wxString m_Passage;
  int m_ColourVariableID = -1;
  wxColour m_OwnColour;  // the font's colour while a level inks the text
  bool m_LevelInked = false;
  unsigned m_SubEventIndex = 0;
  SPRDrawMethod m_DrawMethod = kNonCumulative;
  // Starts out true while m_Segments is empty, so the flag alone does not prove that there are
  // segments.
  bool m_SubEventsGenerated = true;
  bool m_ReplaceDelimsWithSpace = true;
  std::vector<boost::shared_ptr<SPRSegment>> m_Segments;
  // The literal is a single backslash. With it, the passage "The cat\sat down" falls into two
  // segments, "The cat" and "sat down".
  wxString m_BlockDelimiters = wxT("\\");
  // Line feed, carriage return, space and hyphen: a hyphen separates words just as a space does.
  wxString m_WordDelimiters = wxT("\n\r -");
  wchar_t m_PlaceHolder = L'_';
  wxRect m_Region;
  bool m_StimCleaning = false;
};

class OV_SDK_API SelfPacedReading : public OVSdkEventPlugin {
 public:
  // The same number as SPREventObject::kSPR, and also the one used for list creation below; the
  // RSVP number 341 is not returned by this class.
  int GetPlugInID() const override { return 340; }
  bool GetString(int id, wxString& text) const override;
  bool NeedsPlugInID(int id) const override;
  bool PluginHasBeenConvertedTo_NON_xrc() const override { return true; }
  wxWindow* FactoryFunction_GetNewEventPluginConfigPanel(wxWindow* parent) const override;
  OVSdkEventInstance* CreateNewEventObject() override;
  int GetPlugInID_ForListCreation() const override { return 340; }
  bool IsVisual() const override { return true; }
  // A segment arrives here as its base interface, so anything specific to segments needs a cast
  // first.
  int OnPresentEvent(Interface_EventInstanceForRuntime& instance) override;
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost* host) override;
};

// The code handed to the presenter with every segment drawn.
constexpr int kSegmentPaintingCode = 11009;

}  // namespace OrvaneSDK
