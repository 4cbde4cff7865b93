/*
 * Lets the user edit the text of a self-paced reading event and how its segments are shown.
 * EventPagePanelSPRnRSVP builds the controls, SPREditorPage moves text between them and the event,
 * and SPREditorPageEvtHandler, pushed onto the panel, answers its buttons and text events. The
 * page reaches the panel through the host each time and copes with there being none. SetupPage
 * must run before values are transferred, and CleanUpPage takes the handler off again. The
 * Settings button opens SPRTextSettings, which adds a tab built from a layout embedded here as a
 * string.
 */
#include "SPREditorPage.h"

#include "GetBitmapRsrc.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/fs_mem.h>
#include <wx/stattext.h>
#include <wx/textfile.h>

#include <set>

// ------------------------------------------------------------------ panel

void EventPagePanelSPRnRSVP::Init() {
  // The pointers stay null until CreateControls makes the controls; the parent windows own them,
  // not these members.
  m_pTextSource = nullptr;
  m_pListChoice = nullptr;
  m_pEditList = nullptr;
  m_pCreateList = nullptr;
  m_pTextCtrl = nullptr;
  m_pSettings = nullptr;
  m_pPreview = nullptr;
  m_pShowGrid = nullptr;
}

bool EventPagePanelSPRnRSVP::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                    long style) {
  wxPanel::Create(parent, id, pos, size, style);
  // The sizer is made in here, so the size hints can be taken only afterwards.
  CreateControls();
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Centre();
  return true;
}

void EventPagePanelSPRnRSVP::CreateControls() {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  SetSizer(outer);
  // The controls are children of this inner panel, not of the page panel itself; the outer sizer
  // only stretches it to fill the page.
  auto* inner = new wxPanel(this, ID_INNER, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  outer->Add(inner, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  inner->SetSizer(column);

  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->AddGrowableCol(1);
  column->Add(grid, 0, wxEXPAND | wxALL, 5);
  grid->Add(new wxStaticText(inner, wxID_STATIC, _("Use Text:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* sourceRow = new wxBoxSizer(wxHORIZONTAL);
  grid->Add(sourceRow, 1, wxEXPAND);
  m_pTextSource = new wxChoice(inner, ID_TEXT_SOURCE);
  sourceRow->Add(m_pTextSource, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_pListChoice = new wxChoice(inner, ID_LIST);
  sourceRow->Add(m_pListChoice, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_pEditList = new wxBitmapButton(inner, ID_EDIT_LIST, GetBitmapResource(wxT("icon_lb_edit_std.png")),
                                   wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  m_pEditList->SetBitmapDisabled(GetBitmapResource(wxT("icon_lb_edit_disabled.png")));
  sourceRow->Add(m_pEditList, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_pCreateList = new wxButton(inner, ID_CREATE_LIST, _("Create List..."));
  sourceRow->Add(m_pCreateList, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  sourceRow->Add(30, 1);
  // Kept for code that finds it, but not shown: the editor names the type above the page, and a
  // second "Event Type:" with nothing beside it only puzzles.
  auto* eventType = new wxStaticText(inner, ID_EVENT_TYPE, _("Event Type:"));
  eventType->Hide();
  sourceRow->Add(eventType, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  column->Add(new wxStaticText(
                  inner, wxID_STATIC,
                  _("Enter the segments of text to display separated\nby a break, e.g. \"Word 1\\word 2\\word 3\"")),
              0, wxALL, 5);
  m_pTextCtrl = new OrvaneSDK::OVSdkTextCtrlWithVars(inner, ID_TEXT, wxEmptyString, wxDefaultPosition, wxSize(-1, 150),
                                                     wxTE_MULTILINE | wxTE_RICH2);
  // The only row with a proportion above 0, so the text box takes up the extra height when the
  // page grows.
  column->Add(m_pTextCtrl, 1, wxEXPAND | wxALL, 5);
  column->Add(new wxButton(inner, ID_IMPORT, _("Import From File...")), 0, wxALIGN_RIGHT | wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  column->Add(buttons, 0, wxEXPAND | wxALL, 5);
  buttons->Add(new wxButton(inner, ID_FONT, _("Font...")), 0, wxALL, 5);
  m_pSettings = new wxButton(inner, ID_SETTINGS, _("Settings..."));
  buttons->Add(m_pSettings, 0, wxALL, 5);
  m_pPreview = new wxButton(inner, ID_PREVIEW, _("Preview"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            wxT("ID_BT_PREVIEW"));
  buttons->Add(m_pPreview, 0, wxALL, 5);
  m_pShowGrid = new wxCheckBox(inner, ID_SHOW_GRID, _("Show grid"));
  m_pShowGrid->SetValue(false);
  buttons->Add(m_pShowGrid, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

wxBitmap EventPagePanelSPRnRSVP::GetBitmapResource(const wxString& name) { return Orvane::GetBitmapRsrc(name); }
wxIcon EventPagePanelSPRnRSVP::GetIconResource(const wxString&) { return wxNullIcon; }

namespace OrvaneSDK {

// ------------------------------------------------------------------ page

SPREditorPage::~SPREditorPage() { CleanUpPage(); }

// Null when there is no host or its panel is of another type, so callers test the result before
// use.
EventPagePanelSPRnRSVP* SPREditorPage::Panel() const {
  return m_pHost ? dynamic_cast<EventPagePanelSPRnRSVP*>(m_pHost->GetPanel()) : nullptr;
}

// Connects the page to a panel that already exists. The text control has to be fetched before
// UpdateTextPage, which does nothing to the controls without it.
void SPREditorPage::SetupPage(PageData data) {
  EventPagePanelSPRnRSVP* panel = Panel();
  if (!panel) return;
  panel->m_pTextSource->Clear();
  panel->m_pTextSource->Append(_("Text That I Enter Below"));
  panel->m_pTextSource->Append(_("Text Chosen From the List:"));
  // The handler gets the event to work on from SetPageValues, which runs each time another event
  // is shown.
  m_pHandler = new SPREditorPageEvtHandler(this, nullptr, data.m_pResources, m_pHost, data.m_pSettingsForm);
  panel->PushEventHandler(m_pHandler);
  m_pTextCtrl = panel->GetTextCtrl();
  UpdateTextPage(dynamic_cast<SPREventObject*>(data.m_pEvent));
  m_pTextCtrl->SetVarValueProvider(m_pHost->GetVarValueProvider(true));
}

void SPREditorPage::SetPageValues(PageData data) {
  auto* event = dynamic_cast<SPREventObject*>(data.m_pEvent);
  if (m_pHandler) m_pHandler->SetEvent(event);
  UpdateTextPage(event);
  if (!m_pTextCtrl || !event) return;
  // ChangeValue, unlike SetValue, sends no text event, so loading an event does not look like
  // typing.
  m_pTextCtrl->ChangeValue(event->GetText());
  m_pTextCtrl->AdjustTextAppearanceOnControl(event);
}

// An event of another type is left untouched, and the result is still true.
bool SPREditorPage::GetPageValues(OVSdkEventInstance& event) {
  if (auto* spr = dynamic_cast<SPREventObject*>(&event); spr && m_pTextCtrl) spr->SetText(m_pTextCtrl->GetValue());
  return true;
}

void SPREditorPage::CleanUpPage() {
  if (m_pHandler) {
    // The panel must let go of the handler before it is deleted, or its next event would go to
    // freed memory. Clearing the pointer makes a second call, such as the one from the destructor,
    // do nothing.
    if (EventPagePanelSPRnRSVP* panel = Panel()) panel->RemoveEventHandler(m_pHandler);
    delete m_pHandler;
    m_pHandler = nullptr;
  }
  m_pTextCtrl = nullptr;
}

bool SPREditorPage::UpdatePageControls(OVSdkEventInstance&, int, bool fromList) {
  EventPagePanelSPRnRSVP* panel = Panel();
  if (!panel || !m_pTextCtrl) return false;
  // Equal values mean the control is in the wrong state: enabled although the text comes from a
  // list, or disabled although it is typed here. Otherwise nothing is switched.
  if (m_pTextCtrl->IsEnabled() == fromList) {
    m_pTextCtrl->Enable(!fromList);
    m_pTextCtrl->SetEditable(!fromList);
  }
  // Typed text can be previewed, while text from a list can be previewed only when the host allows
  // it.
  panel->m_pPreview->Enable(!fromList || m_pHost->AreListPreviewsAllowed());
  panel->Layout();
  return false;
}

bool SPREditorPage::UpdateTextPage(SPREventObject* event) {
  EventPagePanelSPRnRSVP* panel = Panel();
  // The text goes in before the test below, so Preview is enabled according to the new text and
  // not the old. A null event leaves the text alone and makes the result false.
  if (event && m_pTextCtrl) m_pTextCtrl->ChangeValue(event->GetText());
  if (panel && m_pTextCtrl) {
    panel->m_pPreview->Enable(!m_pTextCtrl->IsEmpty());
    panel->m_pSettings->Enable(true);
  }
  return event != nullptr;
}

// Lends the host the panel's controls for choosing between typed text and a list. The panel
// remains their owner, so the pointers are good only as long as it lives.
boost::shared_ptr<EventEditorPanelInfo> SPREditorPage::GetEventEditorPanelInfo() const {
  boost::shared_ptr<EventEditorPanelInfo> info(new EventEditorPanelInfo());
  if (EventPagePanelSPRnRSVP* panel = Panel()) {
    info->m_pChooser = panel->m_pTextSource;
    info->m_pListMenu = panel->m_pListChoice;
    info->m_pEditListButton = panel->m_pEditList;
    info->m_pCreateListButton = panel->m_pCreateList;
    info->m_pShowGridCheckBox = panel->m_pShowGrid;
  }
  return info;
}

// ------------------------------------------------------------------ handler

wxBEGIN_EVENT_TABLE(SPREditorPageEvtHandler, wxEvtHandler)
    EVT_BUTTON(EventPagePanelSPRnRSVP::ID_IMPORT, SPREditorPageEvtHandler::OnImportFromFile)
        EVT_BUTTON(EventPagePanelSPRnRSVP::ID_SETTINGS, SPREditorPageEvtHandler::OnVisualSettings)
            EVT_BUTTON(EventPagePanelSPRnRSVP::ID_PREVIEW, SPREditorPageEvtHandler::OnPreview)
                EVT_BUTTON(EventPagePanelSPRnRSVP::ID_FONT, SPREditorPageEvtHandler::OnFont)
                    EVT_TEXT(EventPagePanelSPRnRSVP::ID_TEXT, SPREditorPageEvtHandler::OnEditText)
                        EVT_MENU(wxID_PASTE, SPREditorPageEvtHandler::OnEditText)
                            EVT_TEXT_ENTER(EventPagePanelSPRnRSVP::ID_TEXT, SPREditorPageEvtHandler::OnEditText)
                                wxEND_EVENT_TABLE()

                                    OVSdkTextCtrlWithVars* SPREditorPageEvtHandler::Text() const {
  // Asked for through the page on each call instead of being stored, so it follows the page's
  // current panel.
  EventPagePanelSPRnRSVP* panel = m_pPage ? m_pPage->Panel() : nullptr;
  return panel ? panel->GetTextCtrl() : nullptr;
}

void SPREditorPageEvtHandler::OnImportFromFile(wxCommandEvent&) {
  wxFileDialog dlg(m_pHost ? m_pHost->GetPanel() : nullptr, _("Choose a plain text file"), wxEmptyString, wxEmptyString,
                   _("Text Files|*.txt|All Files|*||"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dlg.ShowModal() == wxID_OK) ImportTextFile(dlg.GetPath());
}

void SPREditorPageEvtHandler::ImportTextFile(const wxString& path) {
  wxTextFile file;
  bool opened;
  {
    // Suppresses wxWidgets' own error report, and only within this block, so that the messages
    // below still appear.
    wxLogNull quiet;           // the message below says it once
    opened = file.Open(path);  // the encoding is detected from the file
  }
  if (!opened) {
    wxLogMessage(_("An error occurred attempting to open the file."));
    return;
  }
  wxString text;
  // Empty lines after the first are dropped, so "a", "", "b" becomes "a\nb". An empty first line
  // still leaves a line break ahead of the next text, and a file of nothing but empty lines ends
  // in the message below.
  if (file.GetLineCount() > 0) text = file.GetFirstLine();
  for (size_t i = 1; i < file.GetLineCount(); ++i)
    if (!file[i].empty()) text << wxT("\n") << file[i];
  if (text.empty()) {
    wxLogMessage(_("This does not appear to be a text file."));
    return;
  }
  OVSdkTextCtrlWithVars* ctrl = Text();
  if (!ctrl) return;
  // WriteText inserts at the cursor and keeps the text already there. That is why the event is
  // given the control's whole content afterwards and not just the imported text.
  ctrl->WriteText(text);
  if (m_pEvent) {
    m_pEvent->SetText(ctrl->GetValue());
    // Puts the same text back into the control and enables Preview if it was disabled for lack of
    // text.
    m_pPage->UpdateTextPage(m_pEvent);
  }
}

void SPREditorPageEvtHandler::OnVisualSettings(wxCommandEvent&) {
  if (!m_pEvent) return;
  auto* dlg = new SPRTextSettings(m_pForm, m_pHost, m_pEvent, m_pResource);
  dlg->ShowModal();
  // Done however the dialog ended, so the text box shows whatever appearance the event now has.
  // The dialog was made on the heap and is ended with Destroy, as wxWidgets asks for top-level
  // windows.
  if (OVSdkTextCtrlWithVars* ctrl = Text()) ctrl->AdjustTextAppearanceOnControl(m_pEvent);
  dlg->Destroy();
}

void SPREditorPageEvtHandler::OnPreview(wxCommandEvent&) {
  OVSdkTextCtrlWithVars* ctrl = Text();
  // Typing does not reach the event by itself, so without this the preview would show the text as
  // last stored.
  if (m_pEvent && ctrl) m_pEvent->SetText(ctrl->GetValue());
  if (m_pHost) m_pHost->ProcessPreviewEvent(false);
}

void SPREditorPageEvtHandler::OnFont(wxCommandEvent&) {
  if (!m_pEvent) return;
  // The text box is restyled only when the font dialog reports a change.
  if (OVSdkBaseEditorPage::ShowFontDialogAndSetFontOntoEvent(m_pEvent, m_pHost ? m_pHost->GetPanel() : nullptr))
    if (OVSdkTextCtrlWithVars* ctrl = Text()) ctrl->AdjustTextAppearanceOnControl(m_pEvent);
}

void SPREditorPageEvtHandler::OnEditText(wxCommandEvent& event) {
  // Restyling is left out for ordinary typing and done for paste and Enter, which arrive as other
  // event types.
  if (m_pEvent && event.GetEventType() != wxEVT_TEXT)
    if (OVSdkTextCtrlWithVars* ctrl = Text()) ctrl->AdjustTextAppearanceOnControl(m_pEvent);
  // Passes the event on, so handlers further along still see it.
  event.Skip();
}

// ------------------------------------------------------------------ settings

namespace {
// The object names must match those SPRSettingsPanel looks up. The order of the two drawing items
// matters too: the panel uses the draw method as the index, and reads item 0 back as cumulative.
const char* const kSprSettingsLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="spr_settings">
    <style>wxTAB_TRAVERSAL</style>
    <object class="wxFlexGridSizer">
      <cols>2</cols><vgap>8</vgap><hgap>8</hgap>
      <object class="sizeritem"><flag>wxALIGN_CENTER_VERTICAL|wxLEFT|wxTOP</flag><border>12</border>
        <object class="wxStaticText" name="wxID_STATIC"><label>How segments are drawn:</label></object>
      </object>
      <object class="sizeritem"><flag>wxTOP|wxRIGHT</flag><border>12</border>
        <object class="wxChoice" name="ID_SPR_CUMULATIVE">
          <content><item>Cumulative: read words stay on screen</item><item>Non-cumulative: read words turn back into placeholders</item></content>
          <selection>1</selection>
        </object>
      </object>
      <object class="sizeritem"><flag>wxALIGN_CENTER_VERTICAL|wxLEFT</flag><border>12</border>
        <object class="wxStaticText" name="wxID_STATIC"><label>Placeholder character:</label></object>
      </object>
      <object class="sizeritem"><flag>wxRIGHT</flag><border>12</border>
        <object class="wxTextCtrl" name="ID_SPR_PREVIEW_CHAR"><size>60,-1</size></object>
      </object>
      <object class="sizeritem"><flag>wxALIGN_CENTER_VERTICAL|wxLEFT</flag><border>12</border>
        <object class="wxStaticText" name="wxID_STATIC"><label>Segment delimiters:</label></object>
      </object>
      <object class="sizeritem"><flag>wxRIGHT</flag><border>12</border>
        <object class="wxTextCtrl" name="ID_SPR_BLOCK_DELIMS"><size>60,-1</size></object>
      </object>
      <object class="spacer"><size>1,1</size></object>
      <object class="sizeritem"><flag>wxRIGHT|wxBOTTOM</flag><border>12</border>
        <object class="wxCheckBox" name="ID_SPR_DELIM_SPACE"><label>Show each delimiter as a space</label></object>
      </object>
    </object>
  </object>
</resource>)";
}  // namespace

// Loads the layout at most once into each resource object and returns the object to use, which is
// the global one when none is given. The set remembers objects by address.
wxXmlResource* SPRSettingsPanel::EnsureLayout(wxXmlResource* resource) {
  static std::set<wxXmlResource*> done;
  wxXmlResource* res = resource ? resource : wxXmlResource::Get();
  if (done.insert(res).second) {
    res->InitAllHandlers();
    // The layout travels inside the plug-in and reaches the resources through memory files.
    // A handler of the host's is used where there is one: one made here would be deleted by the
    // toolkit at exit, after the plug-in and its code are gone.
    static bool fs = false;
    // The memory file belongs to the whole process, while the layout is loaded per resource
    // object. Adding the same name a second time would be reported as an error, hence the separate
    // flag.
    if (!fs) {
      if (!wxFileSystem::HasHandlerForPath(wxT("memory:ev-PacedText-spr_settings.xrc")))
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
      // The file has to exist before Load below asks for it by the same name.
      wxMemoryFSHandler::AddFile(wxT("ev-PacedText-spr_settings.xrc"), wxString::FromUTF8(kSprSettingsLayout));
      fs = true;
    }
    res->Load(wxT("memory:ev-PacedText-spr_settings.xrc"));
  }
  return res;
}

// EnsureLayout is called within the base class arguments because the base is given the name
// "spr_settings" at once, so the layout has to be loaded by then.
SPRSettingsPanel::SPRSettingsPanel(wxWindow* parent, wxXmlResource* resource, SPREventObject* event)
    : OVSdkVisualObjPropPanelBase(parent, EnsureLayout(resource), wxT("spr_settings"), event), m_pSpr(event) {
  if (!m_pSpr) return;
  if (auto* c = Control<wxChoice>("ID_SPR_CUMULATIVE")) c->SetSelection(m_pSpr->GetDrawMethod());
  // A placeholder of 0 means none and is shown as an empty box, since a null character cannot be
  // displayed.
  if (auto* t = Control<wxTextCtrl>("ID_SPR_PREVIEW_CHAR"))
    t->ChangeValue(m_pSpr->GetPlaceHolder() ? wxString(m_pSpr->GetPlaceHolder()) : wxString());
  if (auto* t = Control<wxTextCtrl>("ID_SPR_BLOCK_DELIMS")) t->ChangeValue(m_pSpr->GetBlockDelimiters());
  if (auto* c = Control<wxCheckBox>("ID_SPR_DELIM_SPACE")) c->SetValue(m_pSpr->GetShouldReplaceDelimsWithSpace());
  if (parent) parent->Layout();
}

bool SPRSettingsPanel::TransferDataFromWindow() {
  if (!m_pSpr) return true;
  // Only item 0 gives cumulative drawing; item 1 and a choice without a selection both give
  // non-cumulative.
  if (auto* c = Control<wxChoice>("ID_SPR_CUMULATIVE"))
    m_pSpr->SetDrawMethod(c->GetSelection() == 0 ? SPREventObject::kCumulative : SPREventObject::kNonCumulative);
  if (auto* t = Control<wxTextCtrl>("ID_SPR_PREVIEW_CHAR")) {
    const wxString v = t->GetValue();
    // Just the first character counts, so "_x" stores "_". An empty box or a single space stores
    // 0, which the constructor shows as empty again.
    m_pSpr->SetPlaceHolder(v.empty() || v == wxT(" ") ? 0 : static_cast<wchar_t>(v[0].GetValue()));
  }
  // Stored as typed, with no check for an empty or repeated delimiter.
  if (auto* t = Control<wxTextCtrl>("ID_SPR_BLOCK_DELIMS")) m_pSpr->SetBlockDelimiters(t->GetValue());
  if (auto* c = Control<wxCheckBox>("ID_SPR_DELIM_SPACE")) m_pSpr->SetShouldReplaceDelimsWithSpace(c->GetValue());
  return true;
}

SPRTextSettings::SPRTextSettings(MiscEventSettingsOrderForm* form, OVSdkBaseEditorPageHost* host, SPREventObject* event,
                                 wxXmlResource* resource)
    : OVSdkTextSettingsDlg(form, nullptr, host, event, resource), m_pSpr(event) {
  // The notebook is the page's parent and so deletes it; m_pSegmentPage only refers to it.
  m_pSegmentPage = new SPRSettingsPanel(GetNotebook(), resource, event);
  // Index 1 makes this the second tab, so the base dialog must already have put in at least one
  // page. False keeps the current tab in front.
  GetNotebook()->InsertPage(1, m_pSegmentPage, _("Segment Settings"), false);
  // The new tab may need more room than the existing ones, so the dialog is fitted again after it
  // is in.
  GetSizer()->Fit(this);
}

}  // namespace OrvaneSDK

// Each call makes a new page and keeps no reference to it here.
OrvaneSDK::OVSdkBaseEditorPage* OrvaneSDK::SelfPacedReading::CreatePropertyPage(OVSdkBaseEditorPageHost* host) {
  return new SPREditorPage(host);
}

// The panel is made apart from the page, which later finds it through the host. It must be of this
// type, because SPREditorPage::Panel treats another type as no panel and the page would then stay
// idle.
wxWindow* OrvaneSDK::SelfPacedReading::FactoryFunction_GetNewEventPluginConfigPanel(wxWindow* parent) const {
  return new EventPagePanelSPRnRSVP(parent, 10000, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
}
