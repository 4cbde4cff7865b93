// The trial editor's window, built in code: heading, five pages and the two-page button bar.
#include "OVEditTrialDlg.h"

#include "BTEDlgHeadingPanelWithNote.h"
#include "GetBitmapRsrc.h"
#include "SizeSharingLabel.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "WrappedLabel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace Orvane {
namespace {
// For the short notes beside options; the longer explanations use the darker grey below.
const wxColour kNoteGrey(80, 80, 80);
const wxColour kTextGrey(64, 64, 64);

// The toolkit sizes a book's hidden pages while the editor first comes up, some to a few pixels;
// a page with framed groups laid out in less room than it needs gives their contents negative
// sizes, which GTK refuses with warnings. Such a page is laid out once it has its room.
wxWindow* LaidOutOnlyWithRoom(wxWindow* page) {
  // Not skipping the event ends its handling here, so the page's automatic layout does not run. If
  // a page needs 300 by 200, a size of 20 by 20 is swallowed and a later 400 by 300 is passed on
  // and laid out. A page without a sizer needs 0 by 0, so its events pass.
  page->Bind(wxEVT_SIZE, [page](wxSizeEvent& event) {
    const wxSize needed = page->GetSizer() ? page->GetSizer()->GetMinSize() : wxSize(0, 0);
    if (event.GetSize().x >= needed.x && event.GetSize().y >= needed.y) event.Skip();
  });
  // Handing the page back lets the call be wrapped around a page inside AddPage.
  return page;
}

// Scales the system's GUI font by 2.6 and cuts off the fraction, so 9 points become 23. The rest
// of the font follows the user's settings.
wxFont BigGreyFont() {
  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  return wxFont(int(gui.GetPointSize() * 2.6), gui.GetFamily(), gui.GetStyle(), gui.GetWeight(), false,
                gui.GetFaceName());
}

// A copy of the normal font in which only the weight differs; the shared wxNORMAL_FONT object is
// left unchanged.
wxFont BoldFont() {
  const wxFont& normal = *wxNORMAL_FONT;
  return wxFont(normal.GetPointSize(), normal.GetFamily(), normal.GetStyle(), wxFONTWEIGHT_BOLD, normal.GetUnderlined(),
                normal.GetFaceName());
}

// Makes the label empty, gives it the big font and only then sets and wraps the text, so that the
// text is measured in the font it will be shown in. Note that WrapAndFitLabel is given the wrap
// before the width, the reverse of the parameters here.
wxStaticText* BigGreyText(wxWindow* parent, const wxString& text, int width, int wrap) {
  auto* label = new Tavrel::SizeSharingLabel(parent, wxID_STATIC, wxEmptyString);
  label->SetForegroundColour(wxColour(127, 127, 127));
  label->SetFont(BigGreyFont());
  label->SetLabel(text);
  Orvane::WrapAndFitLabel(label, wrap, width);
  return label;
}

// Used for the presentation counts, whose texts are replaced while the editor is in use.
wxStaticText* BoldText(wxWindow* parent, const wxString& text) {
  auto* label = new Tavrel::SizeSharingLabel(parent, wxID_STATIC, text);
  label->SetFont(BoldFont());
  return label;
}

}  // namespace

// Puts a grey note on a row of its own, with a spacer of 25 pixels that sets it in below the
// option it explains. The flags and border apply to the whole row. The parent must be the static
// box when the sizer belongs to one, as the callers see to.
void OVEditTrialDlg::AddNote(wxWindow* parent, wxSizer* sizer, const wxString& text, int flags, int border) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(row, 0, flags, border);
  row->Add(25, 5, 0, wxALIGN_CENTER_VERTICAL);
  auto* note = new Tavrel::SizeSharingLabel(parent, wxID_STATIC, text);
  note->SetForegroundColour(kNoteGrey);
  row->Add(note, 0, wxALIGN_CENTER_VERTICAL);
}

// Collects the labels and identifiers that the shared page and button bar builders need for a
// trial. It is static because the constructor calls it for the base class, before this object's
// own members exist, so it must not use any of them.
BlockTrialLayout OVEditTrialDlg::TrialLayout() {
  BlockTrialLayout layout;
  layout.alwaysLabel = _("Always present this trial.");
  layout.criteriaLabel = _("Present trial only if the following criteria ");
  // The trailing space separates the label from the link that continues the sentence.
  layout.conditionContextFormat = "trial \"%s\"";
  layout.alwaysId = ID_RADIO_ALWAYS;
  // The identifiers come from the dialog's own enum, so code that looks up these controls by
  // number depends on the pairs set here. Parts given wxID_ANY cannot be looked up that way.
  layout.criteriaId = ID_RADIO_CRITERIA;
  layout.linkId = ID_LINK_ARE_MET;
  layout.criteriaContext = kContextTrialCondition;
  layout.rulesContext = kContextTrialRules;
  layout.whenPageId = ID_PAGE_WHEN;
  layout.scrollId = wxID_ANY;
  layout.frameId = wxID_ANY;
  layout.rulesPanelId = ID_RULES;
  layout.buttonBarId = wxID_ANY;
  layout.okPageId = ID_BAR_NORMAL;
  layout.rulePageId = ID_BAR_RULE_EDITING;
  layout.ruleLabelId = ID_RULE_EDIT_TEXT;
  layout.prevId = ID_OK_PREV;
  layout.nextId = ID_OK_NEXT;
  layout.cancelRulesId = ID_CANCEL_RULE_CHANGES;
  layout.applyId = ID_APPLY;
  return layout;
}

// Builds the window from the inside out: notebook pages first, then the button bar, then the
// heading. The pages are added in the order in which the tabs appear. It runs from Create, before
// the constructor touches any control.
void OVEditTrialDlg::CreateControls() {
  m_sizerMain = new wxBoxSizer(wxVERTICAL);
  SetSizer(m_sizerMain);

  BlockTrialParts parts;
  parts.notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxBK_TOP);
  // The page functions below use m_parts.notebook as the parent of their panels, so it is set here
  // and does not wait for AdoptSharedParts at the end.
  m_parts.notebook = parts.notebook;
  BuildWhenToPresentPage(this, m_layout, parts);
  parts.notebook->AddPage(CreateListAccessPage(), _("List Access"), false);
  parts.notebook->AddPage(CreateTagsPage(), _("Tags"), false);
  BuildRulesPage(this, m_layout, parts);
  // Must stay the last page: NumberFieldsAreValid opens the last page to show a refused number.
  parts.notebook->AddPage(CreateOptionsPage(), _("Options"), false);
  m_sizerMain->Add(parts.notebook, 1, wxEXPAND | wxALL, 10);

  BuildButtonBar(this, m_layout, parts);
  m_sizerMain->Add(parts.buttonBarBook, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

  // Built after the notebook, shown above it.
  m_panelHeading = new BTEDlgHeadingPanelWithNote(_("Trial"), 1, this, this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                  wxTAB_TRAVERSAL | wxNO_BORDER);
  // Index 0 places the heading above the notebook, although it was created later.
  m_sizerMain->Insert(0, m_panelHeading, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  parts.heading = m_panelHeading;
  m_sizerRandomizeEventsRow->Layout();

  // Comes after the notebook, the button bar and the heading have been put into the structure, so
  // that the base class gets all of them.
  AdoptSharedParts(parts);
  // The heading asks through these functions and not through stored values, so an answer reflects
  // the controls at the moment of the call. They hold a pointer to this dialog, which is also the
  // heading's parent, so the heading does not outlive it.
  m_panelHeading->SetHasRandomFunctor([this] { return SetHasRandomFunctor_BLK_TRL(); });
  m_panelHeading->SetHasTagsFunctor([this] { return SetHasTagsFunctor(); });
}

// Sets two books side by side: the access settings on the left, and on the right the diagram that
// MoveToProperHelperIcon selects to match them.
wxPanel* OVEditTrialDlg::CreateListAccessPage() {
  auto* page = new wxPanel(m_parts.notebook, ID_PAGE_LIST_ACCESS, wxDefaultPosition, wxDefaultSize,
                           wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* pageSizer = new wxBoxSizer(wxHORIZONTAL);
  page->SetSizer(pageSizer);
  auto* column = new wxBoxSizer(wxVERTICAL);
  pageSizer->Add(column, 1, wxEXPAND | wxALL, 5);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  column->Add(row, 0, wxEXPAND | wxALL, 5);

  // The book is stored in its member before its pages are made, because it is passed to each of
  // them as the parent.
  m_bookListAccess =
      new Tavrel::TavrelChoiceBookWithHiddenCtrl(page, ID_BOOK_LIST_ACCESS, wxDefaultPosition, wxDefaultSize, 0);
  // The three pages must be added in the order of kNoListsPage, kOneListPage and kManyListsPage,
  // as the rest of the editor selects and compares them by index. This one has no framed groups
  // and so does without the size guard that the next two get.
  m_bookListAccess->AddPage(CreateNoListsPage(m_bookListAccess), _("Trial does not use any lists"), false);
  m_bookListAccess->AddPage(LaidOutOnlyWithRoom(CreateOneListPage(m_bookListAccess)),
                            _("Accessing a single stimulus list"), false);
  m_bookListAccess->AddPage(LaidOutOnlyWithRoom(CreateManyListsPage(m_bookListAccess)), _("Accessing two or more lists"),
                            false);
  row->Add(m_bookListAccess, 1, wxALL, 5);
  row->Add(5, 5, 0);

  auto* diagramColumn = new wxBoxSizer(wxVERTICAL);
  row->Add(diagramColumn, 0, wxEXPAND | wxALL, 5);
  m_bookListAccessDiagram =
      new Tavrel::TavrelChoiceBookWithHiddenCtrl(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
  CreateDiagramPages();
  diagramColumn->Add(m_bookListAccessDiagram, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  diagramColumn->Add(5, 5, 0);
  return page;
}

// Purely explanatory: the page has no setting, and PropagateListAccessSettingsOntoTrial writes
// nothing while it is on show.
wxPanel* OVEditTrialDlg::CreateNoListsPage(wxWindow* book) {
  auto* page = new wxPanel(book, ID_PAGE_NO_LISTS, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  sizer->Add(5, 30, 0, wxALL, 5);
  auto* row1 = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(row1, 0, wxALIGN_RIGHT | wxALL, 5);
  row1->Add(new wxStaticBitmap(page, wxID_STATIC, GetBitmapResource("icon_stimulus_lists_w100.png"), wxDefaultPosition,
                               wxSize(100, 89), 0),
            0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 15);
  row1->Add(5, 5, 0);
  auto* title = BigGreyText(page, _("No stimulus lists are used in this trial"), 350, 350);
  // BigGreyText gives its labels the general wxID_STATIC, so this one gets its own number here to
  // be found by.
  title->SetId(ID_NO_LISTS_TEXT);
  row1->Add(title, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, 5);
  sizer->Add(5, 5, 0);
  auto* row2 = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(row2, 0, wxALIGN_RIGHT | wxALL, 5);
  auto* advice = new Tavrel::SizeSharingLabel(
      page, wxID_STATIC,
      _("Using stimulus lists is recommended whenever possible. They greatly reduce the time and "
        "effort needed to create an experiment.") +
          "\n\n" +
          _("For example, presenting 25 trials would require that you create 25 events and 25 "
            "trials if not using a stimulus list, but only 1 event and 1 trial when using a list."));
  advice->SetForegroundColour(kTextGrey);
  // Wrap breaks the text the label holds at this moment, so it has to follow the text. A text set
  // later would need wrapping again.
  advice->Wrap(400);
  row2->Add(advice, 0, wxALIGN_CENTER_VERTICAL);
  row2->Add(20, 5, 0);
  // The only spacer here that can grow, so spare height gathers below the text and the content
  // stays near the top.
  sizer->Add(5, 5, 1);
  return page;
}

// Builds the four shuffle radios for either page. The array holds the addresses of the dialog's
// member pointers, so creating a radio also fills its member. The array order must be that of
// ShuffleRadios: never, once per run, once per group, every time.
wxStaticBoxSizer* OVEditTrialDlg::CreateShuffleGroup(wxWindow* page, int firstId,
                                                     const std::array<wxRadioButton**, 4>& radios) {
  auto* group = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, _("Randomize:")), wxVERTICAL);
  // The many-list page's last choice has an identifier of its own (out of sequence).
  const int everyTimeId = firstId == ID_ONE_NEVER ? ID_ONE_EVERY_TIME : ID_MANY_EVERY_TIME;
  // Controls inside a static box sizer should be children of the box and not of the page. This
  // also applies to the notes added below.
  wxWindow* box = group->GetStaticBox();
  *radios[0] = new wxRadioButton(box, firstId, _("Never"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  // The first radio carries wxRB_GROUP and the next three do not, so they form one group in which
  // choosing one clears the others.
  group->Add(*radios[0], 0, wxALL, 5);
  group->Add(5, 3, 0);
  *radios[1] = new wxRadioButton(box, firstId + 1, _("Only once per experiment run"));
  // The bottom border is left out because a note follows and belongs to this radio. The last radio
  // has no note and gets a border on all sides.
  group->Add(*radios[1], 0, wxLEFT | wxRIGHT | wxTOP, 5);
  group->Add(5, 3, 0);
  AddNote(box, group, _("The same randomized sequence will be used if trial is repeated"), wxBOTTOM, 5);
  group->Add(5, 3, 0);
  *radios[2] = new wxRadioButton(box, firstId + 2, _("Once per participant group"));
  group->Add(*radios[2], 0, wxLEFT | wxRIGHT | wxTOP, 5);
  group->Add(5, 3, 0);
  AddNote(box, group, _("Presentation will be in the same order for all participants within a group"), wxBOTTOM, 5);
  *radios[3] = new wxRadioButton(box, everyTimeId, _("Randomize every time the trial is presented"));
  group->Add(*radios[3], 0, wxALL, 5);
  return group;
}

// Adds the three pairing radios, each with its note, and fills the members whose addresses are
// passed in. Identifiers count up from firstId, so 10208 gives 10208, 10209 and 10210; the enum
// has to keep them consecutive. The order must match PairingRadios, where the position is the
// pairing value.
void OVEditTrialDlg::AddPairingRadios(wxStaticBoxSizer* group, int firstId,
                                      const std::array<wxRadioButton**, 3>& radios, bool enabled) {
  const wxString labels[3] = {_("Paired"), _("Unpaired"), _("Crossed")};
  const wxString notes[3] = {_("Item 1 from List A will always be used with item 1 from List B"),
                             _("An item from List A may be used at random with any item from List B"),
                             _("Every item from List A is used with every item from List B")};
  wxWindow* box = group->GetStaticBox();
  for (int i = 0; i < 3; ++i) {
    // Creates the radio once and stores it both in the dialog's member and in the local used
    // below. Only the first starts a group, which keeps the pairing apart from the shuffle radios.
    wxRadioButton* radio = *radios[size_t(i)] =
        new wxRadioButton(box, firstId + i, labels[i], wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    // Disabled radios can still be set and read from code, so the single-list page carries the
    // trial's pairing even though the user cannot change it there.
    radio->Enable(enabled);
    group->Add(radio, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    group->Add(5, 3, 0);
    AddNote(box, group, notes[i]);
    // The last note gets 8 pixels in place of 5, to keep it off the frame or off the count row
    // that follows.
    group->Add(5, i == 2 ? 8 : 5, 0);
  }
}

wxPanel* OVEditTrialDlg::CreateOneListPage(wxWindow* book) {
  auto* page = new wxPanel(book, ID_PAGE_ONE_LIST, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  // Kept in a member because the row is laid out again whenever the count gets a different width.
  m_sizerSingleListCount = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(m_sizerSingleListCount, 0, wxEXPAND);
  m_sizerSingleListCount->Add(
      new Tavrel::SizeSharingLabel(page, wxID_STATIC, _("This trial uses a stimulus list; this will result in ")), 0,
      wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  // The number is a stand-by text that gives the label a size; the repaint handler replaces it
  // with the trial's real count.
  m_textSingleListCount = BoldText(page, "120");
  m_sizerSingleListCount->Add(m_textSingleListCount, 0, wxALIGN_CENTER_VERTICAL);
  m_sizerSingleListCount->Add(new Tavrel::SizeSharingLabel(page, wxID_STATIC, _(" presentations.")), 0,
                              wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);

  m_sizerSingleListRandomize = CreateShuffleGroup(page, ID_ONE_NEVER,
                                                  {&m_radioSingleListNever, &m_radioSingleListOncePerRun,
                                                   &m_radioSingleListOncePerGroup, &m_radioSingleListEveryTime});
  sizer->Add(m_sizerSingleListRandomize, 0, wxEXPAND | wxALL, 5);

  sizer->Add(new Tavrel::SizeSharingLabel(page, wxID_STATIC,
                                          _("The following options are available only when trial") + "\n" +
                                              _("uses two or more stimulus lists.")),
             0, wxLEFT | wxRIGHT | wxTOP, 5);
  // The frame has no title of its own, as the sentence above it explains when its options apply.
  m_boxSingleListPairing = new wxStaticBox(page, wxID_ANY, wxEmptyString);
  m_sizerSingleListPairing = new wxStaticBoxSizer(m_boxSingleListPairing, wxVERTICAL);
  sizer->Add(m_sizerSingleListPairing, 0, wxEXPAND | wxALL, 5);
  // False leaves the radios visible but disabled, because pairing has a meaning only between two
  // or more lists.
  AddPairingRadios(m_sizerSingleListPairing, ID_ONE_PAIRED,
                   {&m_radioSingleListPaired, &m_radioSingleListUnpaired, &m_radioSingleListCrossed}, false);
  return page;
}

// Differs from the single-list page in that the pairing can be chosen and the count stands inside
// the pairing frame, below the options that change it.
wxPanel* OVEditTrialDlg::CreateManyListsPage(wxWindow* book) {
  auto* page = new wxPanel(book, ID_PAGE_MANY_LISTS, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  sizer->Add(5, 5, 0);
  m_sizerManyListRandomize = CreateShuffleGroup(
      page, ID_MANY_NEVER,
      {&m_radioManyListNever, &m_radioManyListOncePerRun, &m_radioManyListOncePerGroup, &m_radioManyListEveryTime});
  sizer->Add(m_sizerManyListRandomize, 0, wxEXPAND | wxALL, 5);

  // SetDialogValues replaces this title with one that names the number of lists the trial uses.
  m_boxManyListPairing =
      new wxStaticBox(page, wxID_ANY, _("The trial is linked to events that use 2 stimulus lists. List access is:"));
  m_sizerManyListPairing = new wxStaticBoxSizer(m_boxManyListPairing, wxVERTICAL);
  sizer->Add(m_sizerManyListPairing, 0, wxEXPAND | wxALL, 5);
  AddPairingRadios(m_sizerManyListPairing, ID_MANY_PAIRED,
                   {&m_radioManyListPaired, &m_radioManyListUnpaired, &m_radioManyListCrossed}, true);

  // The count row lies in the frame's sizer, so its labels take the frame as their parent and not
  // the page.
  wxWindow* box = m_boxManyListPairing;
  m_sizerManyListCount = new wxBoxSizer(wxHORIZONTAL);
  m_sizerManyListPairing->Add(m_sizerManyListCount, 0, wxEXPAND);
  m_sizerManyListCount->Add(new Tavrel::SizeSharingLabel(box, wxID_STATIC, _("Selected option will result in ")), 0,
                            wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  // Replaced on refresh, like the count of the single-list page.
  m_textManyListCount = BoldText(box, "1000");
  m_sizerManyListCount->Add(m_textManyListCount, 0, wxALIGN_CENTER_VERTICAL);
  m_sizerManyListCount->Add(new Tavrel::SizeSharingLabel(box, wxID_STATIC, _(" presentations of this trial.")), 0,
                            wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
  return page;
}

void OVEditTrialDlg::CreateDiagramPages() {
  // The order is a contract with MoveToProperHelperIcon: crossed at 0 and 1, paired at 2 and 3,
  // unpaired at 4 and 5, each without shuffling first. The blank page must stay at 6, the value of
  // kBlankDiagramPage. Inserting a row means changing both places.
  static const char* const kPages[][2] = {{"cr_no_shuffle", "stimlist_list_access/crossed_no_shuffle.png"},
                                          {"cr_with_shuffle", "stimlist_list_access/crossed_with_shuffle.png"},
                                          {"paired_no_shuff", "stimlist_list_access/paired_no_shuffle.png"},
                                          {"paired_w_shuff", "stimlist_list_access/paired_with_shuffle.png"},
                                          {"unpaired_no_shuff", "stimlist_list_access/unpaired_no_shuffle.png"},
                                          {"unpaired_w_shuff", "stimlist_list_access/unpaired_with_shuffle.png"},
                                          {"BLANK", nullptr}};
  for (const auto& entry : kPages) {
    auto* page =
        new wxPanel(m_bookListAccessDiagram, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    // The blank entry has no picture name and becomes an empty page.
    if (entry[1])
      sizer->Add(new wxStaticBitmap(page, wxID_ANY, GetBitmapResource(entry[1])), 0, wxALIGN_CENTER_HORIZONTAL | wxALL,
                 5);
    m_bookListAccessDiagram->AddPage(page, _(entry[0]), false);
  }
}

wxPanel* OVEditTrialDlg::CreateTagsPage() {
  // The grid itself is not made here, since it needs an experiment; SetupCodeGrid later inserts it
  // at the top of this sizer. Panel and sizer are therefore kept in members.
  m_panelTagsPage = new wxPanel(m_parts.notebook, ID_PAGE_TAGS, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_sizerTagsPage = new wxBoxSizer(wxVERTICAL);
  m_panelTagsPage->SetSizer(m_sizerTagsPage);

  m_panelNoTagSets =
      new wxPanel(m_panelTagsPage, ID_NO_TAG_SETS, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  // Takes the spare height while it is on show. RefreshTagSetsVisibility hides it when the grid
  // has something to show, and the grid then gets the room.
  m_sizerTagsPage->Add(m_panelNoTagSets, 1, wxALIGN_CENTER_HORIZONTAL, 0);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_panelNoTagSets->SetSizer(sizer);
  // Together with the equal spacer at the end this centres the content vertically.
  sizer->Add(5, 5, 1);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  row->Add(new wxStaticBitmap(m_panelNoTagSets, wxID_STATIC, GetBitmapResource("icon_tags_w100.png"), wxDefaultPosition,
                              wxSize(100, 100), 0),
           0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 15);
  row->Add(5, 5, 0);
  auto* words = new wxBoxSizer(wxVERTICAL);
  row->Add(words, 0, wxALIGN_CENTER_VERTICAL);
  // The headline is made of two labels that fix where the line breaks; the borders leave no gap
  // between them.
  words->Add(BigGreyText(m_panelNoTagSets, _("No tag sets have"), -1, -1), 0,
             wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, 5);
  words->Add(BigGreyText(m_panelNoTagSets, _("been created yet."), -1, -1), 0,
             wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  sizer->Add(5, 5, 0);
  auto* about = new Tavrel::SizeSharingLabel(
      m_panelNoTagSets, wxID_STATIC,
      _("Tags provide a way to describe a trial. Each tag set that you create adds a column in the collected data "
        "file, providing a richer description of the trial and more options when processing the data.") +
          "\n\n" +
          _("You also gain a lot of control when combining tags with rules and collections, e.g. skip certain trials "
            "based on their tags or constrain randomization by preventing two similarly-tagged trials from appearing "
            "consecutively."));
  about->SetForegroundColour(kTextGrey);
  about->Wrap(500);
  sizer->Add(about, 0, wxALIGN_CENTER_HORIZONTAL);
  sizer->Add(5, 5, 1);

  // A child of the page and not of the "no tag sets" panel, so it stays in reach when that panel
  // is hidden.
  m_sizerTagsPage->Add(new wxButton(m_panelTagsPage, ID_BUTTON_TAGS, _("Tags...")), 0, wxALIGN_RIGHT | wxALL, 5);
  return m_panelTagsPage;
}

// Builds three blocks: restarts after feedback, pacing, and event randomisation. The fields start
// out empty or with default labels and get their values from SetDialogValues; the digit filters
// are attached in the constructor.
wxPanel* OVEditTrialDlg::CreateOptionsPage() {
  auto* page = new wxPanel(m_parts.notebook, ID_PAGE_OPTIONS, wxDefaultPosition, wxSize(50, 40), wxTAB_TRAVERSAL);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  sizer->Add(5, 5, 0);

  auto* restarts =
      new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, _("When Trial is Restarted Due to Feedback:")), wxVERTICAL);
  sizer->Add(restarts, 0, wxEXPAND | wxALL, 10);
  wxWindow* restartsBox = restarts->GetStaticBox();
  auto* limitRow = new wxBoxSizer(wxHORIZONTAL);
  restarts->Add(limitRow, 0, wxEXPAND);
  // The box and the number are stored separately, so clearing the box does not lose the limit. The
  // number still has to be valid at OK.
  m_checkLimitRestarts = new wxCheckBox(restartsBox, ID_LIMIT_RESTARTS, _("Limit the number of restarts to"));
  limitRow->Add(m_checkLimitRestarts, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_textRestartLimit = new wxTextCtrl(restartsBox, ID_RESTART_LIMIT, wxEmptyString, wxDefaultPosition, wxSize(50, -1));
  limitRow->Add(m_textRestartLimit, 0, wxALIGN_CENTER_VERTICAL);
  m_checkNewLevelOnRestart =
      new wxCheckBox(restartsBox, ID_NEW_LEVEL_ON_RESTART, _("If using trial variables, get a new level every time"));
  restarts->Add(m_checkNewLevelOnRestart, 0, wxALL, 5);
  // The parent is the frame, to match the sizer the note goes into.
  AddNote(restartsBox, restarts, _("The same trial levels will be used unless this option is checked"));
  restarts->Add(10, 5, 0);
  sizer->Add(5, 5, 0);

  auto* pacing = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, _("Trial Pacing:")), wxVERTICAL);
  sizer->Add(pacing, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  wxWindow* pacingBox = pacing->GetStaticBox();
  auto* useful = new Tavrel::SizeSharingLabel(pacingBox, wxID_STATIC,
                                              _("Useful for sequencing trials in fMRI and EEG Experiments."));
  useful->SetForegroundColour(kNoteGrey);
  pacing->Add(useful, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  auto* pacingRow = new wxBoxSizer(wxHORIZONTAL);
  pacing->Add(pacingRow, 0, wxEXPAND | wxTOP, 5);
  m_checkPacing = new wxCheckBox(pacingBox, ID_PACING, _("Present next trial"));
  pacingRow->Add(m_checkPacing, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // Holds whole milliseconds, as the label after it says. GetDialogValues stores the number even
  // when the box before it is not ticked.
  m_textPacingInterval =
      new wxTextCtrl(pacingBox, ID_PACING_INTERVAL, wxEmptyString, wxDefaultPosition, wxSize(75, -1));
  pacingRow->Add(m_textPacingInterval, 0, wxALIGN_CENTER_VERTICAL);
  pacingRow->Add(
      new Tavrel::SizeSharingLabel(pacingBox, ID_PACING_LABEL, _("milliseconds after this trial has started")), 0,
      wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* indented = new wxBoxSizer(wxHORIZONTAL);
  pacing->Add(indented, 0, wxEXPAND);
  // The same 25 pixels that AddNote uses, so these lines stand in one column with the notes.
  indented->Add(25, 5, 0);
  auto* lines = new wxBoxSizer(wxVERTICAL);
  indented->Add(lines, 0);
  auto* noStop = new Tavrel::SizeSharingLabel(
      pacingBox, wxID_STATIC, _("This does not provide a hard stop. For more information on sequencing"));
  noStop->SetForegroundColour(kNoteGrey);
  lines->Add(noStop, 0);
  // The link is a control of its own, so the sentence is put together from a label, the link and a
  // label with the full stop. They are added without borders to read as one line.
  auto* linkLine = new wxBoxSizer(wxHORIZONTAL);
  lines->Add(linkLine, 0);
  auto* see = new Tavrel::SizeSharingLabel(pacingBox, wxID_STATIC,
                                           _("and synchronizing trial presentation with fMRI, see this "));
  see->SetForegroundColour(kNoteGrey);
  linkLine->Add(see, 0, wxALIGN_CENTER_VERTICAL);
  linkLine->Add(new wxHyperlinkCtrl(pacingBox, ID_SUPPORT_NOTE, _("support note"),
                                    "https://orvane.tavrel.org/support/notes/sequencing-trials-with-fmri",
                                    wxDefaultPosition, wxDefaultSize, wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT | wxNO_BORDER),
                0, wxALIGN_CENTER_VERTICAL);
  auto* stop = new Tavrel::SizeSharingLabel(pacingBox, wxID_STATIC, ".");
  stop->SetForegroundColour(wxColour(96, 96, 96));
  linkLine->Add(stop, 0, wxALIGN_CENTER_VERTICAL);
  pacing->Add(10, 5, 0);

  sizer->Add(new wxStaticLine(page, ID_OPTIONS_LINE, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
             wxEXPAND | wxALL, 10);

  auto* block = new wxBoxSizer(wxVERTICAL);
  sizer->Add(block, 0, wxEXPAND | wxLEFT | wxRIGHT, 20);
  // A member because CreateControls lays the row out once more after the whole window has been put
  // together.
  m_sizerRandomizeEventsRow = new wxBoxSizer(wxHORIZONTAL);
  block->Add(m_sizerRandomizeEventsRow, 0, wxEXPAND);
  m_checkRandomizeEvents = new wxCheckBox(page, ID_RANDOMIZE_EVENTS, _("Randomize events in this trial"),
                                          wxDefaultPosition, wxDefaultSize, wxCHK_2STATE);
  m_sizerRandomizeEventsRow->Add(m_checkRandomizeEvents, 0, wxALIGN_CENTER_VERTICAL);
  // The order must match kRandomizeWhenCodes, 62, 63 and 61, and differs from that of the list
  // shuffle radios: "every time" comes second here and last there. The Groups button also relies
  // on the group entry being at index 2.
  const wxString whenItems[] = {_("Only once per experiment run"), _("Every time the trial is presented"),
                                _("Once per group of participants")};
  m_choiceRandomizeEventsWhen = new wxChoice(page, ID_RANDOMIZE_WHEN, wxDefaultPosition, wxDefaultSize, 3, whenItems);
  m_sizerRandomizeEventsRow->Add(m_choiceRandomizeEventsWhen, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The only part of the row that grows, so it pushes the Groups button to the right edge.
  m_sizerRandomizeEventsRow->Add(5, 5, 3, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
  // Enabled and disabled by OnUpdateRandomizePerGroup, so no state is set here.
  m_buttonGroups = new wxButton(page, ID_GROUPS, _("Groups..."));
  m_sizerRandomizeEventsRow->Add(m_buttonGroups, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 20);

  auto* exceptRow = new wxBoxSizer(wxHORIZONTAL);
  block->Add(exceptRow, 0, wxEXPAND);
  // Sets the two exceptions in slightly, to show that they depend on the randomisation box above.
  exceptRow->Add(12, 5, 0);
  auto* excepts = new wxBoxSizer(wxVERTICAL);
  exceptRow->Add(excepts, 0, wxALIGN_CENTER_VERTICAL);
  m_checkExceptFirst =
      new wxCheckBox(page, ID_EXCEPT_FIRST, _("Except the first one"), wxDefaultPosition, wxDefaultSize, wxCHK_2STATE);
  m_checkExceptFirst->SetToolTip(
      _("Turn this option on to prevent the first event in the trial, e.g. a cue, from being included in the "
        "randomization"));
  excepts->Add(m_checkExceptFirst, 0, wxLEFT | wxRIGHT | wxBOTTOM, 4);
  // This is the wording for when the box stands alone; UpdateRandomizationControls changes it
  // while the first exception is ticked.
  m_checkExceptLast =
      new wxCheckBox(page, ID_EXCEPT_LAST, _("Except the last one"), wxDefaultPosition, wxDefaultSize, wxCHK_2STATE);
  m_checkExceptLast->SetToolTip(
      _("Turn this option on to prevent the last event in the trial, e.g. a mask, from being included in the "
        "randomization"));
  excepts->Add(m_checkExceptLast, 0, wxALL, 4);
  block->Add(5, 5, 0);
  auto* rarely = new Tavrel::SizeSharingLabel(
      page, wxID_STATIC,
      _("Randomizing events within a trial is a feature that is useful only to a small "
        "number of experiments. If your intention is to randomize trials, you can do so in "
        "the List Access tab or at the block level."));
  rarely->SetForegroundColour(kNoteGrey);
  // Wrapped to 600 pixels after the text is set, as otherwise the long sentence would ask for a
  // very wide dialog.
  rarely->Wrap(600);
  block->Add(rarely, 0, wxEXPAND | wxALL, 5);
  return page;
}

}  // namespace Orvane
