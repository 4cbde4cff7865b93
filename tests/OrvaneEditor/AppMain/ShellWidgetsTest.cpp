// The main menu bar, the document toolbar, the splash screen and the About box, as real windows.
#include "AboutOrvanePopup.h"
#include "DummyWindowForMainMenuBarCode.h"
#include "OVSplashScreen.h"
#include "OVToolBar.h"
#include "ShellTestSupport.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>

#include <memory>

// Compares four pieces of the shell with values written out in the tests. Dump flattens the menu
// bar to text, recursing into submenus and taking the type column from Kind, so one string
// comparison covers order, labels, ids, types and help. The toolbar is checked position by
// position against a table, and the splash screen pixel by pixel against a fresh copy of its
// picture. Each test builds its own objects and shares none with the others. The saved pictures
// are for people to look at; no assertion reads them.
WX_TEST_ENVIRONMENT_GUI();

namespace {
// The order of the tests matters: a submenu entry is not checkable, so without the earlier
// question it would come out as "normal".
wxString Kind(const wxMenuItem* item) {
  if (item->IsSeparator()) return "separator";
  if (item->IsSubMenu()) return "submenu";
  return item->IsCheckable() ? "check" : "normal";
}

// Appends one line per item, depth first: a submenu's own line comes before those of its children.
// The caller's path is used as given, so top-level names keep their "&", while nested names go
// through GetItemLabelText, which drops mnemonics and accelerators. That is why the children of
// "&Select" in "&Edit" appear under "&Edit > Select".
void Dump(const wxMenu* menu, const wxString& path, wxString& out) {
  for (const wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) {
      out << path << " | ---\n";
      continue;
    }
    // wx fills in its own help for stock ids whose help is empty; that counts as empty.
    wxString help = item->GetHelp();
    // Help set by the program survives only where it differs from the stock text, as with "Opens a
    // new window" on 5002. A help text equal to the stock one is also dumped as empty.
    if (help == wxGetStockHelpString(item->GetId())) help.clear();
    out << path << " | " << item->GetItemLabel() << " | " << item->GetId() << " | " << Kind(item) << " | " << help
        << "\n";
    if (item->IsSubMenu()) Dump(item->GetSubMenu(), path + " > " + item->GetItemLabelText(), out);
  }
}
}  // namespace

TEST(MainMenuBar, DumpEqualsTheCommandTable) {
  // The bar is never attached to a frame, so no window owns it and the test has to delete it.
  std::unique_ptr<wxMenuBar> bar(DummyWindowForMainMenuBarCode::CreateMenuBar());
  wxString dump;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) Dump(bar->GetMenu(i), bar->GetMenuLabel(i), dump);

  const char* expected =
      "&File | &New | 5002 | normal | Opens a new window\n"
      "&File | &Open\tCtrl-O | 5000 | normal | \n"
      "&File | &Close\tCtrl-W | 5001 | normal | \n"
      "&File | &Save\tCtrl-S | 5003 | normal | \n"
      "&File | Save &As... | 5004 | normal | \n"
      "&File | ---\n"
      "&File | Create an Experiment Pac&kage...\tCtrl-K | 12907 | normal | \n"
      "&File | ---\n"
      "&File | E&xit | 5006 | normal | \n"
      "&Edit | &Undo\tCtrl-Z | 5007 | normal | \n"
      "&Edit | ---\n"
      "&Edit | Cu&t\tCtrl-X | 5031 | normal | \n"
      "&Edit | &Copy\tCtrl-C | 5032 | normal | \n"
      "&Edit | &Paste\tCtrl-V | 5033 | normal | \n"
      "&Edit | Delete | 5034 | normal | \n"
      "&Edit | ---\n"
      "&Edit | One &New Block...\tCtrl-N | 12927 | normal | \n"
      "&Edit | Many New Blocks... | 12928 | normal | \n"
      "&Edit | &Edit Block...\tCtrl-E | 12930 | normal | \n"
      "&Edit | &Select | 12931 | submenu | \n"
      "&Edit > Select | &All\tCtrl-A | 12932 | normal | \n"
      "&Edit > Select | &None | 12933 | normal | \n"
      "E&xperiment | &Tag Sets... | 12934 | normal | \n"
      "E&xperiment | Participant &Input... | 12935 | normal | \n"
      "E&xperiment | Participant &Groups... | 12936 | normal | \n"
      "E&xperiment | &Parameters... | 12937 | normal | \n"
      "E&xperiment | Trial Le&vels... | 12938 | normal | \n"
      "E&xperiment | ---\n"
      "E&xperiment | &Stimulus Lists... | 12939 | normal | \n"
      "E&xperiment | &Expand Events That Use Lists... | 12940 | normal | \n"
      "E&xperiment | ---\n"
      "E&xperiment | &Options... | 12941 | normal | \n"
      "E&xperiment | &About This Experiment... | 12942 | normal | \n"
      "E&xperiment | &Lock | 12943 | check | Lock experiment to prevent accidental editing\n"
      "E&xperiment | ---\n"
      "E&xperiment | &Run...\tCtrl-R | 12944 | normal | \n"
      "&Help | &Download Orvane Manual...\tF1 | 5015 | normal | \n"
      "&Help | Send Us &Feedback... | 12947 | normal | \n"
      "&Help | ---\n"
      "&Help | Experiments on the Web | 12948 | normal | \n"
      "&Help | ---\n"
      "&Help | &About Orvane 5... | 5014 | normal | \n";
  EXPECT_EQ(std::string(dump.utf8_str()), expected);
}

TEST(DocumentToolbar, ElevenToolsAndFourSeparatorsInOrder) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "toolbar", wxDefaultPosition, wxSize(640, 120));
  wxToolBar* toolbar = frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
  OVToolBar::CreateToolbarItems(toolbar);

  // An id of -1 marks a separator; its text columns are then not compared.
  struct Tool {
    int id;
    const char* label;
    const char* shortHelp;
    const char* longHelp;
  };
  const Tool expected[] = {
      {5000, "Open", "Open Experiment", "Open Experiment"},
      {5003, "Save", "Save Experiment", "Save Experiment"},
      {-1, "", "", ""},
      {5031, "Cut", "Cut", "Cut the selection and put it on the clipboard"},
      {5032, "Copy", "Copy", "Copy the selection and put it on the clipboard"},
      {5033, "Paste", "Paste", "Insert Clipboard contents"},
      {-1, "", "", ""},
      {10117, "New Item", "New Item", "New Item"},
      {10118, "Edit Item", "Edit Item", "Edit selected item"},
      {10119, "Delete Item", "Delete Item", "Delete selected item(s)"},
      {-1, "", "", ""},
      {10144, "Move Down", "Move Down", "Move selected item(s) down"},
      {10145, "Move Up", "Move Up", "Move selected item(s) up"},
      {-1, "", "", ""},
      {10146, "Run", "Run", "Run experiment"},
  };
  // Fatal on a mismatch, because the loop uses the table's 15 rows as positions in the toolbar.
  ASSERT_EQ(toolbar->GetToolsCount(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const wxToolBarToolBase* tool = toolbar->GetToolByPos(int(i));
    SCOPED_TRACE(i);
    if (expected[i].id == -1) {
      EXPECT_TRUE(tool->IsSeparator());
      continue;
    }
    EXPECT_EQ(tool->GetId(), expected[i].id);
    EXPECT_EQ(tool->GetLabel(), expected[i].label);
    EXPECT_EQ(tool->GetShortHelp(), expected[i].shortHelp);
    EXPECT_EQ(tool->GetLongHelp(), expected[i].longHelp);
    EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
    EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(32, 32));
    EXPECT_EQ(tool->GetDisabledBitmap().GetSize(), wxSize(32, 32));
  }
  // The checks above need no visible window. The screenshot does: it takes its size from the GTK
  // allocation, which is settled by showing the frame and letting events run.
  frame->Show();
  ovtest::ProcessPendingEvents();
  ovtest::SaveScreenshot(frame, "toolbar");
  // Destroy also takes the toolbar, a child of the frame; a top-level window is deleted later by
  // the event loop, not at this call.
  frame->Destroy();
}

TEST(SplashScreen, TextsReplaceEachOtherInTheBottomStrip) {
  Orvane::RAII_SplashScreenHelper owner(true, "Loading preferences...");
  Orvane::OVSplashScreen* splash = owner.GetSplashWindow();
  ASSERT_NE(splash, nullptr);
  // The cast gives the address of the interface part of the splash object, the form in which the
  // helper hands it out.
  ASSERT_EQ(owner.GetDisplayPtr(), static_cast<Orvane::IPlugInLoadProgressDisplay*>(splash));
  // A separately loaded picture without text serves as the reference for the comparisons below.
  const wxBitmap clean = Orvane::LoadSplashPicture();
  const wxSize size = clean.GetSize();
  ovtest::ProcessPendingEvents();
  ovtest::SaveImage(splash->GetSplashWindow()->GetBitmap().ConvertToImage(), "splash");

  // The strip above the bottom 35 pixels is never touched.
  const wxImage first = splash->GetSplashWindow()->GetBitmap().ConvertToImage();
  const wxImage original = clean.ConvertToImage();
  // SameRegion includes the last row and column of the rectangle, so this covers rows 0 to height
  // - 36 and the next check begins at row height - 35.
  EXPECT_TRUE(ovtest::SameRegion(first, original, wxRect(0, 0, size.x, size.y - 35)));
  // At least one pixel must differ, which shows that the text given to the constructor was drawn
  // into the bitmap.
  EXPECT_FALSE(ovtest::SameRegion(first, original, wxRect(0, size.y - 35, size.x, 35)));

  // A long text then a short one: nothing of the long one remains right of the short one.
  splash->ShowText(wxString('W', 60));
  // Sixty W's reach far beyond x = 60, while "ab" is expected to end before it. The area from x =
  // 60 on can therefore match the clean picture only if ShowText restores the background before
  // drawing.
  splash->ShowText("ab");
  const wxImage now = splash->GetSplashWindow()->GetBitmap().ConvertToImage();
  EXPECT_TRUE(ovtest::SameRegion(now, original, wxRect(60, size.y - 35, size.x - 60, 35)));

  // Clicks and keys do not close it.
  wxMouseEvent click(wxEVT_LEFT_DOWN);
  wxKeyEvent key(wxEVT_KEY_DOWN);
  // FilterEvent is called directly, so no real input is needed. The result -1 lets an event go on
  // to its normal handling; whether the splash stayed open is told by IsShown below.
  EXPECT_EQ(splash->FilterEvent(click), -1);
  EXPECT_EQ(splash->FilterEvent(key), -1);
  EXPECT_TRUE(splash->IsShown());
}

// With false as its first argument the helper still constructs, but both accessors give null, so
// their users must accept null.
TEST(SplashScreen, NoSplashMeansNoWindowAndNoDisplay) {
  Orvane::RAII_SplashScreenHelper owner(false, "Loading preferences...");
  EXPECT_EQ(owner.GetDisplayPtr(), nullptr);
  EXPECT_EQ(owner.GetHidableWindowPtr(), nullptr);
}

TEST(AboutBox, ShowsVersionAndNotice) {
  AboutOrvanePopup about(nullptr, 10008, "About Orvane", wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  ASSERT_NE(about.m_versionLabel, nullptr);
  EXPECT_EQ(about.m_versionLabel->GetId(), 10000);
  EXPECT_EQ(about.m_updateLabel->GetId(), 10001);
  EXPECT_EQ(about.m_updateLabel->GetLabel(), "");
  // The constructor leaves a placeholder here; the test fills in the version and the notice itself
  // further down.
  EXPECT_EQ(about.m_versionLabel->GetLabel(), "(looking up detailed version...)");
  EXPECT_TRUE(about.FindWindow(wxID_OK));
  EXPECT_EQ(about.GetBackgroundColour(), wxColour(255, 255, 255));

  about.m_versionLabel->SetLabel("[Min OS: Lion].  " + Orvane::VersionTextForAboutBox());
  about.m_noticeLabel->SetLabel(Orvane::LegalNoticeForAboutBox());
  const wxString version = about.m_versionLabel->GetLabel();
  EXPECT_TRUE(version.StartsWith("[Min OS: Lion].  Version 5.0.5\n")) << version;
  // The prefix checked above already ends in a newline, so a count of one means exactly two lines,
  // the first ending right after "5.0.5".
  EXPECT_EQ(version.Freq('\n'), 1);
  EXPECT_EQ(about.m_noticeLabel->GetLabel().Freq('\n'), 1);

  // Fit comes after the labels are set, since their text decides the size, and before Centre,
  // which positions the box by that size.
  about.Fit();
  about.Centre(wxBOTH);
  about.Show();
  about.Raise();
  // Sixty rounds of 5 ms give the box at least 300 ms to appear and be laid out, against 100 ms by
  // default.
  ovtest::ProcessPendingEvents(60);
  about.Update();
  ovtest::SaveScreenshot(&about, "about_box");
  // Hidden rather than destroyed: the box lives on the stack and its destructor runs at the end of
  // the test.
  about.Hide();
}
