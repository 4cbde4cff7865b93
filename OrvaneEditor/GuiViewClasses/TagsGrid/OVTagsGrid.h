#pragma once
// The grid in which an element gets at most one tag from each tag set: one column per tag set of
// a context, its tags down the column; a click selects a tag, a click on the heading clears it.
#include "OVCore/OVModelElements.h"

#include <wx/grid.h>

#include <vector>

namespace Orvane {

class OVExperiment;

class Interface_TagsGridListener {
 public:
  virtual ~Interface_TagsGridListener() = default;
  virtual void OnTagChanged(int tagSetId) = 0;
};

class OVTagsGrid : public wxGrid {
 public:
  struct Cell {
    int32_t tagId = 0;
    int32_t state = -1;  // -1 no tag, 0 a tag, 1 the column's selected tag
  };

  OVTagsGrid(wxWindow* parent, OVExperiment& experiment, OVTagSet::TagsetContext context);

  void DoCreateGrid();
  bool GetGridDim(OVExperiment& experiment, int& rows, int& columns);
  bool IsEmpty();
  void CreateValueMatrix(int rows, int columns);
  void FillGrid(OVExperiment& experiment);
  void RefreshGrid();
  void TransferDataToGrid(const OVUsedElements& used);
  bool TransferDataFromGrid(OVUsedElements& used);
  bool CheckChanged(OVUsedElements& used);
  void ClearGrid();
  int GetNumberOfUsedTags() const;
  bool CheckCellValid(int row, int column) const;
  void DoGridCellClick(int row, int column);
  void DoGridLabelClick(int column);
  void OnTagChanged(int tagSetId);
  void SetListener(Interface_TagsGridListener* listener) { m_listener = listener; }

  const Cell& CellAt(int row, int column) const { return m_cells[size_t(row * Columns() + column)]; }
  const std::vector<int32_t>& TagSetIds() const { return m_tagSetIds; }

 private:
  int Columns() const { return static_cast<int>(m_tagSetIds.size()); }
  int Rows() const { return Columns() ? static_cast<int>(m_cells.size()) / Columns() : 0; }
  Cell& At(int row, int column) { return m_cells[size_t(row * Columns() + column)]; }
  void Paint(int row, int column, bool selected);
  void OnGridCellClick(wxGridEvent& event);
  void OnGridLabelClick(wxGridEvent& event);

  std::vector<Cell> m_cells;
  wxColour m_selectedColour{128, 192, 255};
  wxColour m_unselectedColour{255, 255, 255};
  OVExperiment* m_experiment;
  std::vector<int32_t> m_tagSetIds;
  OVTagSet::TagsetContext m_context;
  Interface_TagsGridListener* m_listener = nullptr;
};

}  // namespace Orvane
