// The trial-variables manager and editor as a new user meets them: the first-use face, creating
// a time-limit variable by typing its levels, both faces and every tab on screen, and what a
// saved file keeps of a variable.
#include "WhenModal.h"
#include "AugmentedListBox.h"
#include "ControlEvents.h"
#include "DeletionQuestion.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/RulesStoredForms.h"
#include "OVEditTrialVariableDlg.h"
#include "OVManageAllTrialLevelsDlg.h"
#include "Screenshot.h"
#include "TLSPPanels.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/generic/msgdlgg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/filename.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <memory>

using namespace Orvane;

namespace {
using ovtest::WhenModal;

void TypeInto(wxTextCtrl* field, const char* text) {
  ovtest::ClickOn(field);
  field->SelectAll();
  wxUIActionSimulator sim;
  sim.Text(text);
  ovtest::PumpFor(150);
  // Never hang on a field the keys missed: say so and go on with the text.
  if (field->GetValue() != text) {
    ADD_FAILURE() << "typed text did not arrive: " << field->GetValue();
    field->SetValue(text);
  }
}

// Clicks OK as a user would; a dialog that stays up is reported and cancelled.
void ClickOk(wxDialog* dialog) {
  ovtest::ClickOn(dialog->FindWindow(wxID_OK));
  if (dialog->IsModal()) {
    ADD_FAILURE() << "OK did not end the dialog";
    dialog->EndModal(wxID_CANCEL);
  }
}

class TrialVariableEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    // Errors are collected, never shown in a message box that would wait for a person.
    m_oldLog = wxLog::SetActiveTarget(m_log = new ovtest::CaptureLog);
    wxDialogPersistentPosition::UsePersistence(false);
    frame = new wxFrame(nullptr, wxID_ANY, "experiment", wxPoint(20, 20), wxSize(300, 200));
    frame->Show();
  }
  void TearDown() override {
    frame->Destroy();
    delete wxLog::SetActiveTarget(m_oldLog);
  }
  // Shows the manager modally, runs act once it is up, and closes it.
  void WithManager(const std::function<void(OVManageAllTrialLevelsDlg&)>& act) {
    OVManageAllTrialLevelsDlg manager(frame, &x);
    manager.CallAfter([&] {
      ovtest::PumpUntil([&] { return manager.IsShownOnScreen(); }, 3000);
      ovtest::PumpFor(150);
      act(manager);
      if (manager.IsModal()) manager.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(manager.ShowModal(), wxID_CANCEL);
  }

  OVExperiment x;
  wxFrame* frame = nullptr;
  ovtest::CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
};

}  // namespace

// The editor opened from the manager works on the manager's HTML list: the new variable's row
// is found and reopened from it, with nothing logged.
TEST_F(TrialVariableEditor, NewUserCreatesATimeLimitVariableAndTheFileKeepsIt) {
  x.Modify(false);
  OVManageAllTrialLevelsDlg manager(frame, &x);
  manager.CallAfter([&] {
    ovtest::PumpUntil([&] { return manager.IsShownOnScreen(); }, 3000);
    ovtest::PumpFor(150);
    EXPECT_EQ(manager.GetFaces()->GetSelection(), 0);
    EXPECT_EQ(manager.GetTypeChoice()->GetStringSelection(), "Location");
    ovtest::SaveScreenshot(&manager, "trial-variables-first-use");
    manager.GetTypeChoice()->SetSelection(2);
    WhenModal<OVEditTrialVariableDlg>([&](OVEditTrialVariableDlg* editor) {
      EXPECT_EQ(editor->GetKindLabel()->GetLabel(), "Time Limit");
      EXPECT_EQ(editor->GetLevelsBook()->GetSelection(), 2);
      TypeInto(editor->GetNameField(), "Delay");
      TypeInto(editor->GetNumbersField(), "10, 20 ,,30,");
      ovtest::SaveScreenshot(editor, "trial-variable-editor-levels");
      editor->GetTabs()->SetSelection(1);
      editor->GetPolicyChoice()->SetSelection(1);
      wxCommandEvent pick(wxEVT_CHOICE, 10173);
      editor->GetPolicyChoice()->GetEventHandler()->ProcessEvent(pick);
      auto* noRepl = dynamic_cast<TLSPRandNoRepl*>(editor->GetCurrentSelectorPagePtr());
      ASSERT_TRUE(noRepl);
      noRepl->m_restart->SetSelection(2);  // each block
      noRepl->m_flag->SetValue(true);
      ovtest::SaveScreenshot(editor, "trial-variable-editor-level-selection");
      editor->GetTabs()->SetSelection(2);
      editor->GetSaveCheck()->SetValue(true);
      editor->GetDescriptionField()->SetValue("How long the target stays");
      ovtest::SaveScreenshot(editor, "trial-variable-editor-options");
      ClickOk(editor);
    });
    // "Create..." from the dialog's own loop, so the editor's loop is not nested in a yield.
    manager.CallAfter([&] {
      wxCommandEvent create(wxEVT_BUTTON, 10045);
      create.SetEventObject(manager.FindWindow(10045));
      manager.FindWindow(10045)->GetEventHandler()->ProcessEvent(create);
      ovtest::PumpFor(100);
      EXPECT_EQ(manager.GetFaces()->GetSelection(), 1);
      EXPECT_EQ(manager.GetList()->GetCount(), 1u);
      EXPECT_EQ(manager.GetList()->GetSelection(), 0);
      EXPECT_EQ(manager.GetDescription()->GetValue(), "How long the target stays");
      ovtest::SaveScreenshot(&manager, "trial-variables-list");
      // Reopened, the levels read back as one text.
      WhenModal<OVEditTrialVariableDlg>([&](OVEditTrialVariableDlg* editor) {
        EXPECT_EQ(editor->GetNumbersField()->GetValue(), "10,20,30");
        EXPECT_EQ(editor->GetPolicyChoice()->GetSelection(), 1);
        editor->EndModal(wxID_CANCEL);
      });
      EXPECT_FALSE(manager.EditItem(0, 0));  // cancelled
      manager.EndModal(wxID_CANCEL);
    });
  });
  EXPECT_EQ(manager.ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(x.IsModified());
  EXPECT_TRUE(m_log->all.empty()) << m_log->all;

  const wxString path = wxFileName::CreateTempFileName("ov-trial-variable") + ".ov5";
  wxString error;
  ASSERT_TRUE(x.SaveToFile(path, error)) << error;
  OVExperiment again;
  ASSERT_TRUE(again.LoadFromFile(path, error)) << error;
  wxRemoveFile(path);
  ASSERT_EQ(again.GetElementsList(OVTrialVariableType)->Size(), 1u);
  auto* tv = again.GetElementAt<OVTrialVariable>(0);
  ASSERT_TRUE(tv);
  EXPECT_EQ(tv->GetName(), "Delay");
  const Tavrel::Var::Variable& v = *tv->GetVariable();
  EXPECT_EQ(v.GetTypeID(), Tavrel::Var::kIntegerType);
  std::vector<wxString> levels;
  for (const auto* l : v.GetValueList()) levels.push_back(l->GetValueAsString());
  EXPECT_EQ(levels, (std::vector<wxString>{"10", "20", "30"}));
  EXPECT_EQ(v.GetSelectionPolicy(), Tavrel::Var::TLSP_RandNoRepl);
  EXPECT_EQ(v.GetRestartPoint(), Tavrel::Var::RestartAtEachBlock);
  EXPECT_TRUE(v.GetPolicyFlag());
  EXPECT_TRUE(tv->GetSaveToDataFlag());
  EXPECT_EQ(tv->GetNote(), "How long the target stays");
}

TEST_F(TrialVariableEditor, DuplicateAndDeleteMarkTheExperimentAndKeepTheFaceRight) {
  auto* a = new OVTrialVariable(&x, OVTrialVariable::KindColor);
  a->SetName("Ink & <b>");
  x.AddNewElement(a);
  x.Modify(false);
  WithManager([&](OVManageAllTrialLevelsDlg& manager) {
    ASSERT_EQ(manager.GetList()->GetCount(), 1u);
    EXPECT_EQ(manager.GetList()->GetString(0), "Ink &amp; &lt;b&gt;");  // shown as typed
    wxCommandEvent duplicate(wxEVT_BUTTON, 10037);
    duplicate.SetInt(manager.DuplicateMenuId());
    manager.GetEventHandler()->ProcessEvent(duplicate);
    EXPECT_EQ(manager.GetList()->GetCount(), 2u);
    EXPECT_EQ(manager.GetList()->GetSelection(), 1);
    EXPECT_TRUE(x.IsModified());
    x.Modify(false);
    for (int i = 0; i < 2; ++i) {
      wxCommandEvent del(wxEVT_BUTTON, 10050);
      manager.GetEventHandler()->ProcessEvent(del);
    }
    EXPECT_EQ(manager.GetList()->GetCount(), 0u);
    EXPECT_EQ(manager.GetFaces()->GetSelection(), 0);
  });
  EXPECT_TRUE(x.IsModified());
}

TEST_F(TrialVariableEditor, AStoredPolicyOutOfRangeOpensOnSequentialAndOkStoresIt) {
  auto* tv = new OVTrialVariable(&x, OVTrialVariable::KindTimeLimit);
  tv->SetName("Odd");
  tv->GetVariable()->SetSelectionPolicy(9);
  tv->GetVariable()->SetRestartPoint(17);
  x.AddNewElement(tv);
  auto* list = new OVSimpleListView(frame, wxID_ANY);
  list->AppendWithData("Odd", static_cast<OVElement*>(tv));
  list->SetSelection(0);
  WhenModal<OVEditTrialVariableDlg>([&](OVEditTrialVariableDlg* editor) {
    EXPECT_EQ(editor->GetPolicyChoice()->GetSelection(), 0);
    EXPECT_EQ(editor->GetPolicyBook()->GetSelection(), 0);
    ClickOk(editor);
  });
  EXPECT_TRUE(OVEditTrialVariableDlg::EitherExplainThatCreationIsDisallowed_Or_LaunchTrialVarDialog(frame, &x, list,
                                                                                                    false, false, 0));
  EXPECT_EQ(tv->GetVariable()->GetSelectionPolicy(), Tavrel::Var::TLSP_Sequential);
  EXPECT_EQ(tv->GetVariable()->GetRestartPoint(), Tavrel::Var::RestartAtEachExperiment);
}

// A saved level goes into a column named after the variable: the data file's own column names
// are refused, as parameters refuse them; the same letters in another case are free.
TEST_F(TrialVariableEditor, ColumnNamesOfTheDataFileAreRefused) {
  auto* tv = new OVTrialVariable(&x, OVTrialVariable::KindTimeLimit);
  tv->SetName("Delay");
  x.AddNewElement(tv);
  auto* list = new OVSimpleListView(frame, wxID_ANY);
  list->AppendWithData("Delay", static_cast<OVElement*>(tv));
  list->SetSelection(0);
  WhenModal<OVEditTrialVariableDlg>([&](OVEditTrialVariableDlg* editor) {
    for (const char* reserved : {"RT", "ListItem", "Response", "TrialName"}) {
      SCOPED_TRACE(reserved);
      m_log->all.clear();
      TypeInto(editor->GetNameField(), reserved);
      ovtest::ClickOn(editor->FindWindow(wxID_OK));
      EXPECT_TRUE(editor->IsModal());
      EXPECT_TRUE(m_log->Has("Sorry, but this name is reserved for Orvane use.")) << m_log->all;
    }
    m_log->all.clear();
    TypeInto(editor->GetNameField(), "rt");
    ClickOk(editor);
  });
  EXPECT_TRUE(OVEditTrialVariableDlg::EitherExplainThatCreationIsDisallowed_Or_LaunchTrialVarDialog(frame, &x, list,
                                                                                                    false, false, 0));
  EXPECT_EQ(tv->GetName(), "rt");
  EXPECT_TRUE(m_log->all.empty()) << m_log->all;
}

// A variable that an event's time limit and a trial's condition use goes only after a question
// naming them and the data column it takes along. The row and the delete button are clicked; the
// first question is answered by the Escape key and keeps everything, the second by a click on
// "Continue", after which the event ends on its own fixed limit.
TEST_F(TrialVariableEditor, DeletingAVariableInUseAsksNamingItsEventConditionAndColumn) {
  auto* deadline = new OVTrialVariable(&x, OVTrialVariable::KindTimeLimit);
  deadline->SetName("Deadline");
  for (int ms : {500, 800, 1200}) deadline->GetVariable()->AddValue(new Tavrel::Var::IntSingleLevel(ms));
  deadline->SetSaveToDataFlag(true);
  x.AddNewElement(deadline);
  auto* target = new OVEvent(&x);
  target->SetName("Target");
  x.AddNewElement(target);
  ASSERT_TRUE(target->AcceptInputSettingsForEditor(1, 1, OVEvent::VariableTimeLimit, 1000,
                                                   int(deadline->GetElementID())));
  auto* green = new OVTrial(&x);
  green->SetName("Green disc");
  x.AddNewElement(green);
  ExpressionFromGUI level;
  level.m_kind = kExprTrialLevel;
  level.m_operator = kOpEqual;
  level.m_number = 0;
  level.m_elementId = int(deadline->GetElementID());
  green->SetWhenToPresentData(MetaTFPredicate{false, {level}}.Encode());
  InstallDeletionQuestion();

  WithManager([&](OVManageAllTrialLevelsDlg& manager) {
    AugmentedListBox* rows = manager.GetList();
    ASSERT_EQ(rows->GetCount(), 1u);
    rows->SetSelection(wxNOT_FOUND);
    const wxRect row = rows->GetItemRect(0);
    wxUIActionSimulator sim;
    sim.MouseMove(rows->ClientToScreen(wxPoint(row.x + row.width / 4, row.y + row.height / 2)));
    ovtest::PumpFor(30);
    sim.MouseClick();
    ASSERT_TRUE(ovtest::PumpUntil([&] { return rows->GetSelection() == 0; }, 5000));
    auto deleteAnswering = [&](const std::function<void(wxGenericMessageDialog*)>& answer) {
      wxString asked;
      ovtest::WhenModal<wxGenericMessageDialog>([&](wxGenericMessageDialog* box) {
        asked = box->GetMessage();
        answer(box);
      });
      ovtest::ClickOn(manager.FindWindow(10050));
      ovtest::PumpUntil([&] { return !asked.empty(); }, 5000);
      return asked;
    };

    const wxString asked = deleteAnswering([](wxGenericMessageDialog* box) {
      // Escape as a user presses it: with the pointer on the box (where X sends keys without a
      // window manager) once the box has the keyboard focus.
      wxUIActionSimulator sim;
      const wxRect r = box->GetScreenRect();
      sim.MouseMove(r.x + r.width / 2, r.y + 8);
      ovtest::PumpUntil([&] { return wxGetTopLevelParent(wxWindow::FindFocus()) == box; }, 5000);
      sim.Char(WXK_ESCAPE);
      if (!ovtest::PumpUntil([&] { return !box->IsModal(); }, 5000)) {
        ADD_FAILURE() << "Escape did not end the question";
        box->EndModal(wxID_CANCEL);
      }
    });
    EXPECT_EQ(asked,
              "The trial variable \"Deadline\" is used by 1 event (\"Target\"). It will be removed from it.\n"
              "The event \"Target\" will then end on its own time limit of 1000 ms.\n"
              "The condition of the trial \"Green disc\" names the trial variable \"Deadline\"; runs stop at it until "
              "it is changed.\nThe data files will no longer have its column \"Deadline\".\n\nDo you want to continue?");
    EXPECT_EQ(rows->GetCount(), 1u);
    EXPECT_EQ(target->m_timeLimitVariableID, deadline->GetElementID());

    rows->SetSelection(0);
    EXPECT_NE(deleteAnswering([](wxGenericMessageDialog* box) { ovtest::ClickOn(ovtest::ButtonLabelled(box, "Continue")); }),
              "");
    EXPECT_TRUE(ovtest::PumpUntil([&] { return x.GetElementsList(OVTrialVariableType)->Size() == 0u; }, 5000));
    EXPECT_EQ(target->m_timeLimitKind, OVEvent::FixedTimeLimit);
    EXPECT_EQ(target->m_timeLimitMs, 1000u);
  });
  OVDeletionMgr::SetConfirmer(nullptr);
}
