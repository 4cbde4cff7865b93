/*
 * Builds the panel that shows an experiment as three lists side by side, blocks, trials and
 * events, above an information strip, and keeps track of which list has the focus. Create makes
 * the controls, then a coordinator over the three lists, then pushes a focus handler onto each
 * list. Focus events go from that handler to the coordinator and to UpdateListHeaderLabels, which
 * highlights one heading and records the active list. On the way out the handlers are popped
 * before the lists are deleted.
 */
#include "ExperimentCanvas.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/hyperlink.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "CoordinationForBTEWindow.h"
#include "OVListCtrlBTE.h"

namespace Orvane {
// These serve as the window names of the lists. The focus handler passes on a window's name, and
// the active list and its type are found by comparing against these strings, so a list given
// another name would never become active.
const char* const OV_BLOCKS_LIST = "blocks";
const char* const OV_TRIALS_LIST = "trials";
const char* const OV_EVENTS_LIST = "events";
}  // namespace Orvane

using namespace Orvane;

namespace {
enum {
  ID_BLOCKS_FRAME = 10109,
  ID_TRIALS_FRAME = 10127,
  ID_EVENTS_FRAME = 10159,
  ID_INFO_PANEL = 10170,
  ID_LOGO = 10196,
  ID_VERSION_TEXT = 10199,
  ID_STATUS_TEXT = 10200
};
using ControlIds = ExperimentCanvas;

// The product mark of the information panel, 84 x 79.
wxBitmap DrawInfoPanelLogo() {
  wxBitmap bmp(84, 79, 24);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(126, 156, 213)));
  dc.DrawRoundedRectangle(6, 4, 72, 71, 14);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawCircle(42, 40, 22);
  dc.SetBrush(wxBrush(wxColour(0, 0, 160)));
  dc.DrawCircle(42, 40, 12);
  // Detaches the bitmap from the drawing context, which must be done before the bitmap is used
  // elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bmp;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
wxBEGIN_EVENT_TABLE(BTEListHeading, wxStaticText) EVT_PAINT(BTEListHeading::OnPaint) wxEND_EVENT_TABLE()

    BTEListHeading::BTEListHeading(wxWindow* parent, int, const wxString& label, const wxPoint&, const wxSize&, long,
                                   const wxString&)
    : wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0) {
  SetForegroundColour(wxColour(0, 0, 160));
  // Room for the bold face, so the heading does not clip when it is highlighted.
  SetFont(GetFont().Bold());
  // Measured while the bold font is set, with 8 pixels to spare. The next line then goes back to
  // the plain face.
  SetMinSize(GetBestSize() + wxSize(8, 0));
  SetFont(GetFont().GetBaseFont());
}

// Changes only the state and the font. The caller asks for the repaint, as UpdateListHeaderLabels
// does with Refresh.
void BTEListHeading::SetHighlighted(bool on) {
  m_highlighted = on;
  // Native labels draw themselves, so the weight is also set on the control's font.
  wxFont font = GetFont();
  font.SetWeight(on ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  SetFont(font);
}

void BTEListHeading::OnPaint(wxPaintEvent&) {
  // A paint handler has to create a wxPaintDC even when it draws little; on some platforms the
  // region otherwise stays invalid and paint events keep coming.
  wxPaintDC dc(this);
  // Filled with the parent's colour so that the heading blends into the canvas behind it.
  const wxColour bg = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
  dc.SetBackground(wxBrush(bg));
  dc.Clear();
  wxFont font(wxNORMAL_FONT->GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
              m_highlighted ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, wxString(), wxFONTENCODING_DEFAULT);
  dc.SetFont(font);
  dc.SetTextForeground(GetForegroundColour());  // fitted to the theme
  dc.SetBackgroundMode(wxTRANSPARENT);
  dc.DrawText(GetLabel(), 0, 0);
}

// ---------------------------------------------------------------------------------------------
wxIMPLEMENT_DYNAMIC_CLASS(ExperimentCanvas, wxPanel);

const wxColour ExperimentCanvas::kBackground(247, 243, 233);
const wxColour ExperimentCanvas::kInfoBackground(255, 255, 255);
const wxColour ExperimentCanvas::kInfoText(64, 64, 92);

// Gives the plain pointers a known value before Create runs, so the lookups by type return null
// rather than garbage while the controls do not exist.
void ExperimentCanvas::Init() {
  m_topSizer = nullptr;
  m_blocksHeading = m_trialsHeading = m_eventsHeading = nullptr;
  m_blocksList = nullptr;
  m_trialsList = m_eventsList = nullptr;
  m_versionText = m_statusText = nullptr;
  m_changeLogLink = nullptr;
  m_feedbackButton = nullptr;
  m_infoPanel = nullptr;
  m_activeList = nullptr;
  m_view = nullptr;
  m_experiment = nullptr;
  m_handlersPopped = false;
}

// The view and the experiment are stored before Create because CreateControls dereferences the
// experiment and passes the view to two of the lists.
ExperimentCanvas::ExperimentCanvas(wxWindow* parent, OVExperimentView* view, OVExperiment& experiment, int id,
                                   const wxPoint& pos, const wxSize& size, long style) {
  Init();
  m_view = view;
  m_experiment = &experiment;
  Create(parent, id, pos, size, style);
}

// The focus handlers must come off first, since a wxWidgets window may not be destroyed with
// handlers still pushed on it. Deleting a list also removes it from its parent, so the later
// destruction of the child windows does not delete it again.
ExperimentCanvas::~ExperimentCanvas() {
  DestroyTheCoordinatorOfFocus();
  delete m_blocksList;
  m_blocksList = nullptr;
  delete m_trialsList;
  m_trialsList = nullptr;
  delete m_eventsList;
  m_eventsList = nullptr;
  m_coordinator.reset();
}

bool ExperimentCanvas::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
  wxPanel::Create(parent, id, pos, size, style);
  CreateControls();
  if (m_topSizer) m_topSizer->SetSizeHints(this);
  Centre(wxBOTH);
  m_activeList = nullptr;
  SetBackgroundColour(kBackground);

  // Needs all three lists, so it can only be made after CreateControls.
  m_coordinator.reset(new CoordinationForBTEWindow(parent, m_blocksList, m_trialsList, m_eventsList));
  // One handler is created for each list and is freed by DestroyTheCoordinatorOfFocus. The casts
  // are needed because the braced list must have a single element type and two of the lists are of
  // a derived class.
  for (OVListCtrlBTE* list :
       {m_blocksList, static_cast<OVListCtrlBTE*>(m_trialsList), static_cast<OVListCtrlBTE*>(m_eventsList)})
    list->PushEventHandler(new ExperimentCanvasFocusHandler(this, m_coordinator));
  for (OVListCtrlBTE* list :
       {m_blocksList, static_cast<OVListCtrlBTE*>(m_trialsList), static_cast<OVListCtrlBTE*>(m_eventsList)})
    list->SetCoordinatorOfBTE(m_coordinator);
  UpdateAll();
  Layout();
  return true;
}

void ExperimentCanvas::CreateControls() {
  m_topSizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(m_topSizer);
  SetBackgroundColour(kBackground);

  auto* listsRow = new wxBoxSizer(wxHORIZONTAL);
  m_topSizer->Add(listsRow, 1, wxEXPAND);

  OVExperiment& experiment = *m_experiment;
  // Adds one column, a heading above an empty frame panel, and returns the frame for the list to
  // be placed in. The heading comes back through the reference, which fills the matching member.
  // Every column has proportion 1, so the three share the width equally.
  auto addColumn = [&](const wxString& label, int frameId, BTEListHeading*& heading) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    listsRow->Add(column, 1, wxEXPAND);
    heading = new BTEListHeading(this, wxID_ANY, label);
    column->Add(heading, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    auto* frame = new wxPanel(this, frameId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    frame->SetBackgroundColour(kBackground);
    frame->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    column->Add(frame, 1, wxEXPAND | wxALL, 2);
    return frame;
  };

  // The columns have to be made in this order: the trials list is constructed with the blocks list
  // and the events list with the trials list, so each pointer must be set before the next column
  // uses it.
  wxPanel* blocksFrame = addColumn(_("Blocks"), ID_BLOCKS_FRAME, m_blocksHeading);
  m_blocksList = new OVListCtrlBTE(blocksFrame, experiment, OVBlockType, wxLC_VIRTUAL);
  m_blocksList->SetName(OV_BLOCKS_LIST);
  blocksFrame->GetSizer()->Add(m_blocksList, 1, wxEXPAND | wxALL, 2);

  wxPanel* trialsFrame = addColumn(_("Trials"), ID_TRIALS_FRAME, m_trialsHeading);
  m_trialsList = new OVListCtrlBTECheckable(trialsFrame, m_view, m_blocksList, OVTrialType, OVBlockType, wxLC_VIRTUAL);
  m_trialsList->SetName(OV_TRIALS_LIST);
  trialsFrame->GetSizer()->Add(m_trialsList, 1, wxEXPAND | wxALL, 2);

  wxPanel* eventsFrame = addColumn(_("Events"), ID_EVENTS_FRAME, m_eventsHeading);
  m_eventsList = new OVListCtrlBTECheckable(eventsFrame, m_view, m_trialsList, OVEventType, OVTrialType, wxLC_VIRTUAL);
  m_eventsList->SetName(OV_EVENTS_LIST);
  eventsFrame->GetSizer()->Add(m_eventsList, 1, wxEXPAND | wxALL, 2);

  auto* infoRow = new wxBoxSizer(wxHORIZONTAL);
  // Proportion 0 keeps the strip at its own height, while the row of lists takes the rest.
  m_topSizer->Add(infoRow, 0, wxEXPAND);
  m_infoPanel = new wxPanel(this, ID_INFO_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_infoPanel->SetBackgroundColour(kInfoBackground);
  infoRow->Add(m_infoPanel, 1, wxEXPAND);

  auto* infoSizer = new wxBoxSizer(wxHORIZONTAL);
  m_infoPanel->SetSizer(infoSizer);
  // Despite the file name nothing is read from disk: GetBitmapResource draws this image in memory.
  infoSizer->Add(
      new wxStaticBitmap(m_infoPanel, ID_LOGO, GetBitmapResource("image.png"), wxDefaultPosition, wxSize(84, 79)), 0,
      wxALL, 5);
  auto* texts = new wxBoxSizer(wxVERTICAL);
  infoSizer->Add(texts, 1, wxTOP, 5);
  m_versionText = new wxStaticText(m_infoPanel, ID_VERSION_TEXT, _("insert Orvane version here"));
  m_versionText->SetForegroundColour(kInfoText);
  texts->Add(m_versionText, 0, wxALL, 2);
  m_statusText = new wxStaticText(m_infoPanel, ID_STATUS_TEXT, _("(default text)"));
  m_statusText->SetForegroundColour(kInfoText);
  texts->Add(m_statusText, 0, wxALL, 2);
  m_changeLogLink = new wxHyperlinkCtrl(m_infoPanel, ControlIds::ID_CHANGELOG_LINK, _("(click for more info)"),
                                        wxString(), wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE);
  texts->Add(m_changeLogLink, 0, wxALL, 2);
  // The proportion of 5 lets this space take most of the spare width, which pushes the button
  // towards the right edge.
  infoSizer->Add(5, 5, 5);
  m_feedbackButton = new wxButton(m_infoPanel, ControlIds::ID_FEEDBACK_BUTTON, _("Send Us Feedback"));
  m_feedbackButton->SetToolTip(_("Takes you to Tavrel' web site for sending feedback and suggestions"));
  infoSizer->Add(m_feedbackButton, 0, wxALIGN_BOTTOM | wxTOP, 2);
  infoSizer->Add(30, 5, 0);
  // The stretching space would otherwise make the panel ask for several times the texts'
  // width; the window's width is set by the lists.
  m_infoPanel->SetMinSize(wxSize(0, -1));
}

// Returns null for an unknown type and also before the controls are built, so callers test the
// result.
OVListCtrlBTE* ExperimentCanvas::GetListOfType(int type) const {
  switch (type) {
    case OVBlockType:
      return m_blocksList;
    case OVTrialType:
      return m_trialsList;
    case OVEventType:
      return m_eventsList;
    default:
      return nullptr;
  }
}

BTEListHeading* ExperimentCanvas::GetHeading(int type) const {
  switch (type) {
    case OVBlockType:
      return m_blocksHeading;
    case OVTrialType:
      return m_trialsHeading;
    case OVEventType:
      return m_eventsHeading;
    default:
      return nullptr;
  }
}

void ExperimentCanvas::UpdateAll() {
  for (int type : {OVBlockType, OVTrialType, OVEventType})
    if (OVListCtrlBTE* list = GetListOfType(type)) list->UpdateListBox(OVListCtrlBTE::UPDATE_ALL_ITEMS, -1);
}

// Works in two passes: all lists are marked for repainting first, then Update paints each at once
// instead of waiting for the event loop.
void ExperimentCanvas::ForceRepaint() {
  for (int type : {OVBlockType, OVTrialType, OVEventType})
    if (OVListCtrlBTE* list = GetListOfType(type)) list->Refresh(true);
  for (int type : {OVBlockType, OVTrialType, OVEventType})
    if (OVListCtrlBTE* list = GetListOfType(type)) list->Update();
}

// First clears all three headings and the active list, then sets at most one of each. An empty or
// unknown name therefore leaves nothing highlighted, which is how OnKillFocus uses it.
void ExperimentCanvas::UpdateListHeaderLabels(const wxString& listName) {
  for (int type : {OVBlockType, OVTrialType, OVEventType})
    if (BTEListHeading* h = GetHeading(type)) {
      h->SetHighlighted(false);
      h->Refresh(false);
    }
  m_activeList = nullptr;
  // Marks that no name matched, which relies on the three type constants not being negative.
  int type = -1;
  if (listName == OV_BLOCKS_LIST)
    type = OVBlockType;
  else if (listName == OV_TRIALS_LIST)
    type = OVTrialType;
  else if (listName == OV_EVENTS_LIST)
    type = OVEventType;
  if (type < 0) return;
  m_activeList = GetListOfType(type);
  if (BTEListHeading* h = GetHeading(type)) {
    h->SetHighlighted(true);
    h->Refresh(false);
  }
}

// Finds the type from the active list's window name. The result is -999 when no list is active,
// which is also the case after a list has lost the focus, so callers must handle it.
int ExperimentCanvas::GetActiveListType() const {
  if (!m_activeList) return -999;
  const wxString name = m_activeList->GetName();
  if (name == OV_BLOCKS_LIST) return OVBlockType;
  if (name == OV_TRIALS_LIST) return OVTrialType;
  if (name == OV_EVENTS_LIST) return OVEventType;
  return -999;
}

// May be called early and is called again by the destructor; m_handlersPopped makes the second
// call harmless. PopEventHandler(true) also deletes the handler. It takes only the topmost one, so
// a handler pushed onto a list later must be removed before this runs.
void ExperimentCanvas::DestroyTheCoordinatorOfFocus() {
  m_coordinator.reset();
  if (m_handlersPopped) return;
  m_handlersPopped = true;
  for (OVListCtrlBTE* list :
       {m_blocksList, static_cast<OVListCtrlBTE*>(m_trialsList), static_cast<OVListCtrlBTE*>(m_eventsList)})
    if (list && list->GetEventHandler() != list) list->PopEventHandler(true);
}

// Knows a single name; any other gives wxNullBitmap, so a caller using a new name has to check the
// result or add a case here.
wxBitmap ExperimentCanvas::GetBitmapResource(const wxString& name) {
  if (name == "image.png") return DrawInfoPanelLogo();
  return wxNullBitmap;
}

wxIcon ExperimentCanvas::GetIconResource(const wxString&) { return wxNullIcon; }

// ---------------------------------------------------------------------------------------------
wxBEGIN_EVENT_TABLE(ExperimentCanvasFocusHandler, wxEvtHandler) EVT_SET_FOCUS(ExperimentCanvasFocusHandler::OnSetFocus)
    EVT_KILL_FOCUS(ExperimentCanvasFocusHandler::OnKillFocus) EVT_IDLE(ExperimentCanvasFocusHandler::OnIdle)
        wxEND_EVENT_TABLE()

            void ExperimentCanvasFocusHandler::OnSetFocus(wxFocusEvent& event) {
  auto* list = dynamic_cast<OVListCtrlBTE*>(event.GetEventObject());
  // The handler holds only a weak reference, so it does not keep the coordinator alive. Once the
  // coordinator is gone, lock returns null and just the headings are updated.
  if (auto c = m_coordinator.lock()) c->OnFocusChange(list, event);
  if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
    m_canvas->UpdateListHeaderLabels(window->GetName());
  // Focus events have to be skipped so that the native control still does its own focus handling.
  event.Skip();
}

void ExperimentCanvasFocusHandler::OnKillFocus(wxFocusEvent& event) {
  auto* list = dynamic_cast<OVListCtrlBTE*>(event.GetEventObject());
  if (auto c = m_coordinator.lock()) c->OnFocusChange(list, event);
  // An empty name clears the highlight and the active list. When the focus moves from blocks to
  // trials, this clears the blocks heading and OnSetFocus for the trials list then highlights its
  // own.
  m_canvas->UpdateListHeaderLabels(wxString());
  event.Skip();
}

void ExperimentCanvasFocusHandler::OnIdle(wxIdleEvent& event) { event.Skip(); }
