#include "OVEditEventDlg.h"
#include "ThemeColours.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/filename.h>
#include <wx/scopeguard.h>
#include <wx/utils.h>

#include <algorithm>

#include "BTEDlgHeadingPanelWithNote.h"
#include "EventEditorIdleMeasuring.h"
#include "EventEditorNeighbours.h"
#include "EventFeedbackPanel.h"
#include "EventSettingsPanelSizes.h"
#include "FriendToElementDialogs.h"
#include "OVListCtrlResponses.h"
#include "OVParticipantInputDlg.h"
#include "OVPlugIn.h"
#include "OVPlugInSettingsStore.h"
#include "OVTagSetDialogs.h"
#include "OVTagsGrid.h"
#include "OrvaneSDK/OVPanelSwitcher.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"

namespace Orvane {

namespace {
enum Page { kStimulusPage = 0, kInputPage = 1, kCorrectResponsePage = 2, kFeedbackPage = 3 };
constexpr int kGenericSelectFileId = 12809;

// Set while an editor made only to measure is constructed.
bool g_constructingForMeasuring = false;

// The Feedback page's best size as made, the largest seen in this run of the program.
wxSize& FeedbackPageSize() {
  static wxSize size(0, 0);
  return size;
}

std::vector<OrvaneSDK::NameIDPair> OnScreenResponses(OVExperiment* experiment) {
  std::vector<OrvaneSDK::NameIDPair> list;
  if (!experiment) return list;
  const OVElementsList* responses = experiment->GetElementsList(OVResponseType);
  for (unsigned i = 0; responses && i < responses->Size(); ++i) {
    const OVResponse* r = dynamic_cast<const OVResponse*>((*responses)[i]);
    // On-screen (mouse) responses are those of the pointer inputs.
    if (r && (r->GetPlugInID() == 2250 || r->GetPlugInID() == 2411 || r->GetPlugInID() == 2413))
      list.push_back({r->GetName(), int(r->GetElementID())});
  }
  return list;
}
}  // namespace

// --- the settings form ---------------------------------------------------------------------------
void MiscEventSettings_PrepopulateOrderFormWithCurrentValues(OrvaneSDK::MiscEventSettingsOrderForm* form,
                                                             OVExperiment* experiment, const OVEvent& event) {
  if (!form) return;
  form->m_ClickableResponseID = int(event.ClickableResponseID());
  form->m_Clickable = !event.ForbidsClickability();
  form->m_GetOnScreenAutoPositionResponses = [experiment] { return OnScreenResponses(experiment); };
}

void MiscEventSettingsOrderForm_AdaptToLatestResponsePool(OrvaneSDK::MiscEventSettingsOrderForm* form,
                                                          OVExperiment* experiment) {
  if (!form) return;
  const auto list = OnScreenResponses(experiment);
  const bool known = std::any_of(list.begin(), list.end(),
                                 [&](const OrvaneSDK::NameIDPair& p) { return p.m_ID == form->m_ClickableResponseID; });
  if (!known) form->m_ClickableResponseID = 0;
}

void MiscEventSettings_PutOrderFormSettingsOntoOVEventForSaving(OrvaneSDK::MiscEventSettingsOrderForm* form,
                                                                OVEvent& event) {
  if (form) event.ConfigureClickability(form->m_Clickable, unsigned(std::max(0, form->m_ClickableResponseID)), false);
}

// --- pages ---------------------------------------------------------------------------------------
OVEditEventDlg::PlugInInfo::~PlugInInfo() {
  host.reset();
  if (object) {
    if (OrvaneSDK::OVSdkEventPlugin* owner = object->GetOwnerPlugInPtr())
      owner->DeleteEventObject(object);
    else
      delete object;
  }
}

OVEditEventDlg::MessageBox& OVEditEventDlg::GetMessageBox() {
  static MessageBox box = [](wxWindow* parent, const wxString& message, long style) {
    return wxMessageBox(message, "Orvane", style, parent);
  };
  return box;
}

void OVEditEventDlg::Register() {
  FriendToElementDialogs::SetEventEditorRunner(
      [](wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create, bool keepAdding) {
        EventEditorIdleMeasuring::Stop();
        auto* dialog = new OVEditEventDlg(parent, experiment, listWindow, create, keepAdding);
        dialog->InitDialog();
        const bool committed = dialog->ShowModal() == wxID_OK;
        dialog->Destroy();
        return committed;
      });
}

// --- construction --------------------------------------------------------------------------------
OVEditEventDlg::OVEditEventDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew,
                               bool keepAdding)
    : OVEditElementBaseDlgT<OVEvent>(parent, experiment, "dlg_edit_event", listWindow, isNew, keepAdding, true, true),
      m_measuringOnly(g_constructingForMeasuring),
      m_settingsForm(new OrvaneSDK::MiscEventSettingsOrderForm) {
  m_settingsForm->m_Clickable = true;
  if (experiment) m_portsInUse = KeepSearchesOffPortsOf(experiment);
  // An editor made to measure is set up by its first steps, the program's window answering between.
  if (m_measuringOnly) return;
  SetUpHeading();
  SetUpControls();
}

void OVEditEventDlg::SetUpHeading() {
  m_name = CreateHeading();
  if (m_name) m_name->Enable(!DialogIsLocked());
}

void OVEditEventDlg::SetUpControls() {
  OVExperiment* experiment = m_pExperiment;
  m_eventType = Find<wxChoice>("ID_MN_EVENT_TYPE");
  m_plugInSwitcher = Find<OVPanelSwitcher>("panel_plugins");
  if (!m_eventType || !m_plugInSwitcher) return;
  SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
  InitEventTypes();

  m_immediately = Find<wxCheckBox>("check_immediately");
  m_anyResponse = Find<wxCheckBox>("check_any_response");
  m_correctResponse = Find<wxCheckBox>("check_correct_response");
  m_timeLimit = Find<wxCheckBox>("check_time_limit");
  m_delayFeedback = Find<wxCheckBox>("check_delay_fb_actions");
  if (!m_immediately || !m_anyResponse || !m_correctResponse || !m_timeLimit || !m_delayFeedback) return;
  m_record = Find<wxCheckBox>("check_record");
  m_resetTimer = Find<wxCheckBox>("check_reset_timer");
  m_timeLimitSwitcher = Find<OVPanelSwitcher>("panel_time_limit");
  m_timeLimitKind = Find<wxChoice>("choice_time_limit");
  if (!m_timeLimitSwitcher || !m_timeLimitKind) return;
  wxXmlResource::Get()->LoadPanel(m_timeLimitSwitcher, "panel_time_limit_fixed");
  wxXmlResource::Get()->LoadPanel(m_timeLimitSwitcher, "panel_time_limit_variable");
  m_timeLimitSwitcher->SetManagingChoice(m_timeLimitKind);
  m_timeLimitSwitcher->SetSelection(0);
  m_fixedLimit = Find<wxTextCtrl>("text_limit_fixed");
  m_timeLimitVariable = Find<wxChoice>("choice_limit_variable");
  PopulateTimeLimitVariablesControl();

  m_correctKind = Find<wxChoice>("choice_correct_response");
  m_responsePool = Find<wxWindow>("panel_response_stim_list");
  if (!m_correctKind || !m_responsePool) return;
  m_listItems = Find<OVSimpleListView>("listbox_stim_list_items");
  if (m_listItems) m_listItems->InitColumns();
  m_responses = Find<OVListCtrlResponses>("checklist_responses");
  if (m_responses) m_responses->InitColumns();
  ReinitializeResponsesListBox_EverythingDeselected();
  m_tagSets = Find<wxChoice>("choice_tagsets");
  m_tagValues = Find<OVSimpleListView>("listbox_tag_values");
  if (m_tagValues) m_tagValues->InitColumns();
  m_useTags = Find<wxCheckBox>("check_use_tag_values");
  PopulateTagsetsChoice();
  PopulateTagValuesListBox(true);
  SetRightHandPoolToEitherShowListitemsOrShowTags(Event());
  EnableOrDisableLeftHandSideOfCorrectResponses(Event());

  m_tagsPage = Find<wxWindow>("tagset_panel");
  if (m_tagsPage && experiment) {
    m_tagsGrid = new OVTagsGrid(m_tagsPage, *experiment, OVTagSet::ContextEventsAndStimLists);
    if (wxSizer* sizer = m_tagsPage->GetSizer()) sizer->Insert(0, m_tagsGrid, 1, wxEXPAND | wxALL, 5);
  }
  if (wxWindow* input = Find<wxWindow>("notebook_pane_6")) input->Layout();
  if (m_notebook && experiment) {
    // The page's action rows take long to build: they are made when the page is first shown,
    // in the room the first editor of the program measured, so that showing it moves nothing.
    m_feedbackPage = new wxPanel(m_notebook, wxID_ANY);
    m_feedbackPage->SetSizer(new wxBoxSizer(wxVERTICAL));
    m_notebook->InsertPage(kFeedbackPage, m_feedbackPage, _("Feedback"), false);
    wxString reason;
    if (experiment->IsLocked(reason)) m_feedbackPage->Disable();
    if (FeedbackPageSize() == wxSize(0, 0) && !m_measuringOnly) MeasureFeedbackPage();
    m_feedbackPage->SetMinSize(FeedbackPageSize());
  }
  BindHandlers();
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  m_sized = true;
  Layout();
  if (m_tagsGrid) m_tagsGrid->DoCreateGrid();
  if (m_notebook && m_LastUsedPanelIndex < int(m_notebook->GetPageCount()) && !m_measuringOnly)
    m_notebook->SetSelection(m_LastUsedPanelIndex);
}

OVEditEventDlg* OVEditEventDlg::MakeForMeasuring(wxWindow* parent, OVExperiment* experiment, wxWindow* eventsList) {
  g_constructingForMeasuring = true;
  wxON_BLOCK_EXIT_SET(g_constructingForMeasuring, false);
  auto* editor = new OVEditEventDlg(parent, experiment, eventsList, false, false);
  // Its new event never joins the experiment: opening a study leaves its stored form as it was.
  if (experiment) experiment->GiveBackUnusedElementID(editor->WorkingCopy().GetElementID());
  return editor;
}

// Each step is one part of the editor set up, one page made or one destroyed, so that the
// program's window answers in between.
bool OVEditEventDlg::MeasureNextStep() {
  switch (m_partsSetUp++) {
    case 0:
      SetUpHeading();
      return true;
    case 1:
      SetUpControls();
      return true;
    case 2:
      MakeFirstControlsOfTheirKind();
      return true;
    default:
      break;
  }
  if (m_feedbackInTheMaking && !m_feedbackInTheMaking->GetActionRows()) {
    m_feedbackInTheMaking->MakeActionsArea();
    return true;
  }
  if (m_feedbackInTheMaking) {
    m_feedbackInTheMaking->FinishMaking();
    PlaceFeedbackPanel(m_feedbackInTheMaking);
    m_feedbackInTheMaking = nullptr;
    KeepFeedbackPageSize();
    return true;
  }
  if (m_madeToMeasure >= 0) {
    ReleasePage(size_t(m_madeToMeasure));
    m_madeToMeasure = -1;
    return true;
  }
  if (m_feedback) {
    m_feedback->Destroy();
    m_feedback = nullptr;
    return true;
  }
  while (m_nextToMeasure < m_pages.size()) {
    const size_t index = m_nextToMeasure++;
    if (!PanelMustBeMade(index)) continue;
    BuildPage(index);
    m_madeToMeasure = int(index);
    return true;
  }
  if (m_feedbackMeasured || !m_feedbackPage) return false;
  m_feedbackMeasured = true;
  if (FeedbackPageSize() != wxSize(0, 0) || TakeKeptFeedbackPageSize()) return false;
  // The page is made in steps, then measured as an opened editor measures it.
  m_feedbackInTheMaking = MakeFeedbackPanel(true);
  return true;
}

// The first spin control and radio button in the editor cost several times the next ones (their
// styles, icons and fonts are looked up then): the page that has the first would pay in its step.
// The radio button starts a group of its own, so it never joins, or unsets, one of the editor's.
void OVEditEventDlg::MakeFirstControlsOfTheirKind() {
  for (wxWindow* control : {static_cast<wxWindow*>(new wxSpinCtrl(this, wxID_ANY)),
                            static_cast<wxWindow*>(new wxRadioButton(this, wxID_ANY, wxString(), wxDefaultPosition,
                                                                     wxDefaultSize, wxRB_GROUP))}) {
    control->GetBestSize();
    control->Destroy();
  }
}

void OVEditEventDlg::ReleasePage(size_t index) {
  PlugInInfo& info = *m_pages[index];
  wxWindow* panel = info.panel;
  info.host.reset();
  info.panel = nullptr;
  if (m_pagePlugIns[index]->GetConfigPanelNoCreate() == panel) m_pagePlugIns[index]->OnCloseConfigDlg();
  if (panel) panel->Destroy();
}

OVEditEventDlg::~OVEditEventDlg() {
  m_pages.clear();
  for (OVPlugIn* plugIn : m_pagePlugIns)
    if (plugIn && plugIn->GetConfigPanelNoCreate() && plugIn->GetConfigPanelNoCreate()->GetParent() == m_plugInSwitcher)
      plugIn->OnCloseConfigDlg();
}

// The layout's heading row is a placeholder: the shared heading with the name and the note takes
// its place, and its name field is the editor's.
wxTextCtrl* OVEditEventDlg::CreateHeading() {
  wxSizer* top = GetSizer();
  if (wxWindow* placeholder = FindWindow(XRCID("HEADER_PANEL_DESTROYED_IMMEDIATELY"))) {
    if (top) top->Detach(placeholder);
    placeholder->Destroy();
  }
  m_heading = new BTEDlgHeadingPanelWithNote(_("Event"), 1, this, this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                             wxTAB_TRAVERSAL | wxNO_BORDER);
  if (top) top->Insert(0, m_heading, 0, wxEXPAND | wxTOP | wxBOTTOM | wxLEFT, 10);
  return m_heading->GetNameField();
}

void OVEditEventDlg::InitEventTypes() {
  OVPlugIn::GetPlugInsList_SkippingObsoleteDLLs(m_plugIns, 1);
  for (OVPlugIn* plugIn : m_plugIns) {
    OrvaneSDK::OVSdkEventPlugin* sdk = plugIn ? plugIn->GetSdkBaseEventPtr() : nullptr;
    if (!sdk) continue;
    AddTypePage(*plugIn, *sdk, 0, plugIn->GetName());
    for (const OVPlugIn::EventKind& kind : OVPlugIn::FurtherEventKindsOf(plugIn->GetPlugInID()))
      AddTypePage(*plugIn, *sdk, kind.typeId, kind.name);
  }
  // Panels are made only when their type is shown; the switcher keeps room for the largest, so
  // switching the type never resizes the editor. A panel whose size is not known yet is made now.
  if (!m_measuringOnly)
    for (size_t i = 0; i < m_pages.size(); ++i)
      if (PanelMustBeMade(i)) BuildPage(i);
  ReservePanelRoom();
  m_plugInSwitcher->SetSelection(-1);
}

// No size known for the page's panel, nor one of another kind of the same plug-in (which is
// then kept as this kind's).
bool OVEditEventDlg::PanelMustBeMade(size_t index) {
  if (PanelSize(index)) return false;
  const std::optional<wxSize> same = SizeOfAnotherKind(index);
  if (same)
    EventSettingsPanelSizes::Measured(m_pages[index]->object->GetOwnerTypeID(), m_pagePlugIns[index]->GetFilePath(),
                                      *same);
  return !same;
}

void OVEditEventDlg::AddTypePage(OVPlugIn& plugIn, OrvaneSDK::OVSdkEventPlugin& sdk, int typeId, const wxString& name) {
  auto info = std::make_unique<PlugInInfo>();
  info->object = sdk.CreateNewEventObject();
  if (!info->object) return;
  info->object->SetOwnerPlugInPtr(&sdk);
  if (typeId) info->object->SetOwnerTypeID(typeId);
  m_eventType->Append(name);
  m_pages.push_back(std::move(info));
  m_pagePlugIns.push_back(&plugIn);
}

OVEditEventDlg::PlugInInfo& OVEditEventDlg::BuildPage(size_t index) {
  PlugInInfo& info = *m_pages[index];
  if (info.host) return info;
  OVPlugIn* plugIn = m_pagePlugIns[index];
  wxWindow* panel = plugIn->GetConfigPanel(m_plugInSwitcher);
  if (panel && panel->GetParent() != m_plugInSwitcher) {
    // A panel of an editor still waiting for its delayed destruction: this editor needs its own.
    plugIn->OnCloseConfigDlg();
    panel = plugIn->GetConfigPanel(m_plugInSwitcher);
  }
  // A further kind of the plug-in's events (RSVP beside self-paced reading) has a panel of its own.
  if (panel && std::any_of(m_pages.begin(), m_pages.end(), [panel](const auto& p) { return p->panel == panel; }))
    panel = plugIn->MakeConfigPanel(m_plugInSwitcher);
  if (!panel) panel = MakeGenericPanel(*plugIn);
  panel->Hide();
  info.panel = panel;
  info.host = std::make_unique<OVEventPlugInPage>(*this, *m_pExperiment, info.object, dynamic_cast<wxPanel*>(panel),
                                                  plugIn->GetResources());
  if (EventSettingsPanelSizes::Measured(info.object->GetOwnerTypeID(), plugIn->GetFilePath(), panel->GetBestSize()))
    ReservePanelRoom();
  return info;
}

std::optional<wxSize> OVEditEventDlg::PanelSize(size_t index) const {
  return EventSettingsPanelSizes::Find(m_pages[index]->object->GetOwnerTypeID(), m_pagePlugIns[index]->GetFilePath());
}

// A further kind of a plug-in's events gets a panel made and set up as the plug-in's own kind
// gets it: the size known for one is the other's. Should it differ, the panel made when shown
// still widens the room.
std::optional<wxSize> OVEditEventDlg::SizeOfAnotherKind(size_t index) const {
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (i != index && m_pagePlugIns[i] == m_pagePlugIns[index])
      if (const std::optional<wxSize> known = PanelSize(i)) return known;
  return std::nullopt;
}

void OVEditEventDlg::ReservePanelRoom() {
  wxSize room(0, 0);
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (const std::optional<wxSize> known = PanelSize(i)) room.IncTo(*known);
  const wxSize before = m_plugInSwitcher->GetBestSize();
  m_plugInSwitcher->ReserveClientSize(room);
  // A panel larger than any seen before (its plug-in's settings grew) gets its room at once.
  const wxSize after = m_plugInSwitcher->GetBestSize();
  if (m_sized && (after.x > before.x || after.y > before.y) && GetSizer()) GetSizer()->SetSizeHints(this);
}

// Plug-ins without a settings panel of their own are still offered: file-based ones get a
// button to choose their stimulus file.
wxWindow* OVEditEventDlg::MakeGenericPanel(OVPlugIn& plugIn) {
  auto* panel = new wxPanel(m_plugInSwitcher, wxID_ANY);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  OrvaneSDK::OVSdkEventPlugin* sdk = plugIn.GetSdkBaseEventPtr();
  if (sdk && sdk->IsFileBased()) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // "Audio File" gets "Audio File...", not "Audio File File...".
    const wxString name = plugIn.GetName();
    const wxString label = name.Lower().EndsWith(" file") ? name + "..." : name + _(" File...");
    row->Add(new wxButton(panel, kGenericSelectFileId, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(panel, wxID_ANY, _("(no file chosen)"), wxDefaultPosition, wxDefaultSize, 0,
                              "label_file_name"),
             1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sizer->Add(row, 0, wxEXPAND | wxALL, 5);
  } else {
    sizer->Add(new wxStaticText(panel, wxID_ANY, _("This event type has no settings of its own.")), 0, wxALL, 10);
  }
  panel->SetSizer(sizer);
  return panel;
}

void OVEditEventDlg::BindHandlers() {
  Bind(wxEVT_BUTTON, &OVEditEventDlg::OnCancel, this, wxID_CANCEL);
  for (int id : {int(XRCID("ID_BT_SELECT_FILE")), 12809})
    Bind(wxEVT_BUTTON, &OVEditEventDlg::OnSelectStimFile, this, id);
  Bind(wxEVT_CHOICE, &OVEditEventDlg::OnSwitchEventType, this, XRCID("ID_MN_EVENT_TYPE"));
  for (int id : {int(XRCID("ID_MN_SELECT_LIST")), 12804, 10002, 10008})
    Bind(wxEVT_CHOICE, &OVEditEventDlg::OnSwitchStimList, this, id);
  for (int id : {int(XRCID("ID_MN_USE_LIST_OR_FILE")), 12803, 10001, 10007})
    Bind(wxEVT_CHOICE, &OVEditEventDlg::OnSelectStaticOrStimList, this, id);
  for (int id : {int(XRCID("ID_BT_EDIT_STIM_LIST")), 12805, 10003, 10009})
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditOrCreateStimList(false); }, id);
  for (int id : {int(XRCID("ID_BT_CREATE_LIST")), 12806, 10004, 10010})
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditOrCreateStimList(true); }, id);
  for (wxCheckBox* box : {m_immediately, m_anyResponse, m_correctResponse, m_timeLimit, m_delayFeedback})
    box->Bind(wxEVT_CHECKBOX, &OVEditEventDlg::OnEndEventCheckboxClicked, this);
  for (const char* name : {"text_limit_fixed", "label_limit_fixed", "choice_time_limit", "check_delay_fb_actions"})
    Bind(wxEVT_UPDATE_UI, &OVEditEventDlg::OnUpdateTimeLimitControls, this, XRCID(name));
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        if (EventEditorNeighbours::LaunchTrialVariableEditor(this, m_pExperiment, m_timeLimitVariable))
          m_pExperiment->Modify(true);
      },
      XRCID("ID_EDIT_VARIABLES"));
  Bind(wxEVT_CHOICE, &OVEditEventDlg::OnChoiceTypeOfCorrectResponse, this, XRCID("choice_correct_response"));
  Bind(wxEVT_BUTTON, &OVEditEventDlg::OnEditResponses, this, XRCID("ID_EDIT_RESPONSES"));
  if (m_listItems) {
    m_listItems->Bind(wxEVT_LIST_ITEM_SELECTED, &OVEditEventDlg::OnClickedStimListItem, this);
    m_listItems->Bind(wxEVT_LIST_ITEM_DESELECTED, &OVEditEventDlg::OnClickedStimListItem, this);
  }
  Bind(wxEVT_CHOICE, &OVEditEventDlg::OnSelectTagset, this, XRCID("choice_tagsets"));
  Bind(wxEVT_UPDATE_UI, &OVEditEventDlg::OnUpdateTagsetChoice, this, XRCID("choice_tagsets"));
  Bind(wxEVT_UPDATE_UI, &OVEditEventDlg::OnUpdateTagValuesList, this, XRCID("listbox_tag_values"));
  if (m_tagValues) {
    m_tagValues->Bind(wxEVT_LIST_ITEM_SELECTED, &OVEditEventDlg::OnSelectTagValue, this);
    m_tagValues->Bind(wxEVT_LIST_ITEM_DESELECTED, &OVEditEventDlg::OnSelectTagValue, this);
  }
  Bind(wxEVT_CHECKBOX, &OVEditEventDlg::OnUseTagValuesCheckChanged, this, XRCID("check_use_tag_values"));
  Bind(wxEVT_BUTTON, &OVEditEventDlg::OnCreateTag, this, XRCID("create_tagsets_btn"));
  if (m_notebook) m_notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &OVEditEventDlg::OnNotebookPageChanged, this);
}

// --- type and stimulus ---------------------------------------------------------------------------
OVEditEventDlg::PlugInInfo* OVEditEventDlg::ActivePlugInInfo() {
  static PlugInInfo none;
  none.host.reset();
  none.object = nullptr;
  return m_activePage >= 0 && m_activePage < int(m_pages.size()) ? m_pages[size_t(m_activePage)].get() : &none;
}

void OVEditEventDlg::SwitchPlugIn(int index) {
  if (index < 0 || index >= int(m_pages.size()) || index == m_activePage) return;
  // Building and filling a type's page may leave no control with the focus; the user's stays.
  wxWindow* focus = wxWindow::FindFocus();
  if (PlugInInfo* active = ActivePlugInInfo(); active->host) active->host->GetPageValues(true);
  m_plugInSwitcher->SelectPanel(BuildPage(size_t(index)).panel);
  m_activePage = index;
  m_pages[size_t(index)]->host->SetPageValues();
  DoSelectStaticOrStimList(Event().IsListEvent() ? 1 : 0);
  RefreshTagsVisibility();
  if (focus && focus == m_eventType && wxWindow::FindFocus() != focus) focus->SetFocus();
}

void OVEditEventDlg::OnSwitchEventType(wxCommandEvent& event) { SwitchPlugIn(event.GetSelection()); }

void OVEditEventDlg::OnSelectStimFile(wxCommandEvent&) {
  PlugInInfo* active = ActivePlugInInfo();
  if (!active->host) return;
  const wxString name = active->host->OnSelectStimulusFile();
  if (!name.empty() && m_name && m_name->GetLineText(0).empty()) m_name->AppendText(name);
}

void OVEditEventDlg::OnSwitchStimList(wxCommandEvent&) {
  PlugInInfo* active = ActivePlugInInfo();
  if (!active->host) return;
  Event().SetStimListID(active->host->GetSelectedStimListID());
  PopulateStimListItemListBox_WithoutShowingOrHidingIt();
  SetCorrectResponsesOntoGUI();
}

void OVEditEventDlg::OnEditOrCreateStimList(bool create) {
  PlugInInfo* active = ActivePlugInInfo();
  if (!active->host || !active->object) return;
  // An object whose plug-in is gone has no list type to offer.
  OrvaneSDK::OVSdkEventPlugin* plugIn = active->object->GetOwnerPlugInPtr();
  if (!plugIn) return;
  if (!EventEditorNeighbours::LaunchStimListEditor(this, m_pExperiment, active->host->GetFabricatedStimListChoice(),
                                                   create, plugIn->GetPlugInID_ForListCreation()))
    return;
  active->host->PopulateSelectStimListMenu(int(Event().GetStimListID()));
  if (create) {
    DoSelectStaticOrStimList(1);
    RefreshTagsVisibility();
  } else {
    Event().SetStimListID(active->host->GetSelectedStimListID());
    PopulateStimListItemListBox_WithoutShowingOrHidingIt();
    SetCorrectResponsesOntoGUI();
  }
  m_pExperiment->Modify(true);
}

void OVEditEventDlg::OnSelectStaticOrStimList(wxCommandEvent& event) {
  DoSelectStaticOrStimList(event.GetSelection());
  RefreshTagsVisibility();
}

void OVEditEventDlg::DoSelectStaticOrStimList(int useList) {
  PlugInInfo* active = ActivePlugInInfo();
  if (!active->host) return;
  if (useList == 1) active->host->PopulateSelectStimListMenu(int(Event().GetStimListID()));
  active->host->OnStaticOrListControl(useList);
  Event().SetStimListID(active->host->GetSelectedStimListID());
  if (m_responses)
    m_responses->NotifyChangeResponseBasis(Event().GetResponsesBasis(), GetCurrentResponsePoolWidgetOrNull(Event()));
  SetRightHandPoolToEitherShowListitemsOrShowTags(Event());
  PopulateStimListItemListBox_WithoutShowingOrHidingIt();
  SetCorrectResponsesOntoGUI();
}

void OVEditEventDlg::PopulateStimListItemListBox_WithoutShowingOrHidingIt() {
  if (!m_listItems) return;
  m_listItems->Clear();
  PlugInInfo* active = ActivePlugInInfo();
  if (!active->host) return;
  const int id = active->host->GetSelectedStimListID();
  const OVStimList* list = id > 0 && m_pExperiment ? m_pExperiment->GetElement<OVStimList>(unsigned(id)) : nullptr;
  if (list) {
    std::vector<PublicDataSummaryForListItem> items;
    list->FillItemSummaries(items);
    for (const auto& item : items)
      m_listItems->AppendWithData(item.m_label, reinterpret_cast<void*>(intptr_t(item.m_itemID)));
  }
  m_listItems->SetSelection(m_listItems->GetCount() > 0 ? 0 : -1);
  m_listItems->Enable(m_listItems->GetCount() > 0);
}

void OVEditEventDlg::CommitStimulusFiles(OVEvent& event) {
  PlugInInfo* active = ActivePlugInInfo();
  const bool typeChanged = active->host && event.GetPlugInID() != active->host->GetPlugInID();
  if (!active->host || (!active->host->HasChosenFiles() && !typeChanged)) return;
  std::vector<OVStimFile*> files;
  for (const wxString& path : active->host->ChosenFiles()) {
    const wxFileName name(path);
    OVStimFile* file = nullptr;
    const OVElementsList* all = m_pExperiment->GetElementsList(OVStimFileType);
    for (unsigned i = 0; all && i < all->Size() && !file; ++i) {
      auto* f = dynamic_cast<OVStimFile*>((*all)[i]);
      if (f && f->GetFullPath() == name.GetFullPath() && f->GetPlugInID() == active->host->GetPlugInID()) file = f;
    }
    if (!file) {
      file = new OVStimFile(m_pExperiment);
      file->SetName(m_pExperiment->MakeUniqueName(OVStimFileType, name.GetFullName()));
      file->Set(name.GetPath(), name.GetFullName(), active->host->GetPlugInID());
      if (m_pExperiment->AddNewElement(file) < 0) {
        delete file;
        continue;
      }
    }
    files.push_back(file);
  }
  event.SetStimFiles(files);  // a new type without a chosen file drops the old type's files
}

// --- input page ----------------------------------------------------------------------------------
int OVEditEventDlg::PopulateTimeLimitVariablesControl() {
  if (!m_timeLimitVariable) return 0;
  m_timeLimitVariable->Clear();
  int count = 0;
  const OVElementsList* variables = m_pExperiment ? m_pExperiment->GetElementsList(OVTrialVariableType) : nullptr;
  for (unsigned i = 0; variables && i < variables->Size(); ++i) {
    auto* v = dynamic_cast<OVTrialVariable*>((*variables)[i]);
    // By the levels it holds: the kind stored with a variable can be the one its editor started with.
    if (!v || !v->GetVariable() || v->GetVariable()->GetTypeID() != OVTrialVariable::IntegerLevels) continue;
    m_timeLimitVariable->Append(v->GetName(), static_cast<void*>(static_cast<OVElement*>(v)));
    ++count;
  }
  if (!count) {
    m_timeLimitVariable->Append(_("(No time limit trial variable created yet)"), static_cast<void*>(nullptr));
    m_timeLimitVariable->SetSelection(0);
  }
  m_timeLimitVariable->Enable(count > 0);
  if (wxWindow* edit = Find<wxWindow>("ID_EDIT_VARIABLES")) edit->Enable(count > 0);
  return count;
}

void OVEditEventDlg::UpdateTimeLimitCheckboxLabel() {
  if (!m_timeLimit) return;
  m_timeLimit->SetLabel(!m_anyResponse->GetValue() && !m_correctResponse->GetValue()
                            ? _("Only after a time limit. The time limit is:")
                            : _("...or a time limit, whichever happens first. The time limit is:"));
  m_timeLimit->InvalidateBestSize();
  // The box's own parent holds the sizer (the static box around it has none).
  wxWindow* page = m_timeLimit->GetParent();
  while (page && !page->GetSizer()) page = page->GetParent();
  if (page) page->Layout();
}

void OVEditEventDlg::SyncEventEndThisEventAndMoveOnSettingsToInputTabCheckBoxes(OVEvent& event) {
  event.AcceptEndEventSettings(m_immediately->GetValue(), m_anyResponse->GetValue(), m_correctResponse->GetValue(),
                               m_timeLimit->GetValue());
  event.SetWhenToPresentFeedback(m_delayFeedback->GetValue());
}

void OVEditEventDlg::OnEndEventCheckboxClicked(wxCommandEvent& event) {
  auto* clicked = dynamic_cast<wxCheckBox*>(event.GetEventObject());
  const int ticked = int(m_immediately->GetValue()) + int(m_anyResponse->GetValue()) +
                     int(m_correctResponse->GetValue()) + int(m_timeLimit->GetValue());
  if (ticked == 0 && clicked != m_delayFeedback) {
    GetMessageBox()(this, _("At least one event ending option must be selected."), wxOK | wxICON_EXCLAMATION);
    if (clicked) clicked->SetValue(true);
  } else if (clicked && clicked->GetValue()) {
    if (clicked == m_immediately) {
      for (wxCheckBox* box : {m_anyResponse, m_correctResponse, m_timeLimit}) box->SetValue(false);
    } else if (clicked == m_anyResponse) {
      m_immediately->SetValue(false);
      m_correctResponse->SetValue(false);
    } else if (clicked == m_correctResponse) {
      m_immediately->SetValue(false);
      m_anyResponse->SetValue(false);
    } else if (clicked == m_timeLimit) {
      m_immediately->SetValue(false);
    }
  }
  UpdateTimeLimitCheckboxLabel();
  SyncEventEndThisEventAndMoveOnSettingsToInputTabCheckBoxes(Event());
  m_timeLimitKind->Enable(m_timeLimit->GetValue());
  m_delayFeedback->Enable(m_timeLimit->GetValue());
}

void OVEditEventDlg::OnUpdateTimeLimitControls(wxUpdateUIEvent& event) {
  event.Enable(m_timeLimit && m_timeLimit->GetValue() && !DialogIsLocked());
}

// The fixed limit is a whole number of milliseconds; anything else is refused with a message.
bool OVEditEventDlg::ReadFixedTimeLimit(int& ms) {
  const wxString text = m_fixedLimit ? m_fixedLimit->GetValue().Strip(wxString::both) : wxString();
  unsigned long value = 0;
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == wxString::npos;
  if (digits && text.ToULong(&value) && value <= unsigned(OVEvent::kMaxTimeLimitMs)) {
    ms = int(value);
    return true;
  }
  SwitchToTab(kInputPage);
  GetMessageBox()(this,
                  wxString::Format(_("The time limit must be a whole number of milliseconds from 0 to %d."),
                                   OVEvent::kMaxTimeLimitMs),
                  wxOK | wxICON_EXCLAMATION);
  if (m_fixedLimit) m_fixedLimit->SetFocus();
  return false;
}

EventFeedbackPanel* OVEditEventDlg::GetFeedbackPanel() {
  if (!m_feedback && m_feedbackPage) PlaceFeedbackPanel(MakeFeedbackPanel(false));
  return m_feedback;
}

EventFeedbackPanel* OVEditEventDlg::MakeFeedbackPanel(bool inSteps) {
  return new EventFeedbackPanel(this, m_pExperiment, m_feedbackPage, 10013, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL, inSteps);
}

void OVEditEventDlg::PlaceFeedbackPanel(EventFeedbackPanel* made) {
  m_feedback = made;
  m_feedbackPage->GetSizer()->Add(m_feedback, 1, wxEXPAND);
  // Made after its page was shown: its colours are fitted to the theme now.
  Tavrel::FitColoursToTheme(m_feedback);
  m_feedbackPage->Layout();
  m_feedbackPage->InvalidateBestSize();
  const wxSize reserved = FeedbackPageSize();
  FeedbackPageSize().IncTo(m_feedback->GetBestSize());
  if (m_sized) GrowBy(FeedbackPageSize() - reserved);
  m_feedbackPage->SetMinSize(FeedbackPageSize());
  m_unsaved.TakeBaselineOf(m_feedback);
}

// The first editor of a run keeps room for the Feedback page as made for its event. Whose
// feedback has no actions yet shows only texts of the event and the responses' names: the size an
// earlier run measured for the same texts is taken instead of making the page.
void OVEditEventDlg::ForgetFeedbackPageSize() { FeedbackPageSize() = wxSize(0, 0); }

void OVEditEventDlg::MeasureFeedbackPage() {
  if (TakeKeptFeedbackPageSize()) return;
  GetFeedbackPanel();
  KeepFeedbackPageSize();
}

bool OVEditEventDlg::TakeKeptFeedbackPageSize() {
  const std::optional<wxString> texts = FeedbackPageTexts();
  const std::optional<wxSize> kept = texts ? EventSettingsPanelSizes::FindFeedbackPage(*texts) : std::nullopt;
  if (kept) FeedbackPageSize() = *kept;
  return kept.has_value();
}

void OVEditEventDlg::KeepFeedbackPageSize() {
  if (const std::optional<wxString> texts = FeedbackPageTexts())
    EventSettingsPanelSizes::MeasuredFeedbackPage(*texts, FeedbackPageSize());
}

// What the made page shows: its conditions (the responses' names among them) and whether the
// notice on delayed actions is up. None when a feedback has actions, whose rows show their
// targets' names.
std::optional<wxString> OVEditEventDlg::FeedbackPageTexts() {
  OVEvent& event = Event();
  wxString texts;
  for (const OVFeedback& feedback : event.m_feedbackSet.m_feedbacks) {
    if (!feedback.m_actionData.empty()) return std::nullopt;
    texts << feedback.m_condition << ' ' << feedback.BuildString(m_pExperiment) << '\n';
  }
  const OVElementsList* responses = m_pExperiment ? m_pExperiment->GetElementsList(OVResponseType) : nullptr;
  for (unsigned i = 0; responses && i < responses->Size(); ++i)
    if (const OVElement* response = (*responses)[i]) texts << response->GetName() << '\n';
  bool record = false, reset = false, immediately = false, any = false, correct = false, limit = false, delay = false;
  int kind = 0, fixedMs = 0, variableId = 0;
  event.GetCopiedInputSettingsForEditor(&record, &reset, &immediately, &any, &correct, &limit, &delay, &kind, &fixedMs,
                                        &variableId);
  texts << "limit " << int(limit) << " delay " << int(delay);
  return texts;
}

// The Feedback page made after the dialog took its size, with longer names than any seen before,
// needs more room than was kept for it: the dialog grows by what the page lacks, within the
// screen, rather than cutting the page's texts. What it lacks is told against the room kept, not
// against the pages' sizes, which are not yet known while the dialog is hidden.
void OVEditEventDlg::GrowBy(const wxSize& more) {
  if (more.x <= 0 && more.y <= 0) return;
  const int display = wxDisplay::GetFromWindow(this);
  const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
  wxSize size = GetSize() + wxSize(std::max(0, more.x), std::max(0, more.y));
  size.DecTo(screen.GetSize());
  SetMinSize(size);
  SetSize(size);
  if (!screen.Contains(GetScreenRect())) CentreOnScreen();
  Layout();
}

// A settings panel made while its tab or the dialog was hidden gets no size from GTK; once it can
// be seen it is fitted to the switcher and laid out (else its buttons sit at zero size).
void OVEditEventDlg::LayOutShownSettingsPanel() {
  PlugInInfo* active = ActivePlugInInfo();
  if (!m_plugInSwitcher || !active || !active->panel || !m_plugInSwitcher->IsShownOnScreen()) return;
  if (m_plugInSwitcher->GetSizer())
    m_plugInSwitcher->Layout();
  else
    active->panel->SetSize(wxRect(wxPoint(0, 0), m_plugInSwitcher->GetClientSize()));
  active->panel->Layout();
}

void OVEditEventDlg::OnNotebookPageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  CallAfter(&OVEditEventDlg::LayOutShownSettingsPanel);
  // Chosen by its tab, the Tags page hands the focus to its "Tags..." button, which would then
  // take Return: the focus goes back to the tabs, so that Return is OK there as on every page.
  if (m_notebook && m_tagsPage && event.GetSelection() >= 0 &&
      m_notebook->GetPage(size_t(event.GetSelection())) == m_tagsPage)
    CallAfter([this] {
      wxWindow* button = Find<wxWindow>("create_tagsets_btn");
      if (button && wxWindow::FindFocus() == button) m_notebook->SetFocus();
    });
  if (event.GetSelection() == kFeedbackPage)
    if (EventFeedbackPanel* feedback = GetFeedbackPanel()) feedback->OnFocused();
  if (PlugInInfo* active = ActivePlugInInfo(); active->host) active->host->OnEventEditorTab(event.GetSelection());
}

// --- values --------------------------------------------------------------------------------------
void OVEditEventDlg::SetDialogValues(OVEvent& event) {
  m_valuesLoaded = true;
  OVEditElementBaseDlgT<OVEvent>::SetDialogValues(event);
  event.RefreshAndPruneResponsesIfTheyArePoolBased();
  if (m_heading) m_heading->InitialHeadingSetup(event.GetName(), event.GetNote());

  int found = -1;
  for (size_t i = 0; i < m_pages.size() && found < 0; ++i)
    if (m_pages[i]->object && m_pages[i]->object->GetOwnerTypeID() == event.GetPlugInID()) found = int(i);
  if (found >= 0) {
    if (OrvaneSDK::OVSdkEventInstance* current = event.GetSdkObject()) *m_pages[size_t(found)]->object = *current;
    m_eventType->SetSelection(found);
    std::vector<wxString> paths;
    for (unsigned i = 0; i < event.GetNumberOfUsedStimFiles(); ++i)
      if (OVStimFile* f = event.GetStimFile(i)) paths.push_back(f->GetFullPath());
    BuildPage(size_t(found)).host->ShowStimulusFiles(paths);
  } else if (m_eventType) {
    m_eventType->SetSelection(wxNOT_FOUND);
  }
  m_activePage = -1;
  if (m_plugInSwitcher) m_plugInSwitcher->SetSelection(-1);
  SwitchPlugIn(found);

  if (!m_immediately || !m_timeLimitKind) return;
  bool record = false, reset = false, immediately = false, any = false, correct = false, limit = false, delay = false;
  int kind = -99, fixedMs = -99, variableId = -99;
  event.GetCopiedInputSettingsForEditor(&record, &reset, &immediately, &any, &correct, &limit, &delay, &kind, &fixedMs,
                                        &variableId);
  m_immediately->SetValue(immediately);
  m_anyResponse->SetValue(any);
  m_correctResponse->SetValue(correct);
  m_timeLimit->SetValue(limit);
  m_delayFeedback->SetValue(delay);
  if (m_record) m_record->SetValue(record);
  if (m_resetTimer) m_resetTimer->SetValue(reset);
  if (m_fixedLimit) m_fixedLimit->ChangeValue(wxString::Format("%d", fixedMs));
  m_timeLimitKind->SetSelection(kind == OVEvent::VariableTimeLimit ? 1 : 0);
  m_timeLimitSwitcher->SetSelection(m_timeLimitKind->GetSelection());
  if (m_timeLimitVariable && m_timeLimitVariable->GetCount() > 0 && m_timeLimitVariable->GetClientData(0)) {
    // No id, or one that names no current variable (deleted since): the first variable stands in,
    // so a variable limit stays variable at OK.
    m_timeLimitVariable->SetSelection(0);
    for (unsigned i = 0; i < m_timeLimitVariable->GetCount(); ++i)
      if (int(static_cast<OVElement*>(m_timeLimitVariable->GetClientData(i))->GetElementID()) == variableId) {
        m_timeLimitVariable->SetSelection(int(i));
        break;
      }
  }
  m_timeLimitKind->Enable(limit && !DialogIsLocked());
  m_delayFeedback->Enable(limit && !DialogIsLocked());

  UpdateTimeLimitCheckboxLabel();
  InitUseTagValuesControls(event);
  SetRightHandPoolToEitherShowListitemsOrShowTags(event);
  if (m_responses)
    m_responses->InitializeListWithProperExperimentInfo(&event, m_pExperiment->GetElementsList(OVResponseType),
                                                        event.GetResponsesBasis(),
                                                        GetCurrentResponsePoolWidgetOrNull(event));
  PopulateStimListItemListBox_WithoutShowingOrHidingIt();
  SetCorrectResponsesOntoGUI();
  if (m_feedback) m_feedback->PopulateControls();
  if (m_tagsGrid) m_tagsGrid->TransferDataToGrid(event.GetNonConstAccessToCodeValues());
  RefreshTagsVisibility();
  MiscEventSettings_PrepopulateOrderFormWithCurrentValues(m_settingsForm.get(), m_pExperiment, event);
}

// Showing the dialog initialises it once more. Values loaded from this same copy while it was
// still hidden are the ones on screen: loading them again would build the plug-in page and decode
// its picture a second time.
bool OVEditEventDlg::TransferDataToWindow() {
  const bool hidden = !IsShown();
  if (!hidden && m_loadedWhileHidden == &WorkingCopy()) {
    m_loadedWhileHidden = nullptr;
    if (m_name) m_name->SetFocus();  // focus taken while hidden does not hold
    CallAfter(&OVEditEventDlg::LayOutShownSettingsPanel);
    return wxDialog::TransferDataToWindow();
  }
  const bool ok = OVEditElementBaseDlgT<OVEvent>::TransferDataToWindow();
  m_loadedWhileHidden = hidden ? &WorkingCopy() : nullptr;
  return ok;
}

bool OVEditEventDlg::GetDialogValues(OVEvent& event) {
  if (!OVEditElementBaseDlgT<OVEvent>::GetDialogValues(event)) return false;
  if (!m_eventType || m_eventType->GetSelection() < 0 || !ActivePlugInInfo()->host) {
    SwitchToTab(kStimulusPage);
    wxLogError("Invalid selection for event type. Unable to save event object. Try re-selecting the type.");
    return false;
  }
  if (m_heading) m_heading->UsePanelStateToMutateActualGivenEvent(event);
  PlugInInfo* active = ActivePlugInInfo();
  if (!active->host->GetPageValues(false)) {
    SwitchToTab(kStimulusPage);
    return false;
  }
  if (m_feedback) m_feedback->CommitPendingActionRows();
  if (!FeedbackActionsNameTheirTargets(event)) return false;
  // The page shows no choice for a tag deleted since, and runs stop at one until the page is
  // changed (as the deletion's question said): this OK is that change, once the user agreed.
  if (UserKeepsChoicesOfDeletedTags(event)) return false;
  event.PruneChoicesOfDeletedTags();
  if (UserMustRemedyProblemsWithCorrectResponses()) return false;
  int fixedMs = 0;
  if (!ReadFixedTimeLimit(fixedMs)) return false;

  CommitStimulusFiles(event);
  const bool sameType = event.GetPlugInID() == active->object->GetOwnerTypeID();
  OrvaneSDK::OVSdkEventInstance* current = sameType ? event.GetSdkObject() : nullptr;
  if (!current) {  // another type, or bytes its plug-in could not read: the page's values start afresh
    OrvaneSDK::OVSdkEventPlugin* plugIn = OVPlugIn::GetSdkBaseEventPtr(active->object->GetOwnerTypeID());
    current = plugIn ? plugIn->CreateNewEventObject() : nullptr;
    if (!current) {
      wxLogError("Invalid selection for event type. Unable to save event object. Try re-selecting the type.");
      return false;
    }
    current->SetOwnerPlugInPtr(plugIn);
    current->SetOwnerTypeID(active->object->GetOwnerTypeID());
    event.SetNewSdkObject(current, true);
  }
  *current = *active->object;
  event.SetNewSdkObject(current, false);  // writes the settings into the stored bytes

  SyncEventEndThisEventAndMoveOnSettingsToInputTabCheckBoxes(event);
  int kind = m_timeLimitKind ? m_timeLimitKind->GetSelection() : 0;
  int variableId = -1;
  if (kind == OVEvent::VariableTimeLimit) {
    const int row = m_timeLimitVariable ? m_timeLimitVariable->GetSelection() : -1;
    auto* variable = row >= 0 ? static_cast<OVElement*>(m_timeLimitVariable->GetClientData(unsigned(row))) : nullptr;
    if (variable) {
      variableId = int(variable->GetElementID());
    } else {
      GetMessageBox()(this,
                      _("You have selected a variable time limit. This option requires a trial variable for it to "
                        "work. \n\nOrvane will now revert to a fixed time limit instead."),
                      wxOK | wxICON_EXCLAMATION);
      kind = OVEvent::FixedTimeLimit;
    }
  }
  event.AcceptInputSettingsForEditor(m_record && m_record->GetValue(), m_resetTimer && m_resetTimer->GetValue(), kind,
                                     fixedMs, variableId);
  if (event.IsListEvent())
    event.GetNonConstAccessToCodeValues().RemoveAllElements();  // a list event's tags come from its list
  else if (m_tagsGrid)
    m_tagsGrid->TransferDataFromGrid(event.GetNonConstAccessToCodeValues());
  MiscEventSettings_PutOrderFormSettingsOntoOVEventForSaving(m_settingsForm.get(), event);
  return true;
}

// An action without its target would do nothing in a run, and reopened would show a target
// never chosen: OK is refused, as the rules editor refuses such a rule, on the feedback's row.
bool OVEditEventDlg::FeedbackActionsNameTheirTargets(const OVEvent& event) {
  if (!m_pExperiment) return true;
  const IncompleteFeedbackAction incomplete = FindIncompleteFeedbackAction(*m_pExperiment, event.m_feedbackSet);
  if (incomplete.message.empty()) return true;
  SwitchToTab(kFeedbackPage);
  if (EventFeedbackPanel* feedback = GetFeedbackPanel())
    feedback->SelectCondition(incomplete.condition, incomplete.responseId);
  GetMessageBox()(this, incomplete.message, wxOK | wxICON_EXCLAMATION);
  return false;
}

bool OVEditEventDlg::IsAPreviewActiveIfSoWarn() {
  OrvaneSDK::OVPresenterBase* presenter = OrvaneSDK::OVPresenterBase::GetActivePresenter();
  if (!presenter || !presenter->OnlyPreviewingNow()) return false;
  wxLogMessage(
      _("Looks like you currently have a preview active! Please exit the preview before working in the "
        "Event Editor again."));
  return true;
}

// The page shown after OK is remembered whether or not OK was refused: a refusal shows the page
// with the problem, and the next editor opens where the user was last.
void OVEditEventDlg::OnOK(wxCommandEvent& event) {
  if (IsAPreviewActiveIfSoWarn()) return;
  OVEditElementBaseDlgT<OVEvent>::OnOK(event);
  if (m_notebook) m_LastUsedPanelIndex = std::max(0, m_notebook->GetSelection());
}

void OVEditEventDlg::OnCancel(wxCommandEvent& event) {
  if (IsAPreviewActiveIfSoWarn()) return;
  event.Skip();
}

}  // namespace Orvane
