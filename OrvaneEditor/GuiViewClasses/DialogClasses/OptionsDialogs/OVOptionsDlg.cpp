/*
 * Lets the user edit an experiment's run options: colours, response codes, saved columns, data
 * folder, memory use and sensor patch. Construction nulls the control pointers, builds a book of
 * pages and fills the tree that selects among them, in that order, since selecting a tree entry
 * switches the book. TransferDataToWindow then copies the experiment into the controls. While the
 * dialog is open, update-UI handlers turn the radio buttons into effective colours and a folder
 * path held in members. On OK, TransferDataFromWindow checks the data folder first and writes to
 * the experiment after that, so a refused folder leaves the settings untouched.
 */
#include "OVOptionsDlg.h"

#include "ExperimentDialogs.h"
#include "MainMenuCommandIds.h"
#include "OVDataFolder.h"
#include "OVCore/OVExperiment.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/config.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <string>
#include <climits>
#include <cstdlib>

namespace Orvane {

namespace {
// These numbers are the indexes handed to GetSaveOption and SetSaveOption, so their order is a
// contract with the stored options and not the order on screen: Participant group is shown second
// but has index 8. A new entry belongs at the end, because one put in the middle would shift the
// meaning of those after it.
enum SaveOptionIndex {
  kParticipantName = 0,
  kBlockName,
  kBlockNumber,
  kTrialName,
  kTrialNumber,
  kEventName,
  kEventNumber,
  kCorrectResponses,
  kParticipantGroup,
  kHeader,
  kCumulativeTime,
  kEveryTrial,
  kSessionId
};
// Page positions in the book. They must follow the order of the AddPage calls in CreateControls,
// because FillTree stores them in the tree items and OnPanelChanged passes them straight to
// SetSelection. kPageSaving, 1, is the blank panel behind the "Saving Data" heading.
enum { kPageBackground, kPageSaving, kPageCodes, kPageColumns, kPageFolder, kPageMisc, kPageMemory, kPagePatch };

wxString RgbText(const wxColour& c) { return wxString::Format("( %d, %d, %d )", c.Red(), c.Green(), c.Blue()); }

// The effective colour follows the radios; "Select Color..." works only for "Another color".
void ApplyColourRule(wxUpdateUIEvent& event, wxRadioButton* white, wxRadioButton* black, wxColourData& effective,
                     const wxColourData& custom, wxStaticText* rgb) {
  // The custom colour is kept apart from the effective one, so a detour through the other radios
  // loses nothing. With a custom colour of (10, 20, 30), choosing White makes the effective colour
  // (255, 255, 255), and going back to "Another color" brings (10, 20, 30) back.
  effective.SetColour(white->GetValue() ? *wxWHITE : black->GetValue() ? *wxBLACK : custom.GetColour());
  const wxString text = RgbText(effective.GetColour());
  // Update events come again and again in idle time, so the label is touched just when its text
  // differs. Setting it on each pass would cause needless redrawing.
  if (rgb->GetLabel() != text) rgb->SetLabel(text);
  event.Enable(!white->GetValue() && !black->GetValue());
}

// The dialog opens on the custom colour, and OK writes the result to both objects. Writing the
// effective one alone would not last, since the next ApplyColourRule copies the custom colour over
// it. Cancel leaves both as they were.
void PickColour(wxWindow* parent, wxColourData& effective, wxColourData& custom) {
  wxColourDialog dialog(parent, &custom);
  if (dialog.ShowModal() != wxID_OK) return;
  effective = dialog.GetColourData();
  custom = dialog.GetColourData();
}

// Selects the radio that matches the colour; anything but exact white or black counts as another
// colour. Setting one radio of a group clears its neighbours, so the other two need no call.
void ShowColour(const wxColour& colour, wxRadioButton* white, wxRadioButton* black, wxRadioButton* other,
                wxStaticText* rgb) {
  (colour == *wxWHITE ? white : colour == *wxBLACK ? black : other)->SetValue(true);
  rgb->SetLabel(RgbText(colour));
}

// strtol's reading of a field (1.5 gives 1, abc and "" give 0), held inside int.
int ReadPatchNumber(const wxTextCtrl* field) {
  // Parsing stops at the first character that does not fit a whole number, so "-5" gives -5 and
  // "1e3" gives 1. The limits matter where long is wider than int: there "3000000000" is read in
  // full and then held to 2147483647 instead of wrapping in the cast.
  const std::string text = field->GetValue().utf8_string();
  const long n = std::strtol(text.c_str(), nullptr, 10);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

// Adds a titled group to a page and returns its sizer. Controls put into it take the static box
// from GetStaticBox() as their parent, not the page, which is why the page builders fetch that
// window first.
wxStaticBoxSizer* Box(wxWindow* page, wxSizer* pageSizer, const wxString& label, int orient = wxVERTICAL) {
  auto* box = new wxStaticBoxSizer(new wxStaticBox(page, wxID_ANY, label), orient);
  pageSizer->Add(box, 0, wxGROW | wxALL, 5);
  return box;
}

// The parent is passed apart from the sizer because the two differ: inside a group the parent is
// the static box while the sizer may be a column nested in it.
wxCheckBox* Check(wxSizer* sizer, wxWindow* parent, int id, const wxString& label) {
  auto* check = new wxCheckBox(parent, id, label, wxDefaultPosition, wxDefaultSize, wxCHK_2STATE);
  sizer->Add(check, 0, wxALIGN_LEFT | wxALL, 5);
  return check;
}

// "White", "Black", "Another color" with its button, and the RGB text; the radio ids follow firstId.
void AddColourChoice(wxStaticBoxSizer* box, int firstId, int buttonId, int rgbLabelId, int rgbId, wxRadioButton*& white,
                     wxRadioButton*& black, wxRadioButton*& other, wxStaticText*& rgb) {
  wxWindow* in = box->GetStaticBox();
  // wxRB_GROUP opens a new radio group, and the two buttons created next under the same parent
  // join it. Keep the three in this order with no other group started between them, or they stop
  // excluding one another.
  white = new wxRadioButton(in, firstId, _("White"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  white->SetValue(true);
  box->Add(white, 0, wxALIGN_LEFT | wxALL, 5);
  black = new wxRadioButton(in, firstId + 1, _("Black"));
  box->Add(black, 0, wxALIGN_LEFT | wxALL, 5);
  auto* otherRow = new wxBoxSizer(wxHORIZONTAL);
  box->Add(otherRow, 0, wxALIGN_LEFT | wxALL, 0);
  other = new wxRadioButton(in, firstId + 2, _("Another color"));
  otherRow->Add(other, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  otherRow->Add(new wxButton(in, buttonId, _("Select Color...")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* rgbRow = new wxBoxSizer(wxHORIZONTAL);
  box->Add(rgbRow, 0, wxALIGN_LEFT | wxALL, 0);
  rgbRow->Add(new wxStaticText(in, rgbLabelId, _("Selected RGB Color:  ")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // A placeholder that ShowColour or ApplyColourRule replaces. The dialog's first size is worked
  // out with this text in place, before the real colour is loaded.
  rgb = new wxStaticText(in, rgbId, "(65535, 65535, 65535)");
  rgbRow->Add(rgb, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

// Filters key presses only: OK reads whatever the field holds (a pasted text included) and must
// not stop at a validator's message box.
class KeystrokeFilter : public wxTextValidator {
 public:
  // The list lets through characters that ReadPatchNumber does not use, such as the comma and "e",
  // so passing this filter does not mean that the whole text counts as a number.
  KeystrokeFilter() : wxTextValidator(wxFILTER_INCLUDE_CHAR_LIST) { SetCharIncludes("0123456789.,eE+-"); }
  // wxWidgets stores a clone of the validator given to a control, not the object itself. Without
  // this override the clone would be a plain wxTextValidator and the Validate below would be lost.
  wxObject* Clone() const override { return new KeystrokeFilter(*this); }
  // Runs when the dialog validates its controls on OK. Returning true leaves the judgement to
  // ReadPatchNumber, which gets a number out of whatever text it finds.
  bool Validate(wxWindow*) override { return true; }
};
}  // namespace

// Returns a reference to one function object shared by the whole process, so assigning to it
// redirects the messages of CheckDataFolder, for instance to answer them without a window. The
// replacement stays in force until another is assigned. The default shows a normal wxMessageBox.
OVOptionsDlg::MessageBoxFunction& OVOptionsDlg::MessageBoxHook() {
  static MessageBoxFunction hook = [](const wxString& message, const wxString& caption, long style, wxWindow* parent) {
    return wxMessageBox(message, caption, style, parent);
  };
  return hook;
}

// OK and Cancel have no entry: wxDialog handles those stock ids itself, and for OK it calls
// Validate and TransferDataFromWindow. The bare numbers 10068, 10069, 10070 and 10072 are the
// folder radios and must match the ids given in CreateFolderPage.
wxBEGIN_EVENT_TABLE(OVOptionsDlg, wxDialogPersistentPosition)
    EVT_TREE_SEL_CHANGED(ID_PAGE_TREE, OVOptionsDlg::OnPanelChanged)
        EVT_BUTTON(ID_SELECT_BG_COLOR, OVOptionsDlg::OnSelectColor)
            EVT_BUTTON(ID_SELECT_PATCH_COLOR, OVOptionsDlg::OnSelectSensorColor)
                EVT_UPDATE_UI(ID_SELECT_BG_COLOR, OVOptionsDlg::OnUpdateSelectColor)
                    EVT_UPDATE_UI(ID_SELECT_PATCH_COLOR, OVOptionsDlg::OnUpdateSelectSensorColor)
                        EVT_BUTTON(ID_SELECT_FOLDER, OVOptionsDlg::OnSelectFolder)
                            EVT_UPDATE_UI(ID_SELECT_FOLDER, OVOptionsDlg::OnUpdateSelectFolder)
                                EVT_UPDATE_UI(ID_PATH, OVOptionsDlg::OnUpdateSavePath)
                                    EVT_RADIOBUTTON(10068, OVOptionsDlg::OnSelectFolderPrevious)
                                        EVT_RADIOBUTTON(10072, OVOptionsDlg::OnSelectFolderAnother)
                                            EVT_RADIOBUTTON(10069, OVOptionsDlg::OnSelectFolderExperiment)
                                                EVT_RADIOBUTTON(10070, OVOptionsDlg::OnSelectFolderSubExperiment)
                                                    EVT_TEXT(ID_FOLDER_NAME, OVOptionsDlg::OnUserUpdatedTextCtrl)
                                                        wxEND_EVENT_TABLE()

                                                            OVOptionsDlg::OVOptionsDlg(wxWindow* parent,
                                                                                       OVExperiment* experiment,
                                                                                       wxWindowID id,
                                                                                       const wxString& caption,
                                                                                       const wxPoint& pos,
                                                                                       const wxSize& size, long style)
    : m_pExperiment(experiment), m_pFolderItemData(nullptr), m_pFolderVariable(nullptr) {
  Init();
  Create(parent, id, caption, pos, size, style);
  // Needs the finished book as well as the tree, because it ends by selecting an entry and
  // OnPanelChanged then turns the book to that page.
  FillTree();
  // The path box is for display. The radios, the folder name and the folder picker decide its
  // content, and the handlers below write it.
  m_pTextPath->Enable(false);
  GetSizer()->SetSizeHints(this);
  Layout();
}

// Nothing to release by hand: the controls are child windows that wxWidgets destroys with the
// dialog, the tree deletes its item data, and the folder variable belongs to the experiment.
OVOptionsDlg::~OVOptionsDlg() = default;

// Has to run before Create. Handlers can be reached while the controls are still being made, and
// OnPanelChanged and OnUserUpdatedTextCtrl tell that state by testing these pointers for null. A
// new control pointer should be nulled here too.
void OVOptionsDlg::Init() {
  m_pPageTree = nullptr;
  m_pPageBook = nullptr;
  m_pRadioBgWhite = m_pRadioBgBlack = m_pRadioBgOther = nullptr;
  m_pTextBgRgb = m_pTextPatchRgb = nullptr;
  m_pTextCodeCorrect = m_pTextCodeSelfCorrect = m_pTextCodeIncorrect = m_pTextCodeNoResponse = nullptr;
  m_pCheckParticipantName = m_pCheckParticipantGroup = m_pCheckSessionId = m_pCheckBlockName = nullptr;
  m_pCheckBlockNumber = m_pCheckTrialName = m_pCheckTrialNumber = m_pCheckEventName = nullptr;
  m_pCheckEventNumber = m_pCheckCorrectResponses = m_pCheckCumulativeTime = nullptr;
  m_pRadioFolderPrevious = m_pRadioFolderExperiment = m_pRadioFolderSub = m_pRadioFolderAnother = nullptr;
  m_pTextFolderName = m_pTextPath = nullptr;
  m_pCheckNoHeader = m_pCheckSaveEveryTrial = m_pCheckEventLog = m_pCheckPatchDisable = nullptr;
  m_pRadioLoadOneTrial = m_pRadioLoadAll = nullptr;
  m_pTextPatchX = m_pTextPatchY = m_pTextPatchSize = nullptr;
  m_pRadioPatchWhite = m_pRadioPatchBlack = m_pRadioPatchOther = nullptr;
}

bool OVOptionsDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style) {
  // Keeps command events that this dialog does not handle from travelling on to the parent window,
  // where the same ids could trigger something else.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
  CreateControls();
  // Fits the dialog to its content and makes that the smallest size, so it must follow
  // CreateControls, which sets the sizer that is asked here.
  GetSizer()->SetSizeHints(this);
  return true;
}

void OVOptionsDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, 1, wxGROW | wxALL, 0);
  // The tree is created before the book, so for a moment it exists alone; OnPanelChanged allows
  // for that.
  m_pPageTree = new wxTreeCtrl(
      this, ID_PAGE_TREE, wxDefaultPosition, ConvertDialogToPixels(wxSize(100, 100)),
      wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_FULL_ROW_HIGHLIGHT | wxTR_NO_BUTTONS | wxBORDER_NONE | wxTR_SINGLE);
  row->Add(m_pPageTree, 0, wxGROW | wxALL, 0);
  m_pPageBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, ID_PAGE_BOOK, wxDefaultPosition, wxDefaultSize,
                                                           wxBK_DEFAULT, true);
  row->Add(m_pPageBook, 1, wxGROW | wxALL, 10);
  m_pPageBook->AddPage(CreateBackgroundPage(), _("Color Options"), false, -1);
  // Fills position 1 for the "Saving Data" heading, which just groups its children. Taking it out
  // would move the later pages down by one, and the tree entries would open the wrong ones.
  auto* blank = new wxPanel(m_pPageBook, 10041);
  blank->SetSizer(new wxBoxSizer(wxVERTICAL));
  m_pPageBook->AddPage(blank, _("Blank Panel"), false, -1);
  m_pPageBook->AddPage(CreateCodesPage(), _("Code Saving Options"), false, -1);
  m_pPageBook->AddPage(CreateColumnsPage(), _("Column Saving Options"), false, -1);
  m_pPageBook->AddPage(CreateFolderPage(), _("Folder Options"), false, -1);
  m_pPageBook->AddPage(CreateMiscPage(), _("Misc Options"), false, -1);
  m_pPageBook->AddPage(CreateMemoryPage(), _("Memory Options"), false, -1);
  m_pPageBook->AddPage(CreatePatchPage(), _("Light Sensor Patch"), false, -1);

  top->Add(new wxStaticLine(this, 10094), 0, wxGROW | wxALL, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  // The stock ids carry the behaviour. With wxID_OK the dialog stays open when
  // TransferDataFromWindow returns false; with wxID_CANCEL no transfer happens, so the experiment
  // keeps its values.
  buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  buttons->Add(10, 10, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* ok = new wxButton(this, wxID_OK, _("OK"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

wxWindow* OVOptionsDlg::CreateBackgroundPage() {
  auto* page = new wxPanel(m_pPageBook, 10034);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  sizer->Add(new wxStaticText(page, 10035,
                              _("Select the window's background color that Orvane\nshould use when running the "
                                "experiment:")),
             0, wxALIGN_LEFT | wxALL, 5);
  wxStaticBoxSizer* box = Box(page, sizer, _("Color: "));
  // AddColourChoice numbers the radios from the first id, so White is 10036, Black 10037 and
  // "Another color" 10038. Those ids must stay free for them.
  AddColourChoice(box, 10036, ID_SELECT_BG_COLOR, wxID_STATIC, 10040, m_pRadioBgWhite, m_pRadioBgBlack, m_pRadioBgOther,
                  m_pTextBgRgb);
  return page;
}

wxWindow* OVOptionsDlg::CreateCodesPage() {
  auto* page = new wxPanel(m_pPageBook, 10042);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  sizer->Add(new wxStaticText(page, 10043,
                              _("When saving data, Orvane codes the participant's\nresponse.  You can change these "
                                "codes if it makes\neasier for you to analyse the data later:")),
             0, wxALIGN_LEFT | wxALL, 5);
  wxStaticBoxSizer* box = Box(page, sizer, _("Codes To Use When the Participant's Response is: "), wxHORIZONTAL);
  wxWindow* in = box->GetStaticBox();
  // Two rows of four cells, filled from left to right. Each call of the lambda below adds a label
  // and its field, so Correct and Self-correct share the first row, and Incorrect and No response
  // the second.
  auto* grid = new wxFlexGridSizer(2, 4, 5, 5);
  box->Add(grid, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // Dialog units scale with the font, so the fields keep their proportion to the text. Just the
  // width is used; the height stays the control's default.
  const wxSize width = ConvertDialogToPixels(wxSize(50, -1));
  auto field = [&](int labelId, const wxString& label, int id) {
    grid->Add(new wxStaticText(in, labelId, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    auto* text = new wxTextCtrl(in, id, wxEmptyString, wxDefaultPosition, wxSize(width.x, -1));
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    return text;
  };
  m_pTextCodeCorrect = field(10044, _("Correct:"), 10045);
  m_pTextCodeSelfCorrect = field(10046, _("Self-correct:"), 10047);
  m_pTextCodeIncorrect = field(10048, _("Incorrect:"), 10049);
  m_pTextCodeNoResponse = field(10050, _("No response:"), 10051);
  sizer->Add(new wxStaticText(page, 10052,
                              _("\"Self-correct\" is a correct response that follows an incorrect\nresponse made "
                                "earlier by the participant for the same event.")),
             0, wxALIGN_LEFT | wxALL, 5);
  return page;
}

wxWindow* OVOptionsDlg::CreateColumnsPage() {
  auto* page = new wxPanel(m_pPageBook, 10053);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  wxStaticBoxSizer* box = Box(page, sizer, _("Columns/Fields to Include in the Collected Data File: "), wxHORIZONTAL);
  wxWindow* in = box->GetStaticBox();
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* right = new wxBoxSizer(wxVERTICAL);
  box->Add(left, 0, wxALIGN_TOP | wxALL, 0);
  box->Add(20, 40, 0, wxALL, 0);
  box->Add(right, 0, wxALIGN_TOP | wxALL, 0);
  // Six boxes go to the left column and five to the right. Which stored option a box stands for is
  // settled in ColumnChecks, so a box added here is neither loaded nor saved until it is listed
  // there as well.
  m_pCheckParticipantName = Check(left, in, 10054, _("Participant name"));
  m_pCheckParticipantGroup = Check(left, in, 10055, _("Participant group"));
  m_pCheckSessionId = Check(left, in, 10056, _("Session ID"));
  m_pCheckBlockName = Check(left, in, 10057, _("Block name"));
  m_pCheckBlockNumber = Check(left, in, 10058, _("Block number"));
  m_pCheckTrialName = Check(left, in, 10059, _("Trial name"));
  m_pCheckTrialNumber = Check(right, in, 10060, _("Trial number"));
  m_pCheckEventName = Check(right, in, 10061, _("Event name"));
  m_pCheckEventNumber = Check(right, in, 10062, _("Event number"));
  m_pCheckCorrectResponses = Check(right, in, 10063, _("Correct response(s)"));
  m_pCheckCorrectResponses->SetToolTip(
      _("Saves what the correct response should\nbe (how it is set in the Event Editor)"));
  m_pCheckCorrectResponses->SetHelpText(
      _("Saves what the correct response should\nbe (how it is set in the Event Editor)"));
  m_pCheckCumulativeTime = Check(right, in, 10064, _("Cumulative time"));
  m_pCheckCumulativeTime->SetToolTip(_("Saves the cumulative time since start of experiment"));
  return page;
}

wxWindow* OVOptionsDlg::CreateFolderPage() {
  auto* page = new wxPanel(m_pPageBook, 10065);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  wxStaticBoxSizer* box = Box(page, sizer, _("Preferred Folder for Saving the Collected Data: "));
  wxWindow* in = box->GetStaticBox();
  // The four folder radios make one group because they share the static box as parent and are
  // created after this one without another wxRB_GROUP. That "Another folder" sits in a nested
  // sizer makes no difference to the grouping.
  m_pRadioFolderPrevious = new wxRadioButton(in, 10068, _("The same folder that I specified the previous time"),
                                             wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_pRadioFolderPrevious->SetValue(true);
  box->Add(m_pRadioFolderPrevious, 0, wxALIGN_LEFT | wxALL, 5);
  m_pRadioFolderExperiment = new wxRadioButton(in, 10069, _("The same folder where my experiment file is"));
  box->Add(m_pRadioFolderExperiment, 0, wxALIGN_LEFT | wxALL, 5);
  m_pRadioFolderSub = new wxRadioButton(in, 10070, _("A folder within my experiment's folder  (recommended)"));
  box->Add(m_pRadioFolderSub, 0, wxALIGN_LEFT | wxALL, 5);
  auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
  box->Add(nameRow, 0, wxGROW | wxLEFT, 25);
  nameRow->Add(new wxStaticText(in, wxID_STATIC, _("Folder name:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // A change in this field reaches OnUserUpdatedTextCtrl, which moves the choice to the sub-folder
  // radio. Code that must not cause that move uses ChangeValue, which sends no event, instead of
  // SetValue.
  m_pTextFolderName = new wxTextCtrl(in, ID_FOLDER_NAME);
  nameRow->Add(m_pTextFolderName, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* anotherRow = new wxBoxSizer(wxHORIZONTAL);
  box->Add(anotherRow, 0, wxALIGN_LEFT | wxALL, 0);
  m_pRadioFolderAnother = new wxRadioButton(in, 10072, _("Another folder"));
  anotherRow->Add(m_pRadioFolderAnother, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  anotherRow->Add(new wxButton(in, ID_SELECT_FOLDER, _("Select Folder...")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  wxStaticBoxSizer* pathBox = Box(page, sizer, _("Path: "));
  m_pTextPath = new wxTextCtrl(pathBox->GetStaticBox(), ID_PATH);
  pathBox->Add(m_pTextPath, 0, wxGROW | wxALL, 5);
  // GTK gives each boxed group some pixels more than its sizer reckons (the box's label): room
  // below the last one, or the book cuts its frame.
  sizer->AddSpacer(15);
  return page;
}

wxWindow* OVOptionsDlg::CreateMiscPage() {
  auto* page = new wxPanel(m_pPageBook, 10075);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  wxStaticBoxSizer* box = Box(page, sizer, _("Miscellaneous Options:"));
  wxWindow* in = box->GetStaticBox();
  m_pCheckNoHeader = Check(box, in, 10076, _("Do not save a header"));
  m_pCheckNoHeader->SetToolTip(_("Disabling the saving of a header in the data files makes merging them easier"));
  m_pCheckSaveEveryTrial = new wxCheckBox(in, 10077, _("Save data to disk after every trial"));
  box->Add(m_pCheckSaveEveryTrial, 0, wxALIGN_LEFT | wxALL, 5);
  m_pCheckEventLog = Check(box, in, ID_CHECK_EVENT_LOG, _("Save an event log beside the data file"));
  return page;
}

wxWindow* OVOptionsDlg::CreateMemoryPage() {
  auto* page = new wxPanel(m_pPageBook, 10078);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  wxStaticBoxSizer* box = Box(page, sizer, _("Load Stimulus Files:"));
  wxWindow* in = box->GetStaticBox();
  m_pRadioLoadOneTrial = new wxRadioButton(in, 10165, _("For only one trial at a time (recommended)"),
                                           wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  box->Add(m_pRadioLoadOneTrial, 0, wxALIGN_LEFT | wxALL, 5);
  m_pRadioLoadAll = new wxRadioButton(in, 10166, _("Load them all before running the experiment"));
  box->Add(m_pRadioLoadAll, 0, wxALIGN_LEFT | wxALL, 5);
  // Neither loading mode is preselected here; TransferDataToWindow sets both radios from the
  // stored option.
  m_pRadioLoadOneTrial->SetValue(false);
  m_pRadioLoadAll->SetValue(false);
  return page;
}

wxWindow* OVOptionsDlg::CreatePatchPage() {
  auto* page = new wxPanel(m_pPageBook, 10080);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(sizer);
  wxStaticBoxSizer* position = Box(page, sizer, _("Position and Size of Sensor Patch:"), wxHORIZONTAL);
  wxWindow* in = position->GetStaticBox();
  // Builds a label and a number field whose width is given in dialog units. The temporary filter
  // may go away after the call, since the control keeps its own clone.
  auto number = [&](const wxString& label, int id, int widthDu) {
    position->Add(new wxStaticText(in, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* text = new wxTextCtrl(in, id, wxEmptyString, wxDefaultPosition,
                                wxSize(ConvertDialogToPixels(wxSize(widthDu, -1)).x, -1), 0, KeystrokeFilter());
    position->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return text;
  };
  m_pTextPatchX = number(_("X:"), 10082, 30);
  m_pTextPatchY = number(_("Y:"), 10084, 30);
  m_pTextPatchSize = number(_("Size:"), 10086, 24);
  position->Add(new wxStaticText(in, wxID_STATIC, _("pixels")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  wxStaticBoxSizer* colour = Box(page, sizer, _("Sensor Patch Color:"));
  // The same block as on the background page, with its own ids, 10087 to 10089 for the radios, and
  // its own members, so the two colours do not affect each other.
  AddColourChoice(colour, 10087, ID_SELECT_PATCH_COLOR, 10091, 10092, m_pRadioPatchWhite, m_pRadioPatchBlack,
                  m_pRadioPatchOther, m_pTextPatchRgb);

  m_pCheckPatchDisable = Check(sizer, page, 10093, _("Disable the display of the sensor patch for all events"));
  auto* note = new wxStaticText(page, wxID_STATIC, _("This overrides per-event settings"));
  note->SetForegroundColour(wxColour(96, 96, 96));
  sizer->Add(note, 0, wxALIGN_LEFT | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  return page;
}

void OVOptionsDlg::FillTree() {
  const wxTreeItemId root = m_pPageTree->AddRoot("*");
  auto add = [&](const wxTreeItemId& parent, const wxString& label, int page) {
    // The tree owns this object and deletes it with its item. m_pFolderItemData is a borrowed
    // pointer to the folder entry's data, from which CheckDataFolder gets the item to select when
    // the folder cannot be used.
    auto* data = new IntTreeClientData(page);
    const wxTreeItemId item = m_pPageTree->AppendItem(parent, label, -1, -1, data);
    if (page == kPageFolder) m_pFolderItemData = data;
    return item;
  };
  const wxTreeItemId background = add(root, _("Background Color"), kPageBackground);
  const wxTreeItemId saving = add(root, _("Saving Data"), kPageSaving);
  add(saving, _("Error Codes"), kPageCodes);
  add(saving, _("Columns to Save"), kPageColumns);
  add(saving, _("Folder Location"), kPageFolder);
  add(saving, _("Miscellaneous"), kPageMisc);
  add(root, _("Memory Management"), kPageMemory);
  add(root, _("Sensor Patch Settings"), kPagePatch);
  m_pPageTree->Expand(saving);
  // Selecting the item sends the change event, so OnPanelChanged brings up the matching page and
  // no separate call to the book is needed.
  m_pPageTree->SelectItem(background);
}

// Goes through the tree and not the book, so the highlighted entry and the visible page stay
// together.
void OVOptionsDlg::SelectPageEntry(const wxTreeItemId& item) { m_pPageTree->SelectItem(item); }

void OVOptionsDlg::OnPanelChanged(wxTreeEvent& event) {
  // An invalid item, or one without page data such as the root, gives null here and falls back to
  // page 0.
  const auto* data =
      event.GetItem().IsOk() ? dynamic_cast<IntTreeClientData*>(m_pPageTree->GetItemData(event.GetItem())) : nullptr;
  if (m_pPageBook) m_pPageBook->SetSelection(data ? data->GetPage() : 0);
}

void OVOptionsDlg::OnSelectColor(wxCommandEvent&) { PickColour(this, m_bgColourData, m_bgCustomColourData); }

void OVOptionsDlg::OnSelectSensorColor(wxCommandEvent&) {
  PickColour(this, m_patchColourData, m_patchCustomColourData);
}

// Besides enabling the button, this keeps m_bgColourData in step with the radios.
// TransferDataFromWindow stores that member without looking at the radios again.
void OVOptionsDlg::OnUpdateSelectColor(wxUpdateUIEvent& event) {
  ApplyColourRule(event, m_pRadioBgWhite, m_pRadioBgBlack, m_bgColourData, m_bgCustomColourData, m_pTextBgRgb);
}

void OVOptionsDlg::OnUpdateSelectSensorColor(wxUpdateUIEvent& event) {
  ApplyColourRule(event, m_pRadioPatchWhite, m_pRadioPatchBlack, m_patchColourData, m_patchCustomColourData,
                  m_pTextPatchRgb);
}

// Empty until TransferDataToWindow has set the variable. Code that looks for the "$(name)" prefix
// tests for an empty name first, since the prefix would otherwise be the meaningless "$()".
wxString OVOptionsDlg::VariableName() const { return m_pFolderVariable ? m_pFolderVariable->GetName() : wxString(); }

wxString OVOptionsDlg::VariableValue() const {
  return m_pFolderVariable ? m_pFolderVariable->GetValueAsString(0) : wxString();
}

// Tied to the "Select Folder..." button, but it also works out the path for the choice "same
// folder as the experiment file". OnUpdateSavePath covers the previous folder, the sub-folder and
// another folder, so the two handlers together keep m_pathText and m_resolvedFolder current.
void OVOptionsDlg::OnUpdateSelectFolder(wxUpdateUIEvent& event) {
  if (m_pRadioFolderExperiment->GetValue()) {
    m_pathText = "$(" + VariableName() + ")";
    m_resolvedFolder.AssignDir(VariableValue());
  }
  m_pTextPath->ChangeValue(m_pathText);
  event.Enable(m_pRadioFolderAnother->GetValue());
}

void OVOptionsDlg::OnUpdateSavePath(wxUpdateUIEvent& event) {
  const wxString sep = wxFileName::GetPathSeparator();
  if (m_pRadioFolderPrevious->GetValue()) {
    // When the entry is missing, Read leaves m_pathText unchanged, so the path shown before stays
    // in place.
    if (wxConfigBase* config = wxConfigBase::Get())
      config->Read("/LastExperimentRun/last_saved_results_dir", &m_pathText);
    m_resolvedFolder.Assign(m_pathText);
  } else if (m_pRadioFolderSub->GetValue()) {
    // Two forms are kept: the text to show and store, with the variable in it, and the real folder
    // to check. For a variable named V with the value /exp and the folder name data, they are
    // "$(V)/data" and "/exp/data".
    m_pathText = "$(" + VariableName() + ")" + sep + m_pTextFolderName->GetValue();
    m_resolvedFolder.AssignDir(VariableValue() + sep + m_pTextFolderName->GetValue());
    m_pTextPath->ChangeValue(m_pathText);
  } else {
    // A difference means that m_pathText changed without the box following. Reading the text again
    // brings the radios, the folder name and the box into line, after which the two match and
    // later passes skip this.
    if (m_pTextPath->GetValue() != m_pathText) UpdateFolderBasedOnString(m_pathText);
    // The radio is asked afresh because the call above may have moved it. The text may begin with
    // the folder variable even for this choice, so it is expanded for the check while m_pathText
    // keeps the stored form.
    if (m_pRadioFolderAnother->GetValue()) m_resolvedFolder.AssignDir(WithVariableExpanded(m_pathText));
  }
  event.SetText(m_pathText);
}

// Typing a folder name implies the sub-folder choice, so its radio is selected. An empty name is
// ignored, which lets code clear the field without changing the choice. The pointer tests cover
// events that arrive before both controls exist.
void OVOptionsDlg::OnUserUpdatedTextCtrl(wxCommandEvent&) {
  if (m_pTextFolderName && m_pRadioFolderSub && !m_pTextFolderName->GetValue().empty())
    m_pRadioFolderSub->SetValue(true);
}

void OVOptionsDlg::OnSelectFolder(wxCommandEvent&) {
  wxDirDialog dialog(this, _("Please select a folder:"), wxEmptyString);
  // The picked path takes the same route as a stored one: a plain path selects "Another folder",
  // and cancelling changes nothing.
  if (dialog.ShowModal() == wxID_OK) UpdateFolderBasedOnString(dialog.GetPath());
}

// The path shown as stored may start with the folder variable; the folder it names is checked.
wxString OVOptionsDlg::WithVariableExpanded(const wxString& path) const {
  const wxString prefix = "$(" + VariableName() + ")";
  if (VariableName().empty() || !path.StartsWith(prefix)) return path;
  // For a variable V with the value /exp, the prefix "$(V)" is four characters long, so
  // "$(V)/data" leaves "/data" and the result is "/exp/data".
  return VariableValue() + path.Mid(prefix.length());
}

// Sets the radios, the folder name, the path box and m_resolvedFolder from one path text. A text
// that starts with the variable means the experiment's folder or a folder in it, other text means
// another folder, and an empty text falls back to the experiment's folder. The result is true in
// each of these cases.
bool OVOptionsDlg::UpdateFolderBasedOnString(const wxString& s) {
  const wxString sep = wxFileName::GetPathSeparator();
  const wxString prefix = "$(" + VariableName() + ")";
  m_pathText = s;
  // Only "$(name)" starts a variable; any other "$" is part of a plain folder name.
  if (!VariableName().empty() && s.StartsWith(prefix)) {
    wxString rest = s.Mid(prefix.length());
    // The bare variable, with or without a closing separator, names the experiment's own folder,
    // so no sub-folder name remains.
    if (rest.empty() || rest == sep) {
      m_pRadioFolderExperiment->SetValue(true);
      m_pTextFolderName->ChangeValue(wxEmptyString);
    } else {
      // The separator belongs to the joint and not to the name: "$(V)/data" leaves "/data", and
      // the field gets "data". Left in, it would be doubled when the path is put together again.
      if (rest.StartsWith(sep)) rest.Remove(0, 1);
      m_pRadioFolderSub->SetValue(true);
      m_pTextFolderName->SetValue(rest);
    }
    // Serves both branches above: with an empty folder name it gives the experiment's folder
    // itself, otherwise the folder below it.
    m_resolvedFolder.AssignDir(VariableValue() + sep + m_pTextFolderName->GetValue());
  } else {
    m_pTextFolderName->ChangeValue(wxEmptyString);
    if (!s.empty()) {
      m_pRadioFolderAnother->SetValue(true);
      m_resolvedFolder.AssignDir(s);
    } else {
      // Shows the variable instead of an empty box, so the user can see which folder an empty path
      // stands for.
      m_pathText = prefix;
      m_pRadioFolderExperiment->SetValue(true);
      m_resolvedFolder.AssignDir(VariableValue() + sep);
    }
  }
  m_pTextPath->ChangeValue(m_pathText);
  return true;
}

// --- transfers ---------------------------------------------------------------------------------

std::vector<std::pair<wxCheckBox*, int>> OVOptionsDlg::ColumnChecks() const {
  // The one place that links a box to its option index; both transfers loop over it, so a column
  // listed here is loaded and stored alike. The header and save-after-trial options are handled
  // separately, the header because its box means the opposite of the stored value. The pointers
  // are valid once CreateColumnsPage has run.
  return {{m_pCheckParticipantName, kParticipantName},
          {m_pCheckParticipantGroup, kParticipantGroup},
          {m_pCheckSessionId, kSessionId},
          {m_pCheckBlockName, kBlockName},
          {m_pCheckBlockNumber, kBlockNumber},
          {m_pCheckTrialName, kTrialName},
          {m_pCheckTrialNumber, kTrialNumber},
          {m_pCheckEventName, kEventName},
          {m_pCheckEventNumber, kEventNumber},
          {m_pCheckCorrectResponses, kCorrectResponses},
          {m_pCheckCumulativeTime, kCumulativeTime}};
}

// wxWidgets calls this when the dialog is initialised, after the constructor. It needs a non-null
// experiment and sets m_pFolderVariable, on which the folder handlers depend.
bool OVOptionsDlg::TransferDataToWindow() {
  OVExperiment& x = *m_pExperiment;
  const wxColour background = x.GetBackgroundColour();
  // Both colour objects start from the stored colour. If the custom one were left out, the first
  // update with "Another color" selected would replace the stored colour with an unset one.
  m_bgColourData.SetColour(background);
  m_bgCustomColourData.SetColour(background);
  ShowColour(background, m_pRadioBgWhite, m_pRadioBgBlack, m_pRadioBgOther, m_pTextBgRgb);

  OVSaveDataOptions& saving = x.GetSaveDataOptions();
  // As stored, variables unexpanded: what OK stores back unless the user chose another folder.
  m_pathText = saving.GetFolderPathText();
  m_pTextPath->ChangeValue(m_pathText);
  // SetValue sends a text event, so a stored name that is not empty selects the sub-folder radio
  // as a side effect. The radios must therefore be set from the stored choice after this line, or
  // an experiment with another choice would open on the wrong one.
  m_pTextFolderName->SetValue(saving.m_subFolderName.GetFullPath());
  m_pFolderVariable = &x.GetMutableFolderPathVariable(OVFolderPathVariable::FolderPathID);
  wxRadioButton* folderRadios[] = {m_pRadioFolderExperiment, m_pRadioFolderSub, m_pRadioFolderAnother,
                                   m_pRadioFolderPrevious};
  // The position in the array is the stored number: 0 is the experiment's folder, 1 a sub-folder,
  // 2 another folder, 3 the previous one. It must agree with the DataFolder_ constants that
  // StoreDataFolder writes. A number outside 0 to 3 would index past the array, so it is skipped
  // and the radios stay as they are.
  if (saving.m_folderChoice >= 0 && saving.m_folderChoice <= 3) folderRadios[saving.m_folderChoice]->SetValue(true);

  for (const auto& c : ColumnChecks()) c.first->SetValue(saving.GetSaveOption(c.second));

  const OVErrorCodes& codes = x.GetErrorCodes();
  m_pTextCodeCorrect->ChangeValue(codes.GetCodeAsString(OVErrorCodes::Correct));
  m_pTextCodeSelfCorrect->ChangeValue(codes.GetCodeAsString(OVErrorCodes::SelfCorrect));
  m_pTextCodeIncorrect->ChangeValue(codes.GetCodeAsString(OVErrorCodes::Incorrect));
  m_pTextCodeNoResponse->ChangeValue(codes.GetCodeAsString(OVErrorCodes::NoResponse));

  // The box says "Do not save a header" while the option means "save a header", so the value is
  // turned round here and again when it is stored.
  m_pCheckNoHeader->SetValue(!saving.GetSaveOption(kHeader));
  m_pCheckSaveEveryTrial->SetValue(saving.GetSaveOption(kEveryTrial));
  m_pCheckEventLog->SetValue(x.GetRunOptions().GetSaveInternalEventLog());

  // Whatever is stored other than "load all before run" shows as one trial at a time, so exactly
  // one of the two radios ends up set.
  const bool all = x.GetStimuliManagementOption() == OVExperiment::StimuliLoadAllBeforeRun;
  m_pRadioLoadAll->SetValue(all);
  m_pRadioLoadOneTrial->SetValue(!all);

  // An experiment without a patch leaves the number fields empty; the matching test in
  // TransferDataFromWindow then skips them.
  if (std::shared_ptr<OVSensorPatch> patch = x.GetSensorPatch()) {
    m_pTextPatchSize->ChangeValue(wxString::Format("%d", patch->GetSensorPatchSize()));
    m_pTextPatchX->ChangeValue(wxString::Format("%d", patch->GetSensorPatchPosX()));
    m_pTextPatchY->ChangeValue(wxString::Format("%d", patch->GetSensorPatchPosY()));
    const wxColour colour = patch->GetSensorPatchColour();
    m_patchColourData.SetColour(colour);
    m_patchCustomColourData.SetColour(colour);
    m_pCheckPatchDisable->SetValue(patch->GetSensorPatchDisable());
    ShowColour(colour, m_pRadioPatchWhite, m_pRadioPatchBlack, m_pRadioPatchOther, m_pTextPatchRgb);
  }
  return true;
}

// Decides whether OK may go on; false keeps the dialog open. It relies on m_resolvedFolder, which
// the update handlers keep in line with the chosen radio.
bool OVOptionsDlg::CheckDataFolder() {
  const bool besideExperiment = m_pRadioFolderExperiment->GetValue() || m_pRadioFolderSub->GetValue();
  // The two choices that depend on the experiment's place have no folder to prepare before the
  // first save. The user is told so, and OK goes on so that the choice itself is still stored.
  if (!m_pExperiment->GetDocumentSaved() && besideExperiment) {
    MessageBoxHook()(_("Your experiment has not yet been saved.  The preferred data folder option that you selected "
                       "will not take effect until the experiment is saved."),
                     wxEmptyString, wxOK | wxICON_INFORMATION, nullptr);
    return true;
  }
  // The previous folder is taken as it is, without being checked or created here.
  if (m_pRadioFolderPrevious->GetValue()) return true;
  // Hands the question to PrepareDataFolder as a callback, so that function needs no window of its
  // own, and sends it through the hook like the notice above.
  const auto ask = [this](const wxString& question) {
    return MessageBoxHook()(question, _("Please Confirm"), wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
  };
  switch (PrepareDataFolder(m_resolvedFolder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR), ask)) {
    case FolderPreparation::Cancelled:
      return false;
    case FolderPreparation::FileInTheWay:
    case FolderPreparation::NotCreated:
      // Going on would promise a folder that is not there.
      m_pPageTree->SelectItem(m_pFolderItemData->GetId());
      // Comes after the selection of the folder entry, because a field on a hidden page cannot
      // take the focus.
      m_pTextFolderName->SetFocus();
      return false;
    default:
      return true;
  }
}

// The folder as the page shows it; the stored fields stay as they are when they name the same
// folder the same way (an older file's empty path keeps meaning the default).
void OVOptionsDlg::StoreDataFolder(OVSaveDataOptions& saving) const {
  // Works on a copy first, so the page's answer can be compared with the stored one as a whole. If
  // no radio is set, the copy keeps the stored choice.
  OVSaveDataOptions shown = saving;
  if (m_pRadioFolderPrevious->GetValue())
    shown.m_folderChoice = OVSaveDataOptions::DataFolder_PreviousFolder;
  else if (m_pRadioFolderExperiment->GetValue())
    shown.m_folderChoice = OVSaveDataOptions::DataFolder_ExperimentFolder;
  else if (m_pRadioFolderSub->GetValue())
    shown.m_folderChoice = OVSaveDataOptions::DataFolder_SubFolder;
  else if (m_pRadioFolderAnother->GetValue())
    shown.m_folderChoice = OVSaveDataOptions::DataFolder_AnotherFolder;
  shown.m_subFolderName = wxFileName(m_pTextFolderName->GetValue());
  shown.m_folderPath = wxFileName(m_pathText);
  // The paths are compared through GetFolderPathText and not as raw fields, because that is the
  // text the page was filled with. Opening the dialog and pressing OK therefore does not rewrite
  // the folder fields merely because the path is spelled out on screen.
  if (shown.m_folderChoice == saving.m_folderChoice && shown.m_subFolderName == saving.m_subFolderName &&
      shown.GetFolderPathText() == saving.GetFolderPathText())
    return;
  // The three fields describe one folder together, so they are replaced as a set and not one by
  // one.
  saving.m_folderChoice = shown.m_folderChoice;
  saving.m_subFolderName = shown.m_subFolderName;
  saving.m_folderPath = shown.m_folderPath;
}

bool OVOptionsDlg::TransferDataFromWindow() {
  // Must stay ahead of the first write: returning false here leaves the dialog open and the
  // experiment exactly as it was.
  if (!CheckDataFolder()) return false;
  OVExperiment& x = *m_pExperiment;
  // The effective colour, not the custom one, so White and Black are stored as chosen even if a
  // custom colour was picked earlier.
  x.m_backgroundColour = m_bgColourData.GetColour();

  OVSaveDataOptions& saving = x.GetSaveDataOptions();
  StoreDataFolder(saving);

  for (const auto& c : ColumnChecks()) saving.SetSaveOption(c.second, c.first->GetValue());

  OVErrorCodes& codes = x.GetErrorCodes();
  codes.SetCodeWithString(OVErrorCodes::Correct, m_pTextCodeCorrect->GetValue());
  codes.SetCodeWithString(OVErrorCodes::SelfCorrect, m_pTextCodeSelfCorrect->GetValue());
  codes.SetCodeWithString(OVErrorCodes::Incorrect, m_pTextCodeIncorrect->GetValue());
  codes.SetCodeWithString(OVErrorCodes::NoResponse, m_pTextCodeNoResponse->GetValue());

  saving.SetSaveOption(kHeader, !m_pCheckNoHeader->GetValue());
  saving.SetSaveOption(kEveryTrial, m_pCheckSaveEveryTrial->GetValue());
  x.GetRunOptions().SetSaveInternalEventLog(m_pCheckEventLog->GetValue());

  // With neither radio set, the error is logged and this cautious mode, which loads the files for
  // one trial at a time, is stored. OK still succeeds.
  int loading = OVExperiment::StimuliLoadOneTrialAtATime;
  if (m_pRadioLoadOneTrial->GetValue())
    loading = OVExperiment::StimuliLoadOneTrialAtATime;
  else if (m_pRadioLoadAll->GetValue())
    loading = OVExperiment::StimuliLoadAllBeforeRun;
  else
    wxLogError("Unrecognized memory setting. Defaulting to \"Load files one trial at a time.\"");
  x.SetStimuliManagementOption(loading);

  if (std::shared_ptr<OVSensorPatch> patch = x.GetSensorPatch()) {
    // ReadPatchNumber yields a number for whatever the field holds, so a bad entry does not stop
    // OK: an empty size is stored as 0 and "12.7" as 12.
    patch->SetSensorPatchSize(ReadPatchNumber(m_pTextPatchSize));
    patch->SetSensorPatchPosX(ReadPatchNumber(m_pTextPatchX));
    patch->SetSensorPatchPosY(ReadPatchNumber(m_pTextPatchY));
    patch->SetSensorPatchColour(m_patchColourData.GetColour());
    patch->SetSensorPatchDisable(m_pCheckPatchDisable->GetValue());
  }
  return true;
}

// Ties the options command to a function that builds this dialog on demand, so it has to be called
// before the command is used. Without an experiment the function returns null, because the dialog
// reads its experiment pointer without testing it. The dialog is made with new, and whoever
// receives it must see to its destruction.
void RegisterOptionsDialog() {
  ExperimentDialogs::RegisterDialog(ID_EXPERIMENT_OPTIONS, [](wxWindow* parent, OVExperiment* experiment) -> wxDialog* {
    return experiment ? new OVOptionsDlg(parent, experiment) : nullptr;
  });
}

}  // namespace Orvane
