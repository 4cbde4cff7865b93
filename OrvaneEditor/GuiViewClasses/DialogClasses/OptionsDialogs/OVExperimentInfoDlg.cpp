/*
 * Provides two editors for an experiment's metadata: a form with fixed fields and a grid of free
 * name and value pairs. The form maps each metadata key to a text control through one table, which
 * is used both to fill the fields and to store them. The grid works on its own cells, keeps a
 * blank last row for new names, and writes all named rows back when OK is pressed. Both OK
 * handlers pass the event on so that the dialog can close.
 */
#include "OVExperimentInfoDlg.h"

#include "ExperimentDialogs.h"
#include "MainMenuCommandIds.h"
#include "OVCore/OVExperiment.h"

#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace Orvane {

const std::pair<wxString, wxString> cst_Meta2ControlID[5] = {
    {"Author", "edit_first_author"},
    {"P.I.", "edit_pi"},
    // The key as every stored experiment spells it.
    {"Contrubutors", "edit_contributors"},
    {"Description", "edit_descr"},
    {"Original Paper", "edit_paper"},
};

namespace {
template <class F>
void ForEachMetaControl(F f) {
  for (const auto& pair : cst_Meta2ControlID) {
    // An empty key ends the walk, so entries placed after one would not be reached.
    if (pair.first.empty()) break;
    f(pair);
  }
}
}  // namespace

wxBEGIN_EVENT_TABLE(OVExperimentInfoDlg, wxDialogPersistentPosition) EVT_BUTTON(wxID_OK, OVExperimentInfoDlg::OnOK)
    wxEND_EVENT_TABLE()

        OVExperimentInfoDlg::OVExperimentInfoDlg(wxWindow* parent, OVExperiment* experiment)
    : m_pMetadata(&experiment->m_metadata), m_pExperiment(experiment) {
  if (!wxXmlResource::Get()->LoadDialog(this, parent, "dlg_experiment_info")) return;
  ForEachMetaControl([this](const std::pair<wxString, wxString>& pair) {
    // A key whose control is absent from the layout is skipped.
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindowByName(pair.second, this)))
      field->ChangeValue(m_pMetadata->GetValue(pair.first));
  });
}

void OVExperimentInfoDlg::OnOK(wxCommandEvent& event) {
  ForEachMetaControl([this](const std::pair<wxString, wxString>& pair) {
    // A field left as it was stores nothing: an empty one adds no entry the file lacked.
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(XRCID(pair.second))))
      if (field->GetValue() != m_pMetadata->GetValue(pair.first)) m_pMetadata->SetValue(pair.first, field->GetValue());
  });
  // Skip lets the standard wxDialog handling of OK run, which closes the dialog.
  event.Skip();
}

// --- metadata grid ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(OVMetadataDlg, wxDialogPersistentPosition)
    EVT_GRID_CMD_CELL_CHANGED(XRCID("id_metadata"), OVMetadataDlg::OnCellChange)
        EVT_BUTTON(wxID_OK, OVMetadataDlg::OnOK) EVT_IDLE(OVMetadataDlg::OnIdle) wxEND_EVENT_TABLE()

            OVMetadataDlg::OVMetadataDlg(wxWindow* parent, OVMetadata& metadata)
    : m_pMetadata(&metadata) {
  wxXmlResource::Get()->LoadDialog(this, parent, "dlg_edit_meta");
  m_pGrid = dynamic_cast<wxGrid*>(FindWindow(XRCID("id_metadata")));
  if (!m_pGrid) return;
  m_pGrid->SetRowLabelSize(0);
  m_pGrid->CreateGrid(0, 2, wxGrid::wxGridSelectCells);
  m_pGrid->SetColLabelValue(0, _("Name"));
  m_pGrid->SetColLabelValue(1, _("Value"));
  PopulateGrid();
  AddEmptyRow();
  m_pGrid->AutoSizeColumn(0, true);
}

void OVMetadataDlg::PopulateGrid() {
  // Holds back repainting until the function returns, so the rows appear in one go.
  wxGridUpdateLocker batch(m_pGrid);
  for (const OVMetaDataEntry& entry : m_pMetadata->GetEntries()) {
    m_pGrid->AppendRows(1);
    const int row = m_pGrid->GetNumberRows() - 1;
    m_pGrid->SetCellValue(row, 0, entry.m_name);
    m_pGrid->SetCellValue(row, 1, entry.m_value);
    if (OVMetadata::IsPredefinedName(entry.m_name)) {
      // A predefined name is locked and shown in blue, but its value can still be edited.
      m_pGrid->SetReadOnly(row, 0);
      m_pGrid->SetCellTextColour(row, 0, *wxBLUE);
    }
  }
}

void OVMetadataDlg::AddEmptyRow() { m_pGrid->AppendRows(1); }

void OVMetadataDlg::OnCellChange(wxGridEvent& event) {
  // Rows come and go with their names; a change in the value column affects neither.
  if (event.GetCol() != 0) return;
  const int row = event.GetRow();
  // With rows 0 to 2, naming row 2 adds row 3, and clearing the name of row 1 deletes that row
  // with its value. Clearing the last row leaves it as the blank one.
  const bool last = row == m_pGrid->GetNumberRows() - 1;
  const bool named = !m_pGrid->GetCellValue(row, 0).empty();
  // There is always an empty last row to type a new name into.
  if (named && last)
    AddEmptyRow();
  else if (!named && !last)
    m_pGrid->DeleteRows(row);
}

void OVMetadataDlg::OnOK(wxCommandEvent& event) {
  // The metadata is rebuilt from the grid in row order, so deleted rows vanish and a value without
  // a name is dropped.
  m_pMetadata->Clear();
  for (int row = 0; m_pGrid && row < m_pGrid->GetNumberRows(); ++row)
    if (!m_pGrid->GetCellValue(row, 0).empty())
      m_pMetadata->Append(m_pGrid->GetCellValue(row, 0), m_pGrid->GetCellValue(row, 1));
  event.Skip();
}

void OVMetadataDlg::OnIdle(wxIdleEvent& event) {
  if (m_pGrid) {
    const int w = m_pGrid->GetClientSize().GetWidth();
    const int c0 = m_pGrid->GetColSize(0);
    // The value column takes the width the name column leaves: 400 wide with a name column of 120
    // gives 280. It acts only when the width has changed or the columns fall short, so idle events
    // do not repaint constantly and a value column dragged wider is kept.
    if (w > c0 && (w != m_lastClientWidth || c0 + m_pGrid->GetColSize(1) < w)) {
      m_pGrid->SetColSize(1, w - c0);
      m_pGrid->ForceRefresh();
    }
    m_lastClientWidth = w;
  }
  event.Skip();
}

void RegisterExperimentInfoDialog() {
  ExperimentDialogs::RegisterDialog(ID_ABOUT_EXPERIMENT, [](wxWindow* parent, OVExperiment* experiment) -> wxDialog* {
    // The constructor reads the experiment's metadata at once, so a null experiment has to be
    // turned away here.
    return experiment ? new OVExperimentInfoDlg(parent, experiment) : nullptr;
  });
}

}  // namespace Orvane
