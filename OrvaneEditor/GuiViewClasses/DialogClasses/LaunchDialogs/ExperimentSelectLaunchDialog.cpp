/*
 * Lets the user choose between a new experiment, a recent one and a file from a chooser, and
 * carries the choice out only when CarryOutUserRequest is called. Construction builds the controls
 * first, then fills the input list and the recent panels, since both write into controls that must
 * exist. Clicks and accelerator keys share command ids, so each way of choosing ends in the same
 * handler. A handler stores its result in m_newRequested or m_chosenPath and then calls
 * EndWithChoiceMade, which ends the modal loop. From then on m_eventBlocker is set, and the
 * handlers that end the dialog return at once when they find it.
 */
#include "ExperimentSelectLaunchDialog.h"

#include "FocusShown.h"
#include "GetBitmapRsrc.h"
#include "InputPluginLaunchDialogHelper.h"
#include "OVCore/OVExperiment.h"
#include "PanelWithHoverActions.h"
#include "TavrelSystemHelpers.h"
#include "WindowModalSheet.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/utils.h>

int32_t MAX_LENGTH_OF_FILE_OR_FOLDER_NAME = 150;

namespace {

// The ids are not consecutive, so an entry's index is turned into its id through this table and
// not by adding to ID_RECENT_1. Its order must match m_recent: the panels, the number keys and
// OnRecentExperiment all pair the two by index.
const int kRecentIds[4] = {ExperimentSelectLaunchDialog::ID_RECENT_1, ExperimentSelectLaunchDialog::ID_RECENT_2,
                           ExperimentSelectLaunchDialog::ID_RECENT_3, ExperimentSelectLaunchDialog::ID_RECENT_4};

// The folder line stops growing once it is longer than this.
const size_t kFolderLineLength = 30;

// The limit counts the kept characters, not the dots: a name of 150 characters comes back whole,
// one of 151 comes back as its first 150 plus "...", 153 in all.
wxString CutLongName(const wxString& name) {
  if (name.length() > static_cast<size_t>(MAX_LENGTH_OF_FILE_OR_FOLDER_NAME))
    return wxString::Format("%s...", name.Left(MAX_LENGTH_OF_FILE_OR_FOLDER_NAME));
  return name;
}

// The cast drops the fraction, so a default font of 9 points scaled by 1.8 (16.2) becomes 16
// points.
wxFont DefaultFontScaled(double factor) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetPointSize(static_cast<int>(font.GetPointSize() * factor));
  font.SetUnderlined(false);
  return font;
}

wxStaticText* Heading(wxWindow* parent, const wxString& text, double factor) {
  auto* heading = new wxStaticText(parent, wxID_STATIC, text);
  heading->SetFont(DefaultFontScaled(factor));
  return heading;
}

}  // namespace

// Replaces the parent's sizer with the new row, so the parent should be a panel kept for this
// warning alone. Both launch dialogs pass such a panel.
void AddInputConflictWarning(wxWindow* parent, wxBoxSizer*& row, wxStaticText*& text) {
  row = new wxBoxSizer(wxHORIZONTAL);
  parent->SetSizer(row);
  wxBitmap warning = Orvane::GetBitmapRsrc("icon_warning_std.png");
  row->Add(new wxStaticBitmap(parent, wxID_STATIC, warning, wxDefaultPosition, wxSize(21, 18), 0), 0,
           wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* lines = new wxBoxSizer(wxVERTICAL);
  row->Add(lines, 1, wxEXPAND, 0);
  text = new wxStaticText(parent, wxID_STATIC, InputConflictSentence(), wxDefaultPosition, wxSize(280, -1), 0);
  // Wrap puts line breaks into the label itself, so a text set later has to be wrapped anew;
  // OnSelectInput passes the same 280 when it changes the sentence.
  text->Wrap(280);
  lines->Add(text, 0, wxALL, 5);
  lines->Add(new wxHyperlinkCtrl(parent, ExperimentSelectLaunchDialog::ID_MORE_INFO, _("More Information..."),
                                 InputConflictSupportNoteUrl()),
             0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
}

wxIMPLEMENT_DYNAMIC_CLASS(ExperimentSelectLaunchDialog, wxDialog);

// Each choice is listed twice with one handler: EVT_BUTTON takes the click, EVT_MENU takes the
// accelerator key, which wxWidgets delivers as a menu command with the same id. A new choice with
// a key needs both entries.
wxBEGIN_EVENT_TABLE(ExperimentSelectLaunchDialog, wxDialog) EVT_CHOICE(ExperimentSelectLaunchDialog::ID_INPUT_CHOICE,
                                                                       ExperimentSelectLaunchDialog::OnSelectInput)
    EVT_BUTTON(ExperimentSelectLaunchDialog::ID_START_NEW, ExperimentSelectLaunchDialog::OnNewExperiment)
        EVT_MENU(ExperimentSelectLaunchDialog::ID_START_NEW, ExperimentSelectLaunchDialog::OnNewExperiment)
            EVT_BUTTON(ExperimentSelectLaunchDialog::ID_RECENT_1, ExperimentSelectLaunchDialog::OnRecentExperiment)
                EVT_MENU(ExperimentSelectLaunchDialog::ID_RECENT_1, ExperimentSelectLaunchDialog::OnRecentExperiment)
                    EVT_BUTTON(ExperimentSelectLaunchDialog::ID_RECENT_2,
                               ExperimentSelectLaunchDialog::OnRecentExperiment)
                        EVT_MENU(ExperimentSelectLaunchDialog::ID_RECENT_2,
                                 ExperimentSelectLaunchDialog::OnRecentExperiment)
                            EVT_BUTTON(ExperimentSelectLaunchDialog::ID_RECENT_3,
                                       ExperimentSelectLaunchDialog::OnRecentExperiment)
                                EVT_MENU(ExperimentSelectLaunchDialog::ID_RECENT_3,
                                         ExperimentSelectLaunchDialog::OnRecentExperiment)
                                    EVT_BUTTON(ExperimentSelectLaunchDialog::ID_RECENT_4,
                                               ExperimentSelectLaunchDialog::OnRecentExperiment)
                                        EVT_MENU(ExperimentSelectLaunchDialog::ID_RECENT_4,
                                                 ExperimentSelectLaunchDialog::OnRecentExperiment)
                                            EVT_BUTTON(ExperimentSelectLaunchDialog::ID_OPEN,
                                                       ExperimentSelectLaunchDialog::OnOpenExperiment)
                                                EVT_MENU(ExperimentSelectLaunchDialog::ID_OPEN,
                                                         ExperimentSelectLaunchDialog::OnOpenExperiment)
                                                    wxEND_EVENT_TABLE()

                                                        ExperimentSelectLaunchDialog::ExperimentSelectLaunchDialog(
                                                            wxWindow* parent, wxDocManager* docManager, wxWindowID id,
                                                            const wxString& caption, const wxPoint& pos,
                                                            const wxSize& size, long style) {
  // Must come before Create, which runs CreateControls and sets the control pointers; run later,
  // it would null them again.
  Init();
  m_docManager = docManager;
  m_inputList = std::make_shared<InputPluginLaunchDialogHelper>();
  Create(parent, id, caption, pos, size, style);
  FillInputChoice(m_inputChoice, *m_inputList);
  // Setting a selection in code sends no choice event, so the handler is called by hand to make
  // the warning fit the preselected entry. It ignores its event, hence the blank one.
  wxCommandEvent none;
  OnSelectInput(none);
  FillRecentPanels();
  m_openPanel->SetTextLabelsAndTooltip("Choose experiment file to open...", wxEmptyString, wxEmptyString);
  m_openPanel->SetBitmapsAccordingToFileNumber(5);
  // Create has already set size hints, but at that time the panels had no labels and the input
  // list was empty. They are computed again now that the contents are known.
  GetSizer()->SetSizeHints(this);
  Fit();
  m_rightColumn->Layout();
  InstallAccelerators();
  // The toolkit would give the first focus to the control nearest the top, the first recent
  // entry, which then looks chosen before any input; the default button is where Return acts.
  m_startNewButton->SetFocus();
}

// Members are destroyed before the wxDialog base, so the event blocker takes itself off the
// window's handler stack while the window still exists.
ExperimentSelectLaunchDialog::~ExperimentSelectLaunchDialog() = default;

// Shared by both constructors. It leaves nothing requested and no path chosen, the state in which
// CarryOutUserRequest opens nothing.
void ExperimentSelectLaunchDialog::Init() {
  m_inputChoice = nullptr;
  m_conflictPanel = nullptr;
  m_conflictSizer = nullptr;
  m_conflictText = nullptr;
  m_startNewButton = nullptr;
  m_rightColumn = nullptr;
  for (auto& panel : m_recent) panel = nullptr;
  m_openPanel = nullptr;
  m_docManager = nullptr;
  m_newRequested = false;
  m_chosenPath.clear();
}

bool ExperimentSelectLaunchDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                          const wxSize& size, long style) {
  // The controls are built in a callback because they need this window as an existing parent;
  // CreateLaunchDialog calls it after wxDialog::Create.
  return CreateLaunchDialog(this, parent, id, caption, pos, size, style, [this] { CreateControls(); });
}

void ExperimentSelectLaunchDialog::CreateControls() {
  auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(dialogSizer);
  auto* outer = new wxPanel(this, ID_OUTER_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  dialogSizer->Add(outer, 1, wxEXPAND, 0);
  auto* outerSizer = new wxBoxSizer(wxVERTICAL);
  outer->SetSizer(outerSizer);

  wxStaticText* title = Heading(outer, _("Welcome to Orvane"), 2.0);
  title->SetForegroundColour(wxColour(0, 0, 215));
  outerSizer->Add(title, 0, wxALL, 15);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  outerSizer->Add(row, 1, wxEXPAND | wxALL, 5);

  auto* left = new wxBoxSizer(wxVERTICAL);
  row->Add(left, 0, wxALL, 5);
  left->Add(Heading(outer, _("Start New"), 1.8), 0, 0, 0);
  left->Add(5, 5, 0);
  left->Add(new wxStaticText(outer, wxID_STATIC, _("Using input device:")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
  m_inputChoice = new wxChoice(outer, ID_INPUT_CHOICE, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                               wxDefaultValidator, "Input Plugin Choice");
  left->Add(m_inputChoice, 0, wxALL, 3);
  // The warning sits in a panel of its own so that OnSelectInput can show or hide icon, text and
  // link together.
  m_conflictPanel = new wxPanel(outer, ID_CONFLICT_PANEL);
  AddInputConflictWarning(m_conflictPanel, m_conflictSizer, m_conflictText);
  left->Add(m_conflictPanel, 1, wxEXPAND | wxTOP | wxBOTTOM, 5);
  m_startNewButton = new wxButton(outer, ID_START_NEW, _("Start New Experiment"));
  m_startNewButton->SetDefault();
  left->Add(m_startNewButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  // A line one pixel wide; wxEXPAND below stretches it to the height of the row.
  auto* separator = new Tavrel::PanelWithoutFocus(outer, ID_SEPARATOR, wxDefaultPosition, wxSize(1, -1));
  separator->SetBackgroundColour(wxColour(128, 128, 128));
  row->Add(separator, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

  m_rightColumn = new wxBoxSizer(wxVERTICAL);
  row->Add(m_rightColumn, 1, wxEXPAND | wxALL, 5);
  m_rightColumn->Add(Heading(outer, _("Or Open Experiment"), 1.8), 0, 0, 0);
  m_rightColumn->Add(5, 10, 0);
  // All four panels are created whether or not there are files for them, so m_recent holds no null
  // pointer afterwards and FillRecentPanels only has to show or hide them.
  for (int i = 0; i < 4; ++i) {
    m_recent[i] = new PanelWithHoverActions(outer, kRecentIds[i], wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_rightColumn->Add(m_recent[i], 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 5);
  }
  m_openPanel = new PanelWithHoverActions(outer, ID_OPEN, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_rightColumn->Add(m_openPanel, 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 5);
}

// Hides all four panels, then shows one for each of the first four history entries. With two files
// in the history, panels 1 and 2 appear and 3 and 4 stay hidden; without a document manager or a
// history the count is 0 and none appears.
void ExperimentSelectLaunchDialog::FillRecentPanels() {
  for (PanelWithHoverActions* panel : m_recent) panel->Hide();
  wxFileHistory* history = m_docManager ? m_docManager->GetFileHistory() : nullptr;
  const size_t count = history ? history->GetCount() : 0;
  for (size_t i = 0; i < 4 && i < count; ++i) {
    const wxString entry = history->GetHistoryFile(i);
    const wxFileName file(entry, wxPATH_NATIVE);
    // Only the displayed name and folder are shortened. The uncut entry goes along as the last
    // argument, because a cut path could not be opened.
    m_recent[i]->SetTextLabelsAndTooltip(CutLongName(file.GetFullName()), GenerateFilepathString(entry), entry);
    m_recent[i]->SetBitmapsAccordingToFileNumber(static_cast<unsigned>(i + 1));
    m_recent[i]->Show();
  }
}

void ExperimentSelectLaunchDialog::InstallAccelerators() {
  // Slots 0 to 3 hold the digit keys, 4 to 7 the number pad and 8 to 11 the letters, Escape and
  // Ctrl+Q. For i = 2, '3' lands in slot 2 and number pad 3 in slot 6, both with ID_RECENT_3. The
  // array size and the count given to the table must grow with any new key.
  wxAcceleratorEntry keys[12];
  for (int i = 0; i < 4; ++i) {
    keys[i].Set(wxACCEL_NORMAL, '1' + i, kRecentIds[i]);
    keys[4 + i].Set(wxACCEL_NORMAL, WXK_NUMPAD1 + i, kRecentIds[i]);
  }
  keys[8].Set(wxACCEL_NORMAL, 'n', ID_START_NEW);
  keys[9].Set(wxACCEL_NORMAL, 'o', ID_OPEN);
  // Escape cancels as the close box does; Ctrl+Q quits, as in the experiment windows. Both
  // leave nothing open, and the program ends when nothing is open.
  keys[10].Set(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL);
  keys[11].Set(wxACCEL_CTRL, 'Q', wxID_EXIT);
  SetAcceleratorTable(wxAcceleratorTable(12, keys));
  // These two ids are bound for menu events only, so this handler gets the keys, while a close box
  // click takes wxDialog's own route.
  Bind(wxEVT_MENU, &ExperimentSelectLaunchDialog::OnCancelOrQuit, this, wxID_CANCEL);
  Bind(wxEVT_MENU, &ExperimentSelectLaunchDialog::OnCancelOrQuit, this, wxID_EXIT);
}

// Records no choice and ends with wxID_CANCEL for both keys. Setting the blocker first keeps a
// further key press from ending the loop twice.
void ExperimentSelectLaunchDialog::OnCancelOrQuit(wxCommandEvent&) {
  if (m_eventBlocker) return;
  m_eventBlocker = std::make_unique<wxEventBlocker>(this);
  if (IsModal()) EndModal(wxID_CANCEL);
}

// Builds the folder line from the innermost folder outwards, so that the part nearest the file
// survives when the path is long. "/home/lab/data/x.ov5" gives In "/home/lab/data", as all folders
// fit.
wxString ExperimentSelectLaunchDialog::GenerateFilepathString(const wxString& fileName) {
  const wxFileName file(fileName, wxPATH_NATIVE);
  wxArrayString folders = file.GetDirs();
  const wxString separator = wxFileName::GetPathSeparator();
  wxString result;
  for (;;) {
    // The length is tested before a folder is added, so the line may pass 30 by part of one
    // folder. For "/srv/lab/experiments2024/participants/x.ov5" it grows to 13, 29 and then 33
    // characters and stops; "srv" is left over, so the result is
    // ".../lab/experiments2024/participants". When no folder is left over, no dots are added.
    if (result.length() > kFolderLineLength) {
      if (!folders.empty()) result.Prepend("...");
      break;
    }
    if (folders.empty()) break;
    result.Prepend(CutLongName(folders.Last()));
    folders.RemoveAt(folders.size() - 1);
    result.Prepend(separator);
  }
  // Covers a file directly in the root: "/x.ov5" has no folders, so the loop leaves an empty
  // string, and this turns it into "/".
  if (!result.StartsWith(separator) && file.GetFullPath().StartsWith(separator) && !result.StartsWith("..."))
    result.Prepend(separator);
  return wxString::Format("In \"%s\"", result);
}

// Holds the user interface thread for 300 ms in all, 250 with the highlight and 50 without, so the
// user sees which entry was taken before the caller goes on. It runs for clicks as well as keys,
// since both reach the same handlers.
void ExperimentSelectLaunchDialog::FlashRecentFileButtonDueToKeyPress(PanelWithHoverActions* panel) {
  panel->OverrideHoverState(true);
  wxMilliSleep(250);
  panel->OverrideHoverState(false);
  wxMilliSleep(50);
}

// Counts from 1, as the keys do: 1 gives m_recent[0], while 0 or 5 gives null.
PanelWithHoverActions* ExperimentSelectLaunchDialog::GetRecentPanel(int number) const {
  return number >= 1 && number <= 4 ? m_recent[number - 1] : nullptr;
}

// Callers must store their choice first, since the modal loop's owner acts on it once the loop has
// ended. The blocker is not reset afterwards, so the dialog serves for one choice only.
void ExperimentSelectLaunchDialog::EndWithChoiceMade() {
  // A second click or key press while the dialog closes must do nothing.
  m_eventBlocker = std::make_unique<wxEventBlocker>(this);
  if (IsModal()) EndModal(wxID_OK);
}

void ExperimentSelectLaunchDialog::OnNewExperiment(wxCommandEvent&) {
  if (m_eventBlocker) return;
  m_newRequested = true;
  EndWithChoiceMade();
}

void ExperimentSelectLaunchDialog::OnOpenExperiment(wxCommandEvent&) {
  if (m_eventBlocker) return;
  FlashRecentFileButtonDueToKeyPress(m_openPanel);
  {
    // On GTK hiding a modal dialog ends its loop; this hides it and keeps the loop.
    Tavrel::RAII_TemporaryHidingForOpenModalDialog hidden(this);
    // The inner block makes the chooser and the hiding guard end before EndWithChoiceMade ends the
    // modal loop.
    wxFileDialog chooser(this, _("Select an experiment"), wxEmptyString, wxEmptyString,
                         _("Orvane Experiment (*.ov4, *.ov5)|*.ov4;*.ov5|All Files (*.*)|*.*||"),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK) m_chosenPath = chooser.GetPath();
  }
  EndWithChoiceMade();
}

// Serves all four entries; the command id tells which one was meant, whether it came from a click
// or a key.
void ExperimentSelectLaunchDialog::OnRecentExperiment(wxCommandEvent& event) {
  if (m_eventBlocker) return;  // the choice is made already
  PanelWithHoverActions* chosen = nullptr;
  for (int i = 0; i < 4; ++i)
    if (event.GetId() == kRecentIds[i]) chosen = m_recent[i];
  // The key of an entry that holds no file has nothing to open; ending the dialog would end the
  // program, which has no other window.
  if (!chosen || chosen->GetFullFilenameFromPanel().empty()) {
    wxBell();
    return;
  }
  FlashRecentFileButtonDueToKeyPress(chosen);
  m_chosenPath = chosen->GetFullFilenameFromPanel();
  // Ending the modal loop hides the dialog; hiding it first would end the loop as cancelled.
  EndWithChoiceMade();
}

void ExperimentSelectLaunchDialog::OnSelectInput(wxCommandEvent&) {
  const unsigned inSet = m_inputList->GetNumberOfPluginsInLastKnownConfig();
  const int selection = m_inputChoice->GetSelection();
  // The entry for the whole last set comes last, and only when that set has two or more inputs.
  // With six plug-ins and the set there are 7 entries, and selection 6 matches since 6 + 1 = 7.
  // With a smaller set the last entry is an ordinary plug-in, which the first test rules out. The
  // conflict check comes last, so it runs only for the set entry.
  const bool warn = inSet >= 2 && selection >= 0 && static_cast<unsigned>(selection + 1) == m_inputChoice->GetCount() &&
                    m_inputList->CheckConflictsForStartupDialog();
  if (warn) {
    Tavrel::HelperFunctionChangeStaticTextIfNew(
        m_conflictText, m_conflictSizer, nullptr,
        wxString::Format("These %d input devices may conflict. Go to Participant Input to modify the settings.",
                         static_cast<int>(inSet)),
        280);
  }
  m_conflictPanel->Show(warn);
}

// Reads the input choice control, so it must run while the dialog still exists. A request for a
// new experiment is tested before the path; with neither recorded, nothing is opened.
void ExperimentSelectLaunchDialog::CarryOutUserRequest() {
  int selection = m_inputChoice->GetSelection();
  if (selection == wxNOT_FOUND) {
    wxLogError("Invalid selection of input device.");
    // Falls back to the first entry, so that CommitPluginSelection is not handed a negative index.
    selection = 0;
  }
  if (!m_docManager) return;
  if (!m_newRequested) {
    if (!m_chosenPath.empty()) m_docManager->CreateDocument(m_chosenPath, wxDOC_SILENT);
    return;
  }
  wxDocument* doc = m_docManager->CreateDocument(wxEmptyString, wxDOC_NEW);
  // The cast yields null when no document was created or it is of another class, and then no input
  // is loaded. The final true marks the experiment as new, so loading inputs does not leave it
  // modified.
  if (auto* experiment = wxDynamicCast(doc, Orvane::OVExperiment))
    m_inputList->CommitPluginSelection(selection, experiment, true);
}

wxBitmap ExperimentSelectLaunchDialog::GetBitmapResource(const wxString& name) { return Orvane::GetBitmapRsrc(name); }
