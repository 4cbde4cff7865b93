/*
 * Shows the right-hand side of a rule row as a book whose pages are made on first use from one
 * table, so a row pays for the pages it needs. Callers name pages by table index, and the book
 * turns that into the position the page got when it was added. Answers to the left-hand choice
 * refill drop-downs, select the stored value and send forced events so that listeners take up what
 * is shown. A page made before the experiment changed is marked stale and refilled before use. All
 * books share one common size, measured once or read from the config.
 */
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"

#include <climits>

#include <wx/clrpicker.h>
#include <wx/config.h>
#include <wx/datetime.h>
#include <wx/hyperlink.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "GetBitmapRsrc.h"
#include "GrowToFit.h"
#include "HelpersToPopulateGuiUsingExperimentContent.h"
#include "LongListChoice.h"
#include "OVCore/OVExperiment.h"
#include "RuleRowRHSPanels.h"
#include "SheetDialogCollectionExpression.h"
#include "SheetDialogConfigureTIBSubset.h"
#include "RulesFlagScope.h"
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"

using Book = RuleRowRHSChoiceBookWithHiddenCtrl;

namespace {

const wxColour kPageBackground(230, 239, 247, 255);
constexpr long kPanelStyle = wxTAB_TRAVERSAL | wxNO_BORDER;

const char* const kVersionKey = "/RulesRowLayoutCaching/Version";
const char* const kRefreshKey = "/RulesRowLayoutCaching/Refresh";
const char* const kHeightKey = "/RulesRowLayoutCaching/Height";
const char* const kWidthKey = "/RulesRowLayoutCaching/Width";
// A stored size with another version is rejected by CachedSizeIsUsable, so raising this number
// after a layout change makes the pages be measured again.
constexpr long kCacheVersion = 6;
constexpr long kCacheLifetimeSeconds = 4838400;  // 56 days

// A page's parent is its book, or a scratch window when the page is made only to be measured (the
// panels hand their lockable controls to a book parent only).
template <class Panel>
wxWindow* MakeWithExperiment(wxWindow* parent, Orvane::OVExperiment* experiment) {
  return new Panel(experiment, parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle);
}

// Panels that need no experiment and lock nothing.
template <class Panel>
wxWindow* MakeTwoStep(wxWindow* parent, Orvane::OVExperiment*) {
  // Default construction followed by Create, for panel classes whose constructor takes neither an
  // experiment nor a parent. The experiment argument is there just to fit the function type in
  // PageInfo.
  auto* panel = new Panel;
  panel->Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle);
  return panel;
}

// Passes a null experiment even when the book has one. The two tag pages made this way get their
// contents from the refill call in EnsureChoicePanelExistence.
template <class Panel>
wxWindow* MakeWithoutExperiment(wxWindow* parent, Orvane::OVExperiment*) {
  return new Panel(nullptr, parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle);
}

// The cast is unchecked: it holds because each table row names the same panel class in its make
// and refill entries. Keep the two in step when a row is changed.
template <class Panel>
void Refill(wxWindow* panel, Book* book, Orvane::OVExperiment* experiment) {
  static_cast<Panel*>(panel)->RepopulateUsingExperimentData(book, experiment);
}

// How to build one page and how to bring it up to date with an experiment. Plain function pointers
// are enough, since the templates above hold no state.
struct PageInfo {
  const char* label;
  wxWindow* (*make)(wxWindow*, Orvane::OVExperiment*);  // null: this page cannot be made yet
  void (*refill)(wxWindow*, Book*,
                 Orvane::OVExperiment*);  // null: nothing experiment-dependent
};

// The index in this table is the page number used throughout the book, and it is not the number in
// the panel's class name: index 16 is RuleRowRHSPanel18 and index 28 is RuleRowRHSPanel31. Literal
// page numbers and casts further down rely on this order, so inserting or moving a row shifts them
// all.
const PageInfo kPages[Book::kPageCount] = {
    {"Compare to Parameter", &MakeWithExperiment<RuleRowRHSPanel01>, nullptr},
    {"No RHS Operand", &MakeTwoStep<RuleRowRHSPanel02>, nullptr},
    {"Compare to Number", &MakeWithExperiment<RuleRowRHSPanel03>, nullptr},
    {"Compare to Reaction Time", &MakeWithExperiment<RuleRowRHSPanel04>, nullptr},
    {"Compare to Percentage", &MakeWithExperiment<RuleRowRHSPanel05>, nullptr},
    {"Compare to String", &MakeWithExperiment<RuleRowRHSPanel06>, nullptr},
    {"Compare to Trial's Tag", &MakeWithExperiment<RuleRowRHSPanel07>, nullptr},
    {"Compare to Trial Variable Level", &MakeWithExperiment<RuleRowRHSPanel08>, nullptr},
    {"Reset parameter", &MakeWithExperiment<RuleRowRHSPanel09>, &Refill<RuleRowRHSPanel09>},
    {"Store participant's response", &MakeWithExperiment<RuleRowRHSPanel10>, &Refill<RuleRowRHSPanel10>},
    {"Store participant's typed text", &MakeWithExperiment<RuleRowRHSPanel11>, &Refill<RuleRowRHSPanel11>},
    {"Set text parameter", &MakeWithExperiment<RuleRowRHSPanel12>, &Refill<RuleRowRHSPanel12>},
    {"Append to text parameter", &MakeWithExperiment<RuleRowRHSPanel13>, &Refill<RuleRowRHSPanel13>},
    {"Set counter value", &MakeWithExperiment<RuleRowRHSPanel14>, &Refill<RuleRowRHSPanel14>},
    {"Increment counter", &MakeWithExperiment<RuleRowRHSPanel15>, &Refill<RuleRowRHSPanel15>},
    {"Decrement counter", &MakeWithExperiment<RuleRowRHSPanel16>, &Refill<RuleRowRHSPanel16>},
    {"Assign random number", &MakeWithExperiment<RuleRowRHSPanel18>, &Refill<RuleRowRHSPanel18>},
    {"Clear collection", &MakeWithExperiment<RuleRowRHSPanel19>, &Refill<RuleRowRHSPanel19>},
    {"Add trial to collection", &MakeWithExperiment<RuleRowRHSPanel20>, &Refill<RuleRowRHSPanel20>},
    {"Exit block", &MakeTwoStep<RuleRowRHSPanel21>, nullptr},
    {"Present block", &MakeWithExperiment<RuleRowRHSPanel22>, &Refill<RuleRowRHSPanel22>},
    {"Present event", &MakeWithExperiment<RuleRowRHSPanel23>, &Refill<RuleRowRHSPanel23>},
    {"Increment trial level", &MakeWithExperiment<RuleRowRHSPanel25>, &Refill<RuleRowRHSPanel25>},
    {"Decrement trial level", &MakeWithExperiment<RuleRowRHSPanel26>, &Refill<RuleRowRHSPanel26>},
    {"Set trial level", &MakeWithExperiment<RuleRowRHSPanel27>, &Refill<RuleRowRHSPanel27>},
    {"Change background color", &MakeWithoutExperiment<RuleRowRHSPanel28>, nullptr},
    {"Set trial's tag (event level only)", &MakeWithoutExperiment<RuleRowRHSPanel29>, &Refill<RuleRowRHSPanel29>},
    {"Set tag on all trials in block", &MakeWithoutExperiment<RuleRowRHSPanel30>, &Refill<RuleRowRHSPanel30>},
    {"MULTI-Purpose Error Text panel", &MakeTwoStep<RuleRowRHSPanel31>, nullptr},
    {"Compare to Response", &MakeWithExperiment<RuleRowRHSPanel38>, &Refill<RuleRowRHSPanel38>},
    {"RHS for Collections Parameters", &MakeWithoutExperiment<RuleRowRHSPanel39>, nullptr},
    {"Set text parameter", &MakeWithExperiment<RuleRowRHSPanel40>, &Refill<RuleRowRHSPanel40>},
    {"Append to text parameter", &MakeWithExperiment<RuleRowRHSPanel41>, &Refill<RuleRowRHSPanel41>},
    {"Set counter value", &MakeWithExperiment<RuleRowRHSPanel42>, &Refill<RuleRowRHSPanel42>},
    {"Increment counter", &MakeWithExperiment<RuleRowRHSPanel43>, &Refill<RuleRowRHSPanel43>},
    {"Decrement counter", &MakeWithExperiment<RuleRowRHSPanel44>, &Refill<RuleRowRHSPanel44>},
    {"Timer Parameter", &MakeWithExperiment<RuleRowRHSPanel45>, &Refill<RuleRowRHSPanel45>},
};

// The pages whose contents make them the widest and the tallest: the common size is theirs, so
// the first book of a process measures these alone instead of making all 37 pages.
constexpr unsigned long kLargestPages[] = {36, 16, 32, 6};

// Seconds since 1970 as the cache stores them; -1 outside what a 32-bit stamp
// holds.
long SecondsNow() {
  // wxDateTime counts milliseconds, hence the division by 1000.
  const wxLongLong_t now = wxDateTime::Now().GetValue().GetValue() / 1000;
  return (now < 0 || now >= 2147483647LL) ? -1 : long(now);
}

// Sends the drop-down's current pick as though the user had just made it.
void ForceChoiceControlToEmitEvent(wxChoice* choice) {
  if (!choice) {
    wxLogError("Drop-down list is null.");
    return;
  }
  // Nothing selected means nothing to announce, so listeners keep what they had.
  const int sel = choice->GetSelection();
  if (sel == wxNOT_FOUND) return;
  wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
  event.SetInt(sel);
  event.SetString(choice->GetString(sel));
  event.SetEventObject(choice);
  // A real selection event carries the item's client data, and asking a list for the wrong kind of
  // data is an error in wxWidgets, so the kind is tested first.
  if (choice->HasClientObjectData())
    event.SetClientObject(choice->GetClientObject(sel));
  else if (choice->HasClientUntypedData())
    event.SetClientData(choice->GetClientData(sel));
  // The event is handled before this call returns, so callers can read the results straight
  // afterwards.
  choice->HandleWindowEvent(event);
}

using ForcedEventsScope = RulesFlagScope;

// Client data of an item marking a stored name or id the experiment no longer has.
void* const kMissingItemData = reinterpret_cast<void*>(intptr_t(-777777));

// The kind of client data is tested before it is read, because wxWidgets raises an assertion when
// untyped data is asked of a list that holds none.
bool IsMissingItem(wxChoice* choice, int item) {
  return item != wxNOT_FOUND && choice->HasClientUntypedData() && choice->GetClientData(item) == kMissingItemData;
}

// An entry longer than those the choice was laid out for shows whole: its page, the book and the
// row around them are laid out again for it ("No Parameters (missing)" was shown cut).
void MakeRoomForLongerEntry(wxChoice* choice) {
  // Row, book and page are then laid out from the outside in, so each inner window arranges itself
  // within the size its parent has just given it.
  choice->InvalidateBestSize();  // its page's, the book's and the row's too
  wxWindow* page = choice->GetParent();
  wxWindow* book = page ? page->GetParent() : nullptr;
  wxWindow* row = book ? book->GetParent() : nullptr;
  for (wxWindow* w : {row, book, page})
    if (w) w->Layout();
}

// Selects the stored value: by id (client data) when it is positive or the list carries negative
// ids, else by text. A value the list lacks is added as a marked item and selected, so that
// nothing else is stored in its place until the user chooses.
void SetSelectionUsingLatestData(wxChoice* choice, int id, const wxString& text, bool negativeAllowed) {
  // Searched through the client data at once: each GetClientData call counts the items anew.
  for (int missing; (missing = Tavrel::FindClientData(choice, kMissingItemData)) != wxNOT_FOUND;)
    choice->Delete(unsigned(missing));
  // An id of zero or below counts as "no id" unless the list carries negative ids. With id 0 and
  // the text "Blue" the search is therefore by text alone.
  const bool byId = id > 0 || negativeAllowed;
  const int withId = byId ? Tavrel::FindClientData(choice, reinterpret_cast<void*>(intptr_t(id))) : wxNOT_FOUND;
  if (withId != wxNOT_FOUND) {
    choice->SetSelection(withId);
    return;
  }
  // Reached also when an id was given but not found: id 5 with the text "Blue" still selects an
  // entry spelled exactly "Blue", as the comparison is case-sensitive.
  if (!text.empty() && choice->FindString(text, true) != wxNOT_FOUND) {
    choice->SetSelection(choice->FindString(text, true));
    return;
  }
  // Id 5 with no text becomes "#5 (missing)", and an unknown "Blue" becomes "Blue (missing)". An
  // unfound negative id without text gets no marked item and falls through to the first entry.
  if ((byId && id > 0) || !text.empty()) {
    const int item = choice->Append(Book::MissingItemText(text.empty() ? wxString::Format("#%d", id) : text));
    choice->SetClientData(item, kMissingItemData);
    choice->SetSelection(item);
    MakeRoomForLongerEntry(choice);
    return;
  }
  // Neither an id nor a text was stored, so there is no reference to preserve and the first entry
  // serves as the default.
  if (!choice->IsEmpty()) choice->SetSelection(0);
}

}  // namespace

// Common to all books of the process. A width below 1 means that no size is known yet.
wxSize Book::m_preferredSizeBasedOnChildPanels(0, 0);
// Null until a usable size has been read from the config. While it is set, it takes precedence
// over a measured size.
boost::shared_ptr<wxSize> Book::m_foundSizingInfoFromConfig;

wxIMPLEMENT_DYNAMIC_CLASS(RuleRowRHSChoiceBookWithHiddenCtrl, wxChoicebook);

// clang-format off
wxBEGIN_EVENT_TABLE(RuleRowRHSChoiceBookWithHiddenCtrl, Tavrel::TavrelChoiceBookWithHiddenCtrl)
  EVT_CHOICEBOOK_PAGE_CHANGED(wxID_ANY, RuleRowRHSChoiceBookWithHiddenCtrl::OnPageChanged)
  EVT_IDLE(RuleRowRHSChoiceBookWithHiddenCtrl::OnIdle)
  EVT_TIMER(wxID_ANY, RuleRowRHSChoiceBookWithHiddenCtrl::OnCollectionSheetTimer)
  EVT_HYPERLINK(RuleRowRHSChoiceBookWithHiddenCtrl::kLinkId, RuleRowRHSChoiceBookWithHiddenCtrl::OnClickSubsetHyperlink)
wxEND_EVENT_TABLE()
    // clang-format on

    Book::RuleRowRHSChoiceBookWithHiddenCtrl()
    : m_collectionSheetTimer(this) {
  Init();
}

Book::RuleRowRHSChoiceBookWithHiddenCtrl(int rulesContext, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style)
    : m_rulesContext(rulesContext),
      m_trialSubset(new Orvane::TrialSubsetDescription),
      m_collectionFunction(new Orvane::CollectionFunctionInfo),
      m_collectionSheetTimer(this) {
  // Must come before Create, which builds and measures the largest pages when no size is known by
  // then.
  if (!m_foundSizingInfoFromConfig && m_preferredSizeBasedOnChildPanels.GetWidth() < 1) GetConfigSavedSizeIfPossible();
  Init();
  Create(parent, id, pos, size, style);
}

// The sheets' completions call back into this book: they go with it.
Book::~RuleRowRHSChoiceBookWithHiddenCtrl() {
  // The sheets are children of the top-level window, not of this book, so wxWidgets would leave
  // them alive when the book goes. One that is already being deleted is left alone.
  m_collectionSheetTimer.Stop();
  for (wxDialog* sheet : {m_subsetSheet.get(), m_collectionSheet.get()})
    if (sheet && !sheet->IsBeingDeleted()) sheet->Destroy();
}

// The constructor that takes a context has made the two descriptions already; the default
// constructor gets them here. Later code dereferences both pointers without a test.
void Book::Init() {
  for (wxWindow*& panel : m_pagePanels) panel = nullptr;
  for (bool& stale : m_pageStale) stale = false;
  if (!m_trialSubset) m_trialSubset.reset(new Orvane::TrialSubsetDescription);
  if (!m_collectionFunction) m_collectionFunction.reset(new Orvane::CollectionFunctionInfo);
}

bool Book::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  Tavrel::TavrelChoiceBookWithHiddenCtrl::Create(parent, id, pos, size, style);
  // Measured now rather than in the middle of a layout that asks for the size.
  if (!m_foundSizingInfoFromConfig && m_preferredSizeBasedOnChildPanels.GetWidth() < 1) CalculateOurSize();
  return true;
}

// The page number must be below kPageCount and have a make function; EnsureChoicePanelExistence
// tests both. The panel is recorded here but becomes a page of the book only through AddPagePanel.
wxWindow* Book::MakePagePanel(unsigned long page, Orvane::OVExperiment* experiment) {
  wxWindow* panel = kPages[page].make(this, experiment);
  m_pagePanels[page] = panel;
  panel->SetBackgroundColour(kPageBackground);
  return panel;
}

// The largest pages as a book without an experiment shows them, made on a hidden scratch window
// that goes when they are measured.
wxSize Book::MeasureLargestPages() const {
  // The scratch window is a child of the book but not one of its pages, so measuring changes
  // neither page positions nor the selection. The cast is needed because a parent must be
  // non-const.
  auto* scratch = new wxWindow(const_cast<Book*>(this), wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle);
  scratch->Hide();
  wxSize largest(0, 0);
  // Width and height grow separately: pages of 300x40 and 260x60 give 300x60, a size that fits
  // both though neither page has it.
  for (unsigned long page : kLargestPages) largest.IncTo(kPages[page].make(scratch, nullptr)->GetBestSize());
  // Deletes the measured pages too, as they are its children.
  delete scratch;
  return largest;
}

// Makes the page if needed and returns its position in the book. Positions follow the order of
// first use: if page 28 is asked for first and page 3 next, they sit at 0 and 1, and asking for 28
// again gives 0. An unknown page also gives 0, even in an empty book, so callers check the page
// count before using the result.
size_t Book::EnsureChoicePanelExistence(unsigned long page) {
  if (page < kPageCount && m_pagePanels[page]) {
    RefillPageIfStale(page);
    const int position = FindPage(m_pagePanels[page]);
    return position == wxNOT_FOUND ? 0 : size_t(position);
  }
  if (page >= kPageCount || !kPages[page].make) return 0;
  // Built with the current experiment, so a new page starts out not stale.
  wxWindow* panel = MakePagePanel(page, m_experiment);
  // The tag pages are built without the experiment and filled through the book.
  if (m_experiment && (page == kSetTrialTagPage || page == kSetBlockTagsPage))
    kPages[page].refill(panel, this, m_experiment);
  AddPagePanel(panel, wxEmptyString);
  // AddPage appends, so the new page holds the last position.
  return GetPageCount() - 1;
}

// The base selects the first page added through the virtual selection calls,
// with a position.
void Book::AddPagePanel(wxWindow* panel, const wxString& text) {
  // While this flag is set, SetSelection and ChangeSelection pass their argument on as a position.
  // Without it the base's request for position 0 would be read as page 0, and another page would
  // be built in the middle of this AddPage.
  m_addingPage = true;
  AddPage(panel, text, false);
  m_addingPage = false;
}

// Takes a page number rather than a position, but returns the base's answer, which is the position
// selected before. wxNOT_FOUND means that the book has no pages.
int Book::SetSelection(size_t page) {
  if (m_addingPage) return Tavrel::TavrelChoiceBookWithHiddenCtrl::SetSelection(page);
  // The sheet is wanted only when a user's click moves to the collection page from a different
  // one. The test has to come before m_lastRequestedPage is overwritten below. OnIdle acts on the
  // request.
  if (page == kCollectionPage && m_lastRequestedPage != kCollectionPage && m_realHumanClick)
    m_collectionSheetPending = true;
  const size_t position = EnsureChoicePanelExistence(page);
  m_lastRequestedPage = int(page);
  if (GetPageCount() == 0) return wxNOT_FOUND;
  const int before = Tavrel::TavrelChoiceBookWithHiddenCtrl::SetSelection(position);
  // The page just shown may hold longer names than the one before it and need a wider book.
  ShowCurrentPageWhole();
  return before;
}

// Takes a page number like SetSelection, but leaves m_lastRequestedPage alone and requests no
// collection sheet.
int Book::ChangeSelection(size_t page) {
  if (m_addingPage) return Tavrel::TavrelChoiceBookWithHiddenCtrl::ChangeSelection(page);
  const size_t position = EnsureChoicePanelExistence(page);
  if (GetPageCount() == 0) return wxNOT_FOUND;
  const int before = Tavrel::TavrelChoiceBookWithHiddenCtrl::ChangeSelection(position);
  ShowCurrentPageWhole();
  return before;
}

wxWindow* Book::CurrentPagePanel() const {
  const int position = GetSelection();
  return position == wxNOT_FOUND ? nullptr : GetPage(size_t(position));
}

// The panels give controls of the same role the same name, so one piece of code can serve
// different pages. Null means that there is no current page or that it lacks such a control.
wxWindow* Book::FindInCurrentPage(const wxString& name) const {
  wxWindow* page = CurrentPagePanel();
  return page ? page->FindWindow(name) : nullptr;
}

void Book::OnPageChanged(wxBookCtrlEvent& event) {
  event.Skip();
  if (m_automaticForcedEventsEnabled) RefreshCurrentPage();
}

// Announces the values now on the page as though the user had just entered them. The first
// drop-down goes before the second, because a choice in the first can refill the second.
void Book::RefreshCurrentPage() {
  if (!CurrentPagePanel()) return;
  ForcedEventsScope forcing(m_sendingForcedEvents);
  if (auto* first = dynamic_cast<wxChoice*>(FindInCurrentPage("rule_rhs_choice1")))
    ForceChoiceControlToEmitEvent(first);
  ForceEventFromSecondDropDownChoiceOnSpecificPanel(-1);
  // SetValue sends a text event even when the text is unchanged; ChangeValue would send none.
  if (auto* field = dynamic_cast<wxTextCtrl*>(FindInCurrentPage("rule_rhs_field1"))) field->SetValue(field->GetValue());
  if (auto* picker = dynamic_cast<wxColourPickerCtrl*>(FindInCurrentPage("rule_color_picker"))) {
    wxColourPickerEvent event(picker, picker->GetId(), picker->GetColour());
    picker->HandleWindowEvent(event);
  }
}

// A negative page means the one on show; any other number has its page made if needed. Returns the
// drop-down so that the caller can read the selection just announced, or null when the panel has
// none.
wxChoice* Book::ForceEventFromSecondDropDownChoiceOnSpecificPanel(int page) {
  wxWindow* panel = nullptr;
  if (page >= 0) {
    const size_t position = EnsureChoicePanelExistence(static_cast<unsigned long>(page));
    // The position is 0 even for an empty book, so it is checked before GetPage.
    panel = position < GetPageCount() ? GetPage(position) : nullptr;
  } else {
    panel = CurrentPagePanel();
  }
  auto* second = panel ? dynamic_cast<wxChoice*>(panel->FindWindow("rule_rhs_choice2")) : nullptr;
  if (second) {
    ForcedEventsScope forcing(m_sendingForcedEvents);
    ForceChoiceControlToEmitEvent(second);
  }
  return second;
}

void Book::OnIdle(wxIdleEvent& event) {
  event.Skip();
  wxWindow* current = CurrentPagePanel();
  if (m_realHumanClick && current && current->GetSizer()) current->GetSizer()->Layout();
  // The request stays pending until the collection page is really the one on show.
  if (m_collectionSheetPending && current && current == m_pagePanels[kCollectionPage]) {
    m_collectionSheetPending = false;
    if (m_notificationFunctor) m_notificationFunctor();
    // Let the page show before the sheet covers it, without holding up the GUI
    // thread.
    m_collectionSheetTimer.StartOnce(kCollectionSheetDelayMs);
  }
  // A click counts as the user's until the first idle event after it. Selections made by the
  // program later do not open a sheet.
  m_realHumanClick = false;
}

// Opens the collection sheet as a click on the page's link would.
void Book::OnCollectionSheetTimer(wxTimerEvent&) {
  // The user may have moved to another page during the delay, in which case nothing opens.
  wxWindow* page = m_pagePanels[kCollectionPage];
  if (!page || CurrentPagePanel() != page) return;
  wxWindow* link = page->FindWindow("settings_hyperlink");
  if (!link) return;
  // The link is given as the event's object, so the handler can still see whether it has been
  // disabled in the meantime.
  wxHyperlinkEvent event(link, kLinkId, wxEmptyString);
  HandleWindowEvent(event);
}

// The page number must be below kPageCount, as it indexes the array directly. Making sure of the
// page first also refills a stale one, so the list returned belongs to the current experiment.
wxChoice* Book::SecondChoiceOfPage(unsigned long page) {
  EnsureChoicePanelExistence(page);
  wxWindow* panel = m_pagePanels[page];
  if (!panel) return nullptr;
  // The criterion's level list is kept out of the name lookups (the row's stored level is not a
  // second selection to put back by text); the book reaches it through the panel.
  if (page == kCriterionLevelPage) return static_cast<RuleRowRHSPanel08*>(panel)->m_levelChoice;
  return dynamic_cast<wxChoice*>(panel->FindWindow("rule_rhs_choice2"));
}

void Book::RefillTagsOfPage(unsigned long page, int tagSetId, bool withPreviousTrialItem) {
  using Orvane::ExperimentContentGuiHelpers;
  wxChoice* tags = SecondChoiceOfPage(page);
  if (!tags) return;
  // The selected entry is noted before the refill and restored last, after the extra front item is
  // in place, so that this item can be restored as well.
  const wxString prior = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(tags);
  ExperimentContentGuiHelpers::DoNameAndIDForOVItems(
      m_experiment, Orvane::OVTagType,
      [tagSetId](const Orvane::OVElement& e) { return ExperimentContentGuiHelpers::TagBelongsToGivenSet(e, tagSetId); },
      tags);
  if (withPreviousTrialItem)
    ExperimentContentGuiHelpers::AddClientDataItemToFrontOf_wxChoice(
        _("Same as That of Previous Trial"), reinterpret_cast<void*>(intptr_t(Orvane::kSameTagAsPreviousTrial)), tags);
  ExperimentContentGuiHelpers::SelectionRestorationHelper(tags, prior);
}

void Book::RespondToTagSetSelection_Private(int tagSetId, bool forceSetTag, bool forceTagOnAll) {
  // The two force flags exclude each other; a call with both set does nothing.
  if (!m_experiment || (forceSetTag && forceTagOnAll)) return;
  wxWindow* current = CurrentPagePanel();
  if (forceSetTag || (current && current == m_pagePanels[kSetTrialTagPage]))
    RefillTagsOfPage(kSetTrialTagPage, tagSetId);
  // Read again because the refill above may have made the first page of an empty book, which the
  // base then selects.
  current = CurrentPagePanel();
  if (forceTagOnAll || (current && current == m_pagePanels[kSetBlockTagsPage]))
    RefillTagsOfPage(kSetBlockTagsPage, tagSetId);
}

void Book::RespondToTrialVariableSelection_Private(int variableId) {
  wxWindow* current = CurrentPagePanel();
  if (current && current == m_pagePanels[kSetTrialLevelPage]) PopulateTrialLevelDropdownForActions(variableId);
}

// Puts "Random level" at position 0 and the levels after it, so a position equals the level
// counted from 1. With levels Low, Mid and High the list has four entries and High is at position
// 3. RespondToSelectionForLevelBasedActions relies on this.
void Book::PopulateTrialLevelDropdownForActions(int variableId) {
  using Orvane::ExperimentContentGuiHelpers;
  wxChoice* levels = SecondChoiceOfPage(kSetTrialLevelPage);
  if (!levels) return;
  const wxString prior = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(levels);
  levels->Clear();
  levels->Append(wxGetTranslation("Random level"), reinterpret_cast<void*>(intptr_t(Orvane::kRandomLevel)));
  ExperimentContentGuiHelpers::PopulateDropdownWithTrialLevels_CountingFrom_1_NotZeroBased(m_experiment, variableId,
                                                                                           levels);
  ExperimentContentGuiHelpers::SelectionRestorationHelper(levels, prior);
}

// A locked experiment overrides the argument: its controls stay disabled even when the caller asks
// to enable them.
void Book::PlayDead(bool dead) {
  if (m_experiment && m_experiment->IsLocked()) dead = true;
  for (wxWindow* control : m_registeredControls) control->Enable(!dead);
}

// Only the page on show is filled now; every other page is filled before anything reads or shows
// it (a page listing every event of a large experiment is costly, and a row shows one page).
void Book::RepopulateAllShownDropDowns(Orvane::OVExperiment* experiment) {
  // Stored before any refill, because RefillPageIfStale passes this member on. Pages not made yet
  // need no mark, since they will be built with it.
  m_experiment = experiment;
  wxWindow* current = CurrentPagePanel();
  for (unsigned long page = 0; page < kPageCount; ++page) {
    if (!m_pagePanels[page] || !kPages[page].refill) continue;
    m_pageStale[page] = true;
    if (m_pagePanels[page] == current) RefillPageIfStale(page);
  }
}

void Book::RefillPageIfStale(unsigned long page) {
  if (page >= kPageCount || !m_pageStale[page] || !m_pagePanels[page]) return;
  // Cleared before the refill, which is handed this book: a call back into
  // EnsureChoicePanelExistence for the same page then does not start a second refill.
  m_pageStale[page] = false;
  kPages[page].refill(m_pagePanels[page], this, m_experiment);
}

// Unlike EnsureChoicePanelExistence this makes no page: the result is null for one that has not
// been used yet.
wxWindow* Book::GetPagePanel(unsigned long page) {
  if (page >= kPageCount) return nullptr;
  RefillPageIfStale(page);
  return m_pagePanels[page];
}

void Book::AcceptNewSubsetSettings(const Orvane::TrialSubsetDescription& subset) {
  m_trialSubset.reset(new Orvane::TrialSubsetDescription(subset));
}

void Book::AcceptNewCollFuncSettings(const Orvane::CollectionFunctionInfo& info) {
  m_collectionFunction.reset(new Orvane::CollectionFunctionInfo(info));
}

// A page counts as showing a collection function when it has a units label, the same test that
// PutLatestStringsIntoFieldsAndChoices applies.
bool Book::NowShowingCollectionFunction() const { return FindInCurrentPage("rule_rhs_units_label") != nullptr; }

wxBitmap Book::GetBitmapResource(const wxString& name) { return Orvane::GetBitmapRsrc(name); }

// Sizing
// ------------------------------------------------------------------------------------------

wxSize Book::GetMinSize() const { return SizeShowingCurrentPage(); }
// Minimum, maximum and best size give the same answer, so whichever one a sizer asks for, it gets
// room for the page on show.
wxSize Book::GetMaxSize() const { return SizeShowingCurrentPage(); }
wxSize Book::DoGetBestSize() const { return SizeShowingCurrentPage(); }
wxSize Book::GetBestSize() const { return SizeShowingCurrentPage(); }

// Every book takes the size of the largest page as measured without an experiment, so rows line
// up; a page filled with the experiment's longer names is wider, and the book grows to show it.
wxSize Book::SizeShowingCurrentPage() const {
  CalculateOurSize();
  wxSize size = m_preferredSizeBasedOnChildPanels;
  // With a common size of 420x60, a page that needs 500x40 makes this 500x60, while a smaller page
  // leaves it at 420x60.
  if (wxWindow* page = CurrentPagePanel()) size.IncTo(page->GetBestSize());
  return size;
}

void Book::ShowCurrentPageWhole() {
  wxWindow* page = CurrentPagePanel();
  // Acts on width alone and only when the page needs more than the book has, so moving to a
  // narrower page does not shrink the row.
  if (page && page->GetBestSize().x > GetSize().x) Orvane::GrowAroundToFit(this);
}

// Prefers the size from the config, then one measured earlier, and measures only when there is
// neither. It can be const although it stores the result, because the size is static.
void Book::CalculateOurSize() const {
  if (m_foundSizingInfoFromConfig) m_preferredSizeBasedOnChildPanels = *m_foundSizingInfoFromConfig;
  if (m_preferredSizeBasedOnChildPanels.GetWidth() >= 1) return;
  m_preferredSizeBasedOnChildPanels = MeasureLargestPages();
  SaveLatestSizeToConfig(m_preferredSizeBasedOnChildPanels);
}

// For a refresh of 1700000000, the size is usable at 1704838399 (age 4838399) and no longer one
// second later. A damaged stamp whose difference from now overflows a long is rejected as well.
bool Book::CachedSizeIsUsable(long version, long refresh, long height, long width, long now) {
  long age = 0;
  const bool ageKnown = !__builtin_sub_overflow(now, refresh, &age);
  return version == kCacheVersion && ageKnown && age < kCacheLifetimeSeconds && height > 4 && width > 100;
}

void Book::GetConfigSavedSizeIfPossible() {
  wxConfigBase* config = wxConfigBase::Get(true);
  if (!config || m_foundSizingInfoFromConfig) return;
  long version = 0, refresh = 0, height = 0, width = 0;
  // All four values must be present; the single & has each key read regardless of the others. A
  // partly written cache therefore counts as none.
  const bool found = config->Read(kVersionKey, &version) & config->Read(kRefreshKey, &refresh) &
                     config->Read(kHeightKey, &height) & config->Read(kWidthKey, &width);
  if (found && CachedSizeIsUsable(version, refresh, height, width, SecondsNow()))
    m_foundSizingInfoFromConfig.reset(new wxSize(int(width), int(height)));
}

void Book::SaveLatestSizeToConfig(const wxSize& size) {
  wxConfigBase* config = wxConfigBase::Get(true);
  // The same limits as in CachedSizeIsUsable, so a size that would be refused on reading is not
  // written.
  if (!config || size.GetHeight() <= 4 || size.GetWidth() <= 100) return;
  config->Write(kVersionKey, kCacheVersion);
  // A clock outside the 32-bit range stores -1. With the clock at 1700000000 the age is then
  // 1700000001, far past the lifetime, and the pages are measured again.
  config->Write(kRefreshKey, SecondsNow());
  config->Write(kHeightKey, long(size.GetHeight()));
  config->Write(kWidthKey, long(size.GetWidth()));
  // On disk now: a session that ends by a crash or a kill would otherwise measure again next time.
  config->Flush();
}

void Book::ForgetCommonSize() {
  m_preferredSizeBasedOnChildPanels = wxSize(0, 0);
  // Both must go, since CalculateOurSize would otherwise copy the config size straight back. The
  // values stored in the config remain, and a later book may read them again.
  m_foundSizingInfoFromConfig.reset();
}

// Answers to the left-hand side
// ---------------------------------------------------------------------------

wxString Book::MissingItemText(const wxString& what) { return wxString::Format(_("%s (missing)"), what); }

void Book::SetHelpText(const wxString& text) {
  // Page 28 is the shared message page. This sets its text but does not turn to it; callers that
  // want it shown also call SetSelection(28).
  EnsureChoicePanelExistence(28);
  auto* panel = static_cast<RuleRowRHSPanel31*>(m_pagePanels[28]);
  if (panel && panel->m_messageLabel) {
    panel->m_messageLabel->SetLabel(text);
    panel->Layout();
  }
}

void Book::AdjustParamRHS(int paramType, const wxString& excludedName) {
  using Mappings = Orvane::RulesHelperMappingsFromLeftSideToRightSideAndMore;
  EnsureChoicePanelExistence(0);
  // Page 0 holds the operators in its first drop-down and the parameters in its second. Both
  // depend on the type of the left-hand parameter.
  wxWindow* page = m_pagePanels[0];
  auto* second = dynamic_cast<wxChoice*>(page->FindWindow("rule_rhs_choice2"));
  auto* ops = dynamic_cast<wxChoice*>(page->FindWindow("rule_rhs_choice1"));
  if (second)
    Orvane::ExperimentContentGuiHelpers::PutSubsetOfParametersOnChoiceDropdown(
        m_experiment, second, paramType, excludedName, _("(No comparable parameters)"));
  if (!ops) return;
  switch (paramType) {
    case Orvane::OVParameter::Timer:
      Mappings::PrepareChoiceControl_GtLt(ops);
      break;
    case Orvane::OVParameter::Counter:
      Mappings::PrepareChoiceControl_EqGtLt(ops);
      break;
    case Orvane::OVParameter::Response:
      Mappings::PrepareChoiceControl_IsIsNot(ops);
      break;
    case Orvane::OVParameter::Text:
      Mappings::PrepareChoiceControl_StringFunc(ops);
      break;
    // An unknown type empties the operator list, so that no operator left from an earlier type can
    // be chosen.
    default:
      wxLogError("Unrecognized value for parameter type. Please cancel all edits.");
      ops->Clear();
  }
}

// Page 6 compares trial tags; the last argument adds the entry for the previous trial's tag at the
// front.
void Book::PopulateParticularFineGrainedTagsForGivenTagSet(int tagSetId) { RefillTagsOfPage(6, tagSetId, true); }

void Book::RespondToSelectionForTagBasedCriteria(int tagSetId, Orvane::GUIDataNeededByRulesHelper& state) {
  PopulateParticularFineGrainedTagsForGivenTagSet(tagSetId);
  wxChoice* tags = ForceEventFromSecondDropDownChoiceOnSpecificPanel(6);
  // The ids are stored in the list as pointer-sized client data and are cast back here. The state
  // thus takes the id of the entry really selected after the refill.
  if (tags && tags->GetSelection() != wxNOT_FOUND)
    state.m_selectionIdTwo = int(intptr_t(tags->GetClientData(tags->GetSelection())));
  else
    wxLogError("No choice drop-down found for panel %d.", 6);
}

// Here the list holds levels only, so positions count from 0, whereas the list for actions has
// "Random level" in front and its levels start at 1.
void Book::PopulateTrialLevelDropdownForExpressions(int variableId) {
  using Orvane::ExperimentContentGuiHelpers;
  wxChoice* levels = SecondChoiceOfPage(kCriterionLevelPage);
  if (!levels) return;
  const wxString prior = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(levels);
  levels->Clear();
  ExperimentContentGuiHelpers::PopulateDropdownWithTrialLevels_ZeroBased(m_experiment, variableId, levels);
  ExperimentContentGuiHelpers::SelectionRestorationHelper(levels, prior);
}

void Book::RespondToSelectionForLevelBasedCriteria(int variableId, Orvane::GUIDataNeededByRulesHelper& state) {
  PopulateTrialLevelDropdownForExpressions(variableId);
  wxChoice* levels = SecondChoiceOfPage(kCriterionLevelPage);
  if (!levels) return;
  const int count = int(levels->GetCount());
  // 3303 asks for the last level; 3302 or a negative value asks for the first. With three levels,
  // 3303 selects position 2, 3302 or -5 selects 0, and 1 selects 1. A stored position beyond the
  // end, such as 7, leaves the selection that the refill restored.
  if (state.m_selectionIdTwo == 3303) {
    if (count > 0) levels->SetSelection(count - 1);
  } else if (state.m_selectionIdTwo == 3302 || state.m_selectionIdTwo < 0) {
    if (count > 0) levels->SetSelection(0);
    state.m_selectionIdTwo = 3302;
  } else if (state.m_selectionIdTwo < count) {
    levels->SetSelection(state.m_selectionIdTwo);
  }
  ForcedEventsScope forcing(m_sendingForcedEvents);
  // SetSelection sends no event of its own, so the choice is announced here.
  ForceChoiceControlToEmitEvent(levels);
}

void Book::RespondToSelectionForLevelBasedActions(int variableId, Orvane::GUIDataNeededByRulesHelper& state) {
  PopulateTrialLevelDropdownForActions(variableId);
  wxChoice* levels = SecondChoiceOfPage(kSetTrialLevelPage);
  if (!levels) return;
  const int count = int(levels->GetCount());
  // With three levels the list has four entries: random is position 0, first is 1 and last is 3.
  // First and last are turned into a specific choice with that position stored.
  switch (state.m_levelChoice) {
    case Orvane::kTrialLevelRandom:
      levels->SetSelection(0);
      break;
    case Orvane::kTrialLevelLast:
      levels->SetSelection(count - 1);
      state.m_levelChoice = Orvane::kTrialLevelSpecific;
      state.m_selectionIdTwo = count - 1;
      break;
    case Orvane::kTrialLevelFirst:
      if (count > 1) levels->SetSelection(1);
      state.m_selectionIdTwo = 1;
      state.m_levelChoice = Orvane::kTrialLevelSpecific;
      break;
    default:
      // A specific position is used when the list still has it; otherwise the selection restored
      // by the refill stays. A negative one means nothing specific was stored, so the first level
      // is chosen.
      if (state.m_selectionIdTwo >= 0) {
        if (state.m_selectionIdTwo < count) levels->SetSelection(state.m_selectionIdTwo);
      } else {
        if (count > 1) levels->SetSelection(1);
        state.m_levelChoice = Orvane::kTrialLevelFirst;
      }
  }
  ForcedEventsScope forcing(m_sendingForcedEvents);
  ForceChoiceControlToEmitEvent(levels);
}

void Book::SetVisibilityForSecondsMinutesChoiceDropdown(bool show) {
  // Showing makes the page if needed, whereas hiding touches it only if it exists already.
  if (show) EnsureChoicePanelExistence(3);
  if (auto* page = static_cast<RuleRowRHSPanel04*>(m_pagePanels[3])) page->SetVisibilityForSecondsMinutesOptions(show);
}

// Adjusts the help text and the time units of page 3 for a left-hand choice. Ids 14101 to 14103
// return early with the units shown; the other ids reach the end, where the units are hidden.
void Book::SetHelpTextById(int leftId) {
  switch (leftId) {
    case 15011:
      PossiblyHideTheCounterMinMaxText_ShowHelpTextInstead();
      break;
    case 15022:
      // In context 2 neither the text nor the page is changed for this choice.
      if (m_rulesContext != 2) {
        SetHelpText(_("Skips remaining trials in this block and restarts."));
        SetSelection(28);
      }
      break;
    case 15035:
      // Prepares the text without turning to page 28, unlike the case above.
      SetHelpText(_("You can limit number of restarts in Trial Editor > Options tab."));
      break;
    case 14101:
    case 14102:
    case 14103:
      SetVisibilityForSecondsMinutesChoiceDropdown(true);
      return;
    case 13094:
    case 14100:
      // The page has to exist here so that the code after the switch can hide its units.
      EnsureChoicePanelExistence(3);
      break;
  }
  if (m_pagePanels[3]) SetVisibilityForSecondsMinutesChoiceDropdown(false);
}

void Book::PossiblyHideTheCounterMinMaxText_ShowHelpTextInstead() {
  EnsureChoicePanelExistence(16);
  auto* page = static_cast<RuleRowRHSPanel18*>(m_pagePanels[16]);
  // One usable counter is enough to keep the random number page; without one the message page
  // takes its place.
  if (page && page->AtLeastOneCounterIsUsable()) return;
  SetHelpText(_("Action works only with counters that have min/max limits."));
  SetSelection(28);
}

void Book::AdjustRandomCounterMinMaxText(const wxString& counterName, bool force) {
  // The null test matters: with no current page and page 16 not made yet, both pointers would be
  // null and compare equal.
  if (!force && (!CurrentPagePanel() || CurrentPagePanel() != m_pagePanels[16])) return;
  EnsureChoicePanelExistence(16);
  auto* page = static_cast<RuleRowRHSPanel18*>(m_pagePanels[16]);
  // The question marks stay when there is no experiment or no parameter of that name.
  wxString minimum = "?", maximum = "?";
  if (m_experiment) {
    const Orvane::OVElementsList& params = *m_experiment->GetElementsList(Orvane::OVParameterType);
    for (unsigned long i = 0; i < params.Size(); ++i)
      if (params[i]->GetName() == counterName) {
        const auto record = static_cast<const Orvane::OVParameter*>(params[i])->GetOrderForm();
        minimum = wxString::Format("%d", int(record.m_minimum));
        maximum = wxString::Format("%d", int(record.m_maximum));
        break;
      }
  }
  bool changed = false;
  for (auto [label, text] :
       {std::make_pair(page->m_minimumLabel, minimum), std::make_pair(page->m_maximumLabel, maximum)})
    if (label && label->GetLabel() != text) {
      label->SetLabel(text);
      changed = true;
    }
  // Laid out only when a label really changed.
  if (changed && page->m_rangeSizer) page->m_rangeSizer->Layout();
  PossiblyHideTheCounterMinMaxText_ShowHelpTextInstead();
}

void Book::AdjustHyperlinkForPage(int leftId, int page, int submenuId) {
  using Mappings = Orvane::RulesHelperMappingsFromLeftSideToRightSideAndMore;
  // Guards the array index, since the page comes in as a signed number that may be negative.
  if (page < 0 || page >= kPageCount) return;
  EnsureChoicePanelExistence(static_cast<unsigned long>(page));
  wxWindow* panel = m_pagePanels[page];
  if (!panel) return;
  if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(panel->FindWindow("settings_hyperlink"))) {
    bool show = false;
    // These three choices work on a subset of trials, so the link shows the summary of that
    // subset. A submenu for collection parameters shows the link too, but leaves its label alone.
    if (leftId == 14098 || leftId == 14099 || leftId == 14100) {
      show = true;
      // Remembered for OnClickSubsetHyperlink, which uses it to decide which sheet the link opens.
      m_collectionSubmenuId = submenuId;
      AdjustTIBLink(link, nullptr);
    } else if (submenuId >= 0 && Mappings::TheIdBelongsToCollParameterSubmenu(submenuId)) {
      show = true;
      m_collectionSubmenuId = submenuId;
    }
    if (wxSizer* sizer = link->GetContainingSizer()) {
      // The sizer hides the link so that its space is given up too, once Layout has run.
      sizer->Show(link, show, false);
      sizer->Layout();
    }
  }
  if (wxWindow* help = panel->FindWindow("id_helptext_zero_timer"))
    if (wxSizer* sizer = help->GetContainingSizer()) {
      sizer->Show(help, leftId == 15047, false);
      sizer->Layout();
    }
}

void Book::AdjustTIBLink(wxHyperlinkCtrl* link, wxWindow* page) {
  // Needs either the link itself or a page to search for it.
  if (!link && !page) {
    wxLogError("Unable to locate non-null TIB hyperlink.");
    return;
  }
  wxString tagName;
  // The tag is looked up by id on each call, so a renamed tag shows its current name. If it is not
  // found, the summary is made with an empty name.
  if (m_trialSubset->m_useTag && m_experiment)
    if (Orvane::OVElement* tag =
            m_experiment->GetElementsList(Orvane::OVTagType)->LookupElementPtrByID(m_trialSubset->GetRangeTagID()))
      tagName = tag->GetName();
  const wxString summary = m_trialSubset->GetFriendlySummaryText(tagName);
  if (!link) link = dynamic_cast<wxHyperlinkCtrl*>(page->FindWindow("settings_hyperlink"));
  if (!link) {
    wxLogError("Unable to locate link for showing: %s", summary);
    return;
  }
  link->SetLabel(summary);
  if (wxSizer* sizer = link->GetContainingSizer()) sizer->Layout();
}

void Book::PutLatestStringsIntoFieldsAndChoices(const Orvane::GUIDataNeededByRulesHelper& state) {
  // The book keeps its own copies, taken even when no page is on show, so that sheets opened later
  // start from this state.
  m_trialSubset.reset(new Orvane::TrialSubsetDescription(state.m_trialSubset));
  m_collectionFunction.reset(new Orvane::CollectionFunctionInfo(state.m_collectionFunction));
  wxWindow* page = CurrentPagePanel();
  if (!page) return;
  // Pages 6 and 29 list negative ids (previous trial's tag, unset response) in their second
  // drop-down.
  const bool negativeSecond = page == m_pagePanels[6] || page == m_pagePanels[29];
  // The order matters: a tag set or trial variable in the first drop-down determines the entries
  // of the second, so that list is refilled before the stored second value is selected in it.
  if (auto* first = dynamic_cast<wxChoice*>(page->FindWindow("rule_rhs_choice1"))) {
    // "Reset parameter" naming none yet (a new row) shows none: a preset one would change data.
    if (page == m_pagePanels[8] && state.m_choiceOneText.empty())
      first->SetSelection(wxNOT_FOUND);
    else
      SetSelectionUsingLatestData(first, state.m_selectionIdOne, state.m_choiceOneText, false);
    RespondToTagSetSelection_Private(state.m_selectionIdOne, false, false);
    RespondToTrialVariableSelection_Private(state.m_selectionIdOne);
  }
  if (auto* second = dynamic_cast<wxChoice*>(page->FindWindow("rule_rhs_choice2")))
    SetSelectionUsingLatestData(second, state.m_selectionIdTwo, state.m_choiceTwoText, negativeSecond);
  if (auto* field = dynamic_cast<wxTextCtrl*>(page->FindWindow("rule_rhs_field1")))
    field->ChangeValue(state.m_fieldText);
  if (auto* picker = dynamic_cast<wxColourPickerCtrl*>(page->FindWindow("rule_color_picker")))
    picker->SetColour(state.m_colour);
  if (page->FindWindow("rule_rhs_units_label"))
    state.m_collectionFunction.AdjustVisiblePanelsForCurrentInfo(page, m_experiment);
}

bool Book::CurrentPageShowsMissingReference() const {
  wxWindow* page = CurrentPagePanel();
  if (!page) return false;
  // Only the selected entry counts. Once the user picks another one, the marked item may still be
  // in the list but the reference is no longer reported.
  for (const char* name : {"rule_rhs_choice1", "rule_rhs_choice2"})
    if (auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(name)))
      if (IsMissingItem(choice, choice->GetSelection())) return true;
  return false;
}

// The page link and its sheets
// ---------------------------------------------------------------------------------------------

void Book::OnClickSubsetHyperlink(wxHyperlinkEvent& event) {
  using Mappings = Orvane::RulesHelperMappingsFromLeftSideToRightSideAndMore;
  // The submenu id was stored by AdjustHyperlinkForPage when the left-hand side changed; a
  // negative one leads to the subset sheet.
  if (m_collectionSubmenuId >= 0 && Mappings::TheIdBelongsToCollParameterSubmenu(m_collectionSubmenuId))
    OnCollFunctionLink(event);
  else
    OnVarSubsetLink(event);
}

namespace {
constexpr long kSheetStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

// A link that the row switched off (a locked experiment, no rule selected) opens nothing.
bool LinkIsDead(const wxHyperlinkEvent& event) {
  // Needed because OnCollectionSheetTimer sends its click directly, without going through the
  // control, so a disabled link would not stop it.
  auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
  return window && !window->IsEnabled();
}
}  // namespace

SheetDialogConfigureTIBSubset* Book::GetSubsetSheet() const {
  // The cast relies on OnVarSubsetLink being where this pointer is given its sheet.
  return static_cast<SheetDialogConfigureTIBSubset*>(m_subsetSheet.get());
}

SheetDialogCollectionExpression* Book::GetCollectionSheet() const {
  return static_cast<SheetDialogCollectionExpression*>(m_collectionSheet.get());
}

void Book::OnVarSubsetLink(wxHyperlinkEvent& event) {
  // The event has to count as handled, since wxHyperlinkCtrl otherwise opens its URL in the
  // browser.
  event.Skip(false);
  if (LinkIsDead(event)) return;
  if (!m_subsetSheet)
    m_subsetSheet =
        new SheetDialogConfigureTIBSubset(wxGetTopLevelParent(this), SheetDialogConfigureTIBSubset::ID_SHEET,
                                          _("Subset of Trials"), wxDefaultPosition, wxDefaultSize, kSheetStyle);
  // The sheet is made once and reused, so it is loaded with the current subset at each opening.
  // ShowWindowModal returns at once; the result comes later through the callback.
  GetSubsetSheet()->ReinitializeWithData(m_experiment, *m_trialSubset, [this] { OnOkTibSubsetSheet(); });
  m_subsetSheet->ShowWindowModal();
}

void Book::OnCollFunctionLink(wxHyperlinkEvent& event) {
  event.Skip(false);
  if (LinkIsDead(event)) return;
  if (!m_collectionSheet)
    m_collectionSheet = new SheetDialogCollectionExpression(
        wxGetTopLevelParent(this), SheetDialogCollectionExpression::ID_SHEET, _("Select Trial Collection Option"),
        wxDefaultPosition, wxDefaultSize, kSheetStyle);
  // The context goes along as well, which the subset sheet does not need.
  GetCollectionSheet()->ReinitializeWithData(
      m_experiment, *m_collectionFunction, [this] { OnOkCollFuncSheet(); }, m_rulesContext);
  m_collectionSheet->ShowWindowModal();
}

void Book::OnOkTibSubsetSheet() {
  *m_trialSubset = GetSubsetSheet()->ConstRefToTrialSubsetDescription();
  // The link text is brought up to date before the owner is told, so both already agree when it
  // reacts.
  AdjustTIBLink(nullptr, CurrentPagePanel());
  if (m_notificationFunctor) m_notificationFunctor();
}

void Book::OnOkCollFuncSheet() {
  *m_collectionFunction = GetCollectionSheet()->ConstRefToCollFunc();
  if (wxWindow* page = CurrentPagePanel()) {
    // Adjusts the page first, as this may change the operators that the forced event then reads.
    m_collectionFunction->AdjustVisiblePanelsForCurrentInfo(page, m_experiment);
    // The function may offer other operators: the row takes the one now shown, as the user's edit.
    if (auto* ops = dynamic_cast<wxChoice*>(page->FindWindow("rule_rhs_choice1"))) ForceChoiceControlToEmitEvent(ops);
  }
  // Comes last, when the function, the page and the operator have all been updated.
  if (m_notificationFunctor) m_notificationFunctor();
}
