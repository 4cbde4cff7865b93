/*
 * Puts a wxDialog over options that the caller owns: it keeps references to an OVRunOptions and a
 * LabStreamOptions, so both must outlive the dialog. Create and CreateControls split the window
 * from its contents, and the two Transfer overrides are the wxWidgets hooks for moving values into
 * the controls and back out. The eye tracker question goes through a replaceable function rather
 * than a fixed call.
 */
#pragma once
// The "Run Experiment" dialog: session, participant, group and the run's options, edited into
// the experiment's run options before every interactive run.
#include <wx/dialog.h>

#include <functional>

class wxBitmapButton;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxFlexGridSizer;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

namespace Orvane {
class LabStreamOptions;
class OVExperiment;
class OVParticipantGroup;
class OVRunOptions;

class OVRunDlg : public wxDialog {
 public:
  // ID_RUN and ID_CANCEL have the values wxWidgets gives wxID_OK and wxID_CANCEL (5100 and 5101),
  // so the library's default handling of those two ids, such as Esc for cancel, applies to these
  // buttons.
  enum {
    ID_RUN_DIALOG = 10010,
    ID_SESSION = 10012,
    ID_PARTICIPANT = 10011,
    ID_GROUP_CHOICE = 10011,
    ID_EDIT_GROUP = 10034,
    ID_MESSAGE_PAGE = 10043,
    ID_USED_BLOCKS = 10006,
    ID_TOTAL_BLOCKS = 10007,
    ID_NO_FULL_SCREEN = 10003,
    ID_SAVE_DATA = 10000,
    ID_SCREENSHOTS = 10001,
    ID_SELECTED_BLOCKS = 10002,
    ID_NO_INPUT_WARNING = 10105,
    ID_CANCEL = 5101,
    ID_PLAIN_RUN = 10081,
    ID_RUN = 5100,
  };

  OVRunDlg(wxWindow* parent, OVExperiment* experiment, OVRunOptions& runOptions, LabStreamOptions& labStreamOptions,
           wxWindowID id = ID_RUN_DIALOG, const wxString& caption = wxEmptyString,
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
           long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style);
  void CreateControls();
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  void OnEditGroups(wxCommandEvent& event);
  void OnGroupSelect(wxCommandEvent& event);
  void OnEitherAcceptanceButton(wxCommandEvent& event);

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);
  static bool ShowToolTips() { return true; }

  // Whether the experiment records with an eye tracker; no eye-tracker plug-in exists on
  // this platform yet, so the answer is no unless a test says otherwise.
  using EyeTrackerQuery = std::function<bool(const OVExperiment&)>;
  // Hands out a reference to the stored function, so assigning to the result replaces the answer
  // for later callers; a test that does so should put the old function back.
  static EyeTrackerQuery& UsesEyeTracker();

 private:
  void Init();
  OVParticipantGroup* SelectedGroup() const;

  wxFlexGridSizer* m_gridSizer;
  wxTextCtrl* m_sessionId;
  wxTextCtrl* m_participantName;
  wxChoice* m_groupChoice;
  wxBitmapButton* m_editGroup;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_groupMessageBook;
  wxPanel* m_messagePage;
  wxStaticText* m_usedBlocks;
  wxStaticText* m_totalBlocks;
  wxBoxSizer* m_optionsSizer;
  wxBoxSizer* m_fullScreenRow;
  wxCheckBox* m_noFullScreen;
  wxCheckBox* m_saveData;
  wxBoxSizer* m_screenshotRow;
  wxCheckBox* m_screenshots;
  wxStaticText* m_screenshotNote;
  wxCheckBox* m_selectedBlocksOnly;
  wxStaticText* m_noInputWarning;
  wxBoxSizer* m_buttonRow;
  wxButton* m_plainRun;
  wxButton* m_run;

  OVRunOptions& m_runOptions;
  LabStreamOptions& m_labStreamOptions;
  OVExperiment* m_experiment;

  // The macro switches the access level as it expands, so it belongs at the end of the class:
  // members placed after it would not keep the private level set above.
  wxDECLARE_EVENT_TABLE();
};
}  // namespace Orvane
