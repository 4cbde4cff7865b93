#pragma once
// The event editor: the event's type with that plug-in's settings page, how the event ends, its
// time limit, whether its response is recorded, its correct responses and its tags. It edits a
// working copy of the event and writes it back on OK.
#include "OVEditElementBaseDlgT.h"
#include "OVEventPlugInPage.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OVPanelSwitcher;
class wxCheckBox;
class wxChoice;
class wxListEvent;

namespace OrvaneSDK {
struct MiscEventSettingsOrderForm;
}

namespace Orvane {

class BTEDlgHeadingPanelWithNote;
class EventFeedbackPanel;
class OVListCtrlResponses;
class OVPlugIn;
class OVPortsInUseScope;
class OVTagsGrid;

// The clickability form the plug-in pages share with the editor.
void MiscEventSettings_PrepopulateOrderFormWithCurrentValues(OrvaneSDK::MiscEventSettingsOrderForm* form,
                                                             OVExperiment* experiment, const OVEvent& event);
void MiscEventSettingsOrderForm_AdaptToLatestResponsePool(OrvaneSDK::MiscEventSettingsOrderForm* form,
                                                          OVExperiment* experiment);
void MiscEventSettings_PutOrderFormSettingsOntoOVEventForSaving(OrvaneSDK::MiscEventSettingsOrderForm* form,
                                                                OVEvent& event);

class OVEditEventDlg : public OVEditElementBaseDlgT<OVEvent> {
 public:
  // One settings page: the plug-in's editor-side event object and the page host over it.
  struct PlugInInfo {
    PlugInInfo() = default;
    PlugInInfo(const PlugInInfo&) = delete;
    PlugInInfo& operator=(const PlugInInfo&) = delete;
    ~PlugInInfo();
    OrvaneSDK::OVSdkEventInstance* object = nullptr;
    wxWindow* panel = nullptr;  // made with the host, when the type is first shown
    std::unique_ptr<OVEventPlugInPage> host;
  };

  OVEditEventDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding);
  ~OVEditEventDlg() override;

  wxString GetPersistenceName() const override { return OVEditElementBaseDlgT<OVEvent>::GetPersistenceName(); }
  bool GetDialogValues(OVEvent& event) override;
  void OnOK(wxCommandEvent& event) override;
  void SetDialogValues(OVEvent& event) override;
  bool TransferDataToWindow() override;

  OrvaneSDK::MiscEventSettingsOrderForm* GetSettingsOrderForm_OnlyCalledBy_OVEventPlugInPage() const {
    return m_settingsForm.get();
  }
  bool IsAPreviewActiveIfSoWarn();
  PlugInInfo* ActivePlugInInfo();
  wxTextCtrl* GetNameField() const { return m_name; }
  int ActivePageIndex() const { return m_activePage; }
  size_t PageCount() const { return m_pages.size(); }
  void SwitchPlugIn(int index);
  // The Feedback page's panel, made on first use.
  EventFeedbackPanel* GetFeedbackPanel();

  // Forgets the room this run keeps for the Feedback page (a test's new run).
  static void ForgetFeedbackPageSize();

  // A hidden editor made only to measure, one page per step, what the settings lack; its parts
  // and pages are made by the steps, not by the constructor.
  static OVEditEventDlg* MakeForMeasuring(wxWindow* parent, OVExperiment* experiment, wxWindow* eventsList);
  // Sets up the editor's next part, makes the next unmeasured page, or destroys the page the step
  // before made; false when nothing is left to do.
  bool MeasureNextStep();

  // Installs this editor as the one the experiment window opens for events.
  static void Register();
  // Shows a message captioned "Orvane" and answers the button pressed; replaceable so tests can
  // answer without a person.
  using MessageBox = std::function<int(wxWindow*, const wxString&, long)>;
  static MessageBox& GetMessageBox();

 private:
  OVEvent& Event() { return WorkingCopy(); }
  template <class W>
  W* Find(const char* name) const {
    return dynamic_cast<W*>(FindWindow(XRCID(name)));
  }
  void SetUpHeading();
  void SetUpControls();
  wxTextCtrl* CreateHeading();
  void InitEventTypes();
  bool PanelMustBeMade(size_t index);
  void ReleasePage(size_t index);
  void MakeFirstControlsOfTheirKind();
  // One entry of the type list: the plug-in's own type (typeId 0) or a further kind it serves.
  void AddTypePage(OVPlugIn& plugIn, OrvaneSDK::OVSdkEventPlugin& sdk, int typeId, const wxString& name);
  // Makes the type's settings panel and page host when first needed.
  PlugInInfo& BuildPage(size_t index);
  // The best size of the page's settings panel, when known without making the panel.
  std::optional<wxSize> PanelSize(size_t index) const;
  std::optional<wxSize> SizeOfAnotherKind(size_t index) const;
  void ReservePanelRoom();
  void LayOutShownSettingsPanel();
  void MeasureFeedbackPage();
  bool TakeKeptFeedbackPageSize();
  void KeepFeedbackPageSize();
  EventFeedbackPanel* MakeFeedbackPanel(bool inSteps);
  void PlaceFeedbackPanel(EventFeedbackPanel* made);
  std::optional<wxString> FeedbackPageTexts();
  void GrowBy(const wxSize& more);
  wxWindow* MakeGenericPanel(OVPlugIn& plugIn);
  void BindHandlers();
  void DoSelectStaticOrStimList(int useList);
  void PopulateStimListItemListBox_WithoutShowingOrHidingIt();
  int PopulateTimeLimitVariablesControl();
  void UpdateTimeLimitCheckboxLabel();
  void SyncEventEndThisEventAndMoveOnSettingsToInputTabCheckBoxes(OVEvent& event);
  bool ReadFixedTimeLimit(int& ms);
  bool FeedbackActionsNameTheirTargets(const OVEvent& event);
  void CommitStimulusFiles(OVEvent& event);

  // Handlers.
  void OnCancel(wxCommandEvent& event);
  void OnSelectStimFile(wxCommandEvent& event);
  void OnSwitchEventType(wxCommandEvent& event);
  void OnSwitchStimList(wxCommandEvent& event);
  void OnSelectStaticOrStimList(wxCommandEvent& event);
  void OnEditOrCreateStimList(bool create);
  void OnEndEventCheckboxClicked(wxCommandEvent& event);
  void OnUpdateTimeLimitControls(wxUpdateUIEvent& event);
  void OnNotebookPageChanged(wxBookCtrlEvent& event);

  // Correct responses and tags.
  void ReinitializeResponsesListBox_EverythingDeselected();
  void PopulateTagsetsChoice();
  void PopulateTagValuesListBox(bool selectFirst);
  void SetRightHandPoolToEitherShowListitemsOrShowTags(const OVEvent& event);
  void EnableOrDisableLeftHandSideOfCorrectResponses(OVEvent& event);
  void SetCorrectResponsesOntoGUI();
  void SetCorrectResponsesOntoGUI_NoneChosen();
  void SetCorrectResponsesOntoGUI_SimpleCase();
  void SetCorrectResponsesOntoGUI_WhenTagOrStimListBased();
  bool GUI_StateIndicatesToStartUsingTagValuesForCorrectResponses() const;
  OVSimpleListView* GetCurrentResponsePoolWidgetOrNull(const OVEvent& event) const;
  void InitUseTagValuesControls(OVEvent& event);
  void DoSetTagsetForUsingByCorrectResponses();
  void RefreshTagsVisibility();
  bool UserMustRemedyProblemsWithCorrectResponses();
  bool UserKeepsChoicesOfDeletedTags(const OVEvent& event);
  int AskOnCorrectResponsePage(const wxString& text, long style);
  void OnChoiceTypeOfCorrectResponse(wxCommandEvent& event);
  void OnEditResponses(wxCommandEvent& event);
  void OnClickedStimListItem(wxListEvent& event);
  void OnSelectTagset(wxCommandEvent& event);
  void OnUpdateTagValuesList(wxUpdateUIEvent& event);
  void OnSelectTagValue(wxListEvent& event);
  void OnUseTagValuesCheckChanged(wxCommandEvent& event);
  void OnUpdateTagsetChoice(wxUpdateUIEvent& event);
  void OnCreateTag(wxCommandEvent& event);

  OVPanelSwitcher* m_plugInSwitcher = nullptr;
  wxChoice* m_eventType = nullptr;
  OVPanelSwitcher* m_timeLimitSwitcher = nullptr;
  wxChoice* m_timeLimitKind = nullptr;
  wxChoice* m_timeLimitVariable = nullptr;
  wxCheckBox* m_immediately = nullptr;
  wxCheckBox* m_anyResponse = nullptr;
  wxCheckBox* m_correctResponse = nullptr;
  wxCheckBox* m_timeLimit = nullptr;
  wxCheckBox* m_delayFeedback = nullptr;
  wxCheckBox* m_record = nullptr;
  wxCheckBox* m_resetTimer = nullptr;
  wxTextCtrl* m_fixedLimit = nullptr;
  wxWindow* m_responsePool = nullptr;
  OVSimpleListView* m_listItems = nullptr;
  OVTagsGrid* m_tagsGrid = nullptr;
  wxWindow* m_tagsPage = nullptr;
  wxChoice* m_tagSets = nullptr;
  OVSimpleListView* m_tagValues = nullptr;
  wxCheckBox* m_useTags = nullptr;
  OVListCtrlResponses* m_responses = nullptr;
  wxChoice* m_correctKind = nullptr;
  std::vector<OVPlugIn*> m_plugIns;
  std::vector<OVPlugIn*> m_pagePlugIns;  // the plug-in of each page
  int m_activePage = -1;
  std::vector<std::unique_ptr<PlugInInfo>> m_pages;
  bool m_valuesLoaded = false;
  bool m_sized = false;                          // the dialog has taken its size from its layout
  bool m_measuringOnly = false;                  // made by MakeForMeasuring
  int m_partsSetUp = 0;                          // by the measuring steps
  size_t m_nextToMeasure = 0;
  int m_madeToMeasure = -1;                      // the page the last step made
  bool m_feedbackMeasured = false;
  const OVEvent* m_loadedWhileHidden = nullptr;  // the copy whose values were shown before showing
  BTEDlgHeadingPanelWithNote* m_heading = nullptr;
  EventFeedbackPanel* m_feedback = nullptr;
  EventFeedbackPanel* m_feedbackInTheMaking = nullptr;  // made in steps by the measuring
  wxPanel* m_feedbackPage = nullptr;
  boost::shared_ptr<OrvaneSDK::MiscEventSettingsOrderForm> m_settingsForm;
  // While the editor is open a device's test ("Test Now") leaves the experiment's other ports alone.
  std::unique_ptr<OVPortsInUseScope> m_portsInUse;
};

}  // namespace Orvane
