/*
 * Drives the editor's window-modal sheets with real mouse clicks and keystrokes and checks what
 * they write back. A test opens a sheet on the fixture's frame, finds it among the frame's
 * children, works its controls and then pumps events until the closing event arrives. The call
 * that opens a sheet returns while the sheet is still up, so results are read after that event,
 * and the variables handed to the sheet must outlive it. Further tests cover sheets on modal
 * dialogs, hiding, centring and the Window menu.
 */
#include "GuiTestSupport.h"
#include "ModalSheets.h"
#include "WindowModalSheet.h"
#include "wxAlert.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <cstdlib>

namespace {

// Returns the first direct child of class T, shown or hidden, or null; it does not search deeper.
// A closed sheet can still be a child, so tests that open a second sheet look for a shown one
// themselves.
template <class T>
T* FindChild(wxWindow* parent) {
  for (wxWindow* w : parent->GetChildren())
    if (auto* t = wxDynamicCast(w, T)) return t;
  return nullptr;
}

// A failed ASSERT leaves only this helper, not the test that called it; the test then usually
// fails at its wait for the closing event.
void Press(wxDialog* dialog, int buttonId) {
  wxWindow* button = dialog->FindWindow(buttonId);
  ASSERT_NE(button, nullptr);
  OVTest::ClickOn(button);
}

// The click gives the control the focus, as simulated keys go to whatever window has it. The final
// pump lets the queued key events reach the control before the caller looks at it.
void TypeInto(wxWindow* control, const wxString& text, bool thenReturn) {
  OVTest::ClickOn(control);
  wxUIActionSimulator sim;
  sim.Text(text.utf8_str());
  if (thenReturn) sim.Char(WXK_RETURN);
  OVTest::PumpFor(80);
}

// Gives each test a shown frame and records the closing events of sheets opened on it. A sheet's
// closing event travels up to its parent, so one handler on the frame sees them.
class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "Document", wxPoint(40, 40), wxSize(760, 520));
    frame->Show();
    frame->Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, [this](wxWindowModalDialogEvent& e) {
      ++closedEvents;
      returnCode = e.GetReturnCode();
    });
    OVTest::PumpFor(50);
  }
  void TearDown() override {
    frame->Destroy();
    OVTest::PumpFor(20);
  }
  // The counter is not reset here: a test that opens another sheet must set closedEvents to 0
  // first, or the wait returns at once on the old event.
  bool WaitClosed() {
    return OVTest::PumpUntil([this] { return closedEvents > 0; });
  }

  wxFrame* frame = nullptr;
  int closedEvents = 0;
  // Starts at a value that none of the tests expects, so a closing event that never came cannot
  // pass for an answer.
  int returnCode = -100;
};

TEST_F(SheetTest, FeedbackSheetTypedValueReachesBothDestinations) {
  int value = 100, second = -1;
  // The wxID_CANCEL returned here is not the user's answer, since the sheet is still open and is
  // found by the next line. The answer arrives later in the closing event.
  EXPECT_EQ(FeedbackTimeLimitModalSheetBox(frame, value, "Time limit", 4001, &second), wxID_CANCEL);
  auto* sheet = FindChild<FeedbackTimeLimitModalSheet>(frame);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetTitle(), "Enter Time limit");
  auto* entry = wxDynamicCast(sheet->FindWindow(10022), wxTextCtrl);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetValue(), "100");
  EXPECT_EQ(wxDynamicCast(sheet->FindWindow(10026), wxStaticText)->GetLabel(), "Time limit:");
  OVTest::SaveScreenshot(sheet, "sheet_feedback_time_limit");

  // Empties the field first, so that the typed digits are not mixed with the initial 100.
  // ChangeValue sends no text event.
  entry->ChangeValue("");
  TypeInto(entry, "250x", true);  // the letter is refused as typed
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(returnCode, wxID_OK);
  EXPECT_EQ(value, 250);
  EXPECT_EQ(second, 250);
  // With its sheet closed, the frame can take a new one.
  EXPECT_TRUE(Tavrel::WindowHasVacancyForNewModalSheet(frame));
}

TEST_F(SheetTest, FeedbackSheetCancelStoresNothing) {
  int value = 7, second = 8;
  FeedbackTimeLimitModalSheetBox(frame, value, "Limit", 4002, &second);
  auto* sheet = FindChild<FeedbackTimeLimitModalSheet>(frame);
  ASSERT_NE(sheet, nullptr);
  // The field holds 999 when Cancel is pressed, so the unchanged 7 and 8 show that the entry was
  // dropped, not that it was never altered.
  wxDynamicCast(sheet->FindWindow(10022), wxTextCtrl)->ChangeValue("999");
  Press(sheet, wxID_CANCEL);
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(returnCode, wxID_CANCEL);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(second, 8);
}

// Parsing stops at the first character that is not a digit and gives 0 when there are no digits.
// Larger numbers keep their low 32 bits, read as signed: 4294967296 is 2^32 and gives 0,
// 2147483648 is 2^31 and gives the smallest int, and 99999999999 minus 23 times 2^32 leaves
// 1215752191. The smallest int is written as a subtraction because 2147483648 itself does not fit
// an int.
TEST(ReactionTimeEntry, ParsesLikeABase10Integer) {
  const std::pair<const char*, int> cases[] = {
      {"250", 250},
      {"-", 0},
      {"", 0},
      {"-40", -40},
      {"+12", 12},
      {"12abc", 12},
      {"abc", 0},
      {"4294967296", 0},
      {"2147483648", -2147483647 - 1},
      {"99999999999", 1215752191},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseReactionTimeEntry(c.first), c.second) << c.first;
}

TEST_F(SheetTest, NoteSheetWritesBackAndCallsBackOnlyOnOk) {
  wxString note = "First note";
  int callbacks = 0;
  NoteModalSheetBox(frame, &note, [&callbacks] { ++callbacks; });
  auto* sheet = FindChild<NoteModalSheet>(frame);
  ASSERT_NE(sheet, nullptr);
  auto* box = wxDynamicCast(sheet->FindWindow(10185), wxTextCtrl);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsMultiLine());
  EXPECT_EQ(box->GetValue(), "First note");
  EXPECT_EQ(wxDynamicCast(sheet->FindWindow(10184), wxStaticText)->GetLabel(), "Note:");
  OVTest::SaveScreenshot(sheet, "sheet_note");
  // OK with the text unchanged still writes back and runs the callback.
  note = "changed meanwhile";
  // The string was altered after the sheet had copied it into the box, so finding "First note"
  // again proves that OK wrote the box back.
  Press(sheet, wxID_OK);
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(returnCode, wxID_OK);
  EXPECT_EQ(note, "First note");
  EXPECT_EQ(callbacks, 1);

  // Cancel after typing leaves the string and skips the callback.
  closedEvents = 0;
  NoteModalSheetBox(frame, &note, [&callbacks] { ++callbacks; });
  NoteModalSheet* second = nullptr;
  // The first sheet may still be a hidden child of the frame, so FindChild could return that one;
  // the shown sheet is the new one.
  for (wxWindow* w : frame->GetChildren())
    if (auto* s = wxDynamicCast(w, NoteModalSheet); s && s->IsShown()) second = s;
  ASSERT_NE(second, nullptr);
  TypeInto(second->FindWindow(10185), " more", false);
  Press(second, wxID_CANCEL);
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(returnCode, wxID_CANCEL);
  EXPECT_EQ(note, "First note");
  EXPECT_EQ(callbacks, 1);
}

TEST_F(SheetTest, NoteSheetSingleLineWithOwnLabel) {
  wxString note = "x";
  // Passes no callback, so the OK below must also work without one.
  NoteModalSheetBox(frame, &note, nullptr, "Name:", true);
  auto* sheet = FindChild<NoteModalSheet>(frame);
  ASSERT_NE(sheet, nullptr);
  auto* box = wxDynamicCast(sheet->FindWindow(10185), wxTextCtrl);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->IsMultiLine());
  EXPECT_EQ(box->GetValue(), "x");
  EXPECT_EQ(wxDynamicCast(sheet->FindWindow(10184), wxStaticText)->GetLabel(), "Name:");
  OVTest::SaveScreenshot(sheet, "sheet_note_single_line");
  Press(sheet, wxID_OK);
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(note, "x");
}

TEST_F(SheetTest, HyperlinkSheetShowsAmpersandAndCloseBoxCancels) {
  // An ampersand in a wx label normally marks a shortcut letter and is not displayed. GetLabelText
  // returns the text as displayed, so these checks fail if the ampersands in the message or in
  // "R&D" are not escaped.
  ModalSheetWHyperlinkBox(frame, "Keys & buttons conflict.", "Read about R&D", "https://example.org/help", 4003,
                          wxART_WARNING);
  auto* sheet = FindChild<ModalSheetWHyperlink>(frame);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetTitle(), "Orvane");  // as every other box of the editor
  EXPECT_EQ(wxDynamicCast(sheet->FindWindow(10026), wxStaticText)->GetLabelText(), "Keys & buttons conflict.");
  auto* link = wxDynamicCast(sheet->FindWindow(10023), wxHyperlinkCtrl);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetURL(), "https://example.org/help");
  EXPECT_EQ(link->GetLabelText(), "Read about R&D");
  OVTest::SaveScreenshot(sheet, "sheet_hyperlink");
  sheet->Close();
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(returnCode, wxID_CANCEL);

  closedEvents = 0;
  // The closed sheet is still alive and can be shown again, this time to be ended by its button
  // with another return code.
  sheet->ShowWindowModal();
  Press(sheet, wxID_OK);
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(returnCode, wxID_OK);
}

// Its first focus is OK, not the link: Return closes it instead of opening a web browser, and
// Escape closes it too.
TEST_F(SheetTest, HyperlinkSheetTakesReturnAndEscapeOnItsButton) {
  for (int key : {WXK_RETURN, WXK_ESCAPE}) {
    SCOPED_TRACE(key);
    closedEvents = 0;
    ModalSheetWHyperlinkBox(frame, "This input device may conflict.", "Click for additional information.",
                            "https://example.org/help", 4005, wxART_WARNING);
    ModalSheetWHyperlink* sheet = nullptr;
    for (wxWindow* w : frame->GetChildren())
      if (auto* s = wxDynamicCast(w, ModalSheetWHyperlink); s && s->IsShown()) sheet = s;
    ASSERT_NE(sheet, nullptr);
    // Focus arrives only after the window manager activates the sheet. A key sent earlier would go
    // to another window, so the test waits until the focus is somewhere inside the sheet and then
    // checks that it is on OK.
    ASSERT_TRUE(OVTest::PumpUntil([&] {
      wxWindow* focus = wxWindow::FindFocus();
      return focus && wxGetTopLevelParent(focus) == sheet;
    })) << "the sheet has no keyboard focus";
    EXPECT_EQ(wxWindow::FindFocus(), sheet->FindWindow(wxID_OK));
    wxUIActionSimulator().Char(key);
    ASSERT_TRUE(WaitClosed());
    // Removes the sheet before the next key is tried on a fresh one.
    sheet->Destroy();
    OVTest::PumpFor(20);
  }
}

// A sheet on a dialog that runs modally must still get the user's input.
TEST_F(SheetTest, SheetOnModalDialogReceivesClicks) {
  auto* dialog = new wxDialog(frame, wxID_ANY, "Modal", wxPoint(80, 80), wxSize(600, 400));
  wxString note = "from modal";
  // Both flags start at the value that fails the checks below, so a step that never ran is
  // noticed.
  bool sheetClosed = false, vacancyWhileOpen = true;
  // Bound to the dialog, not the frame, as the sheet's parent is the dialog here. Ending the modal
  // loop from this handler is what lets ShowModal below return.
  dialog->Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, [&](wxWindowModalDialogEvent& e) {
    sheetClosed = true;
    returnCode = e.GetReturnCode();
    dialog->EndModal(wxID_OK);
  });
  // ShowModal blocks, so the steps are queued beforehand and run inside its event loop.
  dialog->CallAfter([&] {
    NoteModalSheetBox(dialog, &note, 4004);
    vacancyWhileOpen = Tavrel::WindowHasVacancyForNewModalSheet(dialog);
    auto* sheet = FindChild<NoteModalSheet>(dialog);
    OVTest::PumpFor(100);
    wxDynamicCast(sheet->FindWindow(10185), wxTextCtrl)->ChangeValue("typed in sheet");
    Press(sheet, wxID_OK);
  });
  EXPECT_EQ(dialog->ShowModal(), wxID_OK);
  EXPECT_TRUE(sheetClosed);
  EXPECT_FALSE(vacancyWhileOpen);
  EXPECT_EQ(returnCode, wxID_OK);
  EXPECT_EQ(note, "typed in sheet");
  dialog->Destroy();
}

TEST_F(SheetTest, TemporaryHidingKeepsModalLoopRunning) {
  auto* dialog = new wxDialog(frame, wxID_ANY, "Editor", wxPoint(80, 80), wxSize(400, 300));
  bool hiddenWhileScoped = false, modalWhileHidden = false, visibleAfter = false;
  // Queued so that it runs while ShowModal is looping; its last step ends that loop.
  dialog->CallAfter([&] {
    {
      // In wxGTK, hiding a modal dialog with Show(false) ends its modal loop. Here the native
      // widget must be invisible while IsModal stays true, and the end of the scope must bring the
      // dialog back.
      Tavrel::RAII_TemporaryHidingForOpenModalDialog hide(dialog);
      OVTest::PumpFor(100);
      hiddenWhileScoped = !gtk_widget_get_visible(dialog->GetHandle());
      modalWhileHidden = dialog->IsModal();
    }
    OVTest::PumpFor(50);
    visibleAfter = gtk_widget_get_visible(dialog->GetHandle());
    dialog->EndModal(wxID_CANCEL);
  });
  EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(hiddenWhileScoped);
  EXPECT_TRUE(modalWhileHidden);
  EXPECT_TRUE(visibleAfter);
  dialog->Destroy();
}

TEST_F(SheetTest, CentringOnParentKeepsSize) {
  auto* child = new wxFrame(frame, wxID_ANY, "child", wxPoint(0, 0), wxSize(200, 100));
  Tavrel::ExecuteMacOnlyCodeToCenterOnParent(child, frame);
  const wxRect p = frame->GetScreenRect();
  EXPECT_EQ(child->GetSize(), wxSize(200, 100));
  // Half of the spare room goes on each side. For a 760 by 520 frame at (40, 40), the 200 by 100
  // child belongs at 40 + 560 / 2 = 320 and 40 + 420 / 2 = 250.
  EXPECT_EQ(child->GetPosition(), wxPoint(p.x + (p.width - 200) / 2, p.y + (p.height - 100) / 2));
  child->Destroy();
}

// A window shown with its sheet before the window manager placed it: the toolkit still takes it
// to be where it asked, and the sheet must end up over the window where it was put.
TEST_F(SheetTest, ASheetStaysOverItsWindowWhenTheWindowIsPlacedElsewhere) {
  auto* dialog = new wxDialog(frame, wxID_ANY, "Question", wxDefaultPosition, wxSize(300, 160));
  Tavrel::ShowNonBlockingSheet(dialog);
  OVTest::PumpFor(50);
  // Reads both rectangles anew on each call, so it can be polled while the windows move. Two
  // pixels of difference are allowed in each direction.
  const auto centred = [&] {
    const wxRect p = frame->GetScreenRect();
    const wxRect d = dialog->GetScreenRect();
    const wxPoint offset = d.GetPosition() - wxPoint(p.x + (p.width - d.width) / 2, p.y + (p.height - d.height) / 2);
    return std::abs(offset.x) <= 2 && std::abs(offset.y) <= 2;
  };
  EXPECT_TRUE(centred());
  // Moved behind the toolkit's back, as a window manager places a window.
  gtk_window_move(GTK_WINDOW(frame->GetHandle()), 520, 330);
  // Waits until the frame reports its new place. Before that, the sheet would still count as
  // centred over the old one and the next check would prove nothing.
  EXPECT_TRUE(OVTest::PumpUntil([&] { return frame->GetScreenRect().GetPosition() != wxPoint(40, 40); }));
  EXPECT_TRUE(OVTest::PumpUntil(centred)) << "sheet at " << dialog->GetScreenRect().x << "," << dialog->GetScreenRect().y
                                         << ", window at " << frame->GetScreenRect().x << "," << frame->GetScreenRect().y;
  // Closing through this function must also send the frame its closing event, which the next line
  // waits for.
  Tavrel::EndSheetOrModal(dialog, wxID_CANCEL);
  EXPECT_TRUE(WaitClosed());
  dialog->Destroy();
}

TEST_F(SheetTest, WindowMenuAddedOnceAtIndexFour) {
  auto* bar = new wxMenuBar;
  for (const char* title : {"File", "Edit", "Experiment", "View", "Help"}) bar->Append(new wxMenu, title);
  frame->SetMenuBar(bar);
  wxTheApp->SetTopWindow(frame);
  // Called twice on purpose: five menus become six, not seven. The new one takes index 4 and
  // pushes Help to 5.
  Tavrel::ExecuteMacOnlyCodeToEnableWindowsMenu();
  Tavrel::ExecuteMacOnlyCodeToEnableWindowsMenu();
  ASSERT_EQ(bar->GetMenuCount(), 6u);
  EXPECT_EQ(bar->GetMenuLabelText(4), "Window");
  EXPECT_EQ(bar->GetMenuLabel(4), "&Window") << "reached with Alt+W";
  EXPECT_EQ(bar->GetMenuLabelText(5), "Help");
  wxMenu* menu = bar->GetMenu(4);
  wxMenuItem* minimize = menu->FindItem(wxID_ICONIZE_FRAME);
  ASSERT_NE(minimize, nullptr);
  EXPECT_EQ(minimize->GetItemLabelText(), "Minimize");
  ASSERT_NE(minimize->GetAccel(), nullptr);
  EXPECT_EQ(minimize->GetAccel()->GetKeyCode(), 'M');
  EXPECT_NE(menu->FindItem(wxID_MAXIMIZE_FRAME), nullptr);
  // Opening the menu lists the open windows.
  wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
  // Sends the menu-open event by hand, so the list of windows can be checked without a popup. The
  // frame's title, "Document", must then be among the items.
  frame->GetEventHandler()->ProcessEvent(open);
  EXPECT_NE(menu->FindItem("Document"), wxNOT_FOUND);
  // The frame is destroyed in TearDown, so the application must not keep it as its top window.
  wxTheApp->SetTopWindow(nullptr);
}

}  // namespace
