#pragma once
// "About This Experiment" (five named values on three pages) and the name/value grid that edits
// every metadata entry. Both write into the experiment's metadata only on OK.
#include <utility>

#include "wxDialogPersistentPosition.h"

class wxGrid;
class wxGridEvent;
class wxIdleEvent;

namespace Orvane {

class OVExperiment;
class OVMetadata;

// (metadata name, control name) pairs, in the order the dialogs walk them.
extern const std::pair<wxString, wxString> cst_Meta2ControlID[5];

class OVExperimentInfoDlg : public wxDialogPersistentPosition {
 public:
  OVExperimentInfoDlg(wxWindow* parent, OVExperiment* experiment);
  wxString GetPersistenceName() const override { return "OVExperimentInfoDlg"; }

 private:
  void OnOK(wxCommandEvent& event);

  OVMetadata* m_pMetadata;
  OVExperiment* m_pExperiment;
  wxDECLARE_EVENT_TABLE();
};

class OVMetadataDlg : public wxDialogPersistentPosition {
 public:
  OVMetadataDlg(wxWindow* parent, OVMetadata& metadata);
  wxString GetPersistenceName() const override { return "OVMetadataDlg"; }
  wxGrid* GetGrid() const { return m_pGrid; }

  void PopulateGrid();
  void AddEmptyRow();

 private:
  void OnCellChange(wxGridEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnIdle(wxIdleEvent& event);

  OVMetadata* m_pMetadata;
  wxGrid* m_pGrid = nullptr;
  int m_lastClientWidth = -1;
  wxDECLARE_EVENT_TABLE();
};

// Makes "About This Experiment" the experiment window's command.
void RegisterExperimentInfoDialog();

}  // namespace Orvane
