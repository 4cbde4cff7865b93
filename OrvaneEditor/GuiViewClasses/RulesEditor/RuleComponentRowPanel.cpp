/*
 * Shows one criterion or action of a rule as a row: a join word, a left-hand menu, a right-hand
 * book of value pages and a menu button. Picks on the right are written to the shared m_valueState
 * and reported to the row manager; a pick on the left goes through ReactToLatestLeftHandID, which
 * sets menu, state and page together. Stored forms come in through PlaceFormStateOntoGUI and go
 * out through PlaceRowGUIStateOntoThisForm, which reads the state and a few controls.
 * LastChanceToDoDelayedSetup has to run first, because filling, resetting and placing forms return
 * at once until it has.
 */
#include "RuleComponentRowPanel.h"
#include "RulesFlagScope.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/hyperlink.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ChoiceDropdownExtendedMenu.h"
#include "DropdownButton.h"
#include "FocusShown.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"
#include "SizeSharingLabel.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "TavrelImagesArtworkEtc.h"

using Mappings = Orvane::RulesHelperMappingsFromLeftSideToRightSideAndMore;
using Row = RuleComponentRowPanel;

namespace {

const wxColour kRowBackground(230, 239, 247);
const wxColour kLinkColour(0, 0, 255);
const wxColour kGreyedText(80, 80, 80);
constexpr int CV = wxALIGN_CENTER_VERTICAL;

// The id decides the handler in the event table and so the slot of the row state a control fills:
// choice text one or two, selection id one or two, the level choice, the colour or the text field.
// A control with the wrong id would overwrite another slot's value.
enum {
  ID_BG_COLOUR = 10043,
  ID_FIRST_CHOICE = 10114,
  ID_RESET_PARAMETER = 10135,
  ID_RESPONSE_PARAMETER = 10137,
  ID_TEXT_PARAMETER = 10139,
  ID_COUNTER_PARAMETER = 10152,
  ID_COLLECTION_PARAMETER = 10173,
  ID_TIMER_PARAMETER = 11000,
  ID_SECOND_PARAMETER = 10110,
  ID_UNITS = 10122,
  ID_SOURCE_TEXT_PARAMETER = 10539,
  ID_SOURCE_COUNTER_PARAMETER = 10552,
  ID_BLOCK = 10178,
  ID_EVENT = 10180,
  ID_TRIAL_VARIABLE = 10186,
  ID_TAG_SET = 10228,
  ID_TAG = 10229,
  ID_RESPONSE = 10126,
  ID_LEVEL_TO_SET = 10223,
  ID_LEVEL_COMPARAND = 10132,
  ID_NUMBER_FIELD = 10157,
  ID_TEXT_FIELD = 10142
};

// The link's label is the only record of how the row is joined, and JoinedByAnd compares it with
// this word. Setting and comparing must both go through these functions, or a translated label
// would not be recognised.
wxString GetDefinitiveAndString() { return wxGetTranslation("and"); }
wxString GetDefinitiveOrString() { return wxGetTranslation("or"); }

// The client data carries a number in the pointer itself and is not followed; an entry without
// client data gives 0.
int ClientDataOf(const wxCommandEvent& event) { return int(intptr_t(event.GetClientData())); }

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(RuleComponentRowPanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(RuleComponentRowPanel, wxPanel)
  EVT_HYPERLINK(Row::ID_ANDOR_LINK, Row::OnClickAndOr)
  EVT_MENU(wxID_ANY, Row::On_LHS_DropdownSelection_DO_NOT_HIJACK_READ_COMMENTS)
  EVT_BUTTON(Row::ID_ROW_MENU, Row::OnRowMenuButton)
  EVT_COLOURPICKER_CHANGED(ID_BG_COLOUR, Row::OnBGColorChange)
  EVT_CHOICE(ID_FIRST_CHOICE, Row::OnChoiceEventNoClientDataJustString)
  EVT_CHOICE(ID_RESET_PARAMETER, Row::OnChoiceEventNoClientDataJustString)
  EVT_CHOICE(ID_RESPONSE_PARAMETER, Row::OnChoiceEventNoClientDataJustString)
  EVT_CHOICE(ID_TEXT_PARAMETER, Row::OnChoiceEventNoClientDataJustString)
  EVT_CHOICE(ID_COUNTER_PARAMETER, Row::OnChoiceEventNoClientDataJustString)
  EVT_CHOICE(ID_COLLECTION_PARAMETER, Row::OnChoiceEventNoClientDataJustString)
  EVT_CHOICE(ID_TIMER_PARAMETER, Row::OnChoiceEventNoClientDataJustString)
  EVT_CHOICE(ID_SECOND_PARAMETER, Row::OnChoice_2_EventNoClientDataJustString)
  EVT_CHOICE(ID_UNITS, Row::OnChoice_2_EventNoClientDataJustString)
  EVT_CHOICE(ID_SOURCE_TEXT_PARAMETER, Row::OnChoice_2_EventNoClientDataJustString)
  EVT_CHOICE(ID_SOURCE_COUNTER_PARAMETER, Row::OnChoice_2_EventNoClientDataJustString)
  EVT_CHOICE(ID_BLOCK, Row::OnChoiceElementOne)
  EVT_CHOICE(ID_EVENT, Row::OnChoiceElementOne)
  EVT_CHOICE(ID_TRIAL_VARIABLE, Row::OnChoiceElementOne)
  EVT_CHOICE(ID_TAG_SET, Row::OnChoiceElementOne)
  EVT_CHOICE(ID_TAG, Row::OnChoiceElementTwo)
  EVT_CHOICE(ID_RESPONSE, Row::OnChoiceElementTwo)
  EVT_CHOICE(ID_LEVEL_COMPARAND, Row::OnChoiceElementTwo)
  EVT_CHOICE(ID_LEVEL_TO_SET, Row::OnChoiceTrialLevelSetting)
  EVT_TEXT(ID_NUMBER_FIELD, Row::OnNumericText)
  EVT_TEXT(ID_TEXT_FIELD, Row::OnAlphabeticText)
wxEND_EVENT_TABLE()
    // clang-format on

    Row::RuleComponentRowPanel(Interface_MultiRowManager* manager, int context, bool isActionRow, wxWindow* parent,
                               int id, const wxPoint& pos, const wxSize& size, long style)
    : m_rowManager(manager),
      m_context(context),
      m_isActionRow(isActionRow),
      m_valueState(new Orvane::GUIDataNeededByRulesHelper) {
  m_delayedSetupPending = true;
  Create(parent, id, pos, size, style);
}

Row::~RuleComponentRowPanel() = default;

bool Row::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
  if (!m_valueState) m_valueState.reset(new Orvane::GUIDataNeededByRulesHelper);
  wxPanel::Create(parent, id, pos, size, style, "panel");
  CreateControls();
  if (GetSizer()) GetSizer()->Fit(this);
  return true;
}

// Builds the row from left to right. The order of the pages in m_andOrBook matters: criteria is
// page 0, the width holder page 1 and actions page 2, and LastChanceToDoDelayedSetup picks the
// last one by its number.
void Row::CreateControls() {
  SetBackgroundColour(kRowBackground);
  auto* rowSizer = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(rowSizer);

  m_andOrBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, wxID_ANY);
  auto* criteriaPage = new wxPanel(m_andOrBook, 10100, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  criteriaPage->SetBackgroundColour(kRowBackground);
  m_criteriaLinkSizer = new wxBoxSizer(wxHORIZONTAL);
  criteriaPage->SetSizer(m_criteriaLinkSizer);
  m_criteriaLinkSizer->Add(5, 2, 1, CV | wxALL, 0);
  m_andOrLink = new wxHyperlinkCtrl(criteriaPage, ID_ANDOR_LINK, GetDefinitiveAndString(), wxEmptyString);
  m_andOrLink->SetNormalColour(kLinkColour);
  m_andOrLink->SetVisitedColour(kLinkColour);
  m_andOrLink->SetHoverColour(kLinkColour);
  m_criteriaLinkSizer->Add(m_andOrLink, 0, wxALL, 0);
  m_criteriaLinkSizer->Add(5, 2, 1, CV | wxALL, 0);
  m_andOrBook->AddPage(criteriaPage, wxGetTranslation("criteria"), false);

  // Reserves room for the widest join text; never shown.
  auto* sizePage = new wxPanel(m_andOrBook, 10102, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
  auto* sizeSizer = new wxBoxSizer(wxHORIZONTAL);
  sizePage->SetSizer(sizeSizer);
  sizeSizer->Add(new Tavrel::SizeSharingLabel(sizePage, wxID_STATIC, wxGetTranslation("and_")), 0, wxALIGN_CENTER, 0);
  m_andOrBook->AddPage(sizePage, wxGetTranslation("size-hack"), false);

  // Only the greyed word "and": nothing there can be used, so Tab passes it by.
  auto* actionsPage =
      new Tavrel::PanelWithoutFocus(m_andOrBook, 10000, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  actionsPage->SetBackgroundColour(kRowBackground);
  m_actionsAndSizer = new wxBoxSizer(wxHORIZONTAL);
  actionsPage->SetSizer(m_actionsAndSizer);
  m_actionsAndSizer->Add(5, 2, 1, CV | wxALL, 0);
  m_actionsAndText = new Tavrel::SizeSharingLabel(actionsPage, wxID_ANY, GetDefinitiveAndString());
  m_actionsAndText->SetForegroundColour(kGreyedText);
  m_actionsAndSizer->Add(m_actionsAndText, 0, wxALL, 0);
  m_actionsAndSizer->Add(5, 2, 1, CV | wxALL, 0);
  m_andOrBook->AddPage(actionsPage, wxGetTranslation("actions"), false);
  rowSizer->Add(m_andOrBook, 0, CV | wxLEFT, 5);

  auto* lhsPanel = new wxPanel(this, 10103, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  lhsPanel->SetBackgroundColour(kRowBackground);
  rowSizer->Add(lhsPanel, 0, CV | wxALL, 0);
  m_lhsSizer = new wxBoxSizer(wxHORIZONTAL);
  lhsPanel->SetSizer(m_lhsSizer);
  auto* alignmentBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(lhsPanel, 10104);
  alignmentBook->SetName("alignment trick!");
  auto* lhsPage = new wxPanel(alignmentBook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  lhsPage->SetBackgroundColour(kRowBackground);
  auto* lhsPageSizer = new wxBoxSizer(wxHORIZONTAL);
  lhsPage->SetSizer(lhsPageSizer);
  m_lhsMenu = new ChoiceDropdownExtendedMenu(lhsPage, ID_LHS_MENU, wxDefaultPosition, wxDefaultSize, wxArrayString());
  lhsPageSizer->Add(m_lhsMenu, 0, CV | wxTOP | wxBOTTOM, 2);
  alignmentBook->AddPage(lhsPage, wxGetTranslation("alignment trick!"), false);
  m_lhsSizer->Add(alignmentBook, 0, CV | wxALL, 0);
  m_rhsBook = new RuleRowRHSChoiceBookWithHiddenCtrl(m_context, lhsPanel, ID_RHS_BOOK);
  m_lhsSizer->Add(m_rhsBook, 0, CV | wxALL, 5);

  rowSizer->Add(5, 5, 1, CV | wxALL, 5);
  using Art = Tavrel::TavrelImagesArtworkEtc;
  m_rowMenuButton = new DropdownButton(&Art::GetGearsArrowButton_Standard, this, ID_ROW_MENU, wxDefaultPosition,
                                       wxDefaultSize, wxNO_BORDER, &Art::GetGearsArrowButton_Disabled,
                                       &Art::GetGearsArrowButton_Hover, &Art::GetGearsArrowButton_Clicked);
  rowSizer->Add(m_rowMenuButton, 0, CV | wxALL, 5);
}

void Row::LastChanceToDoDelayedSetup(Orvane::OVExperiment* experiment,
                                     boost::shared_ptr<const Orvane::RulesSubmenusMadnessHelper> menus) {
  if (!m_delayedSetupPending) return;
  // Cleared before the work, since ResetToDefaultState and RepopulateAllShownDropDowns below do
  // nothing while it is set. It also makes a second call return at once.
  m_delayedSetupPending = false;
  // Copying the menus into the control is costly: they are built once, for the experiment the
  // row will show, so the first fill finds them the same and keeps them.
  if (!menus) menus = Mappings::GetExtendedMenu(experiment, m_context, m_isActionRow);
  m_experiment = menus->experiment;
  // The reset chooses its default item from the menus, so they have to be in the control by then.
  InstallMenus(menus);
  ResetToDefaultState();
  if (m_isActionRow) {
    HideThe_AndOr();
    m_andOrBook->SetSelection(2);
  }
  ConfigureTheRowsInsertionMenu(false);
  // Attached after the reset, so that the book does not report through it while the defaults are
  // going in.
  m_rhsBook->SetNotificationFunctor([this] { ForceReportChanges(); });
  if (experiment) RepopulateAllShownDropDowns(experiment, m_submenus);
}

// Keeps the shared menus in m_submenus, where element names are looked up by id, while the control
// gets copies and a new, empty id map. The caller has to see to the chosen item afterwards, as
// RepopulateAllShownDropDowns does.
void Row::InstallMenus(boost::shared_ptr<const Orvane::RulesSubmenusMadnessHelper> menus) {
  m_submenus = menus;
  m_lhsMenu->SetExtendedMenus_MakesCopies_CallSitePleaseDeleteSourceMenus(
      *menus->menus, boost::shared_ptr<ChoiceDropdownExtendedMenu::IdMap>(new ChoiceDropdownExtendedMenu::IdMap));
}

void Row::RepopulateAllShownDropDowns(Orvane::OVExperiment* experiment,
                                      boost::shared_ptr<const Orvane::RulesSubmenusMadnessHelper> menus) {
  if (m_delayedSetupPending) return;
  m_experiment = experiment;
  m_rhsBook->RepopulateAllShownDropDowns(experiment);
  const int submenuId = m_valueState->m_lhsSubmenuId;
  // Copying the menus into the control is the costly part of showing a rule: skipped when the
  // experiment still offers the same items.
  if (m_submenus && menus && m_submenus->SameMenusAs(*menus)) {
    // Still replaced when the items are the same: PlaceFormStateOntoGUI compares the experiment of
    // these menus with m_experiment, and the former ones could point to another.
    m_submenus = menus;
  } else {
    // The menus are rebuilt, so the chosen item is chosen again by its label.
    const wxString label = m_lhsMenu->GetTextOfSelectedMenuItem();
    InstallMenus(menus);
    if (submenuId <= 0 && !label.empty()) m_lhsMenu->ChooseTheMenuItemLinkedToThisString(label);
  }
  // A submenu pick is redone by id, which brings back the dynamic item's text and the value page;
  // silent, since a refill is no change by the user.
  if (submenuId > 0) ReactToLatestLeftHandID(submenuId, true);
}

void Row::ResetToDefaultState() {
  if (m_delayedSetupPending) return;
  m_valueState->ResetDefaults();
  m_rhsIsParameter = false;
  m_lhsMenu->ChooseExtendedMenuIndex(0);
  m_lhsMenu->SetEnablednessForMenuItem(kDynamicElementId, false);
  Mappings::ResetRowToDefaultStartingState(m_lhsMenu, m_rhsBook, m_isActionRow,
                                           m_rowManager && m_rowManager->IsVeryFirstLeadingSubrow(this));
  // Set again after the defaults are chosen, so the row ends without a submenu pick and with a
  // fixed value on the right, whatever the choosing did to them.
  m_valueState->m_lhsSubmenuId = -1;
  m_rhsIsParameter = false;
  // A new action names no parameter until one is picked: a preset one would change data unasked.
  if (wxWindow* page = m_isActionRow ? m_rhsBook->GetCurrentPage() : nullptr)
    if (auto* parameter = dynamic_cast<wxChoice*>(page->FindWindow("rule_rhs_choice1")))
      parameter->SetSelection(wxNOT_FOUND);
  // A page that was already showing sends nothing when chosen again: the emptied state takes
  // what the page shows, so the row stores what it shows.
  m_rhsBook->RefreshCurrentPage();
}

void Row::ChooseLeftHandLabel(const wxString& label) {
  Mappings::ChooseFixedLeftHandItem(m_lhsMenu, *m_valueState, label);
}

// Rebuilds the button's menu and takes the item ids anew, because OnRowMenuButton tells the items
// apart by them alone. The toggle is added only when asked for, since not every left side can take
// a parameter on the right.
void Row::ConfigureTheRowsInsertionMenu(bool withToggle) {
  m_rowMenuButton->ClearDropdownMenu();
  m_addRowItemId = m_rowMenuButton->AddDropdownMenuItem(m_isActionRow ? "Add Action" : "Add Criterion");
  m_duplicateItemId = m_rowMenuButton->AddDropdownMenuItem("Duplicate");
  m_deleteItemId = m_rowMenuButton->AddDropdownMenuItem("Delete");
  if (!withToggle) return;
  m_rowMenuButton->AddSeparator();
  // The label names what a click leads to, not what the row shows: a criterion compared to a
  // parameter offers "Compare to Fixed Value".
  const char* label = m_isActionRow ? (m_rhsIsParameter ? "Enter a Fixed Value" : "Enter a Parameter")
                                    : (m_rhsIsParameter ? "Compare to Fixed Value" : "Compare to Parameter");
  m_toggleItemId = m_rowMenuButton->AddDropdownMenuItem(label);
}

void Row::SetRHSDirective_OnlyCallThis_if_YourExpressionSupportsTogglingRHS(int directive) {
  // Any directive other than kComparandParameter counts as a fixed value. The row state's own
  // directive is not touched here; ReactToLatestLeftHandID sets it from this flag.
  m_rhsIsParameter = directive == Orvane::kComparandParameter;
  ConfigureTheRowsInsertionMenu(true);
}

// Join link
// ---------------------------------------------------------------------------------------------

bool Row::JoinedByAnd() const { return m_andOrLink->GetLabel() == GetDefinitiveAndString(); }

// Sets the word on both the criteria page and the actions page, so it is right whichever the book
// shows. The layout is redone only when the word changes.
void Row::SetLabelTo_And() {
  if (m_andOrLink->GetLabel() != GetDefinitiveAndString()) {
    m_andOrLink->SetLabel(GetDefinitiveAndString());
    m_criteriaLinkSizer->Layout();
  }
  m_andOrLink->Enable();
  if (m_actionsAndText->GetLabel() != GetDefinitiveAndString()) {
    m_actionsAndText->SetLabel(GetDefinitiveAndString());
    m_actionsAndSizer->Layout();
  }
}

void Row::SetLabelTo_Or() {
  if (!m_isActionRow && m_andOrLink->GetLabel() != GetDefinitiveOrString()) {
    m_andOrLink->SetLabel(GetDefinitiveOrString());
    m_criteriaLinkSizer->Layout();
  }
  m_andOrLink->Enable();
}

// The empty label also serves as a mark: PlayDead enables the link again only where there is a
// word, and JoinedByAnd gives false for it.
void Row::HideThe_AndOr() {
  m_andOrLink->SetLabel(wxEmptyString);
  m_andOrLink->Disable();
  if (!m_actionsAndText->GetLabel().empty()) {
    m_actionsAndText->SetLabel(wxEmptyString);
    m_actionsAndSizer->Layout();
  }
}

void Row::OnClickAndOr(wxHyperlinkEvent&) {
  if (m_isActionRow || !m_andOrLink->IsEnabled()) return;
  if (JoinedByAnd())
    SetLabelTo_Or();
  else
    SetLabelTo_And();
  Report();
}

// State of the row
// ---------------------------------------------------------------------------------------------

void Row::PlayDead(bool dead) {
  // The first row's join has no word: enabled, it would be a Tab stop around nothing.
  m_andOrLink->Enable(!dead && !m_andOrLink->GetLabel().empty());
  m_lhsMenu->Enable(!dead);
  m_rowMenuButton->Enable(!dead);
  m_rhsBook->PlayDead(dead);
}

void Row::FocusLeftHandMenu() { m_lhsMenu->SetFocus(); }

// After a submenu pick this is kDynamicElementId, not the element, so callers look at
// m_lhsSubmenuId first.
int Row::GetIdOfSelectedLHS() const { return m_lhsMenu->GetIdOfSelectedMenuItem(); }

void Row::ForceReportChanges() { Report(); }

// Sends nothing without a manager, nor while m_changingLeftHand is set; the change then has to be
// reported by a later call.
void Row::Report() {
  if (m_rowManager && !m_changingLeftHand) m_rowManager->OnSubrowReportingChanges(this);
}

bool Row::ShowsMissingReference() const { return m_rhsBook->CurrentPageShowsMissingReference(); }

void Row::ChoosePage(int menuId, int submenuId) {
  Mappings::ChooseBookPanelByMenuIdAndSubmenuId(m_rhsBook, menuId, m_isActionRow, submenuId, m_rhsIsParameter,
                                                m_submenus);
}

// Brings the menu, the row state and the value page in line with one left-hand id. User picks and
// the toggle call it with silent false; refilling and showing a stored form call it with silent
// true and so leave out the report at the end.
void Row::ReactToLatestLeftHandID(int id, bool silent) {
  const wxString name = m_submenus ? m_submenus->ElNameByMenuId(id) : wxString();
  wxString shown;
  bool submenuItem = false;
  {
    // Pages filled for a submenu pick send their own choice events before the row knows the
    // pick; a report then would read a half-changed row (the report at the end has it all).
    RulesFlagScope changing(m_changingLeftHand);
    submenuItem =
        Mappings::TheIdBelongsToSomeSubmenu(name, id, *m_valueState, this, m_rhsBook, m_submenus, shown, silent);
  }

  // Taken from the flag only now, because the mapping has been handed the row and may have changed
  // the flag through it.
  m_valueState->m_rhsDirective = m_rhsIsParameter ? Orvane::kComparandParameter : Orvane::kComparandFixedValue;
  // For a submenu pick with id N the page is chosen with kDynamicElementId and N, for a fixed item
  // with N and -1.
  int menuId = id, submenuId = -1;
  if (submenuItem) {
    m_lhsMenu->ChooseExtendedMenuIndex(1);
    // The order counts: the dynamic item is chosen by its text, so it must carry the new text
    // before it is looked up.
    m_lhsMenu->AlterTextForMenuItem(kDynamicElementId, shown);
    m_lhsMenu->SetEnablednessForMenuItem(kDynamicElementId, true);
    m_lhsMenu->ChooseTheMenuItemLinkedToThisString(shown);
    m_valueState->m_lhsSubmenuId = id;
    menuId = kDynamicElementId;
    submenuId = id;
  } else {
    m_lhsMenu->ChooseExtendedMenuIndex(0);
    m_lhsMenu->SetEnablednessForMenuItem(kDynamicElementId, false);
    m_valueState->m_lhsSubmenuId = -1;
    // The visible menu chooses by label; a stored row names its item by id.
    const wxString label =
        m_isActionRow ? Orvane::FindActionMenuLabelByMenuId(id) : Orvane::FindExpressionMenuLabelByMenuId(id);
    if (!label.empty() && m_lhsMenu->GetTextOfSelectedMenuItem() != label)
      m_lhsMenu->ChooseTheMenuItemLinkedToThisString(label);
  }
  ChoosePage(menuId, submenuId);
  m_rhsBook->SetHelpTextById(menuId);
  if (!silent) Report();
}

// Transfer between row and forms
// ---------------------------------------------------------------------------------------------

void Row::PlaceRowGUIStateOntoThisForm(Orvane::OrderFormForActionCreation& form) const {
  Mappings::PlaceRowGUIStateOntoThisActionForm(m_lhsMenu->GetIdOfSelectedMenuItem(), *m_valueState, form);
  // The state keeps the name the previous page chose; a page that shows no parameter (no timer
  // in the experiment, say) names none, so Apply refuses the row instead of storing another one.
  if (form.m_kind != Orvane::kActParameter || form.m_operation == Orvane::kOperationBackground) return;
  // Only the page shown now counts. With no page, or a page without a choice of that name, the
  // parameter name from the state stays in the form.
  const int page = m_rhsBook->GetSelection();
  wxWindow* shown = page == wxNOT_FOUND ? nullptr : m_rhsBook->GetPage(size_t(page));
  auto* choice = shown ? dynamic_cast<wxChoice*>(shown->FindWindow("rule_rhs_choice1")) : nullptr;
  if (choice && choice->GetStringSelection().empty()) form.m_parameterName.clear();
}

void Row::PlaceRowGUIStateOntoThisForm(Orvane::ExpressionFromGUI& form) const {
  // The submenu id comes first: the visible menu would give only kDynamicElementId, which does not
  // say which element was picked.
  const int menuId =
      m_valueState->m_lhsSubmenuId > 0 ? m_valueState->m_lhsSubmenuId : m_lhsMenu->GetIdOfSelectedMenuItem();
  Mappings::PlaceRowGUIStateOntoThisExpressionForm(menuId, *m_valueState, form, m_context, m_submenus);
  // Join word, trial subset and collection function are kept by controls, not by m_valueState, so
  // they are added after the mapping has filled the form.
  form.m_joinedByAnd = JoinedByAnd();
  form.m_trialSubset = m_rhsBook->ConstRefToSubset();
  if (m_rhsBook->NowShowingCollectionFunction()) m_rhsBook->ConstRefToCollFunc().TranslateInfoOntoExpressionForm(form);
}

void Row::PlaceFormStateOntoGUI(const Orvane::OrderFormForActionCreation& form) {
  if (m_delayedSetupPending) return;
  Mappings::PlaceActionFormStateOntoGUI(this, m_lhsMenu, m_rhsBook, *m_valueState, form);
}

void Row::PlaceFormStateOntoGUI(const Orvane::ExpressionFromGUI& form) {
  if (m_delayedSetupPending) return;
  if (m_submenus && m_submenus->experiment != m_experiment)
    wxLogError("Parts of the user interface may be editing the wrong experiment.  Please report this to Tavrel Corp.");
  Mappings::PlaceExpressionFormStateOntoGUI(this, m_lhsMenu, m_rhsBook, *m_valueState, form, m_submenus);
}

// A new row shows and stores a parameter the experiment has, never a stale or placeholder name.
void Row::FillThisFormWithActionFormDefaults(Orvane::OrderFormForActionCreation& form) const {
  form = Mappings::DefaultActionFor(m_experiment);
}

void Row::FillThisFormWithExpressionFormDefaults(Orvane::ExpressionFromGUI& form) const {
  form = Mappings::GetFormForExpressionRowDefaults(m_rowManager && m_rowManager->IsVeryFirstLeadingSubrow(this));
}

// Finishes showing a stored form once its values are in m_valueState. Reacting to the left-hand id
// and refreshing pages can both let pages write their own values into the state, so the stored
// copy is put back afterwards, with only m_lhsSubmenuId kept from the reaction. The closing report
// comes when the state is whole again.
void Row::FollowUpTasksAfterPuttingFormOntoGUI() {
  m_rhsBook->SetEnablednessForAutomaticForcedEvents(false);
  const int id = m_valueState->m_lhsSubmenuId > 0 ? m_valueState->m_lhsSubmenuId : GetIdOfSelectedLHS();
  // The state holds the stored values; the reaction must not replace them with a page's defaults.
  Orvane::GUIDataNeededByRulesHelper stored = *m_valueState;
  ReactToLatestLeftHandID(id, true);
  const int submenuId = m_valueState->m_lhsSubmenuId;
  *m_valueState = stored;
  m_valueState->m_lhsSubmenuId = submenuId;
  // Fills the page from the state, so the stored values have to be back in it first.
  m_rhsBook->PutLatestStringsIntoFieldsAndChoices(*m_valueState);
  // A stored level target is shown by its level: the first or last level becomes that item.
  if (m_isActionRow && id == kSetTrialLevelId) {
    m_rhsBook->RespondToSelectionForLevelBasedActions(stored.m_selectionIdOne, stored);
    *m_valueState = stored;
    m_valueState->m_lhsSubmenuId = submenuId;
  }
  if (m_rhsBook->GetSelection() != wxNOT_FOUND) m_rhsBook->RefreshCurrentPage();
  m_rhsBook->SetEnablednessForAutomaticForcedEvents(true);
  m_rhsBook->RefreshCurrentPage();
  // The refresh re-sends the page's values; the stored ones hold, even where the page shows a
  // stored name the experiment no longer lists.
  *m_valueState = stored;
  m_valueState->m_lhsSubmenuId = submenuId;
  Report();
}

// Handlers
// ---------------------------------------------------------------------------------------------

void Row::On_LHS_DropdownSelection_DO_NOT_HIJACK_READ_COMMENTS(wxCommandEvent& event) {
  m_rhsBook->NotifyRealHumanClick();
  // The dynamic item only repeats the submenu element already chosen, so picking it is no new
  // choice.
  if (event.GetId() == kDynamicElementId) return;
  ReactToLatestLeftHandID(event.GetId(), false);
}

void Row::OnRowMenuButton(wxCommandEvent& event) {
  m_rhsBook->NotifyRealHumanClick();
  event.Skip();
  const int item = event.GetInt();
  if (!m_rowManager) return;
  if (item == m_addRowItemId) {
    m_rowManager->InsertRowFollowing(this);
  } else if (item == m_deleteItemId) {
    // Nothing of the row is used after this call, which may end its life.
    m_rowManager->RemoveRow(this);
  } else if (item == m_duplicateItemId) {
    m_rowManager->InsertDuplicateRowFollowing(this);
  } else if (item == m_toggleItemId) {
    // The flag, the state and the menu label are turned together; the reaction below then chooses
    // the page for the new kind of value and reports.
    m_rhsIsParameter = !m_rhsIsParameter;
    m_valueState->m_rhsDirective = m_rhsIsParameter ? Orvane::kComparandParameter : Orvane::kComparandFixedValue;
    ConfigureTheRowsInsertionMenu(true);
    // A submenu pick keeps its own id. Otherwise the fixed item's id is used, if it is in the set
    // that allows a parameter on the right.
    int id = m_valueState->m_lhsSubmenuId;
    if (id < 0 && Orvane::LHS_MenuIdBelongsToSetThatAllowsParameterOnRHS(GetIdOfSelectedLHS()))
      id = GetIdOfSelectedLHS();
    ReactToLatestLeftHandID(id, false);
  } else {
    wxLogError("Row drop-down button produced a command id that we do not recognize.");
  }
}

void Row::OnBGColorChange(wxColourPickerEvent& event) {
  m_valueState->m_colour = event.GetColour();
  Report();
}

void Row::OnChoiceEventNoClientDataJustString(wxCommandEvent& event) {
  m_valueState->m_choiceOneText = event.GetString();
  Report();
  m_rhsBook->AdjustRandomCounterMinMaxText(m_valueState->m_choiceOneText, false);
}

void Row::OnChoice_2_EventNoClientDataJustString(wxCommandEvent& event) {
  m_valueState->m_choiceTwoText = event.GetString();
  Report();
}

// Blocks, events, trial variables and tag sets all arrive here, so both responses get the id,
// whichever list sent it.
void Row::OnChoiceElementOne(wxCommandEvent& event) {
  const int id = ClientDataOf(event);
  m_rhsBook->RespondToTagSetSelection(id);
  m_rhsBook->RespondToTrialVariableSelection(id);
  // The second list can depend on the first. Its choice is sent again so that m_selectionIdTwo
  // follows what that list now shows.
  m_rhsBook->ForceEventFromSecondDropDownChoice();
  m_valueState->m_selectionIdOne = id;
  Report();
}

void Row::OnChoiceElementTwo(wxCommandEvent& event) {
  m_valueState->m_selectionIdTwo = ClientDataOf(event);
  Report();
}

void Row::OnChoiceTrialLevelSetting(wxCommandEvent& event) {
  // The first item means a random level; any later one is a specific level named by its client
  // data. Item 3, say, gives kTrialLevelSpecific and the id held by item 3. With nothing selected
  // (-1) the state stays as it is, yet a report still goes out.
  const int item = event.GetSelection();
  if (item >= 0) {
    m_valueState->m_levelChoice = item == 0 ? Orvane::kTrialLevelRandom : Orvane::kTrialLevelSpecific;
    m_valueState->m_selectionIdTwo = ClientDataOf(event);
  }
  Report();
}

// Accepts a whole decimal number with blanks around it and leaves value alone when it returns
// false. " 42 " gives 42; "12a" is refused because reading stops at the a, "-" because no digit
// was read, and "2147483648" because it is one above the 32-bit maximum.
bool Row::ParseRowNumber(const wxString& text, long& value) {
  const wxString trimmed = wxString(text).Trim(true).Trim(false);
  if (trimmed.empty()) return false;
  const std::string bytes = trimmed.ToStdString();
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an older ERANGE would otherwise
  // refuse a good number.
  errno = 0;
  const long long parsed = std::strtoll(bytes.c_str(), &end, 10);
  // The stored forms hold 32 bits: a longer number is refused, not cut.
  if (errno == ERANGE || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = long(parsed);
  return true;
}

void Row::OnNumericText(wxCommandEvent& event) {
  auto* field = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
  if (!field) {
    wxLogError("Null window object for text event.");
    return;
  }
  const wxString trimmed = wxString(field->GetValue()).Trim(true).Trim(false);
  long number = 0;
  if (ParseRowNumber(trimmed, number)) {
    // Stored in plain form, so "007" becomes "7" in the state; the field keeps what was typed.
    m_valueState->SetTextFieldContent(wxString::Format("%ld", number));
  } else {
    // Empty text and a lone minus are steps on the way to a number, so they are not logged as
    // errors. The state gets the fallback rather than the half-typed text.
    if (!trimmed.empty() && trimmed != "-") wxLogError("Non-numeric value found in number entry field.");
    m_valueState->SetTextFieldContent(m_valueState->GetOriginalValueOrElseThis("1"));
  }
  Report();
}

void Row::OnAlphabeticText(wxCommandEvent& event) {
  auto* field = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
  if (!field) {
    wxLogError("Null window object for text event.");
    return;
  }
  // Taken as typed: unlike with numbers, blanks around the text are kept.
  m_valueState->SetTextFieldContent(field->GetValue());
  Report();
}
