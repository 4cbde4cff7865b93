/*
 * Lets the user list, create, edit and remove the parameters of an experiment. Selecting a row
 * first commits the page being left through MutateCurrentParameter, then rebuilds the list and
 * loads the newly selected record into the page for its type. m_current is the page that the next
 * commit reads and m_currentRow the row it belongs to, so the two have to change in step with the
 * visible page. Code that has committed already, or means to drop the user's input, points
 * m_current at the empty page first, because a commit from there does nothing.
 */
#include "ParametersDialog.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/htmllbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "DropdownButton.h"
#include "ExperimentDialogs.h"
#include "GetBitmapRsrc.h"
#include "MainMenuCommandIds.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/OVParameterCollection.h"
#include "ParamEditPanels.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "TavrelImagesArtworkEtc.h"

wxIMPLEMENT_DYNAMIC_CLASS(ParametersDialog, wxDialog);

// The EVT_TEXT ids belong to no control made in CreateControls: text events are command events, so
// they climb from fields inside the pages up to this dialog.
wxBEGIN_EVENT_TABLE(ParametersDialog, wxDialog) EVT_LISTBOX(10053, ParametersDialog::OnSelectParameter)
    EVT_BUTTON(10063, ParametersDialog::OnCreateParameter) EVT_BUTTON(10064, ParametersDialog::OnRemoveParameter)
        EVT_BUTTON(wxID_CANCEL, ParametersDialog::OnDone) EVT_TEXT(10107, ParametersDialog::OnParamNameFieldChange)
            EVT_TEXT(10017, ParametersDialog::OnParamNameFieldChange)
                EVT_TEXT(10184, ParametersDialog::OnParamNameFieldChange)
                    EVT_TEXT(10177, ParametersDialog::OnParamNameFieldChange)
                        EVT_TEXT(10182, ParametersDialog::OnParamNameFieldChange) wxEND_EVENT_TABLE()

                            namespace {
  // These numbers are compared with a record's m_paramType and handed over when a record is
  // created, so they must agree with the types the parameter collection stores.
  enum { kTimer = 2101, kCounter = 2102, kResponse = 2103, kText = 2104, kCollection = 2201 };

  // The create menu after its heading, in menu order.
  struct NewParameter {
    const char* label;
    const char* defaultName;
    int type;
  };
  // Entry i belongs to m_menuIds[i], so reordering the table also changes what MenuId(i) stands
  // for. The two loops over it and the array in the class use a fixed length of 5 and must grow
  // with it.
  const NewParameter kNewParameters[] = {{"   Text", "Untitled Text Parameter", kText},
                                         {"   Counter", "Untitled Counter Parameter", kCounter},
                                         {"   Response", "Untitled Response Parameter", kResponse},
                                         {"   Timer", "Untitled Timer Parameter", kTimer},
                                         {"   Collection of Trials", "Untitled Collection Parameter", kCollection}};

  // Every negative limit means no limit.
  bool SameSizeLimit(const Orvane::OrderFormForParameterCreation& a, const Orvane::OrderFormForParameterCreation& b) {
    // Limits of -1 and -7 compare equal, 20 and 20 compare equal, and -1 against 20 differs.
    return HasCollectionSizeLimit(a) ? a.m_collectionSizeLimit == b.m_collectionSizeLimit : !HasCollectionSizeLimit(b);
  }

  // A field added to the order form has to be compared here too. Otherwise an edit of that field
  // alone would look like no change, and MutateCurrentParameter would return before storing it.
  bool SameRecord(const Orvane::OrderFormForParameterCreation& a, const Orvane::OrderFormForParameterCreation& b) {
    return a.m_paramName == b.m_paramName && a.m_paramType == b.m_paramType && a.m_initialText == b.m_initialText &&
           a.m_initialCounterValue == b.m_initialCounterValue && SameSizeLimit(a, b) &&
           a.m_saveToDataFile == b.m_saveToDataFile && a.m_description == b.m_description &&
           a.m_hasMinimum == b.m_hasMinimum && a.m_hasMaximum == b.m_hasMaximum && a.m_minimum == b.m_minimum &&
           a.m_maximum == b.m_maximum && a.m_reserved == b.m_reserved;
  }

}  // namespace

// Works in one pass over the input, so the ampersands it writes are not escaped again: "R&D <1"
// becomes "R&amp;D &lt;1". Without it the list box would read such a name as markup.
wxString EscapeForHtmlList(const wxString& text) {
  wxString out;
  out.reserve(text.length());
  for (wxUniChar c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// The experiment and its parameters are set before Create, because Create already fills the list
// from them. Init in between clears widget pointers and leaves these two alone. A null experiment
// gives an empty list.
ParametersDialog::ParametersDialog(Orvane::OVExperiment* experiment, wxWindow* parent, int id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style) {
  m_experiment = experiment;
  if (experiment) m_parameters = experiment->GetParameters();
  Init();
  Create(parent, id, title, pos, size, style);
}

// Resets the widget pointers; m_current, m_currentRow and m_menuIds rely on their initializers in
// the class. It has to run before CreateControls, whose pointers it would otherwise wipe.
void ParametersDialog::Init() {
  m_list = nullptr;
  m_book = nullptr;
  m_emptyPanel = nullptr;
  m_textPanel = nullptr;
  m_counterPanel = nullptr;
  m_responsePanel = nullptr;
  m_collectionPanel = nullptr;
  m_timerPanel = nullptr;
  m_create = nullptr;
  m_remove = nullptr;
  m_done = nullptr;
}

bool ParametersDialog::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                              long style) {
  if (!wxDialog::Create(parent, id, title, pos, size, style)) return false;
  CreateControls();
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  PopulateParameterList();
  // Makes the empty page current, so that the selection step below finds nothing to commit.
  ShowPage(0, m_emptyPanel);
  wxCommandEvent none;
  // The handler reads the selection from the list and ignores its event, so a blank event is
  // enough to load the first parameter.
  OnSelectParameter(none);
  return true;
}

// The order of the AddPage calls fixes the page numbers that OnSelectParameter passes to ShowPage:
// 0 empty, 1 text, 2 counter, 3 response, 4 collection, 5 timer. A page inserted in between shifts
// the numbers after it.
void ParametersDialog::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* intro = new wxBoxSizer(wxHORIZONTAL);
  top->Add(intro, 0, wxALL, 4);
  intro->Add(new wxStaticText(this, wxID_STATIC,
                              _("Parameters allow you to create more advanced experiments, e.g. by using\ncounters or "
                                "evaluating moving averages using collections.")),
             0, wxALIGN_CENTER_VERTICAL | wxALL, 10);

  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  top->Add(middle, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
  m_list = new wxSimpleHtmlListBox(this, 10053, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                   wxHLB_DEFAULT_STYLE | wxBORDER_SIMPLE);
  middle->Add(m_list, 3, wxEXPAND | wxALL, 5);
  m_book = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, 10054, wxDefaultPosition, wxDefaultSize, 0);
  middle->Add(m_book, 4, wxEXPAND);
  m_emptyPanel = new NoParamInfoPanel(m_book, 10055, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_book->AddPage(m_emptyPanel, _("No Parameter Selected"), false);
  m_textPanel = new TextParamEditPanel(m_book, 10057, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_book->AddPage(m_textPanel, _("Text Parameter"), false);
  m_counterPanel = new CounterParamEditPanel(m_book, 10058, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_book->AddPage(m_counterPanel, _("Counter Parameter"), false);
  m_responsePanel = new ResponseParamEditPanel(m_book, 10061, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_book->AddPage(m_responsePanel, _("Response Parameter"), false);
  m_collectionPanel = new CollOfTrialsEditPanel(m_book, 10062, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_book->AddPage(m_collectionPanel, _("Collection of Correctness"), false);
  m_timerPanel = new TimerParamEditPanel(m_book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_book->AddPage(m_timerPanel, _("Timer Parameter"), false);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxLEFT | wxRIGHT, 5);
  buttons->Add(5, 5);
  m_create = new DropdownButton(&Tavrel::TavrelImagesArtworkEtc::GetListboxSupportIcon_New_DropDown_Basic, this, 10063,
                                wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                &Tavrel::TavrelImagesArtworkEtc::GetListboxSupportIcon_New_DropDown_Disabled);
  buttons->Add(m_create, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
  m_remove = new wxBitmapButton(this, 10064, Orvane::GetBitmapRsrc("icon_lb_delete_std.png"), wxDefaultPosition,
                                wxDefaultSize, wxBORDER_NONE);
  m_remove->SetBitmapDisabled(Orvane::GetBitmapRsrc("icon_lb_delete_disabled.png"));
  m_remove->SetBitmapCurrent(Orvane::GetBitmapRsrc("icon_lb_delete_hover.png"));
  buttons->Add(m_remove, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
  // With the id wxID_CANCEL the button shares its handler with Escape, and wxDialog itself closes
  // the dialog once OnDone skips the event.
  m_done = new wxButton(this, wxID_CANCEL, _("Done"));
  m_done->SetDefault();
  top->Add(m_done, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  top->Add(15, 5);

  // The first menu item is a disabled heading whose id is not kept. m_menuIds[0] therefore belongs
  // to the item at menu index 1, the text parameter.
  m_create->ClearDropdownMenu();
  m_create->AddDropdownMenuItem("Create a Parameter of type:");
  m_create->EnableItemAtIndex(0, false);
  for (int i = 0; i < 5; ++i) m_menuIds[i] = m_create->AddDropdownMenuItem(kNewParameters[i].label);
}

// The number and the panel must name the same page; nothing here checks that. A mismatch would
// make the next commit read a page the user does not see.
void ParametersDialog::ShowPage(int page, ParamEditPanelBase* panel) {
  m_book->SetSelection(size_t(page));
  m_current = panel;
}

// Rows follow the order of the collection, so a row number also serves as an index into it.
// m_currentRow is clamped to the rows that exist: with 2 rows left, a current row of 2 becomes 1.
// Setting the selection from code sends no event, so callers that want the page to follow call
// OnSelectParameter themselves.
void ParametersDialog::PopulateParameterList() {
  m_list->Clear();
  const unsigned count = m_parameters ? m_parameters->ItemCount() : 0;
  for (unsigned i = 0; i < count; ++i) m_list->Append(EscapeForHtmlList(m_parameters->ItemDataAtIndex(i).m_paramName));
  const int rows = int(m_list->GetCount());
  if (rows > 0) {
    if (m_currentRow >= rows) m_currentRow = rows - 1;
    if (m_currentRow < 0) m_currentRow = 0;
    m_list->SetSelection(m_currentRow);
  } else {
    m_list->SetSelection(wxNOT_FOUND);
  }
  m_remove->Enable(m_list->GetSelection() != wxNOT_FOUND);
}

// Returns true when the page may be left, either because there was nothing to commit or because
// its record is stored. On false the error has been logged, and the caller must keep the page and
// its row as they are.
bool ParametersDialog::MutateCurrentParameter() {
  wxString failure = "Unable to commit changes to currently-selected parameter.";
  // The empty page edits nothing: committing it would store a nameless record.
  if (!m_current || m_current == m_emptyPanel || m_list->GetCount() == 0 || !m_parameters) return true;
  // This name is the key for finding and replacing the record. The record read from the form next
  // may already carry a newly typed name.
  const wxString stored = m_current->RetrieveParamNameFromForm();
  bool ok = false;
  const Orvane::OrderFormForParameterCreation record = m_current->CommitGuiStateToOrderForm(&ok);
  if (ok) {
    const int at = m_parameters->FindItem(stored);
    const Orvane::OrderFormForParameterCreation before =
        at >= 0 ? m_parameters->ItemDataAtIndex(unsigned(at)) : Orvane::OrderFormForParameterCreation();
    // A page that shows exactly what is stored leaves the parameter's stored form as it is (an older
    // file's too); one that only writes a limit in its normal form is no change to the experiment.
    if (at >= 0 && SameRecord(before, record) && before.m_collectionSizeLimit == record.m_collectionSizeLimit)
      return true;
    // True at this point when the records differ just in how "no limit" is written, for example -5
    // stored and -1 from the page. The record is then replaced without marking the experiment as
    // modified.
    const bool unchanged = at >= 0 && SameRecord(before, record);
    if (m_parameters->ReplaceItem(stored, record)) {
      if (m_experiment && !unchanged) m_experiment->Modify(true);
      return true;
    }
    // A refused replacement is treated as a name clash, and the form is handed the stored name
    // again.
    m_current->OverrideParamNameInForm(stored);
    failure = "A parameter with this name already exists! Please choose a different one.";
  }
  wxLogError("%s", failure);
  return false;
}

// Commits the old page before m_currentRow moves. On a refusal the highlight goes back to the row
// whose page is still shown, so that list and page keep matching.
void ParametersDialog::OnSelectParameter(wxCommandEvent&) {
  const int row = m_list->GetSelection();
  if (row == wxNOT_FOUND) {
    ShowPage(0, m_emptyPanel);
    m_remove->Enable(false);
    return;
  }
  if (!MutateCurrentParameter()) {
    if (m_currentRow < int(m_list->GetCount())) m_list->SetSelection(m_currentRow);
    return;
  }
  m_currentRow = row;
  // Rebuilds the rows so that they show the names as committed, and selects m_currentRow again.
  // m_parameters cannot be null below, since without it the list has no rows and the method has
  // returned.
  PopulateParameterList();
  const Orvane::OrderFormForParameterCreation record = m_parameters->ItemDataAtIndex(unsigned(m_currentRow));
  switch (record.m_paramType) {
    case kText:
      ShowPage(1, m_textPanel);
      break;
    case kCounter:
      ShowPage(2, m_counterPanel);
      break;
    case kResponse:
      ShowPage(3, m_responsePanel);
      break;
    case kCollection:
      ShowPage(4, m_collectionPanel);
      break;
    case kTimer:
      ShowPage(5, m_timerPanel);
      break;
    default:
      wxLogError("Selected parameter has unknown type.");
      // The empty page must not be handed a record it would then commit.
      if (m_current == m_emptyPanel) return;
      break;
  }
  // The page gets the record first and then fills its controls from it, so the order of these two
  // calls matters.
  m_current->SetParamOrderFormBeingEdited(record);
  m_current->SetGuiBasedOnOrderForm();
}

void ParametersDialog::OnCreateParameter(wxCommandEvent& event) {
  const NewParameter* chosen = nullptr;
  for (int i = 0; i < 5; ++i)
    if (event.GetInt() == m_menuIds[i]) chosen = &kNewParameters[i];
  // The event's integer carries the id of the chosen menu item; an id that is not in m_menuIds
  // creates nothing.
  if (!chosen) {
    wxLogError("Received request to create an unknown parameter type %d.", event.GetInt());
    return;
  }
  if (!m_parameters) return;
  std::vector<wxString> names = m_parameters->GetVisibleParamNamesVector();
  const wxString name = Tavrel::GetNewName(chosen->defaultName, &names);
  if (!m_parameters->AddNewItem(Orvane::OrderFormForParameterCreation(name, chosen->type))) return;
  if (m_experiment) m_experiment->Modify(true);
  // Commit the page shown so far; when it refuses, it stays with the user's input and the new
  // parameter waits in the list.
  if (MutateCurrentParameter()) {
    // The new parameter is taken to be the last in the collection: with 4 items after adding, row
    // 3 is selected.
    m_currentRow = int(m_parameters->ItemCount()) - 1;
    m_current = m_emptyPanel;  // committed already: the selection step must not commit it again
    PopulateParameterList();
    wxCommandEvent none;
    OnSelectParameter(none);
  } else {
    // The refused page stays current and m_currentRow is untouched; the rebuilt list merely gains
    // the new row.
    PopulateParameterList();
  }
  m_current->SelectParamName();
}

// Deletion needs the model element, which is looked up by name because the rows hold nothing but
// text. If no element has that name, nothing is deleted, but the page is still reloaded from what
// is stored.
void ParametersDialog::OnRemoveParameter(wxCommandEvent&) {
  const int row = m_list->GetSelection();
  if (row == wxNOT_FOUND || !m_parameters) return;
  // The stored name of the selected row: edits typed since the last commit are dropped.
  const wxString name = m_parameters->ItemDataAtIndex(unsigned(row)).m_paramName;
  Orvane::OVElement* element = nullptr;
  if (m_experiment) {
    const Orvane::OVElementsList& list = *m_experiment->GetElementsList(Orvane::OVParameterType);
    for (unsigned i = 0; i < list.Size(); ++i)
      if (list[i]->GetName() == name) element = list[i];
  }
  if (element)
    Orvane::OVDeletionMgr(this, m_experiment, element).HandleDeletion(Orvane::OVDeletionMgr::Delete, true, true);
  // Keeping the row selects the parameter that moves up into it; after the last row is removed,
  // PopulateParameterList steps back by one. A deletion that did not take place runs through the
  // same lines and reloads the same parameter.
  m_currentRow = row;
  PopulateParameterList();
  // The empty page has to be current before the selection step, which would otherwise commit the
  // page of the removed parameter.
  ShowPage(0, m_emptyPanel);
  wxCommandEvent none;
  OnSelectParameter(none);
}

void ParametersDialog::OnDone(wxCommandEvent& event) {
  // Skipping hands the event to wxDialog, which ends the dialog. Without the skip the dialog stays
  // open with the refused input.
  if (MutateCurrentParameter()) event.Skip();
}

// Mirrors the typed name in the selected row while the user types. The stored parameter keeps its
// old name until the next commit.
void ParametersDialog::OnParamNameFieldChange(wxCommandEvent&) {
  // Text events can arrive while the pages are still being built, before a current page is set.
  if (!m_current || m_current == m_emptyPanel || !m_list) return;
  const int row = m_list->GetSelection();
  // While the user changes rows, the list already points at the new row although the page still
  // shows the old parameter. Without this test the old name would land in the new row.
  if (row == wxNOT_FOUND || row != m_currentRow) return;
  wxString text = m_current->GetParamNameFromNameField();
  if (text.empty()) text = "(empty)";
  m_list->SetString(unsigned(row), EscapeForHtmlList(text));
}

namespace Orvane {
void RegisterParameterDialogs() {
  // "Done" ends the dialog with wxID_CANCEL: every accepted change has marked the experiment.
  ExperimentDialogs::RegisterAction(ID_PARAMETERS, [](wxWindow* parent, OVExperiment* experiment) {
    if (!experiment) return;
    ParametersDialog dialog(experiment, parent, 10052, _("Parameters"));
    dialog.ShowModal();
  });
}
}  // namespace Orvane
