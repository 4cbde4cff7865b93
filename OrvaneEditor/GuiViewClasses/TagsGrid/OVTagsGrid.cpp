/*
 * Shows tag sets as columns and lets one cell per column be selected. DoCreateGrid sizes the table
 * and the cell matrix from the tag sets of one context, and FillGrid enters names and ids; until
 * then the matrix is empty and clicks do nothing. A click changes the states in m_cells, repaints
 * and tells the listener. TransferDataToGrid and TransferDataFromGrid exchange the selection with
 * an OVUsedElements, and RefreshGrid uses both to carry it across a rebuild.
 */
#include "OVTagsGrid.h"

#include "OVCore/OVExperiment.h"

#include <algorithm>

namespace Orvane {

OVTagsGrid::OVTagsGrid(wxWindow* parent, OVExperiment& experiment, OVTagSet::TagsetContext context)
    : wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS),
      m_experiment(&experiment),
      m_context(context) {
  // With editing off and a cursor pen of width 0, the background colour alone shows what is
  // selected. The click handlers do not skip their events, so the grid's own selection stays out
  // of the way.
  EnableEditing(false);
  SetCellHighlightPenWidth(0);
  SetRowLabelSize(1);
  Bind(wxEVT_GRID_CELL_LEFT_CLICK, &OVTagsGrid::OnGridCellClick, this);
  Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &OVTagsGrid::OnGridLabelClick, this);
}

namespace {
// GetGridDim and FillGrid both go through this, so the sets are counted and filled in the same
// order.
template <class Visit>
void ForTagSetsOf(OVExperiment& experiment, OVTagSet::TagsetContext context, Visit visit) {
  const OVElementsList& sets = *experiment.GetElementsList(OVTagSetType);
  for (unsigned i = 0; i < sets.Size(); ++i) {
    auto* set = static_cast<OVTagSet*>(sets[i]);
    if (set->GetContext() == context) visit(*set);
  }
}
}  // namespace

// Columns are the context's sets and rows the longest of them: sets of 3, 0 and 5 tags give 5 rows
// and 3 columns. An empty set still takes a column, but if no set has a tag the result is false.
bool OVTagsGrid::GetGridDim(OVExperiment& experiment, int& rows, int& columns) {
  rows = columns = 0;
  ForTagSetsOf(experiment, m_context, [&](OVTagSet& set) {
    ++columns;
    rows = std::max(rows, static_cast<int>(set.GetNumberOfUsedTags()));
  });
  return rows > 0 && columns > 0;
}

bool OVTagsGrid::IsEmpty() {
  int rows, columns;
  return !GetGridDim(*m_experiment, rows, columns);
}

void OVTagsGrid::DoCreateGrid() {
  int rows, columns;
  if (GetGridDim(*m_experiment, rows, columns)) {
    // Passing true gives the table to the grid, which deletes it.
    SetTable(new wxGridStringTable(rows, columns), true, wxGridSelectCells);
    CreateValueMatrix(rows, columns);
    FillGrid(*m_experiment);
  }
  AutoSizeColumns();
}

// Both vectors must be sized together, since Rows divides the cell count by Columns. With 5 rows
// and 3 columns there are 15 cells, and row 2, column 1 is at index 7.
void OVTagsGrid::CreateValueMatrix(int rows, int columns) {
  m_tagSetIds.assign(size_t(columns), 0);
  m_cells.assign(size_t(rows * columns), Cell());
}

void OVTagsGrid::FillGrid(OVExperiment& experiment) {
  int column = 0;
  ForTagSetsOf(experiment, m_context, [&](OVTagSet& set) {
    if (column >= Columns()) return;
    m_tagSetIds[size_t(column)] = static_cast<int32_t>(set.GetElementID());
    SetColLabelValue(column, set.GetName());
    const OVLinkT& tags = set.GetCollectionOfUsedTags_deprecated();
    for (unsigned j = 0; j < tags.GetCount() && static_cast<int>(j) < Rows(); ++j) {
      const OVElement* tag = tags.GetElementPtr(j);
      // The cell keeps state -1, so it stays blank and cannot be selected.
      if (!tag) continue;
      SetCellValue(static_cast<int>(j), column, tag->GetName());
      At(static_cast<int>(j), column) = {static_cast<int32_t>(tag->GetElementID()), 0};
    }
    ++column;
  });
  for (int row = 0; row < GetNumberRows(); ++row) SetRowLabelValue(row, wxString());
}

bool OVTagsGrid::CheckCellValid(int row, int column) const {
  return row >= 0 && row < Rows() && column >= 0 && column < Columns() && CellAt(row, column).state != -1;
}

void OVTagsGrid::Paint(int row, int column, bool selected) {
  SetCellBackgroundColour(row, column, selected ? m_selectedColour : m_unselectedColour);
}

// Selects one row and deselects the rest of the column in a single pass, without telling the
// listener. The row should hold a tag, otherwise the column ends up with no selection.
void OVTagsGrid::DoGridCellClick(int row, int column) {
  for (int i = 0; i < Rows(); ++i) {
    if (!CheckCellValid(i, column)) continue;
    At(i, column).state = i == row ? 1 : 0;
    Paint(i, column, i == row);
  }
}

void OVTagsGrid::DoGridLabelClick(int column) {
  for (int i = 0; i < Rows(); ++i) {
    Cell& cell = At(i, column);
    if (cell.state == 1) Paint(i, column, false);
    if (cell.state != -1) cell.state = 0;
  }
}

// Hides wxGrid::ClearGrid, which empties the cell texts; this one only drops the selection.
// RefreshGrid names the base class to get the other.
void OVTagsGrid::ClearGrid() {
  BeginBatch();
  for (int column = 0; column < Columns(); ++column) DoGridLabelClick(column);
  EndBatch();
}

int OVTagsGrid::GetNumberOfUsedTags() const {
  int used = 0;
  for (int column = 0; column < Columns(); ++column)
    for (int row = 0; row < Rows(); ++row)
      if (CellAt(row, column).state == 1) {
        ++used;
        break;
      }
  return used;
}

void OVTagsGrid::OnTagChanged(int tagSetId) {
  if (m_listener) m_listener->OnTagChanged(tagSetId);
}

void OVTagsGrid::OnGridCellClick(wxGridEvent& event) {
  const int row = event.GetRow(), column = event.GetCol();
  if (column < 0 || column >= Columns() || !CheckCellValid(row, column)) return;
  DoGridCellClick(row, column);
  OnTagChanged(m_tagSetIds[size_t(column)]);
  ForceRefresh();
}

void OVTagsGrid::OnGridLabelClick(wxGridEvent& event) {
  const int column = event.GetCol();
  if (column < 0 || column >= Columns()) return;
  DoGridLabelClick(column);
  OnTagChanged(m_tagSetIds[size_t(column)]);
  ForceRefresh();
}

// Compares the selection with used regardless of order. Finding each selected tag is not enough: 4
// and 9 selected against 4, 9 and 12 in use passes the lookups, and only the counts, 2 and 3, show
// the difference.
bool OVTagsGrid::CheckChanged(OVUsedElements& used) {
  unsigned selected = 0;
  for (int column = 0; column < Columns(); ++column)
    for (int row = 0; row < Rows(); ++row) {
      const Cell& cell = CellAt(row, column);
      if (cell.state != 1) continue;
      if (used.GetIndexByID(static_cast<unsigned>(cell.tagId)) == -1) return true;
      ++selected;
    }
  return selected != used.GetCount();
}

// False means the selection was the same and used was left untouched.
bool OVTagsGrid::TransferDataFromGrid(OVUsedElements& used) {
  if (!CheckChanged(used)) return false;
  used.RemoveAllElements();
  for (int column = 0; column < Columns(); ++column)
    for (int row = 0; row < Rows(); ++row) {
      const Cell& cell = CellAt(row, column);
      if (cell.state != 1) continue;
      // A tag deleted meanwhile no longer resolves and is dropped.
      if (OVElement* tag = m_experiment->GetElementByTypeAndID(OVAnyElementType, static_cast<uint32_t>(cell.tagId)))
        used.AddChildElement(tag, 0);
      break;
    }
  return true;
}

// Tags that have no cell here are passed over. If two tags belong to one column, the later one
// wins, because selecting it clears the other.
void OVTagsGrid::TransferDataToGrid(const OVUsedElements& used) {
  BeginBatch();
  for (int column = 0; column < Columns(); ++column) DoGridLabelClick(column);
  for (unsigned i = 0; i < used.GetCount(); ++i) {
    const OVElement* tag = used.GetElementPtr(i);
    if (!tag) continue;
    for (int column = 0; column < Columns(); ++column)
      for (int row = 0; row < Rows(); ++row)
        if (CheckCellValid(row, column) && CellAt(row, column).tagId == static_cast<int32_t>(tag->GetElementID())) {
          At(row, column).state = 0;
          DoGridCellClick(row, column);
          break;
        }
  }
  EndBatch();
}

void OVTagsGrid::RefreshGrid() {
  // The selection is saved before the cells are reset and restored by tag id, so it follows a tag
  // that has moved to another row.
  OVUsedElements kept(m_experiment, OVTagType);
  TransferDataFromGrid(kept);
  wxGrid::ClearGrid();
  DoCreateGrid();
  TransferDataToGrid(kept);
  AutoSizeColumns();
}

}  // namespace Orvane
