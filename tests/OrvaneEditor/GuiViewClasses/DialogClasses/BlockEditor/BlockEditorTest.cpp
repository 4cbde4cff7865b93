// The block editor over a small experiment: its single reused instance, the presentation
// condition and rule-editing bar it shares with the trial editor, its values and codes, the unit
// switch, enabling, number fields, the groups button and a locked experiment.
#include "OVEditBlockDlg.h"

#include "DropdownButton.h"
#include "EmbeddedLayouts.h"
#include "ModelFixtures.h"
#include "OVCore/RulesStoredForms.h"
#include "OVParticipantGroupsDlg.h"
#include "OVSimpleListView.h"
#include "RulesFormsFixtures.h"
#include "RulesPanel.h"
#include "Screenshot.h"
#include "SqueezedControls.h"
#include "WhenModal.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

// Drives the real block dialog through its modal loop rather than calling its parts in isolation.
// The fixture builds an experiment with two blocks and a list showing them; Edit selects a row,
// queues a callback and launches the dialog, and the callback works the controls and presses OK
// while the dialog is up. What was committed is then read back from the blocks once Edit has
// returned. The same dialog pointer serves every edit within a test, so state left over from one
// edit could show in the next, and several tests edit repeatedly for that reason.
WX_TEST_ENVIRONMENT_GUI();

namespace {
using namespace Orvane;

// Yields null both when no window has the id and when the window is of another class, so W has to
// match the class the layout creates.
template <class W>
W* Find(wxWindow* dialog, int id) {
  return dynamic_cast<W*>(dialog->FindWindow(id));
}

// Setting a control's value from code does not run the dialog's handlers for these controls, so
// tests set the value first and then send the event by hand. ProcessEvent runs the handler before
// it returns, and the next line can check the outcome.
void Send(wxWindow* target, wxEventType type) {
  wxCommandEvent e(type, target->GetId());
  e.SetEventObject(target);
  // A real check box event carries the state in its int, which is what IsChecked() reads. For a
  // choice the int stays 0 here, whatever is selected.
  if (auto* box = dynamic_cast<wxCheckBox*>(target)) e.SetInt(box->GetValue());
  target->GetEventHandler()->ProcessEvent(e);
}
void Click(wxWindow* button) { Send(button, wxEVT_BUTTON); }

class BlockEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    wxDialogPersistentPosition::UsePersistence(false);
    // A static local is initialised once per process, so the handlers and layouts are registered a
    // single time although SetUp runs before each test.
    static const bool layouts = [] {
      wxXmlResource::Get()->InitAllHandlers();
      Init_ui_db_XRC();
      return true;
    }();
    (void)layouts;
    frame = new wxFrame(nullptr, wxID_ANY, "experiment");
    list = new OVSimpleListView(frame, wxID_ANY);
    list->InitColumns();
    first = Add("First");
    second = Add("Second");
    // Only the first block gets trials, which is why the child counts below read "2" for row 0 and
    // "0" for row 1.
    for (const char* name : {"T1", "T2"}) first->LinkChild(OVTest::Add<OVTrial>(x, name));
    // Called on both sides of Register, so prebuilding runs before this fixture registers the
    // editor as well as after.
    FriendToElementDialogs::PrebuildSingleEditors(&x, list);
    OVEditBlockDlg::Register();
    FriendToElementDialogs::PrebuildSingleEditors(&x, list);
    // Fetches the prebuilt instance. The first test checks that other arguments passed at this
    // point do not re-target it.
    dlg = static_cast<OVEditBlockDlg*>(OVEditBlockDlg::GetSingletonBlockEditor(nullptr, nullptr, false, false, false));
    ASSERT_NE(dlg, nullptr);
    // Cleared last, after the elements have been added and linked, so that a later IsModified()
    // reports only what the test itself did.
    x.Modify(false);
  }
  // The editors go first, while the frame and experiment still exist. Destroying a frame is
  // deferred to the event loop, so events are pumped to let it really go before the fixture's
  // members, x among them, are destroyed.
  void TearDown() override {
    FriendToElementDialogs::DestroySingleEditors();
    frame->Destroy();
    ovtest::PumpFor(20);
  }
  // The block and its row are added together, so row 0 is first and row 1 is second. Edit takes a
  // row number on that basis.
  OVBlock* Add(const char* name) {
    auto* block = OVTest::Add<OVBlock>(x, name);
    list->AppendWithData(name, static_cast<OVElement*>(block));
    return block;
  }
  // Runs the editor modally, as the launcher does, with act inside its loop.
  bool Edit(int row, const std::function<void()>& act) {
    // Leaves just the wanted row selected, as the selection tells the launcher which block to
    // edit.
    list->DeselectAllItems();
    list->SetSelection(row);
    // Queued before the launch, because the launch does not return until the dialog has closed.
    ovtest::WhenModal<OVEditBlockDlg>([&](OVEditBlockDlg*) {
      act();
      // If act left the dialog open, say after a refused OK, it is cancelled here so the test
      // cannot hang, and Edit returns false. After an accepted OK the dialog is no longer modal
      // and its result stands.
      if (dlg->IsModal()) dlg->EndModal(wxID_CANCEL);
    });
    // The first false asks for an edit of an existing element; the test that creates a block
    // passes true there. The result is true when the edit was committed.
    return FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditBlockDlg>(
        frame, &x, list, false, false, -1, 0, {});
  }
  void Ok() { Click(dlg->FindWindow(wxID_OK)); }
  wxTextCtrl* Field(int id) { return Find<wxTextCtrl>(dlg, id); }
  wxRadioButton* Radio(int id) { return Find<wxRadioButton>(dlg, id); }
  wxCheckBox* Check(int id) { return Find<wxCheckBox>(dlg, id); }
  // Index 0 is seconds and 1 is milliseconds. SetSelection sends no event, so the choice event has
  // to follow.
  void PickUnit(int unit) {
    auto* choice = Find<wxChoice>(dlg, OVEditBlockDlg::ID_TIME_LIMIT_UNIT);
    choice->SetSelection(unit);
    Send(choice, wxEVT_CHOICE);
  }

  // Declared before the experiment, so it is already capturing when x is built and still there
  // when x is destroyed.
  OVTest::LogCapture log;
  OVExperiment x;
  wxFrame* frame = nullptr;
  OVSimpleListView* list = nullptr;
  OVBlock* first = nullptr;
  OVBlock* second = nullptr;
  OVEditBlockDlg* dlg = nullptr;
};

TEST_F(BlockEditor, OneHiddenInstanceIsReusedAndParkedWithoutAnElement) {
  // A second prebuild (another window opening) neither re-targets nor parks it.
  EXPECT_EQ(OVEditBlockDlg::GetSingletonBlockEditor(&x, list, true, false, true), dlg);
  EXPECT_FALSE(dlg->IsShown());
  // Between edits there is no working copy, and the two count getters must then answer with an
  // empty string instead of reaching for an element.
  EXPECT_EQ(dlg->TheTemp(), nullptr);
  EXPECT_EQ(dlg->SetNumChildrenFunctor_BLK_TRL(), "");
  EXPECT_EQ(dlg->SetNumRulesFunctor_BLK_TRL(), "");
  OVEditBlockDlg* seen[2] = {};
  // The callback never presses OK, so Edit cancels the dialog and returns false.
  EXPECT_FALSE(Edit(0, [&] {
    seen[0] = dlg;
    EXPECT_EQ(dlg->SetNumChildrenFunctor_BLK_TRL(), "2");
    EXPECT_EQ(dlg->GetTitle(), "Block Editor");
  }));
  EXPECT_FALSE(Edit(1, [&] {
    seen[1] = dlg;
    EXPECT_EQ(dlg->SetNumChildrenFunctor_BLK_TRL(), "0");
  }));
  EXPECT_EQ(seen[0], dlg);
  EXPECT_EQ(seen[1], dlg);
  // Ending an edit parks the instance again, without a working copy.
  EXPECT_EQ(dlg->TheTemp(), nullptr);
}

TEST_F(BlockEditor, AlwaysGreysTheCriteriaRowsAndTheLinkChoosesCriteria) {
  Edit(0, [&] {
    const BlockTrialParts& parts = dlg->Parts();
    EXPECT_TRUE(parts.radioAlways->GetValue());
    ASSERT_FALSE(parts.criteriaPanel->m_rows.empty());
    wxWindow* rowMenu = parts.criteriaPanel->m_rows.front()->GetRowMenuButton();
    // IsThisEnabled() reads the button's own flag and leaves its parents out, so greying just the
    // surrounding panel would not satisfy this.
    EXPECT_FALSE(rowMenu->IsThisEnabled());
    // One click on the link does three things: it picks the criteria radio button, enables the
    // rows and flips the wording. The second click, sent with the same event object, only has the
    // wording left to flip back.
    wxHyperlinkEvent click(parts.negationLink, parts.negationLink->GetId(), "");
    parts.negationLink->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(parts.radioCriteria->GetValue());
    EXPECT_TRUE(rowMenu->IsThisEnabled());
    EXPECT_EQ(parts.negationLink->GetLabel(), CriteriaExpressionPanel::ARE_NOT_MET_TEXT());
    parts.negationLink->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(parts.negationLink->GetLabel(), CriteriaExpressionPanel::ARE_MET_TEXT());
  });
}

TEST_F(BlockEditor, ConditionsAreStoredReplacedOrKeptAsTheyWere) {
  MetaTFPredicate when;
  when.m_negated = true;
  when.m_rows = {OVTest::Crit(kExprMeasure, kMeasureParticipant, kOpEqual, -1, -1, -1, "P1", "", false)};
  first->SetWhenToPresentData(when.Encode());
  // Opens the stored condition and presses OK without touching it, so loading and saving must lose
  // neither the negation nor the row.
  EXPECT_TRUE(Edit(0, [&] {
    EXPECT_TRUE(dlg->Parts().radioCriteria->GetValue());
    EXPECT_EQ(dlg->Parts().negationLink->GetLabel(), CriteriaExpressionPanel::ARE_NOT_MET_TEXT());
    Ok();
  }));
  MetaTFPredicate back;
  wxString problem;
  ASSERT_EQ(MetaTFPredicate::Decode(first->GetWhenToPresentData(), back, problem), RulesBytesStatus::Ok) << problem;
  EXPECT_TRUE(back == when);

  // Always: no condition, even with rows filled in.
  Edit(0, [&] {
    // SetValue sends no event, so the save has to read the radio button itself. The criteria row
    // is still filled in at this point and must be ignored.
    dlg->Parts().radioAlways->SetValue(true);
    Ok();
  });
  // An empty byte array is how "always" is stored.
  EXPECT_TRUE(first->GetWhenToPresentData().empty());

  // A condition from a newer version is written back untouched.
  std::vector<uint8_t> newer = when.Encode();
  // Only this byte changes, to a version above the one known here. The editor still shows criteria
  // rather than Always, since a condition exists, and the comparison below covers the whole array.
  newer[4] = kRulesFormVersion + 3;
  first->SetWhenToPresentData(newer);
  Edit(0, [&] {
    EXPECT_TRUE(dlg->Parts().radioCriteria->GetValue());
    Ok();
  });
  EXPECT_EQ(first->GetWhenToPresentData(), newer);
}

TEST_F(BlockEditor, RuleEditsSwapTheOkBarUntilAppliedOrCancelled) {
  Edit(0, [&] {
    const BlockTrialParts& parts = dlg->Parts();
    // Called directly, in place of a real change in the rules panel. Page 0 of the button book is
    // the normal OK bar and page 1 the rule-editing bar, and the text passed in becomes the label
    // on page 1.
    dlg->OnEntryIntoDirtyState_EditsHaveBegun("Changes made apply to all 2 blocks using this rule.");
    EXPECT_EQ(parts.buttonBarBook->GetSelection(), 1);
    // OK and Apply are never enabled together here, so the block cannot be committed while a rule
    // edit is pending.
    EXPECT_FALSE(parts.buttonOK->IsEnabled());
    EXPECT_TRUE(parts.buttonApply->IsEnabled());
    EXPECT_EQ(parts.ruleEditingLabel->GetLabel(), "Changes made apply to all 2 blocks using this rule.");
    ovtest::SaveScreenshot(dlg, "block-editor-rule-bar");
    // Pressing this button on the rule bar ends the rule edit and brings page 0 back.
    Click(dlg->FindWindow(10264));
    EXPECT_EQ(parts.buttonBarBook->GetSelection(), 0);
    EXPECT_TRUE(parts.buttonOK->IsEnabled());
    EXPECT_FALSE(parts.buttonApply->IsEnabled());
  });
}

TEST_F(BlockEditor, RuleLinkedWhileEditingSurvivesOk) {
  auto* rule = OVTest::Add<OVRule>(x, "skip");
  rule->m_context = kContextBlockRules;
  // The order matters: the second pass removes the link that the first one made.
  for (bool link : {true, false}) {
    x.Modify(false);
    EXPECT_TRUE(Edit(0, [&] {
      dlg->EditOriginalObjectLinkToRule(rule, link);
      // The link reaches the experiment at once, before OK. OK then copies the working copy over
      // the block, so the working copy must have the same link or this change would be undone.
      EXPECT_TRUE(x.IsModified());
      Ok();
    }));
    EXPECT_EQ(first->UsesRule(rule), link);
  }
}

TEST_F(BlockEditor, RefusedOkChangesNothing) {
  EXPECT_FALSE(Edit(0, [&] {
    // Changed together with the bad name, to show that no other field is written before the name
    // has been accepted.
    Check(OVEditBlockDlg::ID_RANDOMIZE)->SetValue(true);
    // The other block already has this name, so OK is refused and the dialog stays up until Edit
    // cancels it.
    dlg->Parts().heading->GetNameField()->SetValue("Second");
    Ok();
    EXPECT_TRUE(dlg->IsModal());
  }));
  EXPECT_FALSE(x.IsModified());
  EXPECT_EQ(first->GetName(), "First");
  EXPECT_FALSE(first->GetRandomizeFlag());
}

TEST_F(BlockEditor, ValuesAndCodesRoundTrip) {
  struct Case {
    // The stored codes come first, then the radio button each should light. 61, 62 and 63 stand
    // for per group, once per run and every time; 81, 82 and 83 for no looping, N times and
    // forever; 91 is seconds and 92 milliseconds.
    int whenToRandomize, looping, unit;
    int perGroup, oncePerRun, everyTime, noLooping, nTimes, forever;
  } cases[] = {{61, 81, 91, 1, 0, 0, 1, 0, 0},
               {62, 82, 92, 0, 1, 0, 0, 1, 0},
               {63, 83, 91, 0, 0, 1, 0, 0, 1},
               // Unknown codes show the first button and are stored back unchanged.
               {-1, 77, 92, 0, 1, 0, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whenToRandomize);
    first->SetRandomizeFlag(true);
    // True in the second case only, so both settings of the flag make the round trip.
    first->SetJumbleStimListsTogether(c.looping == 82);
    first->SetWhenToRandomize(c.whenToRandomize);
    first->m_loopingMode = c.looping;
    // Must come back as 3 in every case, including those where the block does not loop N times.
    first->m_loopCount = 3;
    first->SetTimeLimitExtraActionSettings(true, 1500, OVBlock::TimeLimitExtraActionUnits(c.unit));
    first->SetTrialLimitExtraActionSettings(true, 7);
    first->SetPauseExtraActionSettings(true, 4, "Rest a while.\nThen press a key.");
    EXPECT_TRUE(Edit(0, [&] {
      EXPECT_EQ(Radio(OVEditBlockDlg::ID_PER_GROUP)->GetValue(), bool(c.perGroup));
      EXPECT_EQ(Radio(OVEditBlockDlg::ID_ONCE_PER_RUN)->GetValue(), bool(c.oncePerRun));
      EXPECT_EQ(Radio(OVEditBlockDlg::ID_EVERY_TIME)->GetValue(), bool(c.everyTime));
      EXPECT_EQ(Radio(OVEditBlockDlg::ID_NO_LOOPING)->GetValue(), bool(c.noLooping));
      EXPECT_EQ(Radio(OVEditBlockDlg::ID_LOOP_N_TIMES)->GetValue(), bool(c.nTimes));
      EXPECT_EQ(Radio(OVEditBlockDlg::ID_LOOP_FOREVER)->GetValue(), bool(c.forever));
      // The number is shown as stored in either unit; opening the editor converts nothing.
      EXPECT_EQ(Field(OVEditBlockDlg::ID_TIME_LIMIT_VALUE)->GetValue(), "1500");
      EXPECT_EQ(dlg->RememberedTimeUnit(), c.unit == 92 ? 1 : 0);
      // The groups button is of use only when randomizing once per group, so it follows that radio
      // button.
      EXPECT_EQ(Find<wxButton>(dlg, OVEditBlockDlg::ID_GROUPS)->IsEnabled(), bool(c.perGroup));
      Ok();
    }));
    // For -1 the editor shows "once per run", yet -1 has to be written back, since the user did
    // not choose anything. The looping code 77 is treated alike.
    EXPECT_EQ(first->GetWhenToRandomize(), c.whenToRandomize);
    EXPECT_EQ(first->m_loopingMode, c.looping);
    EXPECT_EQ(first->m_loopCount, 3);
    EXPECT_EQ(first->GetListJumblingSetting(), c.looping == 82);
    bool on = false;
    unsigned value = 0;
    OVBlock::TimeLimitExtraActionUnits unit;
    first->GetTimeLimitExtraActionSettings(on, value, unit);
    EXPECT_EQ(value, 1500u);
    EXPECT_EQ(int(unit), c.unit);
    wxString message;
    first->GetPauseExtraActionSettings(on, value, message);
    // The line break must survive the trip through the text field.
    EXPECT_EQ(message, "Rest a while.\nThen press a key.");
  }
}

TEST_F(BlockEditor, TimeUnitSwitchConvertsFromTheUnitShown) {
  first->SetTimeLimitExtraActionSettings(true, 20, OVBlock::Seconds);
  Edit(0, [&] {
    wxTextCtrl* field = Field(OVEditBlockDlg::ID_TIME_LIMIT_VALUE);
    // 20 seconds times 1000 gives 20000.
    PickUnit(1);
    EXPECT_EQ(field->GetValue(), "20000");
    PickUnit(1);  // the unit already shown changes nothing
    EXPECT_EQ(field->GetValue(), "20000");
    PickUnit(0);
    EXPECT_EQ(field->GetValue(), "20");
    // Going to seconds rounds to the nearest whole one, halves upward, and never below 1: 1499
    // gives 1, 1500 gives 2, 400 would round to 0 but is raised to 1, and so is 0.
    for (auto [ms, seconds] : {std::pair{"1499", "1"}, {"1500", "2"}, {"400", "1"}, {"0", "1"}}) {
      PickUnit(1);
      // ChangeValue sends no text event, so the conversion has to read the field at the moment of
      // the switch.
      field->ChangeValue(ms);
      PickUnit(0);
      EXPECT_EQ(field->GetValue(), seconds) << ms;
    }
  });

  // A block kept in milliseconds switches to seconds, not to thousands of seconds.
  second->SetTimeLimitExtraActionSettings(true, 1500, OVBlock::Milliseconds);
  Edit(1, [&] {
    // The edit above ended on seconds. An editor still remembering that unit would see no change
    // here and leave 1500 standing; starting from milliseconds, 1500 rounds to 2.
    PickUnit(0);
    EXPECT_EQ(Field(OVEditBlockDlg::ID_TIME_LIMIT_VALUE)->GetValue(), "2");
    Ok();
  });
  bool on;
  unsigned value;
  OVBlock::TimeLimitExtraActionUnits unit;
  second->GetTimeLimitExtraActionSettings(on, value, unit);
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(unit, OVBlock::Seconds);
}

TEST_F(BlockEditor, RandomizeOptionsFollowTheCheckBoxAndConflictsShowTheWarning) {
  // Element 0 is T1, the first trial linked in SetUp. It is given an event that uses a stimulus
  // list, so that its own list setting can clash with the block's.
  auto* listTrial = static_cast<OVTrial*>(first->GetUsedTrials().GetElementPtr(0));
  auto* pictures = OVTest::Add<OVStimList>(x, "Pictures");
  auto* event = OVTest::Add<OVEvent>(x, "Picture");
  event->SetStimListID(pictures->GetElementID());
  listTrial->LinkChild(event);
  listTrial->SetListAccessConfiguration(63, ListAccessHelper::Paired);
  Edit(0, [&] {
    auto* randomize = Check(OVEditBlockDlg::ID_RANDOMIZE);
    auto* jumble = Check(OVEditBlockDlg::ID_JUMBLE_LISTS);
    auto* book = Find<wxBookCtrlBase>(dlg, OVEditBlockDlg::ID_MESSAGE_BOOK);
    auto* groups = Find<wxButton>(dlg, OVEditBlockDlg::ID_GROUPS);
    // Randomizing is off for this block, so the choices that depend on it start out grey.
    for (int id : {OVEditBlockDlg::ID_ONCE_PER_RUN, OVEditBlockDlg::ID_EVERY_TIME, OVEditBlockDlg::ID_PER_GROUP})
      EXPECT_FALSE(Radio(id)->IsEnabled());
    EXPECT_FALSE(jumble->IsEnabled());
    EXPECT_FALSE(groups->IsEnabled());
    EXPECT_EQ(book->GetSelection(), 0);
    randomize->SetValue(true);
    Send(randomize, wxEVT_CHECKBOX);
    EXPECT_TRUE(jumble->IsEnabled());
    EXPECT_FALSE(groups->IsEnabled());
    // The message book goes from page 0 to page 1 once randomizing is on, and to page 3 when
    // jumbling the lists conflicts with a trial.
    EXPECT_EQ(book->GetSelection(), 1);
    Radio(OVEditBlockDlg::ID_PER_GROUP)->SetValue(true);
    // wxWidgets normally sends update events when idle. Sending one by hand asks the handler at
    // once, and its answer is read from the event rather than from the button.
    wxUpdateUIEvent update(OVEditBlockDlg::ID_GROUPS);
    update.SetEventObject(groups);
    groups->GetEventHandler()->ProcessEvent(update);
    EXPECT_TRUE(update.GetEnabled());
    jumble->SetValue(true);
    Send(jumble, wxEVT_CHECKBOX);
    EXPECT_EQ(book->GetSelection(), 3);  // T1 shuffles its own lists
    // T2 has no list setting of its own, so T1 is the only conflict.
    ASSERT_EQ(dlg->ConflictingTrials().size(), 1u);
    dlg->Parts().notebook->SetSelection(1);
    ovtest::SaveScreenshot(dlg, "block-editor-randomize-conflict");
  });
}

TEST_F(BlockEditor, LoopCountArrowsSelectPresentTrialsNTimes) {
  Edit(0, [&] {
    EXPECT_TRUE(Radio(OVEditBlockDlg::ID_NO_LOOPING)->GetValue());
    auto* spin = Find<wxSpinCtrl>(dlg, OVEditBlockDlg::ID_LOOP_COUNT);
    EXPECT_EQ(spin->GetMin(), 2);
    EXPECT_EQ(spin->GetMax(), 5000);
    spin->SetValue(4);
    // SetValue on the spin control sends no event, so the one an arrow press would cause is sent
    // here. The handler has to move the choice away from "no looping".
    wxSpinEvent e(wxEVT_SPINCTRL, spin->GetId());
    e.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(e);
    EXPECT_TRUE(Radio(OVEditBlockDlg::ID_LOOP_N_TIMES)->GetValue());
  });
}

TEST_F(BlockEditor, NumberFieldsTakeDigitsWithinRangeOnly) {
  // An empty field counts as 0. The largest number taken is 2147483647, which is 2^31 - 1, and one
  // more is refused. Signs, exponents and fractions are refused even where the value would be in
  // range, as with "+3".
  struct Case {
    const char* text;
    bool accepted;
    unsigned stored;
  } cases[] = {{"7", true, 7},
               {"", true, 0},
               {"2147483647", true, 2147483647u},
               {"2147483648", false, 0},
               {"1E5", false, 0},
               {"-3", false, 0},
               {"+3", false, 0},
               {"9999999999", false, 0},
               {"3.5", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The limit is switched off, yet its number is still checked and stored. The preset 20 shows
    // that a refused OK left the block alone.
    first->SetTrialLimitExtraActionSettings(false, 20);
    // A fresh capture for each case, so a message from an earlier case cannot count for this one.
    // A message must appear exactly when the text is refused.
    OVTest::LogCapture errors;
    EXPECT_EQ(Edit(0,
                   [&] {
                     // Goes past the key filter, so this tests the check made on OK.
                     Field(OVEditBlockDlg::ID_TRIAL_LIMIT_VALUE)->ChangeValue(c.text);
                     Ok();
                   }),
              c.accepted);
    bool on;
    unsigned count;
    first->GetTrialLimitExtraActionSettings(on, count);
    EXPECT_EQ(count, c.accepted ? c.stored : 20u);
    EXPECT_EQ(errors.messages.empty(), c.accepted);
  }
  // Typing lets digits through only.
  Edit(0, [&] {
    wxValidator* filter = Field(OVEditBlockDlg::ID_PAUSE_EVERY)->GetValidator();
    ASSERT_NE(filter, nullptr);
    for (wxChar key : wxString("0123456789eE+-.,")) {
      wxKeyEvent press(wxEVT_CHAR);
      press.m_keyCode = key;
      press.m_uniChar = key;
      // A skipped key event carries on to the text field, and one that is not skipped is
      // swallowed. Digits must therefore be skipped and the six other characters not.
      filter->ProcessEvent(press);
      EXPECT_EQ(press.GetSkipped(), wxIsdigit(key) != 0) << char(key);
    }
  });
}

TEST_F(BlockEditor, GroupChangesFromGroupsButtonMarkTheExperiment) {
  auto* group = OVTest::Add<OVParticipantGroup>(x, "Group 1");
  first->SetRandomizeFlag(true);
  first->SetWhenToRandomize(OVBlock::RandomizeOncePerGroup);
  x.Modify(false);
  const auto pressGroups = [&](bool rename) {
    // Queued before the click, because the click opens a second modal dialog inside the first and
    // returns only when that one has closed.
    ovtest::WhenModal<OVParticipantGroupsDlg>([&, rename](OVParticipantGroupsDlg* groups) {
      if (rename) group->SetName("Renamed");
      // Both runs end with the same code, so the block editor cannot tell from the result whether
      // a group was changed.
      groups->EndModal(wxID_CANCEL);  // "Done"
    });
    Click(dlg->FindWindow(OVEditBlockDlg::ID_GROUPS));
  };
  Edit(0, [&] {
    pressGroups(false);
    EXPECT_FALSE(x.IsModified());
    pressGroups(true);
    // Holds although the block edit itself is cancelled afterwards: groups belong to the
    // experiment, not to the block's working copy.
    EXPECT_TRUE(x.IsModified());
  });
}

TEST_F(BlockEditor, LockedExperimentShowsButWritesNothing) {
  first->SetTrialLimitExtraActionSettings(true, 7);
  // Locked only after the limit of 7 has been stored, which is the value that must still be there
  // at the end.
  x.SetLockStateMinimal_forUseInPreview(true);
  const bool committed = Edit(0, [&] {
    EXPECT_FALSE(dlg->Parts().notebook->GetPage(1)->IsEnabled());
    // ChangeValue works on a disabled field too, so the working controls now hold a 9 that neither
    // button below may write.
    Field(OVEditBlockDlg::ID_TRIAL_LIMIT_VALUE)->ChangeValue("9");
    Click(dlg->FindWindow(10261));  // OK, Next
    // Moving to the next block is still allowed under a lock; only the writing is left out.
    EXPECT_EQ(dlg->TheOriginal(), second);
    const char* pages[] = {"when", "randomize", "looping", "extra", "rules"};
    for (size_t i = 0; i < 5; ++i) {
      dlg->Parts().notebook->SetSelection(i);
      ovtest::SaveScreenshot(dlg, wxString("block-editor-locked-") + pages[i]);
    }
    Ok();
  });
  // On a locked experiment OK ends the dialog as a cancel would.
  EXPECT_FALSE(committed);
  bool on;
  unsigned count;
  first->GetTrialLimitExtraActionSettings(on, count);
  EXPECT_EQ(count, 7u);
  EXPECT_FALSE(x.IsModified());
}

TEST_F(BlockEditor, EveryPageOnScreen) {
  // Randomizing and the pause are switched on so that their pages are captured with the options in
  // use.
  first->SetRandomizeFlag(true);
  first->SetPauseExtraActionSettings(true, 4, "Take a break.");
  Edit(0, [&] {
    const char* pages[] = {"when", "randomize", "looping", "extra", "rules"};
    for (size_t i = 0; i < 5; ++i) {
      // Each page is brought to the front before it is captured and measured.
      dlg->Parts().notebook->SetSelection(i);
      EXPECT_FALSE(ovtest::SaveScreenshot(dlg, wxString("block-editor-") + pages[i]).empty());
      // Every control shows whole (a narrow loop count once hid its "+" button).
      EXPECT_EQ(ovtest::SqueezedControls(dlg), "") << pages[i];
      EXPECT_EQ(ovtest::CrowdedFrames(dlg), "") << pages[i];
    }
  });
}

}  // namespace

TEST_F(BlockEditor, NewBlockGoesInAtTheSelectedRow) {
  // Row 1 is "Second", so the new block should take index 1 and push "Second" to index 2. The
  // launch is written out here because Edit handles existing blocks only.
  list->DeselectAllItems();
  list->SetSelection(1);
  ovtest::WhenModal<OVEditBlockDlg>([&](OVEditBlockDlg*) {
    EXPECT_FALSE(dlg->Parts().buttonOK->IsEnabled());  // no name yet
    dlg->Parts().heading->GetNameField()->SetValue("Practice");
    // Ticked without an event or a typed number, so the save must read the box itself.
    Check(OVEditBlockDlg::ID_TRIAL_LIMIT)->SetValue(true);
    Ok();
  });
  EXPECT_TRUE(FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditBlockDlg>(
      frame, &x, list, true, false, -1, 0, {}));
  auto* created = x.GetElementAt<OVBlock>(1);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetName(), "Practice");
  bool on = false;
  unsigned count = 0;
  created->GetTrialLimitExtraActionSettings(on, count);
  EXPECT_TRUE(on);
  // Creating a block parks the shared instance just as an edit does.
  EXPECT_EQ(dlg->TheTemp(), nullptr);
}
