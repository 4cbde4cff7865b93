#pragma once
// The editor's start-up dialog: start a new experiment with a chosen response input, open one of
// the four most recent experiments, or pick a file. It only records the choice; the owner calls
// CarryOutUserRequest after the modal loop and destroys it.
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <memory>

class InputPluginLaunchDialogHelper;
class PanelWithHoverActions;

// A file or folder name longer than this is shown cut, followed by "...".
extern int32_t MAX_LENGTH_OF_FILE_OR_FOLDER_NAME;

class ExperimentSelectLaunchDialog : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(ExperimentSelectLaunchDialog);
  wxDECLARE_EVENT_TABLE();

 public:
  enum {
    ID_OUTER_PANEL = 10003,
    ID_INPUT_CHOICE = 10004,
    ID_CONFLICT_PANEL = 10006,
    ID_START_NEW = 10007,
    ID_SEPARATOR = 10008,
    ID_RECENT_1 = 10009,
    ID_RECENT_2 = 10014,
    ID_RECENT_3 = 10118,
    ID_RECENT_4 = 10150,
    ID_OPEN = 10157,
    ID_MORE_INFO = 10192
  };

  ExperimentSelectLaunchDialog() { Init(); }
  ExperimentSelectLaunchDialog(wxWindow* parent, wxDocManager* docManager, wxWindowID id = 10002,
                               const wxString& caption = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize,
                               long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                            wxTAB_TRAVERSAL);
  ~ExperimentSelectLaunchDialog() override;

  void Init();
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style);
  void CreateControls();

  void CarryOutUserRequest();
  static wxString GenerateFilepathString(const wxString& fileName);
  void FlashRecentFileButtonDueToKeyPress(PanelWithHoverActions* panel);

  void OnNewExperiment(wxCommandEvent& event);
  void OnOpenExperiment(wxCommandEvent& event);
  void OnRecentExperiment(wxCommandEvent& event);
  void OnSelectInput(wxCommandEvent& event);

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }
  static bool ShowToolTips() { return true; }

  // For tests: what the dialog recorded and shows.
  bool IsNewRequested() const { return m_newRequested; }
  const wxString& GetChosenPath() const { return m_chosenPath; }
  PanelWithHoverActions* GetRecentPanel(int number) const;
  PanelWithHoverActions* GetOpenPanel() const { return m_openPanel; }
  wxChoice* GetInputChoice() const { return m_inputChoice; }
  wxPanel* GetConflictPanel() const { return m_conflictPanel; }
  wxStaticText* GetConflictText() const { return m_conflictText; }

 private:
  void FillRecentPanels();
  void InstallAccelerators();
  void EndWithChoiceMade();
  void OnCancelOrQuit(wxCommandEvent& event);

  wxChoice* m_inputChoice;
  wxPanel* m_conflictPanel;
  wxBoxSizer* m_conflictSizer;
  wxStaticText* m_conflictText;
  wxButton* m_startNewButton;
  wxBoxSizer* m_rightColumn;
  PanelWithHoverActions* m_recent[4];
  PanelWithHoverActions* m_openPanel;
  wxDocManager* m_docManager;
  std::shared_ptr<InputPluginLaunchDialogHelper> m_inputList;
  bool m_newRequested;
  wxString m_chosenPath;
  std::unique_ptr<wxEventBlocker> m_eventBlocker;
};

// Builds the warning icon, the conflict sentence (wrapped at 280) and "More Information..." into
// parent; the row sizer and the text are returned for relabelling.
void AddInputConflictWarning(wxWindow* parent, wxBoxSizer*& row, wxStaticText*& text);
