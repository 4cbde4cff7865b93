// The "Sublists" page on a temporary list: dividing, editing a sublist, tags, following another
// list's sublists, and the advice line about unused items.
#include "OVCore/OVExperiment.h"
#include "OVSimpleListView.h"
#include "Screenshot.h"
#include "SublistPanel.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace Orvane;

namespace {

// These values are compared with GetMessageBook()->GetSelection(), so their order has to match the
// order of the pages in that book.
enum { kOver100, kRounding, kUnused, kAllUsed };

class Sublists : public ::testing::Test {
 protected:
  void SetUp() override {
    // Capturing starts before any window or list exists, so messages logged while they are built
    // are caught too. The previous target is kept for TearDown to put back.
    m_oldLog = wxLog::SetActiveTarget(m_log = new ovtest::CaptureLog);
    frame = new wxFrame(nullptr, wxID_ANY, "Sublists", wxDefaultPosition, wxSize(720, 420));
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    list = Add("Words", 12);
  }
  void TearDown() override {
    frame->Destroy();
    // SetActiveTarget returns the target it replaces, here the capture log, so this one line
    // restores the old log and frees the capture.
    delete wxLog::SetActiveTarget(m_oldLog);
  }
  OVStimList* Add(const char* name, int items) {
    auto* l = new OVStimList(&x);
    l->SetName(name);
    for (int i = 0; i < items; ++i) l->AddItem(wxString::Format("w%d", i));
    x.AddNewElement(l);
    return l;
  }
  // Call this after creating the tag sets and other lists a test needs, since the panel fills its
  // choices from what the experiment holds at that point.
  SublistPanel* Open(OVStimList* edited) {
    panel = new SublistPanel(frame);
    frame->GetSizer()->Add(panel, 1, wxGROW);
    frame->Layout();
    panel->InitializeSelfWithOVStimList(edited);
    return panel;
  }
  // Index 0 of the choice stands for two sublists, so a count of 4 selects index 2 and count must
  // be at least 2. Neither setter sends an event; the count is set first because the checkbox
  // event is what triggers the division.
  void Divide(int count) {
    panel->m_countChoice->SetSelection(count - 2);
    panel->m_divideCheck->SetValue(true);
    Send(wxEVT_CHECKBOX, panel->m_divideCheck);
  }
  // Stands in for a user action and returns once the handlers have run, so a test can check
  // results on the next line. With the default of -1, IsChecked() on the event would be true even
  // for a cleared box; the state has to be read from the control.
  void Send(wxEventType type, wxWindow* control, int selection = -1) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(selection);
    panel->GetEventHandler()->ProcessEvent(event);
  }
  std::vector<wxString> Names() const {
    std::vector<wxString> out;
    for (const auto& s : list->GetAllSublists()) out.push_back(s.Name());
    return out;
  }
  wxString Cell(int row, int column) const { return panel->m_sublists->GetItemText(row, column); }

  ovtest::CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
  wxFrame* frame = nullptr;
  OVExperiment x;
  OVStimList* list = nullptr;
  SublistPanel* panel = nullptr;
};

TEST_F(Sublists, DividingMakesEqualSharesAndDefaultSharesAreNeverOver100) {
  Open(list);
  Divide(4);
  EXPECT_EQ(Names(), (std::vector<wxString>{"SubList 1", "SubList 2", "SubList 3", "SubList 4"}));
  EXPECT_EQ(panel->GetShownSublistIndex(), 0) << "the first sublist is shown";
  EXPECT_EQ(panel->m_share->GetValue(), "25.00");
  EXPECT_EQ(Cell(0, 1), "3 item(s)");
  EXPECT_EQ(panel->GetMessageBook()->GetSelection(), kAllUsed);

  // Shares for 6 and 7 round up at two decimals: 6 x 16.67 is 100.02 and 7 x 14.29 is 100.03.
  // Adding the displayed figures would therefore raise the over-100 advice. 3 and 9 round down, to
  // totals of 99.99.
  for (int n : {6, 7, 3, 9}) {
    panel->m_countChoice->SetSelection(n - 2);
    Send(wxEVT_CHOICE, panel->m_countChoice, n - 2);
    ASSERT_EQ(list->GetAllSublists().size(), size_t(n));
    EXPECT_NE(panel->GetMessageBook()->GetSelection(), kOver100) << n << " default shares";
    if (n == 6) {
      EXPECT_EQ(Cell(0, 2), "16.67%");
      EXPECT_EQ(panel->m_share->GetValue(), "16.67");
    }
  }
  frame->Show();
  ovtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 2000);
  ovtest::SaveScreenshot(frame, "stimlist_sublists");

  panel->m_divideCheck->SetValue(false);
  Send(wxEVT_CHECKBOX, panel->m_divideCheck);
  EXPECT_TRUE(list->GetAllSublists().empty());
  EXPECT_EQ(panel->m_itemCount->GetLabel(), "Not applicable.");
}

TEST_F(Sublists, EditsReachTheListAtOnceAndTheSameCountKeepsThem) {
  Open(list);
  Divide(2);
  // Unlike the checkbox and choice setters, SetValue on a text control sends a text event itself,
  // so no Send is needed.
  panel->m_name->SetValue("Practice");
  EXPECT_EQ(Names()[0], "Practice") << "each keystroke renames";
  EXPECT_EQ(panel->m_sublists->GetSelection(), 0) << "the row stays selected";
  // 25 % of 12 items is 3 and the other sublist still takes 6, which leaves 3 unused.
  panel->m_share->SetValue("25");
  EXPECT_EQ(list->GetAllSublists()[0].m_itemCount, 3);
  EXPECT_EQ(panel->m_itemCount->GetLabel(), "Contains 3 items");
  EXPECT_EQ(panel->GetMessageBook()->GetSelection(), kUnused);
  EXPECT_EQ(panel->m_unusedLabel->GetLabel(), "3") << "12 items, 25 % and 50 %";

  // The shares come to 1.2 and 4.8 items. Cutting both down would give 1 + 4 and leave 7 unused;
  // the expected 6 agrees with 1 + 5.
  panel->m_share->SetValue("10");
  panel->m_sublists->Select(1);
  panel->m_name->SetValue("Test");
  panel->m_share->SetValue("40");
  panel->m_sublists->Select(0);
  EXPECT_EQ(panel->GetMessageBook()->GetSelection(), kUnused);
  EXPECT_EQ(panel->m_unusedLabel->GetLabel(), "6") << "12 items, 10 % and 40 %";

  // Dividing afresh would bring back the default names and equal shares, so the names show that
  // the existing sublists were kept.
  Divide(2);  // the count the list already has
  EXPECT_EQ(Names(), (std::vector<wxString>{"Practice", "Test"}));

  // Deselecting empties the fields; nothing of that may reach the sublist shown before.
  panel->m_sublists->Select(0, false);
  // The handler is called directly so that it surely runs while no row is selected.
  wxListEvent none(wxEVT_LIST_ITEM_SELECTED, SublistPanel::ID_SUBLISTS);
  panel->OnSelectSublist(none);
  panel->m_sublists->Select(1);
  EXPECT_EQ(Names()[0], "Practice");
  EXPECT_DOUBLE_EQ(list->GetAllSublists()[0].m_share, 0.10);
}

// The share field lets through what keeps it a number of at most two decimals below 100; each
// accepted keystroke reaches the sublist.
TEST_F(Sublists, ShareTakesTwoDecimalsBelow100AsTyped) {
  Open(list);
  Divide(2);
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {{"12.345", "12.34"}, {"100", "10"}, {"-5", "5"}, {"99.99", "99.99"}, {"7a", "7"}};
  for (const Case& c : cases) {
    // ChangeValue sends no text event, so each case starts from an empty field without that
    // clearing being reported as an edit.
    panel->m_share->ChangeValue("");
    for (wxChar key : wxString(c.typed)) {
      wxKeyEvent press(wxEVT_CHAR);
      press.m_keyCode = key;
      press.m_uniChar = key;
      // An accepted key is one the validator skips. A made-up event never reaches the native
      // control, so WriteText does the insertion and sends the text event that updates the
      // sublist. For "100", the keys 1 and 0 pass and the last 0 is refused, leaving "10".
      panel->m_share->GetValidator()->ProcessEvent(press);
      if (press.GetSkipped()) panel->m_share->WriteText(wxString(key));  // the control takes it
    }
    EXPECT_EQ(panel->m_share->GetValue(), c.kept) << c.typed;
    // The list stores a fraction, so converting from percent and back may differ in the last bits.
    EXPECT_NEAR(list->GetAllSublists()[0].m_share * 100, wxAtof(c.kept), 1e-9) << c.typed;
  }
}

TEST_F(Sublists, TagsAreOfferedByQualifyingSetsAndAMissingTagIsReported) {
  auto* side = new OVTagSet(&x);
  side->SetName("Side");
  side->SetContext(OVTagSet::ContextEventsAndStimLists);
  x.AddNewElement(side);
  OVTag* left = side->AddTag("Left");
  side->AddTag("Right");
  // This set keeps its default context, so its tag must be absent from the two choices counted
  // below.
  auto* trialOnly = new OVTagSet(&x);
  trialOnly->SetName("Difficulty");
  x.AddNewElement(trialOnly);
  trialOnly->AddTag("Easy");
  Open(list);
  ASSERT_EQ(panel->m_tagChoice->GetCount(), 2u);
  EXPECT_EQ(panel->m_tagChoice->GetString(0), "Side : Left");
  Divide(2);
  panel->m_tagCheck->SetValue(true);
  Send(wxEVT_CHECKBOX, panel->m_tagCheck);
  EXPECT_EQ(list->GetAllSublists()[0].m_tagId, left->GetElementID());

  // The tag itself still exists; it counts as missing because its set no longer qualifies. The
  // panel notices only when told to update.
  side->SetContext(OVTagSet::ContextTrials);  // no longer offered
  panel->UpdateWithListItemAndTagChanges();
  EXPECT_TRUE(m_log->Has("Couldn't locate tag for Sublist \"SubList 1\". Tag settings for it have been cleared."))
      << m_log->all;
  EXPECT_FALSE(panel->m_tagCheck->GetValue());
}

TEST_F(Sublists, OnlyListsWithOwnSublistsAreOfferedToFollow) {
  OVStimList* warden = Add("Warden", 12);
  warden->CreateSublist("A", 0.5);
  warden->CreateSublist("B", 0.5);
  Add("Plain", 3);
  OVStimList* follower = Add("Follower", 12);
  // The follower now has sublists of its own to show, so its absence from the choice is due to
  // following another list. Without this success the check below would prove nothing about
  // followers.
  ASSERT_TRUE(follower->SyncSublistsToGivenStimList(warden));

  Open(list);
  ASSERT_EQ(panel->m_syncChoice->GetCount(), 1u) << "no list without sublists, no follower, not itself";
  EXPECT_EQ(panel->m_syncChoice->GetString(0), "Warden");
  EXPECT_FALSE(panel->m_syncCheck->GetValue());
  EXPECT_TRUE(panel->m_divisionPanel->IsEnabled());
  panel->m_syncCheck->SetValue(true);
  Send(wxEVT_CHECKBOX, panel->m_syncCheck);
  EXPECT_EQ(list->GetSyncWardenID(), warden->GetElementID());
  EXPECT_EQ(Names(), (std::vector<wxString>{"A", "B"}));
  EXPECT_FALSE(panel->m_divisionPanel->IsEnabled());
  EXPECT_FALSE(panel->m_share->IsEnabled()) << "shares come from the followed list";
  panel->m_syncCheck->SetValue(false);
  Send(wxEVT_CHECKBOX, panel->m_syncCheck);
  // An ID of 0 means the list follows no other.
  EXPECT_EQ(list->GetSyncWardenID(), 0u);
  EXPECT_TRUE(panel->m_divisionPanel->IsEnabled());
}

}  // namespace
