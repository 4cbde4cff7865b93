/*
 * Opens alerts on a visible parent frame and checks their buttons, size and answers. Alerts made
 * with wxAlertBox report their answer later, as a window-modal closed event on the frame; the
 * fixture stores that event's count, return code and id for the test to compare. Two tests
 * construct wxAlert directly and look at the layout without asking for an answer. Simulated mouse
 * and key input takes effect while events are dispatched, so those tests pump the loop between
 * acting and checking.
 */
#include "GuiTestSupport.h"
#include "wxAlert.h"

#include <gtest/gtest.h>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <vector>

namespace {

// Takes the first alert among the direct children, shown or hidden. A closed alert stays in that
// list, so this suits a frame that has held one alert; null means there is none.
wxAlert* FindAlert(wxWindow* parent) {
  for (wxWindow* w : parent->GetChildren())
    if (auto* a = wxDynamicCast(w, wxAlert)) return a;
  return nullptr;
}

// Keeps the order of the child list, which is creation order. The tests rely on this when they use
// a button's id as an index into the result.
std::vector<wxButton*> Buttons(wxWindow* alert) {
  std::vector<wxButton*> out;
  for (wxWindow* w : alert->GetChildren())
    if (auto* b = wxDynamicCast(w, wxButton)) out.push_back(b);
  return out;
}

class AlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "Document", wxPoint(50, 50), wxSize(700, 500));
    frame->Show();
    frame->Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, [this](wxWindowModalDialogEvent& e) {
      ++closedEvents;
      returnCode = e.GetReturnCode();
      closedId = e.GetId();
    });
    OVTest::PumpFor(50);
  }
  void TearDown() override {
    frame->Destroy();
    OVTest::PumpFor(20);
  }

  wxFrame* frame = nullptr;
  int closedEvents = 0;
  // Differs from the codes the tests expect, so a closed event that never came cannot pass for an
  // answer.
  int returnCode = -100;
  int closedId = 0;
};

TEST_F(AlertTest, ReturnsAtOnceAndDeliversPressedButtonInClosedEvent) {
  // The wxID_CANCEL returned here is no answer from the user: no event has been pumped since the
  // call. The real answer comes through closedEvents and returnCode.
  const int r =
      wxAlertBox(frame, 32401, "Save this experiment as locked?", "A locked experiment can be run but not changed.",
                 "Orvane", 1, "Cancel", "Save as Locked", wxART_WARNING);
  EXPECT_EQ(r, wxID_CANCEL);
  wxAlert* alert = FindAlert(frame);
  ASSERT_NE(alert, nullptr);
  EXPECT_TRUE(alert->IsShown());
  // An open alert takes the frame's one place for a sheet and disables the frame. Both must be
  // undone once it closes, as checked after the click.
  EXPECT_FALSE(Tavrel::WindowHasVacancyForNewModalSheet(frame));
  EXPECT_FALSE(frame->IsEnabled());
  EXPECT_EQ(closedEvents, 0);

  const auto buttons = Buttons(alert);
  ASSERT_EQ(buttons.size(), 2u);
  // Ids are button indices, not stock ids: "Cancel" has 0 here, not wxID_CANCEL. That is why
  // pressing the second button gives return code 1.
  EXPECT_EQ(buttons[0]->GetId(), 0);
  EXPECT_EQ(buttons[0]->GetLabel(), "Cancel");
  EXPECT_EQ(buttons[1]->GetId(), 1);
  EXPECT_EQ(alert->GetDefaultItem(), buttons[1]);
  EXPECT_FALSE(alert->HasSpacers());
  OVTest::SaveScreenshot(alert, "alert_save_as_locked");

  OVTest::ClickOn(buttons[1]);
  ASSERT_TRUE(OVTest::PumpUntil([this] { return closedEvents > 0; }));
  EXPECT_EQ(closedEvents, 1);
  EXPECT_EQ(returnCode, 1);
  EXPECT_EQ(closedId, 32401);
  EXPECT_FALSE(alert->IsShown());
  EXPECT_TRUE(frame->IsEnabled());
  EXPECT_TRUE(Tavrel::WindowHasVacancyForNewModalSheet(frame));
  EXPECT_EQ(FindAlert(frame), alert) << "a closed alert stays a hidden child of its parent";
}

// From the keyboard: Return answers with the default button, Escape with Cancel (or with the one
// button there is); a question without either keeps waiting.
TEST_F(AlertTest, ReturnPressesTheDefaultAndEscapeCancels) {
  struct Case {
    wxArrayString labels;
    unsigned defaultIndex;
    int key;
    int expected;  // the button's index; -1 for none
  };
  const Case cases[] = {
      {CreateChoices("Cancel", "Save as Locked"), 1, WXK_ESCAPE, 0},
      {CreateChoices("Cancel", "Save as Locked"), 1, WXK_RETURN, 1},
      {CreateChoices("OK"), 0, WXK_ESCAPE, 0},
      {CreateChoices("Don't Save", "Save"), 1, WXK_ESCAPE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels[0] + wxString::Format(" key %d", c.key));
    // The frame and its counters last through all cases. Without the reset, the wait for
    // closedEvents > 0 would succeed at once on the previous case's event.
    closedEvents = 0;
    wxAlertBox(frame, 32402, "Question", "", "Orvane", c.defaultIndex, c.labels, wxART_WARNING);
    wxAlert* alert = nullptr;
    for (wxWindow* w : frame->GetChildren())
      if (auto* a = wxDynamicCast(w, wxAlert); a && a->IsShown()) alert = a;
    ASSERT_NE(alert, nullptr);
    // A simulated key goes to whichever window has the focus, so the key must wait until the focus
    // lies inside the alert.
    ASSERT_TRUE(OVTest::PumpUntil([&] {
      wxWindow* focus = wxWindow::FindFocus();
      return focus && wxGetTopLevelParent(focus) == alert;
    })) << "the alert has no keyboard focus";
    EXPECT_EQ(wxWindow::FindFocus(), Buttons(alert)[c.defaultIndex]) << "the first focus is the default button";
    wxUIActionSimulator().Char(c.key);
    if (c.expected < 0) {
      // There is no event to wait for when nothing should happen, so a fixed time is allowed for a
      // wrong one to arrive. The alert is then ended from code, to free the frame for the next
      // case.
      OVTest::PumpFor(300);
      EXPECT_EQ(closedEvents, 0);
      Tavrel::EndSheetOrModal(alert, 0);
      ASSERT_TRUE(OVTest::PumpUntil([this] { return closedEvents > 0; }));
    } else {
      ASSERT_TRUE(OVTest::PumpUntil([this] { return closedEvents > 0; }));
      EXPECT_EQ(returnCode, c.expected);
    }
    alert->Destroy();
    OVTest::PumpFor(20);
  }
}

// An empty label makes a gap instead of a button, and labels beyond four buttons are dropped. The
// default index counts buttons, not labels: in the third case index 3 is "D", although labels[3]
// is "C". Index 7 with two buttons matches none, so there is no default item.
TEST_F(AlertTest, ButtonRowFollowsLabelsGapsAndDefault) {
  struct Case {
    wxArrayString labels;
    unsigned defaultIndex;
    std::vector<wxString> expectLabels;
    int expectDefault;  // -1: none
    bool spacers;
  };
  const std::vector<Case> cases = {
      {CreateChoices("", "OK"), 0, {"OK"}, 0, true},
      {CreateChoices("A", "B", "C", "D", "E"), 0, {"A", "B", "C", "D"}, 0, false},
      {CreateChoices("A", "", "B", "C", "D", "E"), 3, {"A", "B", "C", "D"}, 3, true},
      {CreateChoices("Cancel", "OK"), 7, {"Cancel", "OK"}, -1, false},
  };
  for (const Case& c : cases) {
    auto* alert =
        new wxAlert(frame, "Message", "Explanation", "Orvane", c.defaultIndex, c.labels, wxID_ANY, wxNullBitmap);
    const auto buttons = Buttons(alert);
    ASSERT_EQ(buttons.size(), c.expectLabels.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->GetId(), static_cast<int>(i));
      EXPECT_EQ(buttons[i]->GetLabel(), c.expectLabels[i]);
    }
    EXPECT_EQ(alert->GetDefaultItem(), c.expectDefault < 0 ? nullptr : buttons[c.expectDefault]);
    EXPECT_EQ(alert->HasSpacers(), c.spacers);
    alert->Destroy();
  }
}

TEST_F(AlertTest, LongMessageWrapsAndGrowsInHeightOnly) {
  auto make = [this](const wxString& msg) {
    return new wxAlert(frame, msg, "", "Orvane", 0, CreateChoices("OK"), wxID_ANY, wxNullBitmap);
  };
  wxAlert* shortOne = make("Short.");
  wxString longText;
  for (int i = 0; i < 30; ++i) longText += "This sentence makes the message long. ";
  wxAlert* longOne = make(longText);
  EXPECT_EQ(longOne->GetSize().x, shortOne->GetSize().x);
  EXPECT_GT(longOne->GetSize().y, shortOne->GetSize().y + 40);
  shortOne->Destroy();
  longOne->Destroy();
}

TEST_F(AlertTest, UnknownArtIdentifierGivesEmptyIconButWorkingAlert) {
  wxAlertBox(frame, 77, "No such icon", "", "Orvane", 0, "OK", "no-such-art-id");
  wxAlert* alert = FindAlert(frame);
  ASSERT_NE(alert, nullptr);
  for (wxWindow* w : alert->GetChildren()) {
    // The alert may have a bitmap control, but it must be hidden when the art id gives no picture.
    if (wxDynamicCast(w, wxStaticBitmap)) {
      EXPECT_FALSE(w->IsShown()) << "no \"missing image\" picture";
    }
  }
  auto buttons = Buttons(alert);
  ASSERT_EQ(buttons.size(), 1u);
  // Sent straight to the button's handler, so neither pointer, focus nor pumping is involved.
  // ProcessEvent runs the handlers before it returns, and the results can be checked on the next
  // line.
  wxCommandEvent click(wxEVT_BUTTON, 0);
  click.SetEventObject(buttons[0]);
  buttons[0]->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(closedEvents, 1);
  EXPECT_EQ(returnCode, 0);
  EXPECT_EQ(closedId, 77);
}

}  // namespace
