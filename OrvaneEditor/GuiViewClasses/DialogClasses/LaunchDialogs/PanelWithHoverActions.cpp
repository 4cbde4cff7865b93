/*
 * Runs one entry as a panel with two icons, shown one at a time, and two text lines. Mouse events
 * set a hover flag on the part they hit, and the panel's idle handler combines those flags with
 * its own hover and the keyboard focus. When the result changes, it swaps the icons and recolours
 * the name. Clicks and the opening keys all end in one method that queues a button event. Create
 * makes the parts, so it has to run before texts, bitmaps or hover state are set.
 */
#include "PanelWithHoverActions.h"

#include "FocusShown.h"
#include "GetBitmapRsrc.h"
#include "ThemeColours.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// Parts are created only inside an entry; anything else gets no owner and stays inert.
PanelWithHoverActions* OwnerOf(wxWindow* parent) { return wxDynamicCast(parent, PanelWithHoverActions); }

// The click counts on release, so a plain press does nothing yet. In a double click the second
// press arrives as LeftDClick, not LeftDown, and counts too.
bool IsLeftClick(const wxMouseEvent& event) { return event.LeftUp() || event.LeftDClick(); }

// Every mouse event of a part goes to one handler.
#define OV_ALL_MOUSE_EVENTS(cls)                                                                                \
  EVT_LEFT_DOWN(cls::OnMouseEvent)                                                                              \
  EVT_LEFT_UP(cls::OnMouseEvent)                                                                                \
  EVT_LEFT_DCLICK(cls::OnMouseEvent)                                                                            \
  EVT_MIDDLE_DOWN(cls::OnMouseEvent) EVT_MIDDLE_UP(cls::OnMouseEvent) EVT_MIDDLE_DCLICK(cls::OnMouseEvent)      \
      EVT_RIGHT_DOWN(cls::OnMouseEvent) EVT_RIGHT_UP(cls::OnMouseEvent) EVT_RIGHT_DCLICK(cls::OnMouseEvent)     \
          EVT_MOTION(cls::OnMouseEvent) EVT_ENTER_WINDOW(cls::OnMouseEvent) EVT_LEAVE_WINDOW(cls::OnMouseEvent) \
              EVT_MOUSEWHEEL(cls::OnMouseEvent)

// Both arrays are indexed by file number minus one, so they must keep the same order and the same
// length.
const char* const kStandardBitmaps[] = {"icon_mru1_std.png", "icon_mru2_std.png", "icon_mru3_std.png",
                                        "icon_mru4_std.png", "icon_open_file_std.png"};
const char* const kHoverBitmaps[] = {"icon_mru1_hover.png", "icon_mru2_hover.png", "icon_mru3_hover.png",
                                     "icon_mru4_hover.png", "icon_open_file_hover.png"};

}  // namespace

// --- StaticBitmapWithHoverNotification ----------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(StaticBitmapWithHoverNotification, wxStaticBitmap);
wxBEGIN_EVENT_TABLE(StaticBitmapWithHoverNotification, wxStaticBitmap)
    OV_ALL_MOUSE_EVENTS(StaticBitmapWithHoverNotification) wxEND_EVENT_TABLE()

        StaticBitmapWithHoverNotification::StaticBitmapWithHoverNotification(wxWindow* parent, wxWindowID id,
                                                                             const wxBitmap& bitmap, const wxPoint& pos,
                                                                             const wxSize& size, long style) {
  Init();
  Create(parent, id, bitmap, pos, size, style);
}

bool StaticBitmapWithHoverNotification::Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                               const wxPoint& pos, const wxSize& size, long style) {
  // Set before the window is created, so the owner is in place for the first mouse event.
  m_owner = OwnerOf(parent);
  wxStaticBitmap::Create(parent, id, bitmap, pos, size, style);
  CreateControls();
  return true;
}

// wxWidgets does not pass mouse events up to the parent window, so the panel would miss clicks and
// moves over this child if the child did not handle them. Hover is only stored here; the panel
// collects it at its next idle.
void StaticBitmapWithHoverNotification::OnMouseEvent(wxMouseEvent& event) {
  // The hidden icon of the pair must never count as hovered.
  m_hover = !event.Leaving() && IsShownOnScreen();
  if (IsLeftClick(event) && m_owner) m_owner->OnNotifiedSomethingInPanelWasClicked();
  event.Skip();
}

// --- LabelOne / LabelTwo ------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(HoverLabelBase, wxStaticText);
wxBEGIN_EVENT_TABLE(HoverLabelBase, wxStaticText) OV_ALL_MOUSE_EVENTS(HoverLabelBase) wxEND_EVENT_TABLE()
    wxIMPLEMENT_DYNAMIC_CLASS(LabelOne, HoverLabelBase);
wxIMPLEMENT_DYNAMIC_CLASS(LabelTwo, HoverLabelBase);

bool HoverLabelBase::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                            const wxSize& size, long style) {
  m_owner = OwnerOf(parent);
  wxStaticText::Create(parent, id, label, pos, size, style);
  // This is a virtual call. LabelTwo calls Create from its own constructor body, where the object
  // is already a LabelTwo, so its override runs; from a HoverLabelBase constructor the empty base
  // version would run instead.
  CreateControls();
  return true;
}

void HoverLabelBase::OnMouseEvent(wxMouseEvent& event) {
  m_hover = !event.Leaving();
  if (IsLeftClick(event) && m_owner) m_owner->OnNotifiedSomethingInPanelWasClicked();
  event.Skip();
}

// The hover colours are made readable on what is behind the label in the theme in use (pure blue
// on a dark theme's window was 1.4:1).
void LabelOne::NotifyGroupState(bool hovered) {
  const wxColour chosen = hovered ? wxColour(0, 0, 255) : wxColour(0, 0, 0);
  SetForegroundColour(Tavrel::ReadableOn(chosen, Tavrel::EffectiveBackground(this)));
}

void LabelTwo::CreateControls() {
  SetForegroundColour(wxColour(80, 80, 80));
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // The cast drops the fraction: 9 points give 8.55 and become 8, 10 points give 9.5 and become 9.
  font.SetPointSize(static_cast<int>(font.GetPointSize() * 0.95));
  SetFont(font);
}

// --- PanelWithHoverActions ----------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(PanelWithHoverActions, wxPanel);
wxBEGIN_EVENT_TABLE(PanelWithHoverActions, wxPanel) OV_ALL_MOUSE_EVENTS(PanelWithHoverActions)
    EVT_IDLE(PanelWithHoverActions::OnIdle) wxEND_EVENT_TABLE()

        PanelWithHoverActions::PanelWithHoverActions(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                     const wxSize& size, long style) {
  Init();
  // Must follow Init, which resets the id to wxID_ANY.
  m_notificationId = id;
  Create(parent, id, pos, size, style);
}

// Belongs before Create: run later, it would drop the pointers to the parts, which the hover code
// uses unchecked. m_focused is not reset here and relies on its own initialiser.
void PanelWithHoverActions::Init() {
  m_iconSizer = nullptr;
  m_standardIcon = m_hoverIcon = nullptr;
  m_nameLabel = nullptr;
  m_folderLabel = nullptr;
  m_groupHover = m_ownHover = false;
  m_notificationId = wxID_ANY;
  m_fullPath.clear();
}

bool PanelWithHoverActions::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style) {
  // Kept exactly as passed. With wxID_ANY the window gets a generated id, but the button event
  // would still carry wxID_ANY, so a caller that tells entries apart by id has to pass a real one.
  m_notificationId = id;
  wxPanel::Create(parent, id, pos, size, style);
  // The panel must exist as a window before it can be the parent of its parts, and the parts must
  // exist before the focus handlers bound below can update them.
  CreateControls();
  // The entry is one button for the keyboard too: it shows the focus as the pointer's hover
  // with a frame, and Space or Return opens it.
  Bind(wxEVT_SET_FOCUS, &PanelWithHoverActions::OnFocusChange, this);
  Bind(wxEVT_KILL_FOCUS, &PanelWithHoverActions::OnFocusChange, this);
  Bind(wxEVT_KEY_DOWN, &PanelWithHoverActions::OnKey, this);
  Bind(wxEVT_PAINT, &PanelWithHoverActions::OnPaint, this);
  // Replaces the size passed in with the one the sizer needs, measured on the placeholder texts.
  if (GetSizer()) GetSizer()->Fit(this);
  return true;
}

void PanelWithHoverActions::CreateControls() {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(row);
  // The two icons share this inner sizer and have equal sizes and borders, so swapping them leaves
  // the text lines where they are.
  m_iconSizer = new wxBoxSizer(wxHORIZONTAL);
  row->Add(m_iconSizer, 0, wxALIGN_CENTER_VERTICAL, 0);
  auto* lines = new wxBoxSizer(wxVERTICAL);
  row->Add(lines, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  // Passing the panel as parent is what gives a part its owner.
  m_standardIcon = new StaticBitmapWithHoverNotification(this, wxID_ANY, GetBitmapResource(kStandardBitmaps[0]),
                                                         wxDefaultPosition, wxSize(28, 28), 0);
  m_iconSizer->Add(m_standardIcon, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
  m_hoverIcon = new StaticBitmapWithHoverNotification(this, wxID_ANY, GetBitmapResource(kHoverBitmaps[0]),
                                                      wxDefaultPosition, wxSize(28, 28), 0);
  m_iconSizer->Add(m_hoverIcon, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);

  // The lines take the column's width and give up their middle when it is narrower than they are.
  m_nameLabel = new LabelOne(this, 10012, "Experiment name");
  lines->Add(m_nameLabel, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  lines->Add(5, 2, 0);
  m_folderLabel = new LabelTwo(this, 10013, "In \"folder\"");
  lines->Add(m_folderLabel, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

  // Matches m_groupHover being false at the start. ApplyGroupHover touches the icons only on a
  // change, so without this both would show until the first hover.
  m_iconSizer->Hide(m_hoverIcon);
  m_iconSizer->Show(m_standardIcon);
  m_iconSizer->Layout();
}

void PanelWithHoverActions::SetTextLabelsAndTooltip(const wxString& name, const wxString& folder,
                                                    const wxString& path) {
  m_nameLabel->SetLabel(name);
  m_fullPath = path;
  if (folder.empty())
    m_folderLabel->Hide();
  else
    m_folderLabel->SetLabel(folder);
  // A long name or folder would make the dialog wider than many screens: past about sixty
  // characters the line shows its start and end around an ellipsis, and the tooltip tells all.
  for (wxStaticText* label : {static_cast<wxStaticText*>(m_nameLabel), static_cast<wxStaticText*>(m_folderLabel)}) {
    label->SetMinSize(wxDefaultSize);
    // Takes the smaller of the text's own width and sixty average characters. At 7 pixels a
    // character the cap is 420: a text of 300 pixels asks for 300, one of 900 asks for 420. The -1
    // leaves the height to the control.
    label->SetMinSize(wxSize(std::min(label->GetBestSize().x, label->GetCharWidth() * 60), -1));
    label->SetToolTip(path);
  }
  SetToolTip(path);
  // The outer sizer goes first because it may resize the panel; the inner one then places the
  // lines in the final width.
  if (wxSizer* containing = GetContainingSizer()) containing->Layout();
  if (GetSizer()) GetSizer()->Layout();
}

void PanelWithHoverActions::SetBitmapsAccordingToFileNumber(unsigned number) {
  // Numbers start at 1, so 3 reads index 2. For 0 or anything above 5 an empty name is passed,
  // which keeps the index inside the arrays.
  const bool known = number >= 1 && number <= 5;
  m_standardIcon->SetBitmap(GetBitmapResource(known ? kStandardBitmaps[number - 1] : ""));
  m_hoverIcon->SetBitmap(GetBitmapResource(known ? kHoverBitmaps[number - 1] : ""));
}

void PanelWithHoverActions::OverrideHoverState(bool hovered) {
  // Shares its flag with the panel's own mouse handler, so it does not last: with the pointer
  // outside the panel, the next idle clears it. Passing false does not end the highlight while a
  // part is hovered or the focus shows.
  m_ownHover = hovered;
  ApplyGroupHover();
}

void PanelWithHoverActions::OnNotifiedSomethingInPanelWasClicked() {
  wxCommandEvent click(wxEVT_BUTTON, m_notificationId);
  click.SetEventObject(this);
  // Queued as a copy and handled later, because the caller is still inside a mouse or key handler
  // and the receiver may close the dialog and destroy this panel.
  AddPendingEvent(click);
}

wxBitmap PanelWithHoverActions::GetBitmapResource(const wxString& name) { return Orvane::GetBitmapRsrc(name); }

void PanelWithHoverActions::OnMouseEvent(wxMouseEvent& event) {
  // The highlight is left to the idle handler. Moving from the panel onto a label sends a leave
  // and then an enter, and waiting lets both arrive before the state is judged.
  m_ownHover = !event.Leaving();
  if (IsLeftClick(event)) OnNotifiedSomethingInPanelWasClicked();
  event.Skip();
}

void PanelWithHoverActions::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // A pointer that left through a child straight out of the panel may bring no leave event
  // to the panel itself; where the pointer is settles it.
  if (!GetScreenRect().Contains(wxGetMousePosition())) {
    // Focus is not cleared with the hover flags, so a focused entry can stay highlighted while the
    // pointer is elsewhere.
    m_ownHover = false;
    for (HoverLabelBase* label :
         {static_cast<HoverLabelBase*>(m_nameLabel), static_cast<HoverLabelBase*>(m_folderLabel)})
      label->ClearHover();
    m_standardIcon->SetHover(false);
    m_hoverIcon->SetHover(false);
  }
  ApplyGroupHover();
}

void PanelWithHoverActions::OnFocusChange(wxFocusEvent& event) {
  event.Skip();
  m_focused = event.GetEventType() == wxEVT_SET_FOCUS;
  ApplyGroupHover();
  // Needed besides ApplyGroupHover, which repaints only when the highlight changes. If the pointer
  // is already over the entry as the focus arrives, the highlight stays the same but the frame
  // still has to appear.
  Refresh();
}

void PanelWithHoverActions::OnKey(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      OnNotifiedSomethingInPanelWasClicked();
      // Without Skip the key is used up here and gets no further handling.
      return;
    default:
      // Other keys are passed on, so Tab and the like keep their usual effect.
      event.Skip();
  }
}

void PanelWithHoverActions::OnPaint(wxPaintEvent&) {
  // Has to be made on every paint event, even when no frame is drawn; on Windows the area would
  // otherwise stay invalid and be painted again and again.
  wxPaintDC dc(this);
  if (m_focused && Tavrel::ShowsFocus(this)) Tavrel::DrawFocusFrame(dc, GetClientRect());
}

void PanelWithHoverActions::ApplyGroupHover() {
  // One source is enough. Focus counts under the same test that OnPaint uses for the frame.
  const bool hovered = m_standardIcon->HasOurHover() || m_hoverIcon->HasOurHover() || m_nameLabel->HasOurHover() ||
                       m_folderLabel->HasOurHover() || m_ownHover || (m_focused && Tavrel::ShowsFocus(this));
  // This runs on every idle pass, so work is done only on a change. When the pointer enters the
  // name label, hovered is true against a stored false: the name turns blue and the hover icon
  // replaces the standard one. The next pass finds both true and does nothing.
  if (hovered != m_groupHover) {
    m_nameLabel->NotifyGroupState(hovered);
    // A hidden icon gets no leave event, so its flag is cleared as it goes.
    StaticBitmapWithHoverNotification* leaving = hovered ? m_standardIcon : m_hoverIcon;
    StaticBitmapWithHoverNotification* coming = hovered ? m_hoverIcon : m_standardIcon;
    leaving->SetHover(false);
    m_iconSizer->Hide(leaving);
    m_iconSizer->Show(coming);
    m_iconSizer->Layout();
    Refresh(true);
    // Paints at once instead of waiting for the next paint event.
    Update();
  }
  m_groupHover = hovered;
}
