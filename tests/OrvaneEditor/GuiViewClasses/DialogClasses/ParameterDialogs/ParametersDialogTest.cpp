// The parameters dialog: creating each type under a free default name, the pages' name and
// number checks, removal by the stored name, and "Done", Escape and the close box alike.
#include "ControlEvents.h"
#include "DeletionQuestion.h"
#include "DeletionQuestionAnswer.h"
#include "DropdownButton.h"
#include "LogCapture.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/OVParameterCollection.h"
#include "OVCore/RulesStoredForms.h"
#include "ParamEditPanels.h"
#include "ParametersDialog.h"
#include "Screenshot.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "WhenModal.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/generic/msgdlgg.h>
#include <wx/checkbox.h>
#include <wx/htmllbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace Orvane;

// Drives a ParametersDialog over the one experiment that the fixture holds, and checks the
// experiment's parameter collection, the dialog's list, its book page and the captured log after
// each step. A test usually puts parameters straight into the collection, calls Open(), then sends
// the events the controls would send, or real clicks and keys. Select, Create, Box, Check and Row
// go through the dialog pointer, so Open() has to come first. The log keeps growing until a test
// clears it, so loops empty it between rounds.
WX_TEST_ENVIRONMENT_GUI();

namespace {

// These values go through MenuId() to pick a create-menu entry. They are neither the type numbers
// a stored parameter takes (2102, 2104, 2201) nor the page numbers: kTimer is 3 but shows page 5.
enum { kText = 0, kCounter = 1, kResponse = 2, kTimer = 3, kCollection = 4 };

class ParametersDialogTest : public ::testing::Test {
 protected:
  // Cleared here so that a later IsModified() answers for what the test did, not for building the
  // experiment.
  void SetUp() override { x.Modify(false); }
  // Destroy() puts off deleting a top-level window, so the pump lets it go while the experiment it
  // points to is still alive. Tests that destroy the dialog themselves set the pointer to null to
  // prevent a second Destroy().
  void TearDown() override {
    if (dialog) dialog->Destroy();
    ovtest::PumpFor(20);
  }
  // Shown without a modal loop, so the test body keeps control while the dialog is up. The old
  // pointer is overwritten, so a test that opens twice must destroy the first dialog before.
  ParametersDialog* Open() {
    dialog = new ParametersDialog(&x, nullptr);
    dialog->Show();
    ovtest::PumpFor(100);
    return dialog;
  }
  // Picks an item of the create menu, as the drop-down button reports it.
  void Create(int type) {
    // The chosen entry travels in the event's int as a menu id, not as the type value itself.
    wxCommandEvent pick(wxEVT_BUTTON, 10063);
    pick.SetInt(dialog->MenuId(type));
    dialog->GetEventHandler()->ProcessEvent(pick);
  }
  void Select(int row) {
    // SetSelection() sends no event, so the list event is sent by hand. It makes the dialog commit
    // the page being left, and a refused commit puts the selection back.
    dialog->GetList()->SetSelection(row);
    wxCommandEvent e(wxEVT_LISTBOX, 10053);
    e.SetInt(row);
    dialog->GetEventHandler()->ProcessEvent(e);
  }
  PerExperimentParameterCollection& Params() { return *x.GetParameters(); }
  // Gives null when the id is not in the dialog or belongs to another kind of control.
  wxTextCtrl* Box(int id) { return wxDynamicCast(dialog->FindWindow(id), wxTextCtrl); }
  wxCheckBox* Check(int id) { return wxDynamicCast(dialog->FindWindow(id), wxCheckBox); }
  // Returns the row as the HTML list holds it, with markup characters escaped, so it can differ
  // from the stored name.
  std::string Row(int i) { return dialog->GetList()->GetString(unsigned(i)).utf8_string(); }

  OVExperiment x;
  // Belongs to the toolkit and ends through Destroy(), not with the fixture.
  ParametersDialog* dialog = nullptr;
  ovtest::LogCapture log;
};

}  // namespace

TEST_F(ParametersDialogTest, CreatesEachTypeUnderAFreeNameOnItsPage) {
  Open();
  EXPECT_EQ(dialog->GetBook()->GetSelection(), 0);
  EXPECT_FALSE(dialog->GetRemoveButton()->IsEnabled());
  ovtest::SaveScreenshot(dialog, "parameters-empty");
  // The six creations run on one dialog, so names pile up: the second text parameter finds its
  // default name taken and gets the suffix 1. A null shot means no screenshot.
  const struct {
    int type;
    const char* name;
    int page;
    const char* shot;
  } made[] = {{kText, "Untitled Text Parameter", 1, "parameters-text"},
              {kText, "Untitled Text Parameter1", 1, nullptr},
              {kCounter, "Untitled Counter Parameter", 2, "parameters-counter"},
              {kResponse, "Untitled Response Parameter", 3, "parameters-response"},
              {kTimer, "Untitled Timer Parameter", 5, "parameters-timer"},
              {kCollection, "Untitled Collection Parameter", 4, "parameters-collection"}};
  for (size_t i = 0; i < sizeof(made) / sizeof(made[0]); ++i) {
    SCOPED_TRACE(made[i].name);
    Create(made[i].type);
    ASSERT_EQ(Params().ItemCount(), i + 1);
    // New items go to the end, so the loop index is both the collection index and the list row.
    EXPECT_EQ(Params().ItemDataAtIndex(unsigned(i)).m_paramName, made[i].name);
    EXPECT_EQ(dialog->GetList()->GetSelection(), int(i));
    EXPECT_EQ(dialog->GetBook()->GetSelection(), made[i].page);
    wxTextCtrl* name = dialog->GetCurrentPanel()->GetNameField();
    ASSERT_TRUE(name);
    long from = 0, to = 0;
    // A selection as long as the text means all of it is selected: "Untitled Text Parameter" gives
    // 0 to 23.
    name->GetSelection(&from, &to);
    EXPECT_EQ(to - from, long(name->GetValue().length()));  // ready to be typed over
    EXPECT_TRUE(dialog->GetRemoveButton()->IsEnabled());
    if (made[i].shot) ovtest::SaveScreenshot(dialog, made[i].shot);
  }
  EXPECT_TRUE(x.IsModified());
  EXPECT_TRUE(log.text.empty()) << log.text;
}

TEST_F(ParametersDialogTest, OpeningAndDoneChangeNothing) {
  Params().AddNewItem(OrderFormForParameterCreation("n", 2102));
  // Adding the item may itself mark the experiment, so the flag is cleared after it and before the
  // dialog opens.
  x.Modify(false);
  Open();
  // Page 2 is the counter page: opening selects the first parameter without a Select() call.
  EXPECT_EQ(dialog->GetBook()->GetSelection(), 2);
  wxCommandEvent done(wxEVT_BUTTON, wxID_CANCEL);
  dialog->GetEventHandler()->ProcessEvent(done);
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_EQ(Params().ItemCount(), 1u);
  EXPECT_EQ(Params().ItemDataAtIndex(0).m_paramName, "n");
  EXPECT_FALSE(x.IsModified());  // nothing was changed
  EXPECT_TRUE(log.text.empty()) << log.text;
}

TEST_F(ParametersDialogTest, NamesAreCheckedTrimmedAndShownEscaped) {
  Params().AddNewItem(OrderFormForParameterCreation("taken", 2104));
  Params().AddNewItem(OrderFormForParameterCreation("mine", 2104));
  Open();
  Select(1);
  // The refused names come first because each of them expects "mine" to be still stored; from "rt"
  // on, each case renames what the one before left. Trimming works at the end alone: "  two blanks
  // " keeps its two leading blanks.
  const struct {
    const char* typed;
    bool stored;
    const char* says;
    const char* after;  // the stored name afterwards
  } cases[] = {
      {"   ", false, "at least one non-whitespace character", "mine"},
      {"RT", false, "reserved for Orvane use", "mine"},
      {"taken", false, "already exists", "mine"},
      {"rt", true, "", "rt"},  // other letter case is free
      {"  two blanks  ", true, "", "  two blanks"},
      {"A&B <x>", true, "", "A&B <x>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    log.text.clear();
    Box(10107)->SetValue(c.typed);
    Select(0);  // leaving the page commits it
    EXPECT_EQ(Params().ItemDataAtIndex(1).m_paramName, c.after);
    if (c.stored) {
      EXPECT_TRUE(log.text.empty()) << log.text;
      EXPECT_EQ(dialog->GetList()->GetSelection(), 0);
      // Goes back to the second row, since the next case types into that parameter's box.
      Select(1);
    } else {
      EXPECT_NE(log.text.find(c.says), std::string::npos) << log.text;
      // A duplicate name has its own message; the other refusals must also log "Unable to commit
      // changes". The test looks at two letters because "at least one" starts with an a as well,
      // but not with "al".
      EXPECT_NE(log.text.find(c.says[0] == 'a' && c.says[1] == 'l' ? "already exists" : "Unable to commit changes"),
                std::string::npos)
          << log.text;
      EXPECT_EQ(dialog->GetList()->GetSelection(), 1);  // springs back
      Box(10107)->SetValue("mine");
    }
  }
  EXPECT_EQ(Row(1), "A&amp;B &lt;x&gt;");
  // Typing: a refused character never reaches the box.
  Box(10107)->Clear();
  // Two of the nine typed characters, # and ?, are refused, so the wait ends at a length of seven.
  ASSERT_TRUE(ovtest::TypeInto(Box(10107), "a#b?c_d e", [&] { return Box(10107)->GetValue().length() >= 7; }));
  EXPECT_EQ(Box(10107)->GetValue(), "abc_d e");
  EXPECT_EQ(Row(1), "abc_d e");  // the row follows what is typed
  Box(10107)->Clear();
  ovtest::PumpFor(20);
  EXPECT_EQ(Row(1), "(empty)");
}

TEST_F(ParametersDialogTest, CounterAndCollectionNumbersMustFit) {
  Params().AddNewItem(OrderFormForParameterCreation("n", 2102));
  Params().AddNewItem(OrderFormForParameterCreation("bag", 2201));
  Open();
  // The messages are listed in the order they must be logged. Equal bounds (5 and 5) are refused,
  // and 7 with bounds 10 and 5 breaks three rules at once. 2147483648 and -2147483649 lie just
  // outside a 32-bit int, and the last row shows that an unticked minimum must still be a number.
  const struct {
    const char *initial, *minimum, *maximum;
    bool useMin, useMax;
    std::vector<const char*> says;
  } counters[] = {
      {"3", "5", "100", true, false, {"smaller than minimum"}},
      {"11", "0", "10", false, true, {"larger than maximum"}},
      {"5", "5", "5", true, true, {"must be larger than minimum"}},
      {"7", "10", "5", true, true, {"smaller than minimum", "larger than maximum", "must be larger than minimum"}},
      {"2147483648", "0", "0", false, false, {"The initial value must be a whole number"}},
      {"-2147483649", "0", "0", false, false, {"The initial value must be a whole number"}},
      {"3", "99999999999", "0", false, false, {"The minimum value must be a whole number"}},
  };
  for (const auto& c : counters) {
    SCOPED_TRACE(c.initial);
    log.text.clear();
    Box(10018)->SetValue(c.initial);
    Box(10020)->SetValue(c.minimum);
    Box(10024)->SetValue(c.maximum);
    Check(10019)->SetValue(c.useMin);
    Check(10022)->SetValue(c.useMax);
    EXPECT_FALSE(dialog->MutateCurrentParameter());
    // Carries the last hit into the next search, which is what enforces the order of the messages.
    size_t at = 0;
    for (const char* s : c.says) {
      at = log.text.find(s, at);
      EXPECT_NE(at, std::string::npos) << s << " in " << log.text;
    }
    // A refused commit leaves the initial value at the 0 it was created with.
    EXPECT_EQ(Params().ItemDataAtIndex(0).m_initialCounterValue, 0);
  }
  // Bounds are kept while unticked; an empty box reads 0.
  Box(10018)->SetValue("");
  Box(10020)->SetValue("50");
  Check(10019)->SetValue(false);
  Check(10022)->SetValue(false);
  // The initial value 0 lies below 50 and the maximum box still holds 0, yet this passes because
  // neither bound is ticked.
  EXPECT_TRUE(dialog->MutateCurrentParameter());
  EXPECT_EQ(Params().ItemDataAtIndex(0).m_minimum, 50);
  EXPECT_FALSE(Params().ItemDataAtIndex(0).m_hasMinimum);
  // Typing into a number box: only what makes a whole number gets in.
  Box(10018)->Clear();
  // The plus, the e, the comma and the dot are refused, which leaves five digits.
  ASSERT_TRUE(ovtest::TypeInto(Box(10018), "1+2e3,4.5", [&] { return Box(10018)->GetValue().length() >= 5; }));
  EXPECT_EQ(Box(10018)->GetValue(), "12345");

  // Leaving the counter page commits it; 12345 passes since both bounds are off.
  Select(1);
  EXPECT_FALSE(Check(10178)->GetValue());
  EXPECT_EQ(Box(10179)->GetValue(), "20");
  // The order counts: an unticked limit stores -1 whatever is typed, and 3000000000 is too large
  // for an int, so the last row must still find the -1 from the row before.
  const struct {
    bool limit;
    const char* typed;
    bool ok;
    int stored;
  } limits[] = {{true, "20", true, 20},
                {true, "", true, 0},
                {true, "-1", true, -1},
                {false, "7", true, -1},
                {true, "3000000000", false, -1}};
  for (const auto& c : limits) {
    SCOPED_TRACE(c.typed);
    log.text.clear();
    Check(10178)->SetValue(c.limit);
    Box(10179)->SetValue(c.typed);
    EXPECT_EQ(dialog->MutateCurrentParameter(), c.ok);
    if (!c.ok) {
      EXPECT_NE(log.text.find("The collection size limit must be a whole number"), std::string::npos);
    }
    EXPECT_EQ(Params().ItemDataAtIndex(1).m_collectionSizeLimit, c.stored);
  }
}

TEST_F(ParametersDialogTest, RemoveTakesTheStoredNameAndTheLastRowFollows) {
  for (const char* n : {"a", "b", "c"}) Params().AddNewItem(OrderFormForParameterCreation(n, 2104));
  Open();
  Select(2);
  // Puts the box and the stored name at odds; removal has to go by "c" and must not commit the
  // typed text first.
  Box(10107)->SetValue("typed but not stored");
  wxCommandEvent remove(wxEVT_BUTTON, 10064);
  dialog->GetEventHandler()->ProcessEvent(remove);
  ASSERT_EQ(Params().ItemCount(), 2u);
  EXPECT_EQ(Params().FindItem("c"), -1);
  EXPECT_EQ(dialog->GetList()->GetSelection(), 1);  // the new last row
  EXPECT_EQ(Box(10107)->GetValue(), "b");
  // Each removal moves the selection to a remaining row, so the same event can be sent again until
  // the list is empty and page 0 shows.
  for (int i = 0; i < 2; ++i) dialog->GetEventHandler()->ProcessEvent(remove);
  EXPECT_EQ(Params().ItemCount(), 0u);
  EXPECT_EQ(dialog->GetBook()->GetSelection(), 0);
  EXPECT_FALSE(dialog->GetRemoveButton()->IsEnabled());
}

// The red cross on a counter that a feedback action counts up and a rule reads asks first, naming
// both (they name it by its name, not its id); Cancel keeps it, Continue removes it. Both clicked.
TEST_F(ParametersDialogTest, RemovingAParameterThatFeedbackAndARuleNameAsksFirst) {
  Params().AddNewItem(OrderFormForParameterCreation("Trials", OVParameter::Counter));
  // Added second, so it is row 1, the row that removeAnswering clicks.
  Params().AddNewItem(OrderFormForParameterCreation("Errors", OVParameter::Counter));
  auto* target = new OVEvent(&x);
  target->SetName("Target");
  x.AddNewElement(target);
  OrderFormForActionCreation countUp;
  countUp.m_kind = kActParameter;
  countUp.m_parameterName = "Errors";
  countUp.m_parameterType = OVParameter::Counter;
  countUp.m_operation = 2;
  countUp.m_number = 1;
  OVFeedback onError;
  onError.m_condition = OVFeedback::ResponseIncorrect;
  // A feedback keeps its actions in encoded form, so the list is built first and encoded as a
  // whole.
  onError.m_actionData = OVActionList{{countUp}}.Encode();
  target->m_feedbackSet.m_feedbacks.push_back(onError);
  auto* rule = new OVRule(&x);
  rule->SetName("Too many errors");
  ExpressionFromGUI errors;
  errors.m_kind = kExprParameter;
  errors.m_parameterName = "Errors";
  errors.m_comparandKind = kComparandFixedValue;
  errors.m_text = "3";
  MetaTFPredicate when;
  when.m_rows = {errors};
  rule->m_predicateData = when.Encode();
  x.AddNewElement(rule);
  InstallDeletionQuestion();
  Open();

  // Selects row 1 with a real click, queues the answer, then clicks Remove and returns the
  // question's text. The answer is queued before the click because the question is modal. The wait
  // at the end matters: asked is a local that is filled in later.
  auto removeAnswering = [&](const wxString& answer) {
    wxSimpleHtmlListBox* list = dialog->GetList();
    const wxRect row = list->GetItemRect(1);
    wxUIActionSimulator sim;
    // The simulator takes screen coordinates, so the middle of the row is converted from the
    // list's own.
    const wxPoint at = list->ClientToScreen(row.GetPosition() + wxPoint(row.width / 2, row.height / 2));
    sim.MouseMove(at.x, at.y);
    ovtest::PumpFor(30);
    sim.MouseClick();
    EXPECT_TRUE(ovtest::PumpUntil([&] { return list->GetSelection() == 1; }, 5000));
    wxString asked;
    ovtest::AnswerDeletionQuestion(answer, asked);
    ovtest::ClickOn(dialog->GetRemoveButton());
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !asked.empty(); }, 5000)) << "no question";
    return asked;
  };
  // The rule is named before the event, although the event was added first.
  EXPECT_EQ(removeAnswering("Cancel"),
            "The rule \"Too many errors\" names the parameter \"Errors\"; runs stop at it until it is changed.\n"
            "The feedback actions of the event \"Target\" name the parameter \"Errors\"; runs stop at them until they are "
            "changed.\n\nDo you want to continue?");
  EXPECT_NE(Params().FindItem("Errors"), -1) << "Cancel removed it";
  EXPECT_FALSE(removeAnswering("Continue").empty());
  // The removal may finish after the question's text has arrived, so it is waited for.
  EXPECT_TRUE(ovtest::PumpUntil([&] { return Params().FindItem("Errors") == -1; }, 5000));
  EXPECT_NE(Params().FindItem("Trials"), -1);
  // The confirmer is static and would otherwise stay in place for the tests that follow.
  OVDeletionMgr::SetConfirmer(nullptr);
}

TEST_F(ParametersDialogTest, DoneEscapeAndCloseBoxRefuseTheSameAndCloseTheSame) {
  enum Way { kDone, kEscape, kCloseBox };
  for (Way way : {kDone, kEscape, kCloseBox}) {
    SCOPED_TRACE(int(way));
    // Drops a "p" left by a round that failed before its rename; a round that passes ends without
    // one.
    x.GetParameters()->RemoveItem("p");
    Params().AddNewItem(OrderFormForParameterCreation("p", 2104));
    Open();
    // One way out per round. Escape is a real key and goes to the focused window, so a control on
    // the page gets the focus first; Close() sends the close event that the window's close box
    // sends.
    auto leave = [&] {
      if (way == kDone) {
        ovtest::ClickOn(dialog->GetDoneButton());
      } else if (way == kEscape) {
        Box(10108)->SetFocus();
        wxUIActionSimulator sim;
        sim.Char(WXK_ESCAPE);
        ovtest::PumpFor(100);
      } else {
        dialog->Close();
        ovtest::PumpFor(50);
      }
    };
    // An empty name must hold the dialog open; a good one must then let the same way out and be
    // stored.
    Box(10107)->SetValue("");
    leave();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_NE(log.text.find("Unable to commit changes"), std::string::npos);
    Box(10107)->SetValue("q");
    leave();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(Params().ItemDataAtIndex(0).m_paramName, "q");
    x.GetParameters()->RemoveItem("q");
    dialog->Destroy();
    // Keeps TearDown() from destroying the dialog a second time.
    dialog = nullptr;
    log.text.clear();
  }
}

// Runs keep every trial of a collection whose stored limit is negative: the page shows such a
// limit as none, and what it stores then (left alone, or a negative number typed) is no limit too.
// Leaving it alone is no change to the experiment.
TEST_F(ParametersDialogTest, ANegativeCollectionLimitShowsAndStoresAsNoLimit) {
  OrderFormForParameterCreation bag("bag", 2201);
  bag.m_collectionSizeLimit = -5;
  Params().AddNewItem(bag);
  // Turning -5 into -1 does not count as a change, so the first two cases leave the experiment
  // unmodified; 7 is a real limit and marks it.
  const struct {
    bool tick;          // click the limit box's check box
    const char* typed;  // typed over the limit (nullptr: left alone)
    int stored;
    bool modified;
  } cases[] = {{false, nullptr, -1, false}, {true, "-5", -1, false}, {true, "7", 7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "untouched");
    // Puts -5 back, since the round before left -1 or 7. The flag is cleared after this, as
    // replacing may set it.
    ASSERT_TRUE(Params().ReplaceItem("bag", bag));
    x.Modify(false);
    Open();
    ASSERT_EQ(dialog->GetBook()->GetSelection(), 4);
    EXPECT_FALSE(Check(10178)->GetValue());
    EXPECT_EQ(Box(10179)->GetValue(), "20");
    if (!c.typed) ovtest::SaveScreenshot(dialog, "parameters-collection-negative-limit");
    if (c.tick) {
      ovtest::ClickOn(Check(10178));
      ASSERT_TRUE(ovtest::PumpUntil([&] { return Check(10178)->GetValue(); }, 5000));
    }
    if (c.typed) {
      // The box already shows 20, and typing would add to that.
      Box(10179)->Clear();
      ASSERT_TRUE(ovtest::TypeInto(Box(10179), c.typed, [&] { return Box(10179)->GetValue() == c.typed; }));
    }
    ovtest::ClickOn(dialog->GetDoneButton());
    ASSERT_TRUE(ovtest::PumpUntil([&] { return !dialog->IsShown(); }, 5000)) << log.text;
    EXPECT_EQ(Params().ItemDataAtIndex(0).m_collectionSizeLimit, c.stored);
    EXPECT_EQ(x.IsModified(), c.modified);
    EXPECT_TRUE(log.text.empty()) << log.text;
    dialog->Destroy();
    dialog = nullptr;
  }
}
