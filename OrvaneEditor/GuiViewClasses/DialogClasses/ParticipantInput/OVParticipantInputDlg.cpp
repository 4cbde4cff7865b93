/*
 * Lets the user tick the input devices of an experiment, edit their settings and responses, and
 * preview on-screen response areas. Row i of the device list, m_plugIns[i] and panel i of both
 * switchers stand for the same plug-in, and the methods rely on that. Selecting or ticking a row
 * ends in DoSelectDevice, which shows the settings page or the picture and connects the page's
 * response list. Ticks and response edits reach the experiment at once, whereas settings typed
 * into the pages are collected by PseudoDestructor when the dialog closes. That method also takes
 * off the event handlers pushed here, so it must run while the windows still exist.
 */
#include "OVParticipantInputDlg.h"

#include <wx/stattext.h>

#include "ExperimentDialogs.h"
#include "FriendToElementDialogs.h"
#include "MainMenuCommandIds.h"
#include "ModalSheets.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVEditResponseDlg.h"
#include "OVListCtrlCheckableSimple.h"
#include "OVPlugIn.h"
#include "OVPlugInSettingsStore.h"
#include "OVSimpleListView.h"
#include "OrvaneSDK/GeneralAppHelpers.h"
#include "OrvaneSDK/OVPanelSwitcher.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkInputGUI.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkOnScreenResp.h"
#include "OrvaneSDK/PanelWithVisibilityTracking.h"
#include "Platform/CancelKey.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "WindowModalSheet.h"
#include "wxAlert.h"

#include <wx/choicebk.h>
#include <wx/datstrm.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <memory>

namespace Orvane {

namespace {
const int kPreviewId = 29916;

// Gives null both when no window has the name and when it is of another class, so callers test the
// result before using it.
template <class T>
T* Named(const wxWindow* parent, const char* name) {
  return dynamic_cast<T*>(parent->FindWindow(XRCID(name)));
}

OrvaneSDK::OVSdkInputPlugin* InputOf(const OVPlugIn* plugIn) { return plugIn ? plugIn->GetSdkBaseInputPtr() : nullptr; }

// Waits for a key or a mouse button on the experiment window, keeping the toolkit's loop running
// so the window paints. Ends early when the window goes away. Keys are also seen on the display
// itself: the window may never get the keyboard (no window manager gives it the focus).
void WaitForAnyKeyOrMouse(OrvaneSDK::OVPresenterBase* presenter) {
  wxWindow* window = presenter ? presenter->GetExperimentWindow() : nullptr;
  if (!window) return;
  // Constructed before the loop so that its Pressed() can end the wait even when no key event
  // reaches the window.
  Platform::CancelKeyWatch anyKey(true);
  bool done = false;
  bool gone = false;
  const auto key = [&done](wxKeyEvent& event) {
    // Skipping lets the window's own handling of the event go on; the handlers here merely take
    // note of it.
    event.Skip();
    done = true;
  };
  const auto mouse = [&done](wxMouseEvent& event) {
    event.Skip();
    done = true;
  };
  const auto destroyed = [&gone](wxWindowDestroyEvent& event) {
    event.Skip();
    gone = true;
  };
  // Key-down and mouse events do not climb to the parent window, so the direct children are
  // listened to as well.
  std::vector<wxWindow*> targets{window};
  for (wxWindow* child : window->GetChildren()) targets.push_back(child);
  // Unbind recognises a functor by its address. The handlers therefore have to be the same named
  // objects for both calls; lambdas written in place would not be found again.
  const auto connect = [&](bool on) {
    for (wxWindow* w : targets) {
      if (on) {
        w->Bind(wxEVT_CHAR_HOOK, key);
        w->Bind(wxEVT_KEY_DOWN, key);
        w->Bind(wxEVT_LEFT_DOWN, mouse);
        w->Bind(wxEVT_RIGHT_DOWN, mouse);
        w->Bind(wxEVT_MIDDLE_DOWN, mouse);
      } else {
        w->Unbind(wxEVT_CHAR_HOOK, key);
        w->Unbind(wxEVT_KEY_DOWN, key);
        w->Unbind(wxEVT_LEFT_DOWN, mouse);
        w->Unbind(wxEVT_RIGHT_DOWN, mouse);
        w->Unbind(wxEVT_MIDDLE_DOWN, mouse);
      }
    }
  };
  connect(true);
  window->Bind(wxEVT_DESTROY, destroyed);
  window->SetFocus();
  // Polls about every 10 milliseconds. Events are dispatched by hand because this function blocks
  // its caller; with no active loop just the key watch can end the wait.
  while (!done && !gone && !anyKey.Pressed()) {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
      while (loop->Pending()) loop->Dispatch();
      loop->ProcessIdle();
    }
    wxMilliSleep(10);
  }
  if (gone) return;  // its handlers went with it
  connect(false);
  // The handler refers to a local variable, so it must be off the window before this function
  // returns.
  window->Unbind(wxEVT_DESTROY, destroyed);
}

// The areas of the experiment's on-screen responses, with their names, as the presenter draws
// rectangles: centre offset from the screen centre, y upwards (the responses store them so).
std::vector<std::pair<wxRect, wxString>> OnScreenResponseRectangles(OVExperiment& experiment) {
  // Three filters apply: the response's input must be in use, the response must be an on-screen
  // one, and its region must be a specific area. The presenter gets these rectangles unconverted,
  // although wxRect normally means a top-left corner.
  std::vector<std::pair<wxRect, wxString>> areas;
  const std::vector<int32_t> used = experiment.GetUsedInputPlugInIDs();
  const OVElementsList& responses = *experiment.GetElementsList(OVResponseType);
  for (unsigned i = 0; i < responses.Size(); ++i) {
    auto* response = static_cast<OVResponse*>(responses[i]);
    if (std::find(used.begin(), used.end(), response->GetPlugInID()) == used.end()) continue;
    // The shared pointer keeps the object alive while onScreen points into it.
    boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> object = MakeSdkResponseObject(*response);
    auto* onScreen = dynamic_cast<OrvaneSDK::OVSdkOnScreenResp*>(object.get());
    if (!onScreen || onScreen->GetRegionType() != OrvaneSDK::OVSdkOnScreenResp::kSpecificArea) continue;
    areas.emplace_back(onScreen->GetBoundingRectForRegion_DisobeysWxConvention_X_Y_is_NOT_TopLeft(),
                       response->GetName());
  }
  return areas;
}
}  // namespace

// ------------------------------------------------------------------ click handler

OVCheckedChangedEvtHandler::OVCheckedChangedEvtHandler(OVParticipantInputDlg* dialog, OVListCtrlCheckableSimple* list)
    : m_dialog(dialog), m_list(list) {
  // Binds to this object itself, so the handlers take effect once it is pushed onto the list.
  Bind(wxEVT_LIST_ITEM_CHECKED, &OVCheckedChangedEvtHandler::OnTickChanged, this);
  Bind(wxEVT_LIST_ITEM_UNCHECKED, &OVCheckedChangedEvtHandler::OnTickChanged, this);
}

// Passes a user's tick to the dialog and takes it back when the dialog refuses. Ticks set by code
// are ignored, otherwise putting one back would start the whole procedure again.
void OVCheckedChangedEvtHandler::OnTickChanged(wxListEvent& event) {
  event.Skip();
  if (!m_list || m_list->IsCheckingByCode()) return;
  const long row = event.GetIndex();
  const bool ticked = event.GetEventType() == wxEVT_LIST_ITEM_CHECKED;
  // The second test avoids a double reversal. When unticking is refused, OnCheckedChanged has
  // already ticked the row again, so the list no longer shows the refused state and is left alone.
  if (!m_dialog->OnCheckedChanged(int(row), ticked) && m_list->IsChecked(row) == ticked) m_list->Check(row, !ticked);
}

// ------------------------------------------------------------------ adapter

bool OVParticipantInputDlg::ResponsesEditorAdapter::EditItem(int index) { return m_dialog->ResponsesEditItem(index); }
void OVParticipantInputDlg::ResponsesEditorAdapter::DeleteItem(unsigned index) {
  m_dialog->ResponsesDeleteItem(int(index));
}
void OVParticipantInputDlg::ResponsesEditorAdapter::FillList() { m_dialog->ResponsesFillList(); }
IOVListCtrl* OVParticipantInputDlg::ResponsesEditorAdapter::GetList() { return &m_dialog->m_listWrapper; }
// The index is ignored, as in the next method: DoMoveItem works on the selected row, with -1 for
// up and +1 for down.
void OVParticipantInputDlg::ResponsesEditorAdapter::MoveItemUp(int) { m_dialog->DoMoveItem(-1); }
void OVParticipantInputDlg::ResponsesEditorAdapter::MoveItemDown(int) { m_dialog->DoMoveItem(+1); }

// ------------------------------------------------------------------ dialog

void OVParticipantInputDlg::LaunchModalParticipantInputDlg(wxWindow* parent, OVExperiment* experiment) {
  if (!experiment) return;
  auto* dialog = new OVParticipantInputDlg(parent, experiment);
  // The device list comes first; showing the first input's page moved the focus into that page.
  if (dialog->m_devices) dialog->m_devices->SetFocus();
  dialog->ShowModal();
  dialog->Destroy();
}

// The order of the steps matters. Stored settings go into the plug-ins first, then their state is
// captured for later comparison, then pages are made, and last the rows are filled and the
// handlers attached.
OVParticipantInputDlg::OVParticipantInputDlg(wxWindow* parent, OVExperiment* experiment) : m_adapter(this) {
  OVDialogBase::Create(parent, experiment, "dlg_participant_input");
  m_switcherMain = Named<OVPanelSwitcher>(this, "panel_switcher_main");
  m_switcherBmp = Named<OVPanelSwitcher>(this, "panel_switcher_bmp");
  m_devices = Named<OVListCtrlCheckableSimple>(this, "list_available");
  if (!m_switcherMain || !m_switcherBmp || !m_devices) {
    wxLogError("The participant-input layout is incomplete.");
    m_closed = true;  // nothing was attached, so closing has nothing to undo
    return;
  }
  m_devices->InitColumns();
  if (!FindWindow(wxID_CANCEL)) wxLogError("Failed to locate button for button event.");

  OVPlugIn::GetPlugInsList(m_plugIns, OrvaneSDK::kPlugInKindInput);
  // The scope lasts as long as the dialog is open and is released in PseudoDestructor.
  m_portsInUse = KeepSearchesOffPortsOf(experiment);
  // The pages show this experiment's settings of the inputs it uses, not those of the last run.
  for (int32_t id : experiment->GetUsedInputPlugInIDs())
    if (OVInputDevice* device = experiment->GetInputDevice(id))
      if (OVPlugIn* p = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(id))
        ApplyStoredSettings(p->GetSdkBasePtr(), &device->GetSettingsData(), OVExperiment::kFormatVersion);
  // What the pages start from: closing them unchanged is no change to the experiment.
  for (OVPlugIn* p : m_plugIns) CapturePlugInSettings(p->GetSdkBasePtr(), OVExperiment::kFormatVersion, m_opened[p]);
  HideResponsesPriorityHelpText();
  // The pages exist before the rows are filled, so the used inputs' pages are configured (and
  // disabled for a locked experiment) from the start.
  PopulateNotebook();
  const int row = PopulateDevicesListbox(experiment->GetUsedInputPlugInIDs());
  // Long input names ("QP-x60 Series Response Pad") show whole: the list widens to them.
  m_devices->SetMinSize(wxSize(std::max(m_devices->GetMinSize().x, m_devices->WidthForEveryRow()), m_devices->GetMinSize().y));
  m_clickHandler = new OVCheckedChangedEvtHandler(this, m_devices);
  // Pushed after the rows were filled, so the first ticks do not pass through OnCheckedChanged.
  // PseudoDestructor has to remove it again, because a window must not be destroyed with a foreign
  // handler still on its stack.
  m_devices->PushEventHandler(m_clickHandler);

  m_devices->Bind(wxEVT_LIST_ITEM_SELECTED, &OVParticipantInputDlg::OnSelectDevice, this);
  Bind(OrvaneSDK::OV_EVT_MODEL_CHANGE, &OVParticipantInputDlg::OnModelChanged, this);
  Bind(wxEVT_BUTTON, &OVParticipantInputDlg::OnDone, this, wxID_CANCEL);
  // Two ids lead to the same preview handlers, one from the layout resource and one fixed number.
  for (int id : {int(XRCID("ID_PREVIEW")), kPreviewId}) {
    Bind(wxEVT_UPDATE_UI, &OVParticipantInputDlg::OnUpdatePreviewButton, this, id);
    Bind(wxEVT_BUTTON, &OVParticipantInputDlg::ResponsesPreview, this, id);
  }

  m_switcherMain->Show(true);
  m_switcherBmp->Show(false);
  if (GetSizer()) {
    GetSizer()->SetSizeHints(this);
    Fit();
  }
  Layout();
  if (m_devices->GetItemCount() > 0) {
    m_devices->SetSelection(row);
    // Needed when the selection set above has not already brought the switcher to this row.
    if (m_switcherMain->GetSelection() != row) DoSelectDevice(row, m_devices->IsChecked(row));
  }
}

// Covers a dialog that ends without Destroy. After a Destroy, m_closed turns this second run into
// a no-op.
OVParticipantInputDlg::~OVParticipantInputDlg() { PseudoDestructor(); }

bool OVParticipantInputDlg::Destroy() {
  PseudoDestructor();
  return OVDialogBase::Destroy();
}

// Gives null for a row outside the list, including the -1 that stands for no selection, so callers
// can pass a selection on unchecked.
OVPlugIn* OVParticipantInputDlg::PlugInAt(int row) const {
  return row >= 0 && row < int(m_plugIns.size()) ? m_plugIns[size_t(row)] : nullptr;
}

int OVParticipantInputDlg::CurrentPage() const { return m_switcherMain ? m_switcherMain->GetSelection() : -1; }

// Fills the page from the plug-in's present state and then enables or disables it. It does not
// create a panel, so PopulateNotebook must have run before; without a panel it does nothing.
void OVParticipantInputDlg::ConfigurePage(OVPlugIn* plugIn, bool enabled) {
  OrvaneSDK::OVSdkInputPlugin* input = InputOf(plugIn);
  wxWindow* panel = plugIn ? plugIn->GetConfigPanelNoCreate() : nullptr;
  if (!input || !panel) return;
  boost::shared_ptr<OrvaneSDK::Interface_ParticipantInputWindowHelper> logic = input->GetParticipantInputWindowHelper();
  if (logic) logic->ConfigureWindowUsingCurrentPluginState(*panel);
  panel->Enable(enabled);
}

// Appends the rows in the order of m_plugIns, which keeps row numbers and plug-in indexes equal.
// Returns the first used row, or 0 when none is used: with the plug-ins at 2 and 4 in use the
// result is 2.
int OVParticipantInputDlg::PopulateDevicesListbox(const std::vector<int32_t>& usedIds) {
  m_devices->Clear();
  const bool locked = m_pExperiment->IsLocked();
  int first = -1;
  for (size_t i = 0; i < m_plugIns.size(); ++i) {
    OVPlugIn* plugIn = m_plugIns[i];
    const long row = m_devices->Append(plugIn->GetName());
    const bool used = std::find(usedIds.begin(), usedIds.end(), plugIn->GetPlugInID()) != usedIds.end();
    m_devices->Check(row, used);
    if (!used) continue;
    ConfigurePage(plugIn, !locked);
    if (first < 0) first = int(row);
  }
  return first < 0 ? 0 : first;
}

// Gives each plug-in one page in the main switcher and one in the picture switcher, in the order
// of m_plugIns.
void OVParticipantInputDlg::PopulateNotebook() {
  for (OVPlugIn* plugIn : m_plugIns) {
    // Reset for this opening, because PseudoDestructor later asks whether the user has seen the
    // page and skips its values if not.
    if (auto* tracked = dynamic_cast<Tavrel::PanelWithVisibilityTracking*>(plugIn->GetConfigPanelNoCreate()))
      tracked->ResetToNeverYetShown();
    wxWindow* panel = plugIn->GetConfigPanel(m_switcherMain);
    // A panel that already exists may still hang under another parent, so it is moved here.
    if (panel && panel->GetParent() != m_switcherMain) panel->Reparent(m_switcherMain);
    OrvaneSDK::OVSdkInputPlugin* input = InputOf(plugIn);
    bool pictured = false;
    // Without resources the plug-in is asked to attach a picture itself; with them, the picture
    // comes from the "device_picture" layout if there is one.
    if (!plugIn->GetResources()) {
      pictured = input && input->AttachInputPluginSplashPanel(m_switcherBmp);
    } else if (panel && plugIn->GetResources()->GetResourceNode("device_picture")) {
      // Asked first: a missing resource would be logged as an error the user sees.
      wxPanel* picture = plugIn->GetResources()->LoadPanel(m_switcherBmp, "device_picture");
      pictured = picture != nullptr;
      // GTK would wrap the large title into the width of the description below it and show
      // its first line only: it keeps the width of its one line.
      if (auto* title = picture ? wxDynamicCast(picture->FindWindow(XRCID("text_device_title")), wxStaticText) : nullptr)
        title->SetMinSize(title->GetTextExtent(title->GetLabelText()) + wxSize(4, 2));
    }
    // Pages and pictures must stay in step with the rows: a plug-in without either gets an
    // empty one.
    if (!panel) new wxPanel(m_switcherMain);
    // Being created as a child of the switcher is what makes the blank panel a page; no further
    // call adds it.
    if (!pictured) new wxPanel(m_switcherBmp);
  }
  HideResponsesPriorityHelpText();  // pages made just now carry their book's chooser too
  AddListEventHandlingThroughoutNotebook();
}

// The handlers pass a page's list commands through m_adapter to this dialog, so they must not
// outlive it. PseudoDestructor takes them off the pages and deletes them.
void OVParticipantInputDlg::AddListEventHandlingThroughoutNotebook() {
  for (size_t i = 0; i < m_switcherMain->GetPanelCount(); ++i)
    if (wxWindow* page = m_switcherMain->GetPanel(int(i)))
      page->PushEventHandler(new OVOrderedListEditorEvtHandler(&m_adapter));
}

// The help text sits in a choice book whose pages are switched by code, so its chooser is hidden.
// Page 1 is the start, the one ShowOneResponsesPriorityHelpText uses for at most one response.
void OVParticipantInputDlg::HideResponsesPriorityHelpText() {
  for (OVPlugIn* plugIn : m_plugIns) {
    wxWindow* panel = plugIn->GetConfigPanelNoCreate();
    auto* book = panel ? Named<wxChoicebook>(panel, "book_for_helptext") : nullptr;
    if (!book) continue;
    if (auto* hidden = dynamic_cast<Tavrel::TavrelChoiceBookWithHiddenCtrl*>(book))
      hidden->ConcealChoiceControl();
    else if (book->GetChoiceCtrl())
      book->GetChoiceCtrl()->Hide();
    // ChangeSelection, unlike SetSelection, sends no page-change events.
    if (book->GetPageCount() > 1) book->ChangeSelection(1);
  }
}

void OVParticipantInputDlg::ShowOneResponsesPriorityHelpText(OVPlugIn* plugIn, bool moreThanOne) {
  wxWindow* panel = plugIn ? plugIn->GetConfigPanelNoCreate() : nullptr;
  auto* book = panel ? Named<wxChoicebook>(panel, "book_for_helptext") : nullptr;
  if (!book) return;
  if (book->GetChoiceCtrl() && book->GetChoiceCtrl()->IsShown()) book->GetChoiceCtrl()->Hide();
  // Two or more responses show page 0; none or one shows page 1. The test below leaves a book with
  // too few pages as it is.
  const size_t page = moreThanOne ? 0 : 1;
  if (page < book->GetPageCount()) book->SetSelection(page);
}

void OVParticipantInputDlg::OnSelectDevice(wxListEvent& event) {
  event.Skip();
  // Disconnects the previous page's list first. DoSelectDevice connects a new one just when the
  // page has one, so otherwise the editor would go on working on a list of another device.
  m_listWrapper.SetListCtrl(nullptr);
  const int row = int(event.GetIndex());
  if (row >= 0) DoSelectDevice(row, m_devices->IsChecked(row));
}

// Exactly one of the two switchers is visible: settings for a ticked device, the picture for an
// unticked one. The sizer is laid out again because the hidden one gives up its room.
void OVParticipantInputDlg::UpdatePanelsVisibilty(bool ticked) {
  m_switcherMain->Show(ticked);
  m_switcherBmp->Show(!ticked);
  if (wxSizer* sizer = m_switcherMain->GetContainingSizer()) sizer->Layout();
  GrowToFitContents();
  Layout();
}

void OVParticipantInputDlg::GrowToFitContents() {
  // A settings page may need more room than the picture it replaces; the dialog never shrinks
  // under the user's hands.
  if (!GetSizer()) return;
  const wxSize needed = GetSizer()->GetMinSize();
  SetMinClientSize(needed);
  wxSize size = GetClientSize();
  // Takes the larger value for each direction: a client area of 600 by 400 with a need of 500 by
  // 450 becomes 600 by 450.
  size.IncTo(needed);
  if (size != GetClientSize()) SetClientSize(size);
}

// Both switchers move to the row although one is hidden, so a later tick change merely swaps their
// visibility.
void OVParticipantInputDlg::DoSelectDevice(int row, bool ticked) {
  UpdatePanelsVisibilty(ticked);
  m_switcherMain->SetSelection(row);
  m_switcherBmp->SetSelection(row);
  // An unticked device shows its picture, so its settings page does not count as seen. For a
  // ticked one the mark matters: PseudoDestructor reads values just from tracked pages that were
  // displayed.
  if (auto* tracked = dynamic_cast<Tavrel::PanelWithVisibilityTracking*>(m_switcherMain->GetPanel(row)))
    if (ticked) tracked->ForceRegisteringVisibility();
  OVSimpleListView* list = GetResponsesListControl(row);
  if (!list) return;
  if (list->GetColumnCount() == 0) list->InitColumns();
  m_listWrapper.SetListCtrl(list);
  ResponsesFillList();
}

// A bad row is logged as an error, while a page without a list gives null silently. Callers that
// run often should check the row first, as OnUpdatePreviewButton does.
OVSimpleListView* OVParticipantInputDlg::GetResponsesListControl(int row) {
  if (row < 0 || row >= int(m_switcherMain->GetPanelCount())) {
    wxLogError("No such plugin index %d.", row);
    return nullptr;
  }
  wxWindow* page = m_switcherMain->GetPanel(row);
  if (!page) return nullptr;
  wxWindow* found = page->FindWindowByName("list", page);
  // The search by name can hit nothing or a control of another class; the resource id is then
  // tried.
  if (!dynamic_cast<OVSimpleListView*>(found)) found = page->FindWindow(XRCID("list"));
  return dynamic_cast<OVSimpleListView*>(found);
}

// Rebuilds the response list of the current page. Each row carries a raw pointer to its response,
// which the delete and move methods read back, so the list has to be filled again after responses
// are deleted.
void OVParticipantInputDlg::ResponsesFillList() {
  const int index = CurrentPage();
  OVPlugIn* plugIn = PlugInAt(index);
  OVSimpleListView* list = plugIn ? GetResponsesListControl(index) : nullptr;
  if (!list) return;
  list->Clear();
  if (list->GetColumnCount() == 0) list->InitColumns();
  const std::vector<OVElement*> responses = ResponsesOf(plugIn);
  for (OVElement* response : responses) list->AppendWithData(response->GetName(), response);
  ShowOneResponsesPriorityHelpText(plugIn, responses.size() > 1);
}

// Returns the input's responses in the order of the experiment's list. The pointers are not owned
// and go stale when a response is deleted. The plug-in must not be null.
std::vector<OVElement*> OVParticipantInputDlg::ResponsesOf(const OVPlugIn* plugIn) const {
  std::vector<OVElement*> found;
  const OVElementsList& responses = *m_pExperiment->GetElementsList(OVResponseType);
  for (unsigned i = 0; i < responses.Size(); ++i)
    if (static_cast<OVResponse*>(responses[i])->GetPlugInID() == plugIn->GetPlugInID()) found.push_back(responses[i]);
  return found;
}

// Serves to warn the user: the caller ignores the result and goes on ticking. It runs before the
// input is loaded, so the used ids do not yet include the new device.
bool OVParticipantInputDlg::CheckConflicts(int row) {
  OVPlugIn* plugIn = PlugInAt(row);
  if (!plugIn) return false;
  wxString reason;
  const std::vector<int32_t> used = m_pExperiment->GetUsedInputPlugInIDs();
  plugIn->DoesThisPluginConflictWithSome_LOADED_and_USED_Plugin(reason, std::vector<int>(used.begin(), used.end()));
  if (!reason.empty())
    ModalSheetWHyperlinkBox(
        wxGetTopLevelParent(this),
        wxString::Format(_("This input device may conflict with %s.  However, both can be used if they are each set "
                           "to only look for input when a correct response has been defined."),
                         reason),
        _("Click for additional information."), _("https://orvane.tavrel.org/support/string-and-single-key-inputs"),
        22439, "wxART_HELP");
  return false;
}

// Collects the defaults first and hands them to the experiment in one call. The callback owns the
// object it receives and deletes it after its data has been copied into the stored form.
void OVParticipantInputDlg::AddDefaultResponses(OVPlugIn* plugIn) {
  OrvaneSDK::OVSdkInputPlugin* input = InputOf(plugIn);
  if (!input) return;
  std::vector<std::pair<wxString, OVPlugInData>> defaults;
  input->CreateDefaultResponses([&](wxString name, OrvaneSDK::OVSdkBaseResponse* object) {
    // A temporary response, needed just to turn the SDK object into response data.
    OVResponse stored(m_pExperiment);
    StoreSdkResponseObject(stored, *object);
    defaults.emplace_back(name, stored.GetResponseData());
    delete object;
  });
  m_pExperiment->CreateDefaultResponses(plugIn->GetPlugInID(), defaults);
}

// Returns whether the new tick state stands; on false the click handler makes sure the tick goes
// back. A locked experiment refuses before anything has changed.
bool OVParticipantInputDlg::OnCheckedChanged(int row, bool ticked) {
  OVPlugIn* plugIn = PlugInAt(row);
  if (!plugIn || m_pExperiment->IsLocked()) return false;
  if (ticked) {
    CheckConflicts(row);
    if (!m_pExperiment->LoadInputPlugin(plugIn->GetPlugInID())) return false;
    // An input that already has responses in the experiment keeps them and gets no defaults on
    // top.
    if (ResponsesOf(plugIn).empty()) AddDefaultResponses(plugIn);
    ConfigurePage(plugIn, true);
  } else {
    // The input's responses go with it: the user is asked first, told what uses them.
    const std::vector<OVElement*> doomed = ResponsesOf(plugIn);
    OVDeletionMgr deletion(this, m_pExperiment, doomed);
    deletion.AskEvenIfUnused(wxString::Format(_("Unticking the input \"%s\""), plugIn->GetName()));
    // With no responses there is nothing to delete, and the deletion step is skipped. The input
    // itself is removed after the deletion went through, so a refusal there leaves it in the
    // experiment.
    const bool removable = doomed.empty() || deletion.HandleDeletion(OVDeletionMgr::Delete, true, false);
    if (!removable || !m_pExperiment->RemoveInputPluginFromExperiment(plugIn->GetPlugInID())) {
      // Puts the tick back here already; the click handler notices this and does not flip it a
      // second time.
      m_devices->Check(row, true);
      return false;
    }
  }
  AddListEventHandlingThroughoutNotebook();
  m_devices->SetSelection(row);
  DoSelectDevice(row, ticked);
  m_pExperiment->Modify(true);
  return true;
}

// The responses of the previous model are deleted before defaults for the new one are made. If the
// deletion is refused, the veto ends the change with responses and experiment untouched.
void OVParticipantInputDlg::OnModelChanged(OrvaneSDK::OVSdkModelChangeNotifyEvent& event) {
  OVPlugIn* plugIn = PlugInAt(m_devices ? m_devices->GetSelection() : -1);
  if (!plugIn) return;
  const std::vector<OVElement*> doomed = ResponsesOf(plugIn);
  if (!doomed.empty() &&
      !OVDeletionMgr(this, m_pExperiment, doomed).HandleDeletion(OVDeletionMgr::Delete, true, true)) {
    event.Veto();  // the plug-in stays on its previous model
    return;
  }
  AddDefaultResponses(plugIn);
  m_pExperiment->Modify(true);
  ResponsesFillList();
}

// An index of -1 asks for a new response. Returns whether the editor reported a change, which also
// marks the experiment as modified.
bool OVParticipantInputDlg::ResponsesEditItem(int index) {
  const int page = CurrentPage();
  OVPlugIn* plugIn = PlugInAt(page);
  OrvaneSDK::OVSdkInputPlugin* input = InputOf(plugIn);
  OVSimpleListView* list = input ? GetResponsesListControl(page) : nullptr;
  if (!list) return false;
  // The input's own layouts serve its response editor; the editor's come back afterwards.
  wxXmlResource* previous = wxXmlResource::Set(plugIn->GetResources() ? plugIn->GetResources() : wxXmlResource::Get());
  // The resource set is global to the program, so it must go back on every way out, exceptions
  // included. The destructor of this local object takes care of that.
  struct Restore {
    wxXmlResource* previous;
    ~Restore() { wxXmlResource::Set(previous); }
  } restore{previous};
  // Set before the editor opens, so that a response created there is assigned to this input.
  OVEditResponseDlg::SetPlugInIDForNewResponses(plugIn->GetPlugInID());
  const bool ok = FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditResponseDlg>(
      this, m_pExperiment, list, index == -1, false, input->GetPlugInID(), 0, input->GetEditResponseWindowHelper());
  if (ok) m_pExperiment->Modify(true);
  return ok;
}

void OVParticipantInputDlg::ResponsesDeleteItem(int index) {
  OVSimpleListView* list = GetResponsesListControl(CurrentPage());
  if (!list) return;
  // The selected row wins; the index passed in counts when nothing is selected.
  const int row = list->GetSelection() >= 0 ? list->GetSelection() : index;
  auto* response = reinterpret_cast<OVResponse*>(list->GetUserData(row));
  // The row's pointer is stale once the deletion has succeeded, so the list is refilled at once.
  // Otherwise the row is selected again.
  if (response && OVDeletionMgr(this, m_pExperiment, response).HandleDeletion(OVDeletionMgr::Delete, true, true)) {
    m_pExperiment->Modify(true);
    ResponsesFillList();
  } else {
    list->SetSelection(row);
  }
  m_devices->SetFocus();
}

// Swaps the selected response with its neighbour in the visible list. The experiment's list mixes
// the responses of several inputs, so the two may stand at positions 1 and 4 there; exchanging
// these two leaves those in between where they are. The visible rows are not touched here.
void OVParticipantInputDlg::DoMoveItem(int delta) {
  OVSimpleListView* list = GetResponsesListControl(CurrentPage());
  if (!list) return;
  const int row = list->GetSelection();
  // Refuses without a selection and at both ends: in a list of 3 rows, row 0 cannot go up and row
  // 2 cannot go down.
  if (row < 0 || row + delta < 0 || row + delta >= list->GetCount()) return;
  auto* a = reinterpret_cast<OVResponse*>(list->GetUserData(row));
  auto* b = reinterpret_cast<OVResponse*>(list->GetUserData(row + delta));
  OVElementsList* responses = m_pExperiment->GetElementsList(OVResponseType);
  const int ia = responses->GetElementIndex(a), ib = responses->GetElementIndex(b);
  if (ia < 0 || ib < 0) return;
  responses->ExchangeElements(unsigned(ia), unsigned(ib));
  m_pExperiment->Modify(true);
}

void OVParticipantInputDlg::OnUpdatePreviewButton(wxUpdateUIEvent& event) {
  const int page = CurrentPage();
  // The range is checked first because GetResponsesListControl logs an error for a bad row, and
  // update events arrive again and again.
  OVSimpleListView* list =
      page >= 0 && page < int(m_switcherMain->GetPanelCount()) ? GetResponsesListControl(page) : nullptr;
  event.Enable(list && list->GetCount() > 0);
}

// Draws the response areas in the presenter's own window, waits for a key or mouse button, and
// closes that window again. Both this dialog and a parent dialog are off the screen meanwhile.
void OVParticipantInputDlg::ResponsesPreview(wxCommandEvent&) {
  OrvaneSDK::OVPresenterBase* presenter = OrvaneSDK::OVPresenterBase::GetActivePresenter();
  if (!presenter) {
    wxLogError(_("There is no experiment window to preview the responses in: no presenter plug-in is loaded."));
    return;
  }
  // Hiding a modal dialog the toolkit's way would end its loop; these only leave the screen.
  Tavrel::RAII_TemporaryHidingForOpenModalDialog hideThis(this);
  // Declared after hideThis, so an early return also restores the parent first, since locals are
  // destroyed in reverse order.
  std::unique_ptr<Tavrel::RAII_TemporaryHidingForOpenModalDialog> hideParent;
  if (auto* parent = dynamic_cast<wxDialog*>(GetParent()))
    hideParent.reset(new Tavrel::RAII_TemporaryHidingForOpenModalDialog(parent));
  if (!presenter->Start([](bool, bool) {}, true, true)) {
    wxLogError(_("The experiment window could not be opened for the preview."));
    return;
  }
  for (const auto& area : OnScreenResponseRectangles(*m_pExperiment))
    presenter->DrawOneLabeledRectangle(area.first, *wxRED, area.second);
  // The drawn rectangles have to be brought to the screen before the wait begins.
  presenter->ForceUpdates();
  WaitForAnyKeyOrMouse(presenter);
  presenter->Terminate();
  // The parent comes back first, then this dialog in front of it.
  hideParent.reset();
}

// A null response, like a missing experiment, counts as unused.
bool OVParticipantInputDlg::IsResponseUsedInEvents(const OVResponse* response) const {
  return response && m_pExperiment && m_pExperiment->UseCountFromEventsForThisResponse(response->GetElementID()) != 0;
}

// Returns false and leaves the bitmap as it was when the file cannot be opened or read as an
// image.
bool OVParticipantInputDlg::GetMemoryBitmap(const wxString& path, wxBitmap& bitmap) {
  wxLogNull quiet;  // an unreadable picture is an answer here, not an error for the user
  wxFileSystem files;
  std::unique_ptr<wxFSFile> file(files.OpenFile(path, wxFS_READ | wxFS_SEEKABLE));
  // The stream belongs to the file object, which must therefore live until the image is loaded.
  // Opening it seekable lets the loader try several formats on the same data.
  wxInputStream* in = file ? file->GetStream() : nullptr;
  wxImage image;
  if (!in || !image.LoadFile(*in, wxBITMAP_TYPE_ANY) || !image.IsOk()) return false;
  bitmap = wxBitmap(image);
  return true;
}

// Compares the plug-in's present settings byte by byte with those captured in the constructor.
// Settings that cannot be captured now count as unchanged; a plug-in with no entry from the
// opening counts as changed.
bool OVParticipantInputDlg::SettingsChangedSinceOpening(OVPlugIn* plugIn) const {
  OVPlugInData now;
  if (!CapturePlugInSettings(plugIn->GetSdkBasePtr(), OVExperiment::kFormatVersion, now)) return false;
  const auto opened = m_opened.find(plugIn);
  // Unchanged settings stay as stored, also none: the input starts from what its page showed.
  return opened == m_opened.end() || opened->second.bytes != now.bytes;
}

bool OVParticipantInputDlg::AnyDeviceTicked() const {
  for (long i = 0; i < m_devices->GetItemCount(); ++i)
    if (m_devices->IsChecked(i)) return true;
  return false;
}

void OVParticipantInputDlg::WriteUsedInputsToConfig() const {
  const std::vector<int32_t> used = m_pExperiment->GetUsedInputPlugInIDs();
  OVPlugIn::WriteUsedPluginsToConfig(std::vector<int>(used.begin(), used.end()));
}

// The used inputs are written to the configuration even when closing is refused. An experiment
// without a ticked device keeps the dialog open, except a locked one, whose ticks the user cannot
// change. Skipping the event is what lets the dialog close.
void OVParticipantInputDlg::OnDone(wxCommandEvent& event) {
  WriteUsedInputsToConfig();
  if (AnyDeviceTicked() || m_pExperiment->IsLocked()) {
    event.Skip();
    return;
  }
  wxAlertBox(wxGetTopLevelParent(this), 16491, wxString(),
             _("Experiments must have at least one input device selected."), _("No participant input devices"), 0,
             wxString(), _("OK"), "wxART_HELP");
}

// The ports are worked out when the callback runs, not here, so inputs ticked later are taken into
// account. The callback holds a bare pointer, so the returned scope must end before the experiment
// does.
std::unique_ptr<OVPortsInUseScope> KeepSearchesOffPortsOf(OVExperiment* experiment) {
  return std::make_unique<OVPortsInUseScope>([experiment] {
    const auto plugIn = [](int id) -> OrvaneSDK::OVSdkBase* {
      OVPlugIn* p = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(id);
      return p ? p->GetSdkBasePtr() : nullptr;
    };
    return SerialPortsOfExperiment(*experiment, plugIn, plugIn);
  });
}

// Does the closing work once, from Destroy or from the destructor, whichever comes first. It needs
// the pages and the device list alive, since it reads control values and ticks.
void OVParticipantInputDlg::PseudoDestructor() {
  m_portsInUse.reset();
  if (m_closed) return;
  m_closed = true;
  if (m_clickHandler) {
    // Taken off the list before it is deleted; otherwise the list would keep a dangling entry in
    // its handler chain.
    m_devices->RemoveEventHandler(m_clickHandler);
    delete m_clickHandler;
    m_clickHandler = nullptr;
  }
  for (size_t i = 0; i < m_plugIns.size(); ++i) {
    OVPlugIn* plugIn = m_plugIns[i];
    wxWindow* panel = plugIn->GetConfigPanelNoCreate();
    // Every page carries list handlers, the stand-in pages of plug-ins without a panel too.
    Tavrel::GeneralAppHelpers::PopRemoveDeleteAllCustomEventHandlers(
        i < m_switcherMain->GetPanelCount() ? m_switcherMain->GetPanel(int(i)) : panel, false);
    // The page of an unticked device is passed over, so values left in it do not reach the plug-in
    // here.
    if (panel && m_devices->IsChecked(long(i))) {
      // A page nobody looked at holds no choice of the user's: its input keeps its settings.
      auto* tracked = dynamic_cast<Tavrel::PanelWithVisibilityTracking*>(panel);
      // A panel that cannot track its visibility counts as seen.
      const bool shown = !tracked || tracked->WasDisplayedVisiblyAtSomePoint();
      OrvaneSDK::OVSdkInputPlugin* input = InputOf(plugIn);
      if (shown && input && !m_pExperiment->IsLocked()) {
        // The three conditions below must keep their order: the window's values first go into the
        // plug-in, and then its settings are compared with those from the opening. Comparing first
        // would miss what the user has just entered.
        boost::shared_ptr<OrvaneSDK::Interface_ParticipantInputWindowHelper> logic =
            input->GetParticipantInputWindowHelper();
        // Kept with the experiment too: the next run applies the experiment's stored settings.
        if (logic && logic->ApplyWindowValuesToInputPlugin(*panel) && SettingsChangedSinceOpening(plugIn))
          KeepChangedPlugInSettings(*m_pExperiment, *input);
      }
      if (tracked) tracked->OnParentDialogClosing();
    }
    // Runs for plug-ins without a panel or a tick as well, and after the page's values have been
    // read.
    plugIn->OnCloseConfigDlg();
  }
}

void RegisterParticipantInputDialog() {
  ExperimentDialogs::RegisterAction(ID_PARTICIPANT_INPUT, [](wxWindow* parent, OVExperiment* experiment) {
    OVParticipantInputDlg::LaunchModalParticipantInputDlg(parent, experiment);
  });
}

}  // namespace Orvane
