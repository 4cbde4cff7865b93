/*
 * Exercises the editor's own controls inside a real frame: size-sharing drop-downs and labels, the
 * delayed progress dialog, the book with a hidden chooser, two drop-down menu controls, the
 * inactivity watcher and the list box that restores its selection. Where a control stands in for a
 * toolkit one, its answers are compared with a plain wx control built the same way. Some tests
 * send events straight to a control, while others move the mouse and type. Menus block while open,
 * so one helper queues the keystrokes that pick an item.
 */
#include "AugmentedListBox.h"
#include "ChoiceDropdownExtendedMenu.h"
#include "DropdownButton.h"
#include "GuiTestSupport.h"
#include "ProgressDlgWrapper.h"
#include "SizeSharingChoice.h"
#include "SizeSharingLabel.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "TavrelImagesArtworkEtc.h"
#include "WindowSurveillorThatWaitsForInactivity.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <functional>
#include <thread>

namespace {

// Gives each test a shown frame with one panel. Controls made on the panel are deleted with the
// frame, so tests do not free them; objects on a test's stack are gone before TearDown runs.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "Widgets", wxPoint(30, 30), wxSize(700, 500));
    panel = new wxPanel(frame);
    frame->Show();
    OVTest::PumpFor(40);
  }
  void TearDown() override {
    frame->Destroy();
    OVTest::PumpFor(20);
  }
  wxFrame* frame = nullptr;
  wxPanel* panel = nullptr;
};

// The GTK widget that has the keyboard focus inside the window's top-level window.
bool HasGtkFocus(wxWindow* w) {
  // Asks GTK which widget holds the focus inside this top-level window. That answer holds even
  // when the window is not the active one, so the tests do not depend on the window manager.
  GtkWidget* top = wxGetTopLevelParent(w)->GetHandle();
  return gtk_window_get_focus(GTK_WINDOW(top)) == w->GetHandle();
}

// ---- drop-downs that share their measured size ----

// Each shares the size the toolkit gives a drop-down of the same texts: when made and after its
// texts change, also when another of the same texts was measured; a font of its own is measured.
TEST_F(WidgetTest, SizeSharingChoiceAnswersAsTheToolkitDropDown) {
  const wxArrayString shortTexts = wxSplit("=,>,<", ',');
  const wxString longText = "is greater than or equal to the stored value";
  // The reference answer: a plain wxChoice with the same texts, measured and destroyed again.
  // wxNullFont leaves it the default font.
  const auto plain = [&](const wxArrayString& texts, const wxFont& font) {
    auto* choice = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, texts);
    if (font.IsOk()) choice->SetFont(font);
    const wxSize size = choice->GetBestSize();
    choice->Destroy();
    return size;
  };
  const wxFont big = wxNORMAL_FONT->Scaled(1.8f);
  // The second round asks for the same sizes when the first has already measured them, so a
  // remembered size must be as right as a fresh one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto* shared = new Tavrel::SizeSharingChoice(panel, wxID_ANY, shortTexts, "shared");
    EXPECT_EQ(shared->GetBestSize(), plain(shortTexts, wxNullFont));
    EXPECT_EQ(shared->GetSize(), shared->GetBestSize());
    // Adding a text must drop the size known for the three short ones; the long text has to make
    // the best size wider.
    shared->Append(longText);
    wxArrayString longer = shortTexts;
    longer.Add(longText);
    EXPECT_EQ(shared->GetBestSize(), plain(longer, wxNullFont));
    EXPECT_GT(shared->GetBestSize().x, plain(shortTexts, wxNullFont).x);
    // A font of its own is measured for this drop-down, not taken from those of the same texts.
    const wxSize normal = shared->GetBestSize();
    shared->SetFont(big);
    EXPECT_GT(shared->GetBestSize().x, normal.x);
    shared->Destroy();
  }
}

// A label answers as the toolkit's label made the same way (text given when made or set after a
// font), whichever label of the same text was measured before; twice, so the second round answers
// from what the first measured.
TEST_F(WidgetTest, SizeSharingLabelAnswersAsTheToolkitLabel) {
  // One label to compare: its text, an optional font (wxNullFont for the default) and its style.
  struct Case {
    const char* text;
    wxFont font;
    long style;
  };
  // Its best size, and its size where it sizes itself.
  const auto measure = [&](auto* label, const Case& c, bool textAfterFont) {
    label->Create(panel, wxID_ANY, textAfterFont ? "" : c.text, wxDefaultPosition, wxDefaultSize, c.style);
    if (c.font.IsOk()) label->SetFont(c.font);
    if (textAfterFont) label->SetLabel(c.text);
    const std::pair<wxSize, wxSize> sizes{label->GetBestSize(), label->GetSize()};
    label->Destroy();
    return sizes;
  };
  // The last case repeats "trials" under wxST_NO_AUTORESIZE, which stops a label from resizing
  // itself to a new text. Its actual size can then differ from its best size, so both are
  // compared.
  const Case cases[] = {{"trials", wxNullFont, 0},
                        {"milliseconds after this trial has started", wxNullFont, 0},
                        {"No rules have\nbeen created yet.", wxNullFont, 0},
                        {"trials", wxNullFont, wxALIGN_RIGHT | wxST_NO_AUTORESIZE}};
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases)
      for (bool textAfterFont : {false, true}) {
        SCOPED_TRACE(wxString::Format("%d %s %ld %d", round, c.text, c.style, int(textAfterFont)).utf8_string());
        EXPECT_EQ(measure(new Tavrel::SizeSharingLabel, c, textAfterFont), measure(new wxStaticText, c, textAfterFont));
      }
  // A font of its own is measured for this label, not taken from the plain label of the same text.
  const wxSize plain = measure(new Tavrel::SizeSharingLabel, cases[0], true).first;
  // Same text as cases[0], so a size shared by text alone would come out equal and fail.
  for (const wxFont& font : {wxNORMAL_FONT->Scaled(1.8f), wxNORMAL_FONT->Bold()})
    EXPECT_GT(measure(new Tavrel::SizeSharingLabel, Case{"trials", font, 0}, true).first.x, plain.x);
}

// ---- delayed progress dialog ----

TEST_F(WidgetTest, ProgressShowsNothingBeforeItsDelay) {
  Tavrel::ProgressDlgWrapper progress(wxPD_CAN_ABORT | wxPD_APP_MODAL, 400, frame, "Adding files", 10);
  // Five updates with pauses of 30 ms take about 150 ms, well inside the 400 ms delay, so no
  // dialog may exist yet.
  for (int i = 0; i < 5; ++i) {
    progress.UpdateCurrentItem(i);
    wxMilliSleep(30);
  }
  EXPECT_EQ(progress.GetDialog(), nullptr);
  EXPECT_FALSE(progress.TheUserCanceled());
  wxMilliSleep(300);
  // At least 450 ms have passed by now, so this update creates the dialog. It must show item 4,
  // the last one reported while there was no dialog.
  progress.UpdateTheText("now");
  ASSERT_NE(progress.GetDialog(), nullptr);
  EXPECT_TRUE(progress.GetDialog()->IsShown());
  EXPECT_EQ(progress.GetDialog()->GetValue(), 4);
}

TEST_F(WidgetTest, ProgressNeverReachesItsMaximumAndRangeFollows) {
  Tavrel::ProgressDlgWrapper progress(wxPD_APP_MODAL, 0, frame, "Counting", 10);
  // With a delay of 0 the first update already shows the dialog. Item 10 of 10 is displayed as 9,
  // because wxProgressDialog treats reaching its maximum as being finished.
  progress.UpdateItemAndText(10, "Counting duplicates...");
  ASSERT_NE(progress.GetDialog(), nullptr);
  EXPECT_EQ(progress.GetDialog()->GetValue(), 9);
  EXPECT_TRUE(progress.GetDialog()->IsShown());
  OVTest::SaveScreenshot(progress.GetDialog(), "progress_dialog");
  progress.AddThisMuchMoreToMaxRange(10);
  EXPECT_EQ(progress.GetDialog()->GetRange(), 20);
  progress.AddThisMuchMoreToCurrItemStatus(5);
  // 15 is 10 + 5: the wrapper adds to the item it was told, not to the 9 it displayed, which would
  // give 14. The raised range of 20 leaves room for it.
  EXPECT_EQ(progress.GetDialog()->GetValue(), 15);

  progress.HideAndDestroy();
  EXPECT_EQ(progress.GetDialog(), nullptr);
  // After HideAndDestroy, updates are accepted but bring no dialog back, and the wrapper answers
  // as if the user had cancelled, so a loop that polls it ends.
  progress.UpdateCurrentItem(1);
  EXPECT_EQ(progress.GetDialog(), nullptr);
  EXPECT_TRUE(progress.TheUserCanceled());
}

TEST_F(WidgetTest, ProgressWithZeroMaximumHasRangeOne) {
  // A maximum of 0 becomes a range of 1, which leaves the value 0 below the maximum.
  Tavrel::ProgressDlgWrapper progress(wxPD_APP_MODAL, 0, frame, "Probing", 0);
  progress.UpdateCurrentItem(0);
  ASSERT_NE(progress.GetDialog(), nullptr);
  EXPECT_EQ(progress.GetDialog()->GetRange(), 1);
  EXPECT_EQ(progress.GetDialog()->GetValue(), 0);
}

TEST_F(WidgetTest, ProgressCancelButtonIsReported) {
  Tavrel::ProgressDlgWrapper progress(wxPD_CAN_ABORT | wxPD_APP_MODAL, 0, frame, "Adding files", 100);
  progress.UpdateCurrentItem(3);
  ASSERT_NE(progress.GetDialog(), nullptr);
  wxWindow* cancel = progress.GetDialog()->FindWindow(wxID_CANCEL);
  ASSERT_NE(cancel, nullptr);
  OVTest::ClickOn(cancel);
  EXPECT_TRUE(OVTest::PumpUntil([&] { return progress.TheUserCanceled(); }));
}

// ---- page book with a hidden chooser ----

class BookTest : public WidgetTest {
 protected:
  // Builds two pages. The first holds its text control two panels deep, next to a label that
  // cannot take the focus, so the focus search has to descend and skip. The second has nothing but
  // a static text. The button outside the book is where the focus rests when a page change must
  // leave it alone.
  void SetUp() override {
    WidgetTest::SetUp();
    outside = new wxButton(panel, wxID_ANY, "outside", wxPoint(5, 5));
    book = new Tavrel::TavrelChoiceBookWithHiddenCtrl(panel, wxID_ANY, wxPoint(5, 50), wxSize(400, 300));
    auto* page0 = new wxPanel(book);
    nested = new wxPanel(page0);
    new wxStaticText(nested, wxID_ANY, "label");
    text = new wxTextCtrl(nested, wxID_ANY, "", wxPoint(0, 30));
    staticPage = new wxPanel(book);
    new wxStaticText(staticPage, wxID_ANY, "Only a message here.");
    book->AddPage(page0, "first");
    book->AddPage(staticPage, "second");
    // Skip lets the book's own handling of the event go on after it has been counted.
    book->Bind(wxEVT_CHOICEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
      ++pageEvents;
      e.Skip();
    });
    OVTest::PumpFor(40);
  }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* book = nullptr;
  wxButton* outside = nullptr;
  wxPanel* nested = nullptr;
  wxTextCtrl* text = nullptr;
  wxPanel* staticPage = nullptr;
  int pageEvents = 0;
};

// The chooser must still exist, as the book keeps its page titles and selection through it. It is
// hidden with a size of zero, and the page starts at the very top of the book.
TEST_F(BookTest, ChooserIsHiddenAndTakesNoRoom) {
  auto* chooser = wxDynamicCast(book->GetChoiceCtrl(), wxChoice);
  ASSERT_NE(dynamic_cast<Tavrel::TavrelHiddenChoiceControl*>(chooser), nullptr);
  EXPECT_FALSE(chooser->IsShown());
  EXPECT_EQ(chooser->GetMinSize(), wxSize(0, 0));
  EXPECT_EQ(chooser->GetBestSize(), wxSize(0, 0));
  EXPECT_EQ(book->GetPageText(1), "second");
  EXPECT_EQ(book->GetCurrentPage()->GetPosition().y, 0);
}

// SetSelection announces the change and ChangeSelection does not, so the count stays at 1 after
// the second call. Both move the focus into the new page.
TEST_F(BookTest, PageChangeCarriesFocusIntoThePage) {
  book->SetSelection(1);
  EXPECT_EQ(pageEvents, 1);
  EXPECT_TRUE(HasGtkFocus(staticPage)) << "a page of static texts takes the focus itself";
  book->ChangeSelection(0);
  EXPECT_EQ(pageEvents, 1);
  EXPECT_TRUE(HasGtkFocus(text)) << "the nested text control, not its panel";
}

TEST_F(BookTest, ReselectingOrSelectingWithoutFocusLogicLeavesFocus) {
  outside->SetFocus();
  book->SetSelection(0);  // already current: events, no focus move
  EXPECT_EQ(pageEvents, 1);
  EXPECT_TRUE(HasGtkFocus(outside));
  book->ChangeSelection(0);  // nothing at all
  EXPECT_EQ(pageEvents, 1);
  EXPECT_TRUE(HasGtkFocus(outside));
  // Returns the page that was selected before, 0, and sends its event like SetSelection, but
  // leaves the focus on the outside button.
  EXPECT_EQ(book->SetSelection_NoExtraFocusLogic(1), 0);
  EXPECT_EQ(pageEvents, 2);
  EXPECT_EQ(book->GetSelection(), 1);
  EXPECT_TRUE(HasGtkFocus(outside));
}

TEST_F(WidgetTest, ConcealingTheChooserOfABookBuiltElsewhereKeepsPagesWorking) {
  auto* book = new Tavrel::TavrelChoiceBookWithHiddenCtrl;
  // The qualified call runs the base class's Create, so the book starts with an ordinary visible
  // chooser, which ConcealChoiceControl then has to hide after the pages were added.
  book->wxChoicebook::Create(panel, wxID_ANY, wxDefaultPosition, wxSize(300, 200));
  book->AddPage(new wxPanel(book), "help");
  book->AddPage(new wxPanel(book), "blank");
  EXPECT_TRUE(book->GetChoiceCtrl()->IsShown());
  book->ConcealChoiceControl();
  EXPECT_FALSE(book->GetChoiceCtrl()->IsShown());
  book->SetSelection(1);
  EXPECT_EQ(book->GetSelection(), 1);
  EXPECT_EQ(book->GetPageText(0), "help");
}

// ---- drop-down button ----

// Runs open() (which pops a menu up on owner and blocks until it closes); once the menu is up,
// photographs it and picks its first item with the keyboard. A safety timer cancels a menu that
// does not react.
void PickFirstItemOfPoppedMenu(wxWindow* owner, const std::function<void()>& open, const wxString& screenshot) {
  wxMenu* shown = nullptr;
  wxTimer safety;
  // Cancels through GTK, since open() would otherwise never return from a menu that ignores the
  // keys.
  safety.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (shown) gtk_menu_shell_cancel(GTK_MENU_SHELL(shown->m_menu));
  });
  auto onOpen = [&](wxMenuEvent& e) {
    e.Skip();
    // Keeps the first menu opened and queues the keys once, even if a submenu or a later menu
    // sends the event again.
    if (shown) return;
    shown = e.GetMenu();
    // The menu is not on screen yet when this event comes. The queued call runs inside the menu's
    // own event loop, where the pump gives it time to appear before the picture and the keys.
    owner->CallAfter([&] {
      OVTest::PumpFor(250);
      const wxRect r = owner->GetScreenRect();
      OVTest::SaveScreenshot(wxRect(r.x - 20, r.y - 10, 360, 240), screenshot);
      wxUIActionSimulator sim;
      // Down highlights the first item and Return chooses it.
      sim.Char(WXK_DOWN);
      OVTest::PumpFor(60);
      sim.Char(WXK_RETURN);
    });
  };
  owner->Bind(wxEVT_MENU_OPEN, onOpen);
  safety.StartOnce(5000);
  open();
  OVTest::PumpFor(100);
  safety.Stop();
  // The handler refers to local variables of this function, so it must be removed before they go
  // out of scope.
  owner->Unbind(wxEVT_MENU_OPEN, onOpen);
  EXPECT_NE(shown, nullptr) << "the menu never opened";
}

// The inner button has id 17013 and items are numbered from 17014 in the order they are added. A
// separator takes no number, so "Second" is 17015.
TEST_F(WidgetTest, DropdownItemIdsAndEnabling) {
  auto* button =
      new DropdownButton(&Tavrel::TavrelImagesArtworkEtc::GetGearsArrowButton_Standard, panel, 555, wxPoint(20, 20));
  EXPECT_EQ(button->GetBitmapButton()->GetId(), 17013);
  EXPECT_EQ(button->AddDropdownMenuItem("First"), 17014);
  button->AddSeparator();
  EXPECT_EQ(button->AddDropdownMenuItem("Second"), 17015);
  // Indexes skip separators as well: index 1 is "Second", although the separator stands between
  // the two items.
  button->EnableItemAtIndex(1, false);
  EXPECT_FALSE(button->FindItemById(17015)->IsEnabled());
  EXPECT_TRUE(button->FindItemByIndex(0)->IsEnabled());
  button->EnableItemByName("First", false);
  EXPECT_FALSE(button->FindItemByName("First")->IsEnabled());
  EXPECT_EQ(button->FindItemByName("Nothing"), nullptr);

  button->ClearDropdownMenu();
  EXPECT_EQ(button->GetMenu()->GetMenuItemCount(), 0u);
  // Clearing the menu starts the numbering over at 17014.
  EXPECT_EQ(button->AddDropdownMenuItem("Again"), 17014);
  button->AddDropdownMenuItem("More");
  button->DisableAllMenuItems();
  EXPECT_FALSE(button->FindItemById(17014)->IsEnabled());
  EXPECT_FALSE(button->FindItemById(17015)->IsEnabled());

  const wxRect r = button->GetBitmapButton()->GetRect();
  // The menu opens 10 pixels to the right of the button's left edge and 11 below its bottom edge.
  EXPECT_EQ(button->GetMenuPosition(), wxPoint(r.x + 10, r.y + r.height + 11));
}

TEST_F(WidgetTest, DropdownPostsChosenItemAsButtonEventOfItsOwnId) {
  auto* button =
      new DropdownButton(&Tavrel::TavrelImagesArtworkEtc::GetGearsArrowButton_Standard, panel, 555, wxPoint(20, 20),
                         wxDefaultSize, 0, &Tavrel::TavrelImagesArtworkEtc::GetGearsArrowButton_Disabled,
                         &Tavrel::TavrelImagesArtworkEtc::GetGearsArrowButton_Hover);
  button->AddDropdownMenuItem("New Rule...");
  button->AddSeparator();
  button->AddDropdownMenuItem("Rename Rule...");
  std::vector<int> chosen;
  int innerClicks = 0;
  panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
    // The choice arrives as a button event with the control's own id, 555, and the item's id in
    // GetInt. The click on the inner button reaches the panel too, under 17013, so a handler has
    // to tell the two apart by id.
    if (e.GetId() == 555) chosen.push_back(e.GetInt());
    if (e.GetId() == 17013) ++innerClicks;
  });
  PickFirstItemOfPoppedMenu(
      button, [button] { OVTest::ClickOn(button->GetBitmapButton()); }, "dropdown_button_menu");
  ASSERT_TRUE(OVTest::PumpUntil([&] { return !chosen.empty(); }));
  // Gives a second, unwanted event time to arrive before the list is compared with exactly one
  // entry.
  OVTest::PumpFor(50);
  EXPECT_EQ(chosen, std::vector<int>{17014});
  EXPECT_EQ(innerClicks, 1);
}

TEST_F(WidgetTest, DropdownEnableButtonGreysOnlyTheButton) {
  auto* button =
      new DropdownButton(&Tavrel::TavrelImagesArtworkEtc::GetGearsArrowButton_Standard, panel, 556, wxPoint(20, 20),
                         wxDefaultSize, 0, &Tavrel::TavrelImagesArtworkEtc::GetGearsArrowButton_Disabled);
  button->EnableButton(false);
  // Runs the update-UI pass over the control and its children now instead of waiting for idle
  // time, so the inner button must have the right state after such a pass.
  button->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_FALSE(button->GetBitmapButton()->IsEnabled());
  button->EnableButton(true);
  button->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(button->GetBitmapButton()->IsEnabled());
  button->Enable(false);
  EXPECT_FALSE(button->IsEnabled());
}

// ---- extended drop-down menu ----

class ExtendedMenuTest : public WidgetTest {
 protected:
  // Menu A: Seven (7), separator, Eight (8), submenu "More" with Nine (9). Menu B: Seven (B) (7), Ten (10).
  ChoiceDropdownExtendedMenu* Make(boost::shared_ptr<ChoiceDropdownExtendedMenu::IdMap> idMap) {
    auto* combo = new ChoiceDropdownExtendedMenu(panel, 600, wxPoint(20, 60), wxSize(100, -1), wxArrayString());
    wxMenu a, b;
    a.Append(7, "Seven");
    a.AppendSeparator();
    a.Append(8, "Eight");
    auto* more = new wxMenu;
    more->Append(9, "Nine");
    a.AppendSubMenu(more, "More");
    b.Append(7, "Seven (B)");
    b.Append(10, "Ten");
    combo->SetExtendedMenus_MakesCopies_CallSitePleaseDeleteSourceMenus({&a, &b}, idMap);
    return combo;  // the sources go here: the control holds copies
  }
  // Sends the menu event that a pick would cause, without popping anything up.
  void Choose(ChoiceDropdownExtendedMenu* combo, int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(e);
  }
};

TEST_F(ExtendedMenuTest, CreatedWidthAndFirstLabel) {
  auto* combo = Make(nullptr);
  // The control adds 60 pixels to the requested width: 100 becomes 160 and, below, 101 becomes
  // 161.
  EXPECT_EQ(combo->GetSize().x, 160);
  EXPECT_EQ(combo->GetValue(), "Seven");
  EXPECT_EQ(combo->GetTextOfSelectedMenuItem(), "Seven");
  EXPECT_EQ(combo->GetIdOfSelectedMenuItem(), 7);
  // Lookup by id goes through both copies and into submenus: 9 is in the submenu of the first menu
  // and 10 in the second. An unknown id gives an empty text.
  EXPECT_EQ(combo->GetTextOfItemById(9), "Nine");
  EXPECT_EQ(combo->GetTextOfItemById(10), "Ten");
  EXPECT_EQ(combo->GetTextOfItemById(99), "");
  auto* odd = new ChoiceDropdownExtendedMenu(panel, 601, wxPoint(20, 120), wxSize(101, -1), wxArrayString());
  EXPECT_EQ(odd->GetSize().x, 161);
}

// A chosen label longer than the control was made for ("Increment counter") widens it, not cut.
TEST_F(ExtendedMenuTest, ALongerLabelWidensTheControl) {
  auto* combo = Make(nullptr);
  const wxString longer = "Seven, and a label longer than the control";
  combo->AlterTextForMenuItem(8, longer);
  Choose(combo, 8);
  EXPECT_EQ(combo->GetValue(), longer);
  EXPECT_GE(combo->GetSize().x, combo->GetTextExtent(longer).x + combo->GetButtonSize().x);
  // The minimum grows with the width, so a sizer cannot squeeze the control back and cut the
  // label.
  EXPECT_GE(combo->GetMinSize().x, combo->GetSize().x);
}

TEST_F(ExtendedMenuTest, IdMapTranslatesChosenItem) {
  auto idMap = boost::shared_ptr<ChoiceDropdownExtendedMenu::IdMap>(new ChoiceDropdownExtendedMenu::IdMap{{7, 700}});
  auto* combo = Make(idMap);
  int seenId = 0;
  wxString seenText;
  panel->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
    seenId = e.GetId();
    seenText = e.GetString();
  });
  OVTest::LogCapture errors;
  // The map turns 7 into 700 before the event reaches the panel, while the text is still that of
  // the item picked.
  Choose(combo, 7);
  EXPECT_EQ(seenId, 700);
  EXPECT_EQ(seenText, "Seven");
  // No copy has an item 700, so the control shows nothing and says so.
  EXPECT_EQ(combo->GetValue(), "");
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0], "Drop-down choice contains invalid empty text. Please cancel changes.");

  // An empty map translates nothing, so id 8 arrives as it is.
  auto* plain = Make(boost::shared_ptr<ChoiceDropdownExtendedMenu::IdMap>(new ChoiceDropdownExtendedMenu::IdMap));
  Choose(plain, 8);
  EXPECT_EQ(seenId, 8);
  EXPECT_EQ(plain->GetValue(), "Eight");
  Choose(plain, 9);  // items in submenus can be chosen from the menu
  EXPECT_EQ(plain->GetValue(), "Nine");
}

TEST_F(ExtendedMenuTest, SelectingByLabelSearchesTopLevelOnly) {
  auto* combo = Make(nullptr);
  OVTest::LogCapture errors;
  combo->ChooseTheMenuItemLinkedToThisString("Eight");
  EXPECT_EQ(combo->GetValue(), "Eight");
  EXPECT_EQ(combo->GetIdOfSelectedMenuItem(), 8);
  combo->ChooseTheMenuItemLinkedToThisString("Ten");  // top level of the second copy
  EXPECT_EQ(combo->GetIdOfSelectedMenuItem(), 10);
  EXPECT_TRUE(errors.errors.empty());
  // "Nine" sits in a submenu, which this search does not enter. The control logs an error and
  // keeps "Ten".
  combo->ChooseTheMenuItemLinkedToThisString("Nine");
  EXPECT_EQ(combo->GetValue(), "Ten");
  combo->ChooseExtendedMenuIndex(5);
  ASSERT_EQ(errors.errors.size(), 2u);
  EXPECT_EQ(errors.errors[0], "Cannot select Nine from the extended menu.");
  EXPECT_EQ(errors.errors[1], "No such extended menu index!");

  combo->AlterTextForMenuItem(7, "Sieben");
  EXPECT_EQ(combo->GetTextOfItemById(7), "Sieben");
  // Id 7 exists in both copies and was relabelled in both, so the second menu's old label is no
  // longer found and a third error is logged.
  combo->ChooseTheMenuItemLinkedToThisString("Seven (B)");
  EXPECT_EQ(errors.errors.size(), 3u) << "relabelling reaches every copy";
}

TEST_F(ExtendedMenuTest, DropDownShowsTheChosenMenuAndReportsThePick) {
  auto* combo = Make(nullptr);
  combo->ChooseExtendedMenuIndex(1);
  OVTest::PumpFor(50);
  int seenId = 0;
  panel->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { seenId = e.GetId(); });
  // The menu is the second copy; the combo pops it up when its button is clicked.
  const wxRect r = combo->GetScreenRect();
  wxUIActionSimulator sim;
  auto clickButton = [&] {
    // The drop-down button is at the right end of the control, so the click goes 8 pixels inside
    // that edge.
    sim.MouseMove(r.GetRight() - 8, r.y + r.height / 2);
    OVTest::PumpFor(40);
    sim.MouseClick();
    OVTest::PumpFor(60);
  };
  PickFirstItemOfPoppedMenu(combo, clickButton, "extended_dropdown_menu");
  ASSERT_TRUE(OVTest::PumpUntil([&] { return seenId != 0; }));
  EXPECT_EQ(seenId, 7);
  // Id 7 has a different label in each copy; "Seven (B)" shows that the text comes from the menu
  // chosen with ChooseExtendedMenuIndex.
  EXPECT_EQ(combo->GetValue(), "Seven (B)");
  OVTest::PumpFor(100);
  EXPECT_FALSE(combo->IsPopupShown());

  // A disabled control drops nothing down.
  seenId = 0;
  bool opened = false;
  combo->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent&) { opened = true; });
  combo->Disable();
  clickButton();
  OVTest::PumpFor(200);
  EXPECT_FALSE(opened);
  EXPECT_EQ(seenId, 0);
}

// ---- inactivity watcher ----

void Type(wxWindow* w) {
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(key);
}

TEST_F(WidgetTest, InactivityWatcherRunsOncePerPause) {
  int calls = 0;
  auto* typing = new wxTextCtrl(panel, wxID_ANY);
  Tavrel::WindowSurveillorThatWaitsForInactivity watcher(typing, 100, [&] { ++calls; });
  watcher.Enable();
  // Creation counts as input: the first quiet tick runs the callback once, and only once.
  ASSERT_TRUE(OVTest::PumpUntil([&] { return calls == 1; }, 3000));
  // More than three intervals of 100 ms without input must not run the callback again.
  OVTest::PumpFor(350);
  EXPECT_EQ(calls, 1);

  // Continuous typing never runs it; the pause afterwards does, once.
  wxStopWatch sw;
  while (sw.Time() < 500) {
    // A key about every 10 ms puts input into each 100 ms interval, so no tick finds the control
    // quiet.
    Type(typing);
    OVTest::PumpFor(10);
  }
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(OVTest::PumpUntil([&] { return calls == 2; }, 3000));
  OVTest::PumpFor(300);
  EXPECT_EQ(calls, 2);

  // Pending input survives Disable/Enable.
  Type(typing);
  watcher.Disable();
  OVTest::PumpFor(250);
  EXPECT_EQ(calls, 2);
  watcher.Enable();
  ASSERT_TRUE(OVTest::PumpUntil([&] { return calls == 3; }, 3000));
  EXPECT_FALSE(watcher.HasStoppedForGood());
}

TEST_F(WidgetTest, InactivityWatcherStopsForGoodAfterSlowCallback) {
  int calls = 0;
  auto* typing = new wxTextCtrl(panel, wxID_ANY);
  Tavrel::WindowSurveillorThatWaitsForInactivity watcher(typing, 100, [&] {
    ++calls;
    // Keeps the callback busy for 160 ms, longer than the watcher's 100 ms interval. The watcher
    // then stops itself, and later typing no longer brings a call.
    std::this_thread::sleep_for(std::chrono::milliseconds(160));
  });
  watcher.Enable();
  ASSERT_TRUE(OVTest::PumpUntil([&] { return calls == 1; }, 3000));
  EXPECT_TRUE(watcher.HasStoppedForGood());
  Type(typing);
  OVTest::PumpFor(500);
  EXPECT_EQ(calls, 1);
}

// ---- augmented list box ----

TEST_F(WidgetTest, AugmentedListBoxPutsSelectionBack) {
  auto* list = new AugmentedListBox(panel, 10047, wxPoint(10, 10), wxSize(200, 200), wxArrayString(), wxBORDER_SUNKEN);
  auto fill = [list](int rows) {
    list->Clear();
    for (int i = 0; i < rows; ++i) list->Append(wxString::Format("<b>Variable %d</b>", i));
  };
  struct Case {
    int remembered, rows, mode, expect;
  };
  // Mode 0 returns to the remembered row, or to the last one if the list is now shorter: row 5 of
  // 3 rows becomes 2. With -1 remembered it also takes the last row. Mode 1 selects the first row,
  // mode 2 the last, and 7 leaves the selection alone. An empty list ends with -1.
  const Case cases[] = {
      {5, 3, 0, 2}, {5, 6, 0, 5}, {-1, 4, 0, 3}, {1, 4, 1, 0}, {1, 4, 2, 3}, {2, 4, 7, 2}, {2, 0, 0, -1}, {2, 0, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wxString::Format("remembered %d rows %d mode %d", c.remembered, c.rows, c.mode));
    // Makes the list long enough to select the row that is to be remembered: row 5 needs 6 rows
    // even where only 3 remain after the refill.
    fill(std::max(c.rows, c.remembered + 1));
    list->SetSelection(c.remembered);
    // Refilling clears the selection but not the remembered row, which is what SetACommonSelection
    // works from.
    fill(c.rows);
    // For mode 7 a row is selected by hand after the refill, so that the call has a selection it
    // must keep.
    if (c.rows > 0 && c.mode == 7) list->SetSelection(c.expect);
    list->SetACommonSelection(c.mode);
    EXPECT_EQ(list->GetSelection(), c.expect);
  }
  // Mode 1 on an empty list does nothing, not even forgetting the remembered row.
  fill(3);
  list->SetSelection(1);
  fill(0);
  list->SetACommonSelection(1);
  EXPECT_EQ(list->GetRememberedRow(), 1);
}

TEST_F(WidgetTest, AugmentedListBoxRemembersUserSelectionBeforeOwnerSeesIt) {
  auto* list = new AugmentedListBox(panel, 10047, wxPoint(10, 10), wxSize(200, 200));
  for (int i = 0; i < 4; ++i) list->Append(wxString::Format("Row %d", i));
  // Neither a row nor the -1 of an empty selection, so the wait below can tell that the panel's
  // handler has run.
  int rememberedWhenOwnerSaw = -5;
  panel->Bind(wxEVT_LISTBOX, [&](wxCommandEvent&) { rememberedWhenOwnerSaw = list->GetRememberedRow(); });
  OVTest::PumpFor(80);
  // The row's rectangle is relative to the list, so the point is converted to screen coordinates
  // before the mouse moves there.
  const wxRect row = list->GetItemRect(2);
  wxUIActionSimulator sim;
  const wxPoint at = list->ClientToScreen(wxPoint(row.x + 20, row.y + row.height / 2));
  sim.MouseMove(at);
  OVTest::PumpFor(30);
  sim.MouseClick();
  ASSERT_TRUE(OVTest::PumpUntil([&] { return rememberedWhenOwnerSaw != -5; }));
  // The list must record the row before the event travels up to the panel, so that an owner's
  // handler can already ask for it.
  EXPECT_EQ(rememberedWhenOwnerSaw, 2);
  EXPECT_EQ(list->GetSelection(), 2);
}

}  // namespace
