/*
 * Draws the top of an editor dialog: the name field, a strip of small indicators and the element's
 * note. The strip is not told about changes; it holds getter functions and asks them again in idle
 * time, repainting what differs. The note lives twice, in m_note, which the note sheet edits and
 * which decides the visible pages, and in a read-only field, which is what gets written to the
 * block, trial or event. Both copies therefore have to be updated together.
 */
#include "BTEDlgHeadingPanelWithNote.h"

#include "FocusShown.h"
#include "Interface_MasterOVObjectEditor.h"
#include "ModalSheets.h"
#include "OVCore/OVModelElements.h"
#include "SizeSharingLabel.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "TavrelImagesArtworkEtc.h"

#include <wx/dcclient.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Orvane {

using Art = Tavrel::TavrelImagesArtworkEtc;

wxIMPLEMENT_DYNAMIC_CLASS(TextOverImagePanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(AtAGlancePanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(BTEDlgHeadingPanelWithNote, wxPanel);

// --- badge -----------------------------------------------------------------------------

TextOverImagePanel::TextOverImagePanel(const wxString& kind, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                       const wxSize& size, long style) {
  // The window itself comes into being here, so sizing and loading that depend on it follow this
  // call.
  wxPanel::Create(parent, id, pos, size, style);
  // A kind other than these two loads no bitmaps, and the IsOk checks then skip both sizing and
  // drawing.
  if (kind == "Children") {
    m_left = Art::GetIcon_AaGChildrenLeft();
    m_mid = Art::GetIcon_AaGChildrenMid();
    m_right = Art::GetIcon_AaGChildrenRight();
    m_zero = Art::GetIcon_AaGChildrenZero();
  } else if (kind == "Rules") {
    m_left = Art::GetIcon_AaGRulesLeft();
    m_mid = Art::GetIcon_AaGRulesMid();
    m_right = Art::GetIcon_AaGRulesRight();
    m_zero = Art::GetIcon_AaGRulesZero();
  }
  if (m_left.IsOk() && m_mid.IsOk() && m_right.IsOk()) {
    // Starting size with one unstretched middle piece; the renderers adjust it once the text is
    // known.
    const wxSize initial(m_left.GetWidth() + m_mid.GetWidth() + m_right.GetWidth(), m_left.GetHeight());
    SetInitialSize(initial);
  }
  Bind(wxEVT_PAINT, &TextOverImagePanel::PaintEvent, this);
}

// The early return matters because the strip calls this on every refresh. Update paints the new
// text at once, so the badge has already taken its new size when the strip lays itself out
// afterwards.
void TextOverImagePanel::SetString(const wxString& text) {
  if (text == m_text) return;
  m_text = text;
  Refresh(true);
  Update();
}

void TextOverImagePanel::PaintEvent(wxPaintEvent&) {
  // A paint handler has to create a wxPaintDC even if nothing gets drawn, since on Windows the
  // area otherwise stays invalid and is painted again and again.
  wxPaintDC dc(this);
  PrepareDC(dc);
  // Only the exact text "0" gives the inactive badge. An empty text, which the template's getters
  // return when there is no element, draws the active badge without a number.
  if (m_text == "0")
    RenderInactive(dc);
  else
    RenderActive(dc);
}

void TextOverImagePanel::RenderInactive(wxDC& dc) {
  if (!m_zero.IsOk()) return;
  dc.DrawBitmap(m_zero, 0, 0, true);
  const wxSize size(m_zero.GetWidth(), m_zero.GetHeight());
  // Resizing inside a paint handler can cause another paint, so it happens only when the size
  // differs; otherwise the badge would keep repainting itself.
  if (GetSize() != size) SetSize(size), SetMinSize(size);
}

// Draws the left, middle and right pieces side by side, then the text over the middle one. All
// three pieces are needed, as each one's width places the next.
void TextOverImagePanel::RenderActive(wxDC& dc) {
  if (!m_left.IsOk() || !m_mid.IsOk() || !m_right.IsOk()) return;
  const int w = m_mid.GetWidth();
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(m_text, &tw, &th);
  dc.DrawBitmap(m_left, 0, 0, true);
  // Whole times the text covers the middle piece, with a zero width guarded against division. For
  // a piece 10 wide, text of 19 gives 1 and uses the piece as it is; text of 25 gives 2 and
  // stretches it to 2 * 10 + 4 = 24.
  const int n = w > 0 ? tw / w : 0;
  int drawnWidth = w;
  if (n < 2) {
    dc.DrawBitmap(m_mid, m_left.GetWidth(), 0, true);
  } else {
    // Only text at least twice as wide as the middle piece stretches it.
    const wxBitmap stretched(m_mid.ConvertToImage().Rescale(n * w + 4, m_mid.GetHeight(), wxIMAGE_QUALITY_NORMAL));
    dc.DrawBitmap(stretched, m_left.GetWidth(), 0, true);
    drawnWidth = stretched.GetWidth();
  }
  dc.DrawBitmap(m_right, m_left.GetWidth() + drawnWidth, 0, true);
  const wxSize size(m_left.GetWidth() + drawnWidth + m_right.GetWidth(), m_left.GetHeight());
  // The minimum size is set too, so that sizers reserve the new width instead of squeezing the
  // badge back.
  if (GetSize() != size) SetSize(size), SetMinSize(size);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(*wxBLUE);
  // Centres the text on the middle piece, then moves it one pixel right and one up. With a left
  // piece of 6, a middle of 24 and text of 20, x is 6 + 12 - 10 + 1 = 9.
  dc.DrawText(m_text, m_left.GetWidth() + drawnWidth / 2 - tw / 2 + 1, m_mid.GetHeight() / 2 - th / 2 - 1);
}

// --- strip -----------------------------------------------------------------------------

AtAGlancePanel::AtAGlancePanel(int stripMode, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style)
    : m_stripMode(stripMode) {
  wxPanel::Create(parent, id, pos, size, style);
  CreateControls();
  // CreateControls has to come first because it installs the sizer used here. The indicators are
  // all hidden at this point, so they add nothing to the fitted size.
  GetSizer()->Fit(this);
  Bind(wxEVT_IDLE, &AtAGlancePanel::OnIdle, this);
}

wxBitmap AtAGlancePanel::GetBitmapResource(const wxString& name) {
  if (name == "icon_randomize_off.png") return Art::GetIcon_AaGRandomizeOff();
  if (name == "icon_looping_off.png") return Art::GetIcon_AaGLoopingOff();
  if (name == "icon_tags_off.png") return Art::GetIcon_AaGTagsOff();
  return wxNullBitmap;
}

// The icons start as their "off" pictures, and Refresh_Now swaps one only when its flag flips, so
// the flags have to start as false to agree with what is shown.
void AtAGlancePanel::CreateControls() {
  m_sizer = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(m_sizer);
  m_random = new wxStaticBitmap(this, 10029, GetBitmapResource("icon_randomize_off.png"), wxDefaultPosition,
                                wxSize(18, 14), 0);
  m_random->SetToolTip(_("Shows if randomization is enabled"));
  m_looping =
      new wxStaticBitmap(this, 10030, GetBitmapResource("icon_looping_off.png"), wxDefaultPosition, wxSize(18, 14), 0);
  m_looping->SetToolTip(_("Shows if looping is enabled"));
  m_tags =
      new wxStaticBitmap(this, 10031, GetBitmapResource("icon_tags_off.png"), wxDefaultPosition, wxSize(20, 13), 0);
  m_tags->SetToolTip(_("Shows if tags are set"));
  m_rules = new TextOverImagePanel("Rules", this, 10032);
  m_children = new TextOverImagePanel("Children", this, 10033);
  // Mode 0 words the tooltips for a block and every other mode for a trial.
  const bool block = m_stripMode == 0;
  m_rules->SetToolTip(block ? _("Number of rules used in this block") : _("Number of rules used in this trial"));
  m_children->SetToolTip(block ? _("Number of trials in this block") : _("Number of events in this trial"));
  for (wxWindow* w : {static_cast<wxWindow*>(m_random), static_cast<wxWindow*>(m_looping),
                      static_cast<wxWindow*>(m_tags), static_cast<wxWindow*>(m_rules)})
    m_sizer->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // As the last item in the row, this one gets no right border.
  m_sizer->Add(m_children, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  // An indicator stays hidden until its getter is installed, so an editor shows just those it
  // supplies.
  for (wxWindow* w : GetChildren()) w->Hide();
}

// Sizers skip hidden windows, so the strip has to be laid out again to give the revealed indicator
// its place.
void AtAGlancePanel::Show(wxWindow* indicator) {
  indicator->wxWindow::Show(true);
  Layout();
}

// Stores the getter and reveals its icon, as the setters below do for theirs. The getter is called
// later from idle time, so whatever it captures has to live as long as the strip can refresh.
void AtAGlancePanel::SetHasRandomFunctor(const BoolGetter& f) {
  m_hasRandom = f;
  Show(m_random);
}
void AtAGlancePanel::SetHasLoopingFunctor(const BoolGetter& f) {
  m_hasLooping = f;
  Show(m_looping);
}
void AtAGlancePanel::SetHasTagsFunctor(const BoolGetter& f) {
  m_hasTags = f;
  Show(m_tags);
}
// The text is shown as it comes, and "0" selects the inactive badge, so a count should be
// formatted without padding.
void AtAGlancePanel::SetNumChildrenFunctor(const TextGetter& f) {
  m_numChildren = f;
  Show(m_children);
}
void AtAGlancePanel::SetNumRulesFunctor(const TextGetter& f) {
  m_numRules = f;
  Show(m_rules);
}

// Idle events come often, so the getters should be quick and free of side effects. While the strip
// is not on screen, as in a parked editor, they are not called from here.
void AtAGlancePanel::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (IsShownOnScreen()) Refresh_Now();
}

void AtAGlancePanel::Refresh_Now() {
  // The members are references, so flipping state in the loop changes the panel's own flag
  // although the table is const. Pictures are held as functions and fetched only when an icon
  // really changes.
  struct Indicator {
    const BoolGetter& getter;
    bool& state;
    wxStaticBitmap* icon;
    const wxBitmap& (*on)();
    const wxBitmap& (*off)();
  };
  const Indicator indicators[] = {
      {m_hasRandom, m_randomOn, m_random, &Art::GetIcon_AaGRandomizeOn, &Art::GetIcon_AaGRandomizeOff},
      {m_hasLooping, m_loopingOn, m_looping, &Art::GetIcon_AaGLoopingOn, &Art::GetIcon_AaGLoopingOff},
      {m_hasTags, m_tagsOn, m_tags, &Art::GetIcon_AaGTagsOn, &Art::GetIcon_AaGTagsOff}};
  for (const Indicator& i : indicators) {
    // A getter that is not set is skipped. Since both values are bool, a difference means a flip:
    // getter true with flag false sets the flag and the "on" icon, and the next pass finds them
    // equal.
    if (!i.getter || i.getter() == i.state) continue;
    i.state = !i.state;
    i.icon->SetBitmap(i.state ? i.on() : i.off());
  }
  if (m_numRules) m_rules->SetString(m_numRules());
  if (m_numChildren) m_children->SetString(m_numChildren());
  // A badge may have changed its width while painting, so the surrounding row is laid out before
  // the strip's own contents.
  if (wxSizer* containing = GetContainingSizer()) containing->Layout();
  Layout();
}

// --- heading ---------------------------------------------------------------------------

BTEDlgHeadingPanelWithNote::BTEDlgHeadingPanelWithNote(const wxString& kindWord, int stripMode, wxWindow* parent,
                                                       Interface_MasterOVObjectEditor* editor, wxWindowID id,
                                                       const wxPoint& pos, const wxSize& size, long style)
    : m_kindWord(kindWord), m_stripMode(stripMode), m_editor(editor) {
  wxPanel::Create(parent, id, pos, size, style);
  CreateControls();
  GetSizer()->Fit(this);
  // Both links open the same note sheet; which of them is visible depends on whether there is a
  // note.
  Bind(wxEVT_HYPERLINK, &BTEDlgHeadingPanelWithNote::OnClickNoteHyperlink, this, ID_NOTE_LINK);
  Bind(wxEVT_HYPERLINK, &BTEDlgHeadingPanelWithNote::OnClickNoteHyperlink, this, ID_ADD_NOTE_LINK);
}

// The grid has two columns and is filled in the order of the Add calls: name label, name row, note
// label book, note body book. Inserting a cell shifts all that follow.
void BTEDlgHeadingPanelWithNote::CreateControls() {
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->AddGrowableCol(1);
  SetSizer(grid);

  m_nameLabel = new Tavrel::SizeSharingLabel(this, ID_NAME_LABEL, _("Block Name:"));
  grid->Add(m_nameLabel, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
  grid->Add(nameRow, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, 5);
  m_name = new wxTextCtrl(this, ID_NAME, wxEmptyString);
  // The name field and the spacer after it share the row's free width 3 to 1, while the strip
  // keeps its own size.
  nameRow->Add(m_name, 3, wxALIGN_CENTER_VERTICAL);
  nameRow->Add(30, 4, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_strip = new AtAGlancePanel(m_stripMode, this, ID_STRIP);
  nameRow->Add(m_strip, 0, wxALIGN_CENTER_VERTICAL);

  // A page is never a focus stop itself (the empty one would be one that shows nothing).
  auto page = [](wxWindow* book, wxWindowID id) {
    auto* p = new Tavrel::PanelWithoutFocus(book, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    p->SetSizer(new wxBoxSizer(wxVERTICAL));
    return p;
  };
  auto link = [](wxWindow* parent, wxWindowID id, const wxString& label) {
    auto* l = new Tavrel::LinkShowingFocus(parent, id, label);
    l->SetNormalColour(wxColour(0, 0, 255));
    l->SetVisitedColour(wxColour(0, 0, 255));
    l->SetHoverColour(wxColour(0, 0, 255));
    return l;
  };

  // This book and m_bodyBook work as a pair: page 0 is for no note and page 1 for a note, so pages
  // have to be added to both in that order.
  m_labelBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, ID_NOTE_LABEL_BOOK);
  wxPanel* labelEmpty = page(m_labelBook, 10035);
  wxPanel* labelNote = page(m_labelBook, 10036);
  m_noteLink = link(labelNote, ID_NOTE_LINK, _("Note:"));
  labelNote->GetSizer()->Add(m_noteLink, 0, wxALIGN_RIGHT);
  m_labelBook->AddPage(labelEmpty, "0", false);
  m_labelBook->AddPage(labelNote, "1", false);
  grid->Add(m_labelBook, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 5);

  m_bodyBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, ID_NOTE_BODY_BOOK);
  wxPanel* bodyAdd = page(m_bodyBook, 10034);
  wxPanel* bodyNote = page(m_bodyBook, 10036);
  m_addNoteLink = link(bodyAdd, ID_ADD_NOTE_LINK, _("Add Note..."));
  bodyAdd->GetSizer()->Add(m_addNoteLink, 0);
  m_noteText = new wxTextCtrl(bodyNote, ID_NOTE_TEXT, wxEmptyString, wxDefaultPosition, wxSize(-1, 45),
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxBORDER_SIMPLE);
  m_noteText->SetForegroundColour(wxColour(80, 80, 80));
  m_noteText->SetBackgroundColour(wxColour(255, 255, 219));
  // Disabled as well as read-only, so the field takes no focus; the text changes through the note
  // sheet alone.
  m_noteText->Enable(false);
  bodyNote->GetSizer()->Add(m_noteText, 1, wxEXPAND);
  m_bodyBook->AddPage(bodyAdd, "0", false);
  m_bodyBook->AddPage(bodyNote, "1", false);
  grid->Add(m_bodyBook, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

  // Replaces the text the label was created with; a kind word of "Trial" gives "Trial Name:".
  m_nameLabel->SetLabel(wxString::Format("%s Name:", m_kindWord));
}

// Sets both copies of the note before choosing the pages, because the choice reads m_note.
// Skipping either copy would show or store the note of the element edited before.
void BTEDlgHeadingPanelWithNote::InitialHeadingSetup(const wxString& name, const wxString& note) {
  m_name->SetValue(name);
  m_noteText->SetValue(note);
  m_note = note;
  m_name->SetFocus();
  SetHiddenBooksPerCurrentNoteString();
}

void BTEDlgHeadingPanelWithNote::SetHiddenBooksPerCurrentNoteString() {
  const size_t pageIndex = m_note.empty() ? 0 : 1;
  // Selecting only on a difference avoids needless page changes. A book with nothing selected
  // reports -1, which the cast turns into a huge number that matches neither page, so it still
  // gets its selection.
  if (static_cast<size_t>(m_labelBook->GetSelection()) != pageIndex) m_labelBook->SetSelection(pageIndex);
  if (static_cast<size_t>(m_bodyBook->GetSelection()) != pageIndex) m_bodyBook->SetSelection(pageIndex);
  Layout();
}

int BTEDlgHeadingPanelWithNote::NotePage() const { return m_bodyBook->GetSelection(); }

// This and the two methods below write only the note, taken from the read-only field and not from
// m_note; the name is not stored here.
void BTEDlgHeadingPanelWithNote::UsePanelStateToMutateActualGivenBlock(OVBlock& block) {
  block.SetNote(m_noteText->GetValue());
}
void BTEDlgHeadingPanelWithNote::UsePanelStateToMutateActualGivenTrial(OVTrial& trial) {
  trial.SetNote(m_noteText->GetValue());
}
void BTEDlgHeadingPanelWithNote::UsePanelStateToMutateActualGivenEvent(OVEvent& event) {
  event.SetNote(m_noteText->GetValue());
}

void BTEDlgHeadingPanelWithNote::OnClickNoteHyperlink(wxHyperlinkEvent&) {
  // The lock is checked only if an editor was given; without one the sheet opens regardless.
  if (m_editor && m_editor->DialogIsLocked()) return;
  // The sheet receives a pointer to m_note and a callback holding this panel, so the panel has to
  // outlive the sheet.
  NoteModalSheetBox(wxGetTopLevelParent(this), &m_note, [this] { OnNoteModalSheetOK(); });
}

// Trailing white space goes first, so a note of nothing but blanks becomes empty and the heading
// returns to "Add Note...". The field is then refreshed, since it is the copy that gets stored.
void BTEDlgHeadingPanelWithNote::OnNoteModalSheetOK() {
  m_note = m_note.Strip(wxString::trailing);
  m_noteText->SetValue(m_note);
  SetHiddenBooksPerCurrentNoteString();
}

}  // namespace Orvane
