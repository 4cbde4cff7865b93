/*
 * Supplies the editor parts for media events: a panel that chooses what happens once playing has
 * started, and a handler that fills a page's preview, file source and file name controls. The
 * panel carries the end action from the event to a two-row choice and back, remembering an action
 * the rows cannot express. The handler finds its controls by name or XRC id and passes over those
 * a page lacks.
 */
#include "OrvaneSDK/OVSdkTimeBasedPanel.h"

#include "OrvaneSDK/OVSdkEditorPage.h"
#include "OrvaneSDK/OVSdkEventInstance.h"

#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

namespace OrvaneSDK {

wxIMPLEMENT_DYNAMIC_CLASS(OVSdkTimeBasedObjPropPanelBase, wxPanel);

OVSdkTimeBasedObjPropPanelBase::OVSdkTimeBasedObjPropPanelBase() = default;

OVSdkTimeBasedObjPropPanelBase::OVSdkTimeBasedObjPropPanelBase(wxWindow* parent, wxWindowID id) { Create(parent, id); }

bool OVSdkTimeBasedObjPropPanelBase::Create(wxWindow* parent, wxWindowID id) {
  // The controls need an existing parent window, so they are built only after the base Create
  // succeeds. The default constructor leaves this call to its user.
  if (!wxPanel::Create(parent, id)) return false;
  BuildControls();
  return true;
}

void OVSdkTimeBasedObjPropPanelBase::BuildControls() {
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, _("When the event starts:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  // kWaitForEnd and kGoOn are used directly as row numbers, so the order of these two entries has
  // to match them.
  wxArrayString choices;
  choices.Add(_("Wait until it has finished playing"));
  choices.Add(_("Go on to the next event while it plays"));
  m_pEnd = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, choices);
  m_pEnd->SetName("ch_media_end_action");
  m_pEnd->SetSelection(kWaitForEnd);
  sizer->Add(m_pEnd, 1, wxEXPAND);
  SetSizer(sizer);
}

void OVSdkTimeBasedObjPropPanelBase::InitDlg(OVSdkBaseEditorPageHost* host, const wxString& context) {
  (void)context;
  m_pHost = host;
}

void OVSdkTimeBasedObjPropPanelBase::SetPageValues(OVSdkEventInstance& event) {
  const int action = event.GetMediaEndAction();
  // -1 means there is nothing special to preserve. Any other action is kept here and shown as "go
  // on", so that GetPageValues can hand it back unchanged.
  m_OtherEndAction = action == kWaitForEnd || action == kGoOn ? -1 : action;
  m_pEnd->SetSelection(action == kWaitForEnd ? kWaitForEnd : kGoOn);
}

void OVSdkTimeBasedObjPropPanelBase::GetPageValues(OVSdkEventInstance& event) {
  // Anything but the waiting row counts as "go on", even an empty selection.
  const int chosen = m_pEnd->GetSelection() == kWaitForEnd ? kWaitForEnd : kGoOn;
  // Other "go on" actions read from older files stay as they were unless the user chose to wait.
  event.SetMediaEndAction(chosen == kGoOn && m_OtherEndAction >= 0 ? m_OtherEndAction : chosen);
}

OVSdkVisualEditorPageEvtHandler::OVSdkVisualEditorPageEvtHandler(OVSdkBaseEditorPageHost* host) : m_pHost(host) {
  Bind(wxEVT_BUTTON, &OVSdkVisualEditorPageEvtHandler::OnPreviewButton, this, XRCID("ID_BT_PREVIEW"));
  RefreshThumbVisibility(true);
}

OVSdkVisualEditorPageEvtHandler::~OVSdkVisualEditorPageEvtHandler() = default;

// Skipping lets the event travel on to other handlers.
void OVSdkVisualEditorPageEvtHandler::OnPreview(wxCommandEvent& event) { event.Skip(); }

void OVSdkVisualEditorPageEvtHandler::RefreshThumbVisibility(bool show) {
  wxWindow* panel = m_pHost ? m_pHost->GetPanel() : nullptr;
  if (!panel) return;
  if (wxWindow* thumb = panel->FindWindow("bmp_thumbnail")) thumb->Show(show);
}

void OVSdkVisualEditorPageEvtHandler::FillFileOrListChooser(wxWindow* window) {
  // Looks by XRC id first, then by window name, so a control that carries only the name is found
  // too.
  wxWindow* found = window ? window->FindWindow(wxXmlResource::GetXRCID("ID_MN_USE_LIST_OR_FILE")) : nullptr;
  if (!found && window) found = window->FindWindow("ID_MN_USE_LIST_OR_FILE");
  auto* source = dynamic_cast<wxChoice*>(found);
  if (!source) return;
  // Clearing first keeps repeated calls from piling up duplicate rows.
  source->Clear();
  source->Append(_("The Same File Every Time"));
  source->Append(_("A File Chosen From the List:"));
  source->SetSelection(0);
}

namespace {
// A deep folder would otherwise widen the page or wrap under the rows below it: the line is
// shortened in its middle where it lacks room, and the whole text is in its tip.
void ShowPathPart(wxWindow* window, const wxString& text) {
  auto* label = dynamic_cast<wxStaticText*>(window);
  if (!label) return;
  label->SetLabel(text);
  label->SetToolTip(text);
  // A minimum of eight character widths lets the sizer make the label narrower than its text.
  label->SetMinSize(wxSize(label->GetCharWidth() * 8, -1));
}
}  // namespace

void OVSdkVisualEditorPageEvtHandler::FillFileInfo(wxWindow* window, const wxFileName& file) {
  if (!window) return;
  ShowPathPart(window->FindWindow("st_file_name"), file.GetFullName());
  // With no file name the folder line is emptied as well, even if the path holds a folder.
  ShowPathPart(window->FindWindow("st_file_folder"), file.GetFullName().empty() ? wxString() : file.GetPath());
}

}  // namespace OrvaneSDK
