/*
 * Builds and runs the modal dialog that creates or edits a trial variable: its name, its list of
 * levels, the policy for picking levels, a note and a save flag. The static launcher constructs
 * the dialog, whose constructor creates the controls first and then one level editor per kind. One
 * kind index ties together the label, the level page and the editor, so those three sequences must
 * keep the same order. Policy, note and save flag are loaded by SetDialogValues, while levels are
 * loaded by the constructor; GetDialogValues writes all of them back to the element.
 */
#include "OVEditTrialVariableDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/log.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "GetBitmapRsrc.h"
#include "OVRunParameters.h"
#include "TLSPPanels.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"

namespace Orvane {

namespace {
// Indexed by m_kindIndex, so the order must match the pages added to m_levelsBook and the editors
// pushed into m_levelEditors: 0 location, 1 colour, 2 integers.
const char* const kKindLabels[] = {"Location on the Screen", "Color", "Time Limit"};

// A bitmap button of a list page; its window name repeats the id the list handler relies on.
wxBitmapButton* ListButton(wxWindow* parent, wxWindowID id, const char* bitmap, const char* disabled, const char* hover,
                           const wxString& tip) {
  auto* b =
      new wxBitmapButton(parent, id, GetBitmapRsrc(bitmap), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                         wxDefaultValidator, wxString::Format("you will BREAK ORVANE if this id changes from %d", id));
  b->SetBitmapDisabled(GetBitmapRsrc(disabled));
  // Hover is null for every button but the colour page's delete button; the others keep their
  // normal picture under the mouse.
  if (hover) b->SetBitmapCurrent(GetBitmapRsrc(hover));
  // The two move buttons pass an empty string and so get neither tooltip nor help text.
  if (!tip.empty()) {
    b->SetToolTip(tip);
    b->SetHelpText(tip);
  }
  return b;
}
}  // namespace

// Returns true only when the dialog is closed with OK, so a false result can mean either a refused
// creation or a cancel. The lock blocks new variables only; existing ones can still be opened, and
// a null experiment skips the test.
bool OVEditTrialVariableDlg::EitherExplainThatCreationIsDisallowed_Or_LaunchTrialVarDialog(
    wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding, int variableKind) {
  wxString reason;
  if (isNew && experiment && experiment->IsLocked(reason)) {
    // The reason goes through "%s" so that a percent sign in it is not read as a format code.
    wxLogError("%s", reason);
    return false;
  }
  OVEditTrialVariableDlg editor(parent, experiment, listWindow, isNew, keepAdding, variableKind);
  return editor.ShowModal() == wxID_OK;
}

// A variableKind outside 0 to 2 falls back to 0, so passing 7 opens the location page. The window
// is created in the body with Create, after the base class has received its data, and controls can
// only be added from then on.
OVEditTrialVariableDlg::OVEditTrialVariableDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow,
                                               bool isNew, bool keepAdding, int variableKind, int id,
                                               const wxString& title, const wxPoint& pos, const wxSize& size,
                                               long style)
    : OVEditElementEndInsertDlgNoXRCT<OVTrialVariable>(experiment, listWindow, isNew, keepAdding),
      m_kindIndex(variableKind >= 0 && variableKind <= 2 ? variableKind : 0) {
  wxDialog::Create(parent, id, title, pos, size, style);
  CreateControls();
  GetSizer()->SetSizeHints(this);
  GuiInitialization(false);
  BindSharedButtons();
  // The editors take pointers to pages and controls made in CreateControls, so they cannot be
  // built earlier. Their position in the vector is the kind index.
  m_levelEditors.emplace_back(new OVLocationVariableEditor(m_locationPage, m_locationList));
  m_levelEditors.emplace_back(new OVColorVariableEditor(m_colourPage, m_colourList));
  m_levelEditors.emplace_back(new OVIntVariableEditor(m_numbersPage, m_numbers, ','));
  Tavrel::Var::Variable* variable = TheTemp() ? TheTemp()->GetVariable() : nullptr;
  if (variable) {
    // For a new variable the caller's kind decides which editor is filled. For an existing one the
    // stored type decides, and the index is moved to the editor with the same type ID, whatever
    // kind was passed in.
    if (isNew) {
      m_levelEditors[size_t(m_kindIndex)]->TransferDataToWindow(*variable);
    } else {
      for (size_t i = 0; i < m_levelEditors.size(); ++i)
        if (m_levelEditors[i]->GetTypeID() == variable->GetTypeID()) {
          m_kindIndex = int(i);
          m_levelEditors[i]->TransferDataToWindow(*variable);
        }
    }
  }
  m_kindLabel->SetLabel(kKindLabels[m_kindIndex]);
  m_levelsBook->SetSelection(size_t(m_kindIndex));
  // The new label text can differ in width from the one the sizers measured, so the layout is
  // computed again.
  Layout();
}

// Builds a page with a list, its buttons below and the move arrows at the right, and hands the
// list back through the reference. The location and colour pages use the same ids for list and
// buttons, so a search by id has to start from the page, not from the dialog.
wxPanel* OVEditTrialVariableDlg::ListPage(wxWindow* book, wxWindowID id, wxWindow*& list, bool colour) {
  auto* page = new wxPanel(book, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  // The caller casts the returned list according to this same flag, so the class created here and
  // the cast in CreateControls must change together.
  if (colour)
    list = new OVListCtrlColor(page, 25714, wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE);
  else
    list = new OVSimpleListView(page, 25714, wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE);
  left->Add(list, 1, wxEXPAND | wxALL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(ListButton(page, 25718, "icon_lb_new_std.png", "icon_lb_new_disabled.png", nullptr, _("New...")));
  buttons->Add(ListButton(page, 25717, "icon_lb_delete_std.png", "icon_lb_delete_disabled.png",
                          colour ? "icon_lb_delete_hover.png" : nullptr, _("Delete")));
  buttons->AddStretchSpacer();
  buttons->Add(ListButton(page, 25719, "icon_lb_edit_std.png", "icon_lb_edit_disabled.png", nullptr, _("Edit")));
  left->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  row->Add(left, 1, wxEXPAND);
  auto* updown = new wxBoxSizer(wxVERTICAL);
  updown->Add(ListButton(page, 25715, "icon_lb_move_up_std.png", "icon_lb_move_up_disabled.png", nullptr, wxString()),
              0, wxALL, 2);
  updown->Add(ListButton(page, 25716, "icon_lb_move_dn_std.png", "icon_lb_move_dn_disabled.png", nullptr, wxString()),
              0, wxALL, 2);
  row->Add(updown, 0, wxTOP, 5);
  page->SetSizer(row);
  return page;
}

void OVEditTrialVariableDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
  nameRow->Add(new wxStaticText(this, 10096, _("Name:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_textName = new wxTextCtrl(this, 10097, wxString(), wxDefaultPosition, wxSize(200, -1));
  nameRow->Add(m_textName, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  nameRow->AddStretchSpacer();
  auto* ofType = new wxStaticText(this, 10099, _("of type "));
  ofType->SetForegroundColour(wxColour(128, 128, 128));
  nameRow->Add(ofType, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  // This is the longest of the three kind labels, so the minimum size taken by SetSizeHints leaves
  // room for the others when the constructor sets the real one.
  m_kindLabel = new wxStaticText(this, 10012, "Location on the Screen");
  nameRow->Add(m_kindLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 5);
  top->Add(nameRow, 0, wxEXPAND | wxALL, 5);

  m_tabs = new wxNotebook(this, 10101);
  m_notebook = m_tabs;
  top->Add(m_tabs, 1, wxEXPAND | wxALL, 5);

  // Levels.
  auto* levelsTab = new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto* ls = new wxBoxSizer(wxVERTICAL);
  levelsTab->SetSizer(ls);
  m_levelsBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(levelsTab, 10102);
  // One variable receives the list of both ListPage calls, so each result must be copied to its
  // typed member before the next call overwrites it.
  wxWindow* list = nullptr;
  m_locationPage = ListPage(m_levelsBook, 10113, list, false);
  m_locationList = static_cast<OVSimpleListView*>(list);
  m_levelsBook->AddPage(m_locationPage, _("Locations"), false);
  m_colourPage = ListPage(m_levelsBook, 10106, list, true);
  m_colourList = static_cast<OVListCtrlColor*>(list);
  m_levelsBook->AddPage(m_colourPage, _("Color"), false);
  m_numbersPage = new wxPanel(m_levelsBook, 10103, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* ns = new wxBoxSizer(wxVERTICAL);
  m_numbers = new wxTextCtrl(m_numbersPage, 10104, wxString(), wxDefaultPosition, wxSize(-1, 80), wxTE_MULTILINE);
  ns->Add(m_numbers, 1, wxEXPAND | wxALL, 5);
  ns->Add(
      new wxStaticText(m_numbersPage, 10105, _("(Type the integer values separated by a comma, e.g. \"10,20,30\")")), 0,
      wxALL, 5);
  m_numbersPage->SetSizer(ns);
  m_levelsBook->AddPage(m_numbersPage, _("Numbers"), false);
  ls->Add(m_levelsBook, 1, wxEXPAND | wxALL, 5);
  m_tabs->AddPage(levelsTab, _("Levels"));

  // Level selection.
  auto* selection = new wxPanel(m_tabs, 10000, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto* ss = new wxBoxSizer(wxVERTICAL);
  selection->SetSizer(ss);
  ss->Add(new wxStaticText(selection, wxID_STATIC, _("When choosing levels, use the following order:")), 0, wxALL, 5);
  // The position here is also the policy number read from the variable and the page index in
  // m_policyBook: 0 sequential, 1 without replacement, 2 with replacement, 3 manual. Reordering
  // one without the others would show the wrong page for stored variables.
  wxArrayString policies;
  policies.Add(_("Sequential"));
  policies.Add(_("Random with no replacement"));
  policies.Add(_("Random with replacement"));
  policies.Add(_("Manual"));
  m_policyChoice = new wxChoice(selection, 10173, wxDefaultPosition, wxDefaultSize, policies);
  m_policyChoice->SetSelection(0);
  m_policyChoice->Bind(wxEVT_CHOICE, &OVEditTrialVariableDlg::OnSelectorTypeChange, this);
  ss->Add(m_policyChoice, 0, wxALL, 5);
  m_policyBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(selection, 10171);
  const long pageStyle = wxTAB_TRAVERSAL | wxNO_BORDER;
  m_policyBook->AddPage(new TLSPSequential(m_policyBook, 10172, wxDefaultPosition, wxDefaultSize, pageStyle),
                        _("Sequential"), false);
  m_policyBook->AddPage(new TLSPRandNoRepl(m_policyBook, 10009, wxDefaultPosition, wxDefaultSize, pageStyle),
                        _("Random with no replacement"), false);
  m_policyBook->AddPage(new TLSPRandWithRepl(m_policyBook, 10013, wxDefaultPosition, wxDefaultSize, pageStyle),
                        _("Random with replacement"), false);
  m_policyBook->AddPage(new TLSPManual(m_policyBook, 10001, wxDefaultPosition, wxDefaultSize, pageStyle), _("Manual"),
                        false);
  m_policyBook->SetSelection(0);
  ss->Add(m_policyBook, 1, wxEXPAND | wxALL, 5);
  m_tabs->AddPage(selection, _("Level Selection"));

  // Options.
  auto* options = new wxPanel(m_tabs, 10129, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto* os = new wxBoxSizer(wxVERTICAL);
  options->SetSizer(os);
  m_saveCheck = new wxCheckBox(options, 10130, _("Save trial level in the collected data file"));
  os->Add(m_saveCheck, 0, wxALL, 5);
  os->Add(new wxStaticLine(options, 10131), 0, wxEXPAND | wxALL, 5);
  os->Add(new wxStaticText(options, 10132, _("Description of This Variable:")), 0, wxALL, 5);
  m_description = new wxTextCtrl(options, wxID_ANY, wxString(), wxDefaultPosition, wxSize(-1, 80), wxTE_MULTILINE);
  os->Add(m_description, 1, wxEXPAND | wxALL, 5);
  m_tabs->AddPage(options, _("Options"));

  m_sizerButtons = new wxBoxSizer(wxHORIZONTAL);
  m_buttonCancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
  m_buttonOK = new wxButton(this, wxID_OK, _("OK"));
  m_buttonOK->SetDefault();
  m_sizerButtons->Add(m_buttonCancel, 0, wxALL, 5);
  m_sizerButtons->Add(m_buttonOK, 0, wxALL, 5);
  top->Add(m_sizerButtons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void OVEditTrialVariableDlg::OnSelectorTypeChange(wxCommandEvent&) {
  const int page = m_policyChoice->GetSelection();
  // With nothing selected wxChoice returns -1, which must not be converted to size_t.
  if (page >= 0) m_policyBook->SetSelection(size_t(page));
}

// Finds the page through the choice, not through the book's own selection, so the choice must be
// set first. Returns null when nothing is selected or the page is not a TLSPBase; callers test for
// that.
TLSPBase* OVEditTrialVariableDlg::GetCurrentSelectorPagePtr() {
  const int page = m_policyChoice->GetSelection();
  if (page < 0 || size_t(page) >= m_policyBook->GetPageCount()) return nullptr;
  return dynamic_cast<TLSPBase*>(m_policyBook->GetPage(size_t(page)));
}

void OVEditTrialVariableDlg::SetDialogValues(OVTrialVariable& element) {
  OVEditElementEndInsertDlgNoXRCT<OVTrialVariable>::SetDialogValues(element);
  Tavrel::Var::Variable* v = element.GetVariable();
  // A stored policy outside the choices opens on sequential, so OK stores a policy runs know.
  int policy = v ? v->GetSelectionPolicy() : 0;
  // With four pages, a stored 7 or -1 becomes 0, as does a missing variable.
  if (policy < 0 || size_t(policy) >= m_policyBook->GetPageCount()) policy = 0;
  m_policyChoice->SetSelection(policy);
  // Setting a wxChoice from code sends no event, so OnSelectorTypeChange does not run and the book
  // has to be switched here.
  m_policyBook->SetSelection(size_t(policy));
  if (TLSPBase* page = GetCurrentSelectorPagePtr()) page->SetGuiBasedOnVariable(v);
  m_description->SetValue(element.GetNote());
  m_saveCheck->SetValue(element.GetSaveToDataFlag());
}

bool OVEditTrialVariableDlg::GetDialogValues(OVTrialVariable& element) {
  // The base class goes first; if it refuses, the note, levels, policy and save flag of the
  // element stay untouched.
  if (!OVEditElementEndInsertDlgNoXRCT<OVTrialVariable>::GetDialogValues(element)) return false;
  element.SetNote(m_description->GetValue());
  OVVariableEditorBase& editor = *m_levelEditors[size_t(m_kindIndex)];
  Tavrel::Var::Variable* v = element.GetVariable();
  // A variable of the right type is updated in place. Otherwise, for example when the element
  // holds a location variable and the colour editor is active, a new one is made under the old
  // name, filled from the editor and then given to the element.
  if (!v || v->GetTypeID() != editor.GetTypeID()) {
    Tavrel::Var::Variable* fresh =
        Tavrel::Var::VarType::CreateNewVariable(editor.GetTypeID(), v ? v->GetName() : element.GetName());
    editor.TransferDataFromWindow(*fresh);
    element.SetVariable(fresh, true);
  } else {
    editor.TransferDataFromWindow(*v);
  }
  // The variable is fetched again because v may be the one just replaced. Committing the policy
  // after the levels means a newly made variable receives it too.
  if (TLSPBase* page = GetCurrentSelectorPagePtr()) page->CommitGuiStateToVariable(element.GetVariable());
  element.SetSaveToDataFlag(m_saveCheck->GetValue());
  return true;
}

bool OVEditTrialVariableDlg::CheckElementName_PossiblyEditingTheTextControl() {
  if (!OVEditElementEndInsertDlgNoXRCT<OVTrialVariable>::CheckElementName_PossiblyEditingTheTextControl()) return false;
  // A saved level gets a column named after the variable; the data file's own columns keep theirs.
  if (DynamicRuntimeEnvironment::IsBuiltInParamName(m_textName->GetValue().utf8_string())) {
    wxLogError("Sorry, but this name is reserved for Orvane use.");
    m_textName->SetFocus();
    return false;
  }
  return true;
}

// The test for an empty name comes second for the same reason: it must see the text as the name
// check left it.
bool OVEditTrialVariableDlg::Validate() {
  // Child validators (the number boxes of the policy pages have none) are not run.
  return CheckElementName_PossiblyEditingTheTextControl() && !m_textName->GetValue().empty();
}

// A negative position means append: with three rows, -1 becomes 3. Returns the row actually used,
// or -1 when there is no list.
int OVEditTrialVariableDlg::InsertNewItemIntoListbox(int position, OVTrialVariable& element) {
  IOVListCtrl* list = TheListCtrl();
  if (!list) return -1;
  if (position < 0) position = list->GetCount();
  list->Insert(element.GetName(), position);
  // The row stores the element's address, not a copy. It is converted to OVElement first, so code
  // reading it back must cast to OVElement and not directly to OVTrialVariable.
  list->SetUserData(position, reinterpret_cast<long>(static_cast<OVElement*>(&element)));
  return position;
}

}  // namespace Orvane
