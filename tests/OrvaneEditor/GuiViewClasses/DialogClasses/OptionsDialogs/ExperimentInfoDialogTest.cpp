// "About This Experiment" and the metadata grid: the five values round-trip with their line
// breaks under their stored names; the grid keeps one empty row to type into.
#include "OVExperimentInfoDlg.h"
#include "OptionsDialogsFixture.h"

#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

using namespace Orvane;

namespace {

using Info = ovtest::OptionsDialogs;

// Finds a field even when its notebook page is not the selected one, so the tests can fill fields
// before turning to their page.
wxTextCtrl* Field(wxWindow* dialog, const char* name) { return XRCCTRL(*dialog, name, wxTextCtrl); }

TEST_F(Info, FiveValuesRoundTripWithTheirLineBreaks) {
  x->m_metadata.SetValue("P.I.", "Dr. P");
  x->m_metadata.SetValue("Contrubutors", "A\nB");
  // The dialog has no field for "Lab"; it is here to show that OK leaves other entries alone.
  x->m_metadata.SetValue("Lab", "kept");
  OVExperimentInfoDlg dialog(frame, x.get());
  const int ended = RunModal(dialog, [&] {
    EXPECT_EQ(Field(&dialog, "edit_pi")->GetValue(), "Dr. P");
    EXPECT_EQ(Field(&dialog, "edit_contributors")->GetValue(), "A\nB");
    ovtest::SaveScreenshot(&dialog, "experiment_info_authors");
    auto* book = XRCCTRL(dialog, "notebook", wxNotebook);
    Field(&dialog, "edit_first_author")->SetValue("Main");
    Field(&dialog, "edit_descr")->SetValue("Line 1\nLine 2\n");
    // The pages are turned for the screenshots; the values do not depend on which page is
    // selected.
    book->SetSelection(1);
    ovtest::SaveScreenshot(&dialog, "experiment_info_description");
    Field(&dialog, "edit_paper")->SetValue("Ref,\n2026");
    book->SetSelection(2);
    ovtest::SaveScreenshot(&dialog, "experiment_info_paper");
    Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(ended, wxID_OK);
  const OVMetadata& m = x->m_metadata;
  EXPECT_EQ(m.GetValue("Author"), "Main");
  EXPECT_EQ(m.GetValue("P.I."), "Dr. P");
  EXPECT_EQ(m.GetValue("Contrubutors"), "A\nB");
  EXPECT_EQ(m.GetValue("Description"), "Line 1\nLine 2\n");
  EXPECT_EQ(m.GetValue("Original Paper"), "Ref,\n2026");
  EXPECT_EQ(m.GetValue("Lab"), "kept");
  // Three entries existed before; OK adds "Author", "Description" and "Original Paper", which
  // makes six. Those already there are updated in place, not added twice.
  EXPECT_EQ(m.GetEntries().size(), 6u) << "all five are written, changed or not";

  // Through the file as well.
  const std::vector<uint8_t> bytes = x->SerializeToBytes();
  OVExperiment back;
  wxString problem;
  ASSERT_TRUE(back.LoadFromBytes(bytes.data(), bytes.size(), problem)) << problem;
  EXPECT_EQ(back.m_metadata.GetValue("Description"), "Line 1\nLine 2\n");
}

TEST_F(Info, CancelWritesNothing) {
  x->m_metadata.SetValue("Author", "Before");
  OVExperimentInfoDlg dialog(frame, x.get());
  // The action does not press OK, so RunModal finds the dialog still modal and ends it with
  // wxID_CANCEL.
  EXPECT_EQ(RunModal(dialog, [&] { Field(&dialog, "edit_first_author")->SetValue("After"); }), wxID_CANCEL);
  EXPECT_EQ(x->m_metadata.GetValue("Author"), "Before");
  // A count of one shows that the four untouched fields were not added as empty entries either.
  EXPECT_EQ(x->m_metadata.GetEntries().size(), 1u);
}

// Types into a cell as the grid's editor would and sends its cell-changed event.
void ChangeCell(wxGrid* grid, int row, int col, const wxString& text) {
  // SetCellValue sends no event by itself, so the dialog would not notice the new text without the
  // event below.
  grid->SetCellValue(row, col, text);
  wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, col);
  grid->GetEventHandler()->ProcessEvent(changed);
}

TEST_F(Info, MetadataGridKeepsAnEmptyRowAndStoresNamedRows) {
  OVMetadata m;
  m.Append("Author", "A");
  m.Append("Lab", "L");
  OVMetadataDlg dialog(frame, m);
  wxGrid* grid = dialog.GetGrid();
  const int ended = RunModal(dialog, [&] {
    // A failed assertion here leaves only this lambda; RunModal then cancels the dialog and the
    // checks after it still run.
    ASSERT_EQ(grid->GetNumberRows(), 3) << "the entries and one empty row";
    EXPECT_TRUE(grid->IsReadOnly(0, 0)) << "predefined names cannot be edited";
    EXPECT_EQ(grid->GetCellTextColour(0, 0), *wxBLUE);
    EXPECT_FALSE(grid->IsReadOnly(1, 0));
    ovtest::SaveScreenshot(&dialog, "metadata_grid");

    // Row 2 is the empty row after "Author" and "Lab". Naming it "Room" makes row 3 the new empty
    // one.
    ChangeCell(grid, 2, 0, "Room");
    EXPECT_EQ(grid->GetNumberRows(), 4) << "a named last row gets an empty row below";
    ChangeCell(grid, 2, 1, "3.14");
    EXPECT_EQ(grid->GetNumberRows(), 4) << "values never add rows";
    // Removing "Lab" moves "Room" up to row 1 and the empty row to row 2, which is why the next
    // change goes to row 2.
    ChangeCell(grid, 1, 0, "");
    EXPECT_EQ(grid->GetNumberRows(), 3) << "an emptied name that is not last goes";
    ChangeCell(grid, 2, 0, "");
    EXPECT_EQ(grid->GetNumberRows(), 3) << "the emptied last row stays";
    // Set without the changed event, so the row reaches OK with a value but no name.
    grid->SetCellValue(2, 1, "no name: dropped");
    Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(ended, wxID_OK);
  ASSERT_EQ(m.GetEntries().size(), 2u);
  EXPECT_EQ(m.GetEntries()[0].m_name, "Author");
  EXPECT_EQ(m.GetEntries()[1].m_name, "Room");
  EXPECT_EQ(m.GetEntries()[1].m_value, "3.14");
}

}  // namespace
