// "Participant Input" and the response editors against the installed keyboard input and a small
// on-screen input (id 2250): ticking and unticking inputs, responses made, edited, moved and
// deleted through the page's buttons, settings that reach the experiment, the preview, and the
// on-screen editor's ranges and area choice.
#include "WhenModal.h"
#include "ControlEvents.h"
#include "DeletionQuestion.h"
#include "DeletionQuestionAnswer.h"
#include "DataTable.h"
#include "InitDialogCount.h"
#include "EmbeddedLayouts.h"
#include "OVCompiledExperiment.h"
#include "PictureExperiment.h"
#include "GUIDialogOnScreenResponse.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVEditResponseDlg.h"
#include "OVListCtrlCheckableSimple.h"
#include "OVParticipantInputDlg.h"
#include "OVPlugIn.h"
#include "OVPlugInSettingsStore.h"
#include "OVSimpleListView.h"
#include "FakePresenter.h"
#include "OrvaneSDK/OVPanelSwitcher.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkStringInput.h"
#include "OrvaneSDK/PanelWithVisibilityTracking.h"
#include "Screenshot.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"
#include "wxAlert.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/choicebk.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/fs_mem.h>
#include <wx/frame.h>
#include <wx/generic/msgdlgg.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

// Last: X11 defines macros (None, Below, ...) that clash with ordinary names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "ScreenParticipant.h"
#include "TestScratch.h"

// Opens the Participant Input dialog and its response editors in their real modal loops and drives
// them from inside. ShowModal() blocks, so what a test does is queued beforehand:
// RunParticipantInput() queues the test's callback, and WhenModal() queues the answer to an editor
// that a later click opens. Results are mostly read from the experiment after the dialog has
// closed. Plug-ins, layouts and the configuration are set up once for the suite and keep their
// state between tests, while each fixture test gets its own experiment, frame, log and fake
// presenter.
WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;
using ovtest::CaptureLog;
using ovtest::PumpFor;
using ovtest::PumpUntil;

namespace {
using ovtest::WhenModal;

const int kKeyboard = 2001;
const int kOnScreen = 2250;

// An idle event does not travel between parents and children, so the walk sends one to each window
// in the tree.
void Idle(wxWindow* window) {
  wxIdleEvent idle;
  window->GetEventHandler()->ProcessEvent(idle);
  for (wxWindow* child : window->GetChildren()) Idle(child);
}

// The second pass lets a control settle whose state depends on another one that the first pass has
// just changed.
void UpdateUI(wxWindow* window) {
  window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

// A click on the button as the toolkit sends it: from the button up through its parents.
void Click(wxWindow* within, int id) {
  // A missing button fails the test but returns from this helper alone; the caller goes on. The
  // event is handed over directly, so it would reach a disabled button too, and tests that care
  // check IsEnabled() themselves.
  wxWindow* button = within->FindWindow(id);
  ASSERT_TRUE(button) << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// Looks a control up by its name in the layout. An unknown name, or a control of another class,
// gives null.
template <class T>
T* Named(wxWindow* within, const char* name) {
  return dynamic_cast<T*>(within->FindWindow(XRCID(name)));
}

// A press on the row's check box, delivered where the list's own mouse handling gets it.
void PressCheckBox(OVListCtrlCheckableSimple* list, long row) {
  wxRect line;
  ASSERT_TRUE(list->GetItemRect(row, line));
  wxWindow* area = list->GetItemsWindow();
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  // Nine pixels in from the row's left edge, at half its height, falls on the check box.
  press.SetPosition(wxPoint(line.x + 9, line.y + line.height / 2));
  press.m_leftDown = true;
  press.SetEventObject(area);
  area->GetEventHandler()->ProcessEvent(press);
  // The release follows at the same place, so the list sees a complete click and is not left with
  // the button down.
  wxMouseEvent release(wxEVT_LEFT_UP);
  release.SetPosition(press.GetPosition());
  release.SetEventObject(area);
  area->GetEventHandler()->ProcessEvent(release);
}

class ParticipantInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SetActiveTarget() hands back the former target, which then belongs to the caller and is
    // deleted here.
    delete wxLog::SetActiveTarget(new CaptureLog);
    // Both variables are set before LocateAll() runs at the end of this function. OV_SOURCE_DIR
    // must exist in the environment, because the next line builds a string from it.
    setenv("OV_PLUGIN_DIR", PI_PLUGIN_DIR, 1);
    setenv("OV_DEVCONFIG_DIR", (std::string(getenv("OV_SOURCE_DIR")) + "/PICommon/KVD/devconfig").c_str(), 1);
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    // The layouts use this panel class; without its handler the loader could not build the pages,
    // and the cast to it in the first test would fail.
    wxXmlResource::Get()->AddHandler(new Tavrel::PanelWithVisibilityTrackingXmlHandler);
    Init_ui_db_XRC();
    wxDialogPersistentPosition::UsePersistence(false);
    // The last known inputs go to a configuration of the test's own, never the user's.
    s_configPath = wxFileName::CreateTempFileName("ov-participant-input");
    // Set() returns the configuration it replaces, which is deleted here. The local-file flag
    // keeps reads and writes to the temporary file.
    delete wxConfigBase::Set(
        new wxFileConfig("Orvane", wxEmptyString, s_configPath, wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
    OVPlugIn::LocateAll(nullptr);
  }
  static void TearDownTestSuite() {
    OVPlugIn::DeleteAllObjects();
    // Deleting the configuration can still write it out, so the file is removed after that and not
    // before.
    delete wxConfigBase::Set(nullptr);
    wxRemoveFile(s_configPath);
  }
  void SetUp() override {
    // The former target is kept and not deleted, because TearDown() puts it back.
    m_oldLog = wxLog::SetActiveTarget(m_log = new CaptureLog);
    x = std::make_unique<OVExperiment>();
    frame = new wxFrame(nullptr, wxID_ANY, "experiment");
    // The ranges expected by the tests follow from this size: 1024 wide gives -512 as the lowest x
    // on the typed-string page and 2047 as the highest x in the on-screen editor.
    presenter.SetPresenterRect(wxRect(0, 0, 1024, 768));
    OrvaneSDK::OVPresenterBase::SetActivePresenter(&presenter);
  }
  void TearDown() override {
    // The active presenter is a shared pointer to a member of this fixture, so it is cleared
    // before the fixture goes. This also undoes whatever presenter a test put in its place.
    OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
    frame->Destroy();
    // Lets the frame's delayed deletion happen while the experiment still exists.
    PumpFor(20);
    // The captured log is deleted on the next line, so a failed test prints it now.
    if (HasFailure()) std::cout << "logged: " << m_log->all.utf8_str() << "\n";
    delete wxLog::SetActiveTarget(m_oldLog);
  }

  // Shows the dialog modally, runs `act` once it is up and closes it with "Done" unless `act`
  // ended it; the dialog is destroyed afterwards.
  void RunParticipantInput(const std::function<void(OVParticipantInputDlg&)>& act) {
    auto* dialog = new OVParticipantInputDlg(frame, x.get());
    // Queued before ShowModal(), which does not return until the loop ends, so this runs inside
    // that loop. act is copied into the closure.
    dialog->CallAfter([dialog, act] {
      PumpUntil([&] { return dialog->IsShownOnScreen(); }, 3000);
      Idle(dialog);
      UpdateUI(dialog);
      act(*dialog);
      // act may have closed the dialog already; EndModal() is meant for a dialog whose loop is
      // still running.
      if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    });
    dialog->ShowModal();
    dialog->Destroy();
  }
  // The index serves both as the row in the devices list and as the panel number in the settings
  // switcher. It is -1 when the plug-in is not installed, so tests check that before they use it.
  static int Row(OVParticipantInputDlg& dialog, int plugInID) {
    const auto& plugIns = dialog.GetInputPlugIns();
    for (size_t i = 0; i < plugIns.size(); ++i)
      if (plugIns[i]->GetPlugInID() == plugInID) return int(i);
    return -1;
  }
  static wxWindow* Page(OVParticipantInputDlg& dialog, int plugInID) {
    return dialog.GetSettingsSwitcher()->GetPanel(Row(dialog, plugInID));
  }
  // Keeps the order of the experiment's own list, which is how the tests see that moving a
  // response changed the experiment and not just the page.
  std::vector<wxString> ResponseNames(int plugInID) const {
    std::vector<wxString> names;
    const OVElementsList& responses = *x->GetElementsList(OVResponseType);
    for (unsigned i = 0; i < responses.Size(); ++i)
      if (static_cast<OVResponse*>(responses[i])->GetPlugInID() == plugInID) names.push_back(responses[i]->GetName());
    return names;
  }
  OVResponse* ResponseNamed(const wxString& name) const {
    return static_cast<OVResponse*>(x->GetElementsList(OVResponseType)->FindElement(name, nullptr));
  }
  // Stays empty when the key is missing, since a failed read leaves the value as it was.
  static wxString LastKnownSet() {
    wxString value;
    wxConfigBase::Get()->Read("/most_recent_input_set", &value);
    return value;
  }
  // Answers the keyboard response editor with a name and a key.
  static void AnswerKeyEditor(const wxString& name, const wxString& key, const wxString& expectShown = wxString()) {
    // Has to be called before the click that opens the editor, because that click returns after
    // the editor has closed. Everything is captured by value: the arguments are gone when this
    // runs. An empty expectShown skips the check of the key shown.
    WhenModal<OVEditResponseDlg>([=](OVEditResponseDlg* editor) {
      if (!expectShown.empty()) {
        EXPECT_EQ(Named<wxTextCtrl>(editor, "text_response_keys")->GetValue(), expectShown);
      }
      Named<wxTextCtrl>(editor, "text_name")->SetValue(name);
      Named<wxTextCtrl>(editor, "text_response_keys")->SetValue(key);
      if (name == "Left") ovtest::SaveScreenshot(editor, "response_editor_keyboard");
      Click(editor, wxID_OK);
    });
  }

  // The editor's deletion question, for as long as it lives.
  struct QuestionInstalled {
    QuestionInstalled() { InstallDeletionQuestion(); }
    // Undone by the destructor so that a failed ASSERT, which returns early, cannot leave the
    // question installed for later tests.
    ~QuestionInstalled() { OVDeletionMgr::SetConfirmer(nullptr); }
  };
  // Responses of the keyboard input, named in order.
  std::vector<OVResponse*> AddKeyResponses(std::initializer_list<const char*> names) {
    // The pointers returned are for looking things up while the experiment still has these
    // responses. They must not be used after a step that deletes them.
    std::vector<OVResponse*> added;
    for (const char* name : names) {
      auto* response = new OVResponse(x.get());
      response->SetName(name);
      response->SetNewSDKResponsePlugInID(kKeyboard);
      x->AddNewElement(response);
      added.push_back(response);
    }
    return added;
  }
  // A click on the row's box where the toolkit drew it.
  static void ClickBox(OVListCtrlCheckableSimple* list, int row) {
    // Unlike PressCheckBox(), this moves the real pointer and clicks, so the list must be visible
    // on screen. It returns before the click has been handled, and the caller has to pump until
    // the effect shows.
    wxRect line;
    list->GetItemRect(row, line, wxLIST_RECT_BOUNDS);
    wxUIActionSimulator sim;
    sim.MouseMove(list->ClientToScreen(wxPoint(line.x + 9, line.y + line.height / 2)));
    ovtest::PumpFor(30);
    sim.MouseClick();
  }

  // Static because the suite's set-up creates the file and its tear-down removes it, both without
  // a fixture object.
  static inline wxString s_configPath;
  CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
  std::unique_ptr<OVExperiment> x;
  wxFrame* frame = nullptr;
  OrvaneSDK::FakePresenter presenter;
};

TEST_F(ParticipantInput, TickingAddsTheInputAndItsResponsesAreEditedThroughThePage) {
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    const int row = Row(dialog, kKeyboard);
    // A failed ASSERT in here leaves the callback alone; RunParticipantInput() still ends the
    // modal loop, so the test cannot hang on it.
    ASSERT_GE(row, 0);
    ASSERT_GE(Row(dialog, kOnScreen), 0);
    // Every input's name shows whole ("QP-x60 Series Response Pad" is the longest).
    EXPECT_EQ(ovtest::CutTexts(dialog.GetDevicesList()), "");
    // Nothing used yet: the first row's picture shows, not its settings.
    EXPECT_EQ(dialog.GetDevicesList()->GetSelection(), 0);
    EXPECT_FALSE(dialog.GetSettingsSwitcher()->IsShown());
    EXPECT_TRUE(dialog.GetPictureSwitcher()->IsShown());

    PressCheckBox(dialog.GetDevicesList(), row);
    EXPECT_TRUE(dialog.GetDevicesList()->IsChecked(row));
    // Ticking changes the experiment at once, before the dialog is closed.
    EXPECT_EQ(x->GetUsedInputPlugInIDs(), std::vector<int32_t>{kKeyboard});
    EXPECT_TRUE(dialog.GetSettingsSwitcher()->IsShown());
    wxWindow* page = Page(dialog, kKeyboard);
    ASSERT_TRUE(dynamic_cast<Tavrel::PanelWithVisibilityTracking*>(page))
        << page->GetClassInfo()->GetClassName() << m_log->all;
    // Whether the button is enabled is worked out by update-UI handlers, so they are run before it
    // is read.
    UpdateUI(&dialog);
    EXPECT_FALSE(Named<wxWindow>(page, "ID_PREVIEW")->IsEnabled()) << "no responses to preview";

    // Each answer is queued ahead of its click, since the click blocks until the editor is closed.
    AnswerKeyEditor("Left", "f");
    Click(page, XRCID("ID_NEW"));
    AnswerKeyEditor("Right", "j");
    Click(page, XRCID("ID_NEW"));
    EXPECT_EQ(ResponseNames(kKeyboard), (std::vector<wxString>{"Left", "Right"}));
    auto* book = Named<wxChoicebook>(page, "book_for_helptext");
    EXPECT_EQ(book->GetSelection(), 0) << "two responses: the priority help shows";
    ovtest::SaveScreenshot(&dialog, "participant_input");

    // Right moves above Left; then Left (now second) is edited: it shows its key.
    auto* list = Named<OVSimpleListView>(page, "list");
    // Row 1 is Right at this point; moving it up gives the order Right, Left.
    list->SetSelection(1);
    UpdateUI(&dialog);
    Click(page, XRCID("ID_UP"));
    EXPECT_EQ(ResponseNames(kKeyboard), (std::vector<wxString>{"Right", "Left"}));
    // Cleared first, so that row 1 is the one row selected for the edit.
    list->DeselectAllItems();
    list->SetSelection(1);
    // The editor must open with f, the key given to Left before the move: the key has to travel
    // with its response. It leaves with g.
    AnswerKeyEditor("Left", "g", "f");
    Click(page, XRCID("ID_EDIT"));
    // Right goes; one response left, the help gives way.
    list->DeselectAllItems();
    list->SetSelection(0);
    Click(page, XRCID("ID_DELETE"));
    EXPECT_EQ(ResponseNames(kKeyboard), (std::vector<wxString>{"Left"}));
    // With two responses the book showed page 0; with one left there is no priority to explain and
    // it shows page 1.
    EXPECT_EQ(book->GetSelection(), 1);

    // Recording releases leaves "only defined keys" nothing to decide, as on the pad's page.
    auto* releases = Named<wxCheckBox>(page, "check_wait_for_release");
    auto* definedOnly = Named<wxCheckBox>(page, "check_defined_responses_only");
    ovtest::Tick(releases, true);
    EXPECT_FALSE(definedOnly->IsEnabled());
    ovtest::Tick(releases, false);
    EXPECT_TRUE(definedOnly->IsEnabled());

    // SetValue() sends no event, so this setting reaches the experiment through the closing of the
    // dialog.
    definedOnly->SetValue(true);
    Click(&dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog.IsModal());
  });
  // The response carries the key the run compares, the settings went with the experiment.
  boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> left = MakeSdkResponseObject(*ResponseNamed("Left"));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->GetKeyCode(), 'g');
  EXPECT_EQ(left->GetInputPlugInID(), kKeyboard);
  OVPlugIn* keyboard = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(kKeyboard);
  // A reference into the live plug-in, not a copy, so changes made to it below are changes to the
  // plug-in itself.
  const OrvaneSDK::OVSdkDiscreteKeySettings& settings =
      keyboard->GetSdkBaseInputPtr()->GetConstReferenceToKeypressKeyreleaseSettings();
  EXPECT_TRUE(settings.m_OnlyDefinedResponses);
  ASSERT_FALSE(x->GetInputDevice(kKeyboard)->GetSettingsData().empty());
  // Turns the flag off in the plug-in on purpose. If it is on again after the stored settings are
  // applied, it must have come out of the experiment's data.
  const_cast<OrvaneSDK::OVSdkDiscreteKeySettings&>(settings).m_OnlyDefinedResponses = false;
  ASSERT_TRUE(ApplyStoredSettings(keyboard->GetSdkBasePtr(), &x->GetInputDevice(kKeyboard)->GetSettingsData(),
                                  OVExperiment::kFormatVersion));
  EXPECT_TRUE(keyboard->GetSdkBaseInputPtr()->GetConstReferenceToKeypressKeyreleaseSettings().m_OnlyDefinedResponses);
  // The set of inputs is kept as text; with the keyboard alone it is just that id.
  EXPECT_EQ(LastKnownSet(), "2001");
  EXPECT_TRUE(x->IsModified());
}

TEST_F(ParticipantInput, UntickingRemovesTheResponsesAndClosingWithoutInputIsRefused) {
  // Makes the keyboard a used input before the dialog opens, which is why its row starts selected.
  x->LoadInputPlugin(kKeyboard);
  auto* response = new OVResponse(x.get());
  response->SetName("Space");
  response->SetNewSDKResponsePlugInID(kKeyboard);
  x->AddNewElement(response);
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    const int row = Row(dialog, kKeyboard);
    EXPECT_EQ(dialog.GetDevicesList()->GetSelection(), row) << "the used input is selected";
    EXPECT_TRUE(dialog.GetSettingsSwitcher()->IsShown());
    // This test installs no deletion question, so the response goes with the input at once.
    PressCheckBox(dialog.GetDevicesList(), row);
    EXPECT_FALSE(dialog.GetDevicesList()->IsChecked(row));
    EXPECT_TRUE(x->GetUsedInputPlugInIDs().empty());
    EXPECT_TRUE(ResponseNames(kKeyboard).empty());
    EXPECT_TRUE(dialog.GetPictureSwitcher()->IsShown());

    // Done is refused here: the dialog stays modal and puts an alert over itself.
    Click(&dialog, wxID_CANCEL);
    EXPECT_TRUE(dialog.IsModal()) << "an experiment needs an input";
    wxAlert* alert = nullptr;
    // The alert is a child of the dialog and may take a moment to appear, so the children are
    // searched until a shown one is found.
    PumpUntil(
        [&] {
          for (wxWindow* child : dialog.GetChildren())
            if (auto* a = dynamic_cast<wxAlert*>(child); a && a->IsShown()) alert = a;
          return alert != nullptr;
        },
        2000);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->GetTitle(), "No participant input devices");
    ovtest::SaveScreenshot(alert, "participant_input_no_input_alert");
    // The alert has to be ended before the dialog can be used again.
    Tavrel::EndSheetOrModal(alert, 1);
    // A refused Done must not record an empty set of inputs.
    EXPECT_EQ(LastKnownSet(), "");

    // Ticking the keyboard again gives the experiment an input, and the same Done now closes and
    // records it.
    PressCheckBox(dialog.GetDevicesList(), row);
    Click(&dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog.IsModal());
  });
  EXPECT_EQ(LastKnownSet(), "2001");
}

// A user's click on the box of an input with responses asks first with the deletion question,
// naming the responses and what uses them: Cancel keeps the input ticked with its responses and
// the event's scoring, Continue removes them. An input without responses unticks unasked.
TEST_F(ParticipantInput, UntickingAnInputWithResponsesAsksFirstAndCancelKeepsThem) {
  x->LoadInputPlugin(kKeyboard);
  const std::vector<OVResponse*> responses = AddKeyResponses({"Left", "Right"});
  auto* target = new OVEvent(x.get());
  target->SetName("target");
  x->AddNewElement(target);
  // Key 0 holds the scoring of an event that uses no tag set; the next test passes the ids of tags
  // instead.
  target->SetScoreType(0, ScoreTypeAndChosenResponsesForGUI::ListedResponses);
  ASSERT_TRUE(target->LinkCorrectResponse(0, int32_t(responses[0]->GetElementID())));
  // Returns a copy of the ids scored as correct now, and an empty list when there is no scoring
  // entry at all.
  const auto scoredBy = [&] {
    const ScoreTypeAndChosenResponsesForGUI* correct = target->GetCorrectResponses(0);
    return correct ? correct->m_responses : std::vector<int32_t>();
  };

  const QuestionInstalled question;
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    OVListCtrlCheckableSimple* devices = dialog.GetDevicesList();
    const int row = Row(dialog, kKeyboard);
    ASSERT_TRUE(devices->IsChecked(row));
    const auto clickBox = [&] { ClickBox(devices, row); };
    // The question that click asks, answered by its button.
    const auto clickBoxAnswering = [&](const wxString& answer) {
      // The answer is set up first, then the box is clicked and the question's text awaited. An
      // empty return value means that no question came in time.
      wxString asked;
      ovtest::AnswerDeletionQuestion(answer, asked);
      clickBox();
      PumpUntil([&] { return !asked.empty(); }, 8000);
      // The text can arrive while the message box is still up, so this waits until no such box is
      // shown. The short pump after it lets the list act on the answer.
      PumpUntil(
          [] {
            for (wxWindow* w : wxTopLevelWindows)
              if (dynamic_cast<wxGenericMessageDialog*>(w) && w->IsShown()) return false;
            return true;
          },
          3000);
      ovtest::PumpFor(50);
      return asked;
    };

    const wxString asked = clickBoxAnswering("Cancel");
    // Right is in the list of deleted responses but has no sentence of its own, because no event
    // uses it.
    EXPECT_EQ(asked,
              "Unticking the input \"Keyboard-Single Keys\" deletes 2 responses (\"Left\", \"Right\").\n"
              "The response \"Left\" is used by 1 event (\"target\"). It will be removed from it.\n"
              "The Correct Response page of the event \"target\" will then have \"One or more of the "
              "following:\" with no response ticked; runs stop at it until it is changed.\n\n"
              "Do you want to continue?");
    EXPECT_TRUE(devices->IsChecked(row)) << "Cancel leaves the box ticked";
    EXPECT_EQ(x->GetUsedInputPlugInIDs(), std::vector<int32_t>{kKeyboard});
    EXPECT_EQ(ResponseNames(kKeyboard), (std::vector<wxString>{"Left", "Right"}));
    // Cancel must keep the scoring as well as the responses, so the linked id is compared too.
    EXPECT_EQ(scoredBy(), std::vector<int32_t>{int32_t(responses[0]->GetElementID())});

    // Continue deletes the responses, so the pointers gathered at the start are not used from here
    // on.
    EXPECT_NE(clickBoxAnswering("Continue"), "");
    EXPECT_TRUE(PumpUntil([&] { return !devices->IsChecked(row); }, 3000));
    EXPECT_TRUE(x->GetUsedInputPlugInIDs().empty());
    EXPECT_TRUE(ResponseNames(kKeyboard).empty());
    EXPECT_TRUE(scoredBy().empty());

    // Ticked again it comes back without responses, and then goes without a question.
    struct CountingRefusal : wxModalDialogHook {
      int asked = 0;
      // A hook that returns anything but wxID_NONE keeps the dialog from opening, and the value
      // becomes its result. An unexpected question is thus counted and cancelled instead of
      // blocking the test.
      int Enter(wxDialog*) override {
        ++asked;
        return wxID_CANCEL;
      }
      void Exit(wxDialog*) override {}
    } refusal;
    refusal.Register();
    // Ticked by a press the list gets at once: two clicks in a row would make a double click.
    PressCheckBox(devices, row);
    ASSERT_TRUE(devices->IsChecked(row));
    EXPECT_TRUE(ResponseNames(kKeyboard).empty());
    // A real click again, this time on an input without responses, so the box must clear with no
    // dialog in between.
    clickBox();
    EXPECT_TRUE(PumpUntil([&] { return !devices->IsChecked(row); }, 5000));
    // refusal is a local, so it is taken out of the hook list before this callback ends.
    refusal.Unregister();
    EXPECT_EQ(refusal.asked, 0);
    EXPECT_TRUE(x->GetUsedInputPlugInIDs().empty());
  });
}

// An event scored by tags, "con" by Left alone and "inc" by Right alone, "both" by either: the
// question on unticking the input says what each key loses once, under the response ticked for
// it (nothing for "inc" under Left).
TEST_F(ParticipantInput, TheUntickingQuestionSaysEachLossOnceUnderItsResponse) {
  x->LoadInputPlugin(kKeyboard);
  std::vector<int32_t> ids;
  for (OVResponse* response : AddKeyResponses({"Left", "Right"})) ids.push_back(int32_t(response->GetElementID()));
  auto* cond = new OVTagSet(x.get());
  cond->SetName("cond");
  cond->SetContext(OVTagSet::ContextEventsAndStimLists);
  x->AddNewElement(cond);
  auto* target = new OVEvent(x.get());
  target->SetName("target");
  x->AddNewElement(target);
  // From here the event is scored by tag, so the keys used below are element ids of tags and no
  // longer 0.
  target->SetTagSetID_ForCorrectResponses(int(cond->GetElementID()));
  // con ticks Left, inc ticks Right and both ticks the two, which covers a loss through one
  // response alone and a loss that needs both to go.
  for (const auto& [tag, ticked] :
       std::vector<std::pair<const char*, std::vector<int32_t>>>{{"con", {ids[0]}}, {"inc", {ids[1]}}, {"both", ids}}) {
    // The tag's own element id is the key under which its scoring is kept.
    const int32_t key = int32_t(cond->AddTag(tag)->GetElementID());
    target->SetScoreType(key, ScoreTypeAndChosenResponsesForGUI::ListedResponses);
    for (int32_t id : ticked) ASSERT_TRUE(target->LinkCorrectResponse(key, id));
  }

  const QuestionInstalled question;
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    OVListCtrlCheckableSimple* devices = dialog.GetDevicesList();
    const int row = Row(dialog, kKeyboard);
    wxString asked;
    ovtest::AnswerDeletionQuestion("Cancel", asked);
    ClickBox(devices, row);
    PumpUntil([&] { return !asked.empty(); }, 8000);
    // One sentence with a gap for the tag, filled in for each loss expected below.
    const wxString lost =
        "The Correct Response page of the event \"target\" will then have \"One or more of the "
        "following:\" with no response ticked for the tag \"%s\"; runs stop at it until it is "
        "changed.\n";
    // Left is followed by con and both, Right by inc alone. Although both ticks Right as well, its
    // loss is not repeated under Right.
    const wxString expected =
        "Unticking the input \"Keyboard-Single Keys\" deletes 2 responses (\"Left\", \"Right\").\n"
        "The response \"Left\" is used by 1 event (\"target\"). It will be removed from it.\n" +
        wxString::Format(lost, "con") + wxString::Format(lost, "both") +
        "The response \"Right\" is used by 1 event (\"target\"). It will be removed from it.\n" +
        wxString::Format(lost, "inc") + "\nDo you want to continue?";
    EXPECT_EQ(asked.utf8_string(), expected.utf8_string());
    PumpUntil([&] { return devices->IsChecked(row); }, 3000);
    EXPECT_TRUE(devices->IsChecked(row)) << "Cancel leaves the box ticked";
  });
}

TEST_F(ParticipantInput, ALockedExperimentIgnoresTicksAndClosesFreely) {
  x->LoadInputPlugin(kKeyboard);
  x->SetLockStateMinimal_forUseInPreview(true);
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    const int onScreen = Row(dialog, kOnScreen);
    // The on-screen row is pressed because it is not ticked yet: a press that got through would
    // show up as a second used input.
    PressCheckBox(dialog.GetDevicesList(), onScreen);
    EXPECT_FALSE(dialog.GetDevicesList()->IsChecked(onScreen));
    EXPECT_EQ(x->GetUsedInputPlugInIDs(), std::vector<int32_t>{kKeyboard});
    EXPECT_FALSE(Page(dialog, kKeyboard)->IsEnabled());
    Click(&dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog.IsModal());
  });
}

// The pad, the PST box and the serial mouse list their default responses on their pages, and a
// response is renamed there through the page's editor.
TEST_F(ParticipantInput, DevicePagesListTheirResponsesAndRenameThem) {
  // The text is the start of the first response's name. It is compared as a prefix, so "Button 1
  // (" leaves open what the chosen model puts after the bracket.
  struct {
    int id;
    const char* first;
  } inputs[] = {{2011, "Button 1 ("}, {2230, "Button 1 (left)"}, {2240, "Serial Mouse - Left Button"}};
  for (const auto& input : inputs) {
    // A fresh experiment for each device, so that no input or response of the one before is still
    // there. It is replaced while no dialog holds a pointer to it.
    x = std::make_unique<OVExperiment>();
    RunParticipantInput([&](OVParticipantInputDlg& dialog) {
      const int row = Row(dialog, input.id);
      ASSERT_GE(row, 0) << input.id;
      PressCheckBox(dialog.GetDevicesList(), row);
      wxWindow* page = Page(dialog, input.id);
      auto* list = Named<OVSimpleListView>(page, "list");
      ASSERT_TRUE(list) << input.id << ": no response list";
      // A page without a model menu gives null here and skips this block.
      if (auto* model = Named<wxChoice>(page, "choice_model")) {
        // The pad's buttons come with the model chosen in its menu.
        ASSERT_GT(model->GetCount(), 1u);
        model->SetSelection(1);
        // SetSelection() sends no event, so the choice event is sent by hand; the page fills its
        // list on that.
        wxCommandEvent chosen(wxEVT_CHOICE, model->GetId());
        chosen.SetEventObject(model);
        chosen.SetInt(1);
        model->GetEventHandler()->ProcessEvent(chosen);
      }
      ASSERT_GT(list->GetCount(), 1) << input.id;
      EXPECT_TRUE(list->GetItemText(0).StartsWith(input.first)) << list->GetItemText(0);
      ovtest::SaveScreenshot(&dialog, wxString::Format("participant_input_%d", input.id));
      list->SetSelection(0);
      UpdateUI(&dialog);
      WhenModal<OVEditResponseDlg>([](OVEditResponseDlg* editor) {
        auto* name = Named<wxTextCtrl>(editor, "text_name");
        ASSERT_TRUE(name);
        name->SetValue("Yes");
        Click(editor, wxID_OK);
      });
      Click(page, XRCID("ID_EDIT"));
      // The editor ran inside the click, so the list must show the new name as soon as the click
      // returns.
      EXPECT_EQ(list->GetItemText(0), "Yes");
    });
    // Checked again on the experiment after closing, because the list alone could show a name that
    // was not stored.
    ASSERT_FALSE(ResponseNames(input.id).empty());
    EXPECT_EQ(ResponseNames(input.id).front(), "Yes") << input.id;
  }
}

// Opening and closing the dialog changes nothing; a changed setting marks the experiment.
TEST_F(ParticipantInput, OnlyAChangeMarksTheExperimentModified) {
  x->LoadInputPlugin(kKeyboard);
  RunParticipantInput([](OVParticipantInputDlg&) {});  // the first close keeps the page's settings
  // The first opening may store the page's settings for the first time and mark the experiment.
  // Clearing the flag here makes the second opening the one that is tested.
  x->Modify(false);
  RunParticipantInput([](OVParticipantInputDlg&) {});
  EXPECT_FALSE(x->IsModified());
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    auto* only = Named<wxCheckBox>(Page(dialog, kKeyboard), "check_defined_responses_only");
    // No event comes with SetValue(), so the change has to be noticed when the dialog closes.
    only->SetValue(!only->GetValue());
  });
  EXPECT_TRUE(x->IsModified());
}

// Two inputs ticked and Done without looking at the second one's page: nothing was chosen there, so
// nothing of it is applied, and there is nothing to warn about.
TEST_F(ParticipantInput, APageNeverLookedAtIsLeftAsItWasWithoutAWarning) {
  const int typed = 2270;
  x->LoadInputPlugin(kKeyboard);
  x->LoadInputPlugin(typed);
  // Starts as false and is set inside the callback, so the check after the dialog also proves that
  // the callback ran with both inputs ticked.
  bool bothTicked = false;
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    bothTicked = dialog.GetDevicesList()->IsChecked(Row(dialog, kKeyboard)) &&
                 dialog.GetDevicesList()->IsChecked(Row(dialog, typed));
    Click(&dialog, wxID_CANCEL);  // "Done"
  });
  EXPECT_TRUE(bothTicked);
  EXPECT_FALSE(m_log->all.Contains("Panel unable to save values.")) << m_log->all;
}

// Real keys and clicks into the typed-string page and its response editor, as shipped.
class TypedStringPage : public ParticipantInput {
 protected:
  static constexpr int kTyped = 2270;
  // Selects the field's text and types over it.
  static void TypeOver(wxWindow* field, const char* text, const std::function<bool()>& shows) {
    // Simulated keys go to the window with the focus, and the focus arrives with a delay, so it is
    // awaited before anything is typed.
    field->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == field; }, 5000)) << field->GetName();
    // Control and A selects the old text, so the first character typed replaces it.
    wxUIActionSimulator().Char('a', wxMOD_CONTROL);
    ovtest::PumpFor(20);
    ASSERT_TRUE(ovtest::TypeInto(field, text, shows));
    EXPECT_TRUE(shows()) << field->GetName() << " after typing " << text;
  }
  static void Spin(wxWindow* page, const char* name, int value) {
    auto* spin = Named<wxSpinCtrl>(page, name);
    ASSERT_TRUE(spin) << name;
    // The wait looks at the number, not the text: typing 300 passes through 3 and 30 before it
    // matches.
    TypeOver(spin, std::to_string(value).c_str(), [spin, value] { return spin->GetValue() == value; });
  }
  // Opens the choice's menu with a click and takes the row with the arrow keys and Return.
  static void Choose(wxWindow* page, const char* name, int row) {
    auto* choice = Named<wxChoice>(page, name);
    ovtest::ClickOn(choice);
    // The menu needs time to open and take the keyboard; arrow keys sent earlier could miss it.
    ovtest::PumpFor(300);
    wxUIActionSimulator sim;
    // Moves down only, so the wanted row must not lie above the current one. From 0 to 2 it sends
    // two arrow keys.
    for (int at = choice->GetSelection(); at < row; ++at) sim.Char(WXK_DOWN);
    sim.Char(WXK_RETURN);
    PumpUntil([&] { return choice->GetSelection() == row; }, 5000);
    EXPECT_EQ(choice->GetSelection(), row) << name;
  }
  static void Tick(wxWindow* page, const char* name) {
    // Expects the control to be off: a click on a ticked check box would clear it. It takes check
    // boxes and radio buttons, which is why the value is read through either class.
    wxWindow* w = Named<wxWindow>(page, name);
    ovtest::ClickOn(w);
    PumpUntil(
        [w] {
          if (auto* c = dynamic_cast<wxCheckBox*>(w)) return c->GetValue();
          return dynamic_cast<wxRadioButton*>(w)->GetValue();
        },
        5000);
  }
};

TEST_F(TypedStringPage, EveryValueIsSetByHandAndComesBackOnReopening) {
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    const int row = Row(dialog, kTyped);
    ASSERT_GE(row, 0) << "the typed-string input is installed";
    PressCheckBox(dialog.GetDevicesList(), row);
    ASSERT_EQ(x->GetUsedInputPlugInIDs(), std::vector<int32_t>{kTyped});
    wxWindow* page = Page(dialog, kTyped);
    ASSERT_TRUE(Named<wxSpinCtrl>(page, "spinX")) << "the page is the shipped layout";
    // Half of the fake presenter's width of 1024, to the left of the centre.
    EXPECT_EQ(Named<wxSpinCtrl>(page, "spinX")->GetMin(), -512) << "ranges follow the 1024-wide presenter";
    Spin(page, "spinX", 100);
    Spin(page, "spinY", -50);
    Spin(page, "spinWidth", 300);
    Spin(page, "spinHeight", 40);
    Spin(page, "spinFontSize", 18);
    Choose(page, "choice_num_lines", 1);
    Choose(page, "choice_border", 2);
    EXPECT_FALSE(Named<wxWindow>(page, "check_done_ifmaxchar")->IsEnabled()) << "no limit yet";
    // Has to come before the two controls that depend on it, as "done at the maximum" is disabled
    // until a limit is set.
    Tick(page, "check_limit_charcount");
    EXPECT_TRUE(Named<wxWindow>(page, "check_done_ifmaxchar")->IsEnabled());
    Spin(page, "spin_max_chars", 12);
    Tick(page, "check_done_ifmaxchar");
    Spin(page, "spin_timeout", 7);
    auto* label = Named<wxTextCtrl>(page, "text_button_label");
    TypeOver(label, "Weiter", [label] { return label->GetValue() == "Weiter"; });
    Tick(page, "return_key_types_newline");
    Tick(page, "check_defined_responses_only");
    ovtest::SaveScreenshot(&dialog, "participant_input_typed_string");

    // A typed response made in the shipped editor: its answer, case and accept-any.
    WhenModal<OVEditResponseDlg>([](OVEditResponseDlg* editor) {
      auto* name = Named<wxTextCtrl>(editor, "text_name");
      auto* answer = Named<wxTextCtrl>(editor, "response_text");
      ASSERT_TRUE(answer && Named<wxCheckBox>(editor, "check_ignore_case"));
      TypeOver(name, "Capital", [name] { return name->GetValue() == "Capital"; });
      TypeOver(answer, "Paris", [answer] { return answer->GetValue() == "Paris"; });
      // The answer has just been typed, so the update-UI handlers are run before the state of
      // accept-any is read.
      UpdateUI(editor);
      EXPECT_FALSE(Named<wxWindow>(editor, "check_allow_any_response")->IsEnabled()) << "an answer is given";
      ovtest::SaveScreenshot(editor, "response_editor_typed_string");
      ovtest::ClickOn(editor->FindWindow(wxID_OK));
    });
    // Returns after the queued callback has filled in the editor and clicked OK.
    Click(page, XRCID("ID_NEW"));
    PumpUntil([&] { return ResponseNames(kTyped).size() == 1; }, 5000);
    EXPECT_EQ(ResponseNames(kTyped), std::vector<wxString>{"Capital"});
    Click(&dialog, wxID_CANCEL);
  });
  ASSERT_FALSE(x->GetInputDevice(kTyped)->GetSettingsData().empty());
  // Builds the response object afresh from what the experiment stores, so this reads the saved
  // answer and not the editor's fields.
  boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> capital = MakeSdkResponseObject(*ResponseNamed("Capital"));
  auto* answer = dynamic_cast<OrvaneSDK::OVSdkKeybStringResponse*>(capital.get());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->GetText(), "Paris");
  EXPECT_FALSE(answer->AcceptsAnyText());

  // The plug-in forgets them; reopening shows what the experiment kept.
  OVPlugIn* typed = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(kTyped);
  // The plug-in object outlives the dialog and could still hold the values from the first sitting.
  // A newly created settings suite is applied over them, so that what the reopened page shows must
  // come from the experiment.
  typed->GetSdkBasePtr()->SettingsManager()->ApplySettingsSuiteToCurrentPluginState(
      typed->GetSdkBasePtr()->SettingsManager()->CreateSettingsSuite());
  // Cleared before the second opening, so the check at the end covers reopening and closing with
  // nothing changed.
  x->Modify(false);
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    wxWindow* page = Page(dialog, kTyped);
    auto spin = [page](const char* name) { return Named<wxSpinCtrl>(page, name)->GetValue(); };
    // Reads check boxes and radio buttons alike, as the page mixes the two.
    auto on = [page](const char* name) {
      wxWindow* w = Named<wxWindow>(page, name);
      if (auto* c = dynamic_cast<wxCheckBox*>(w)) return c->GetValue();
      return dynamic_cast<wxRadioButton*>(w)->GetValue();
    };
    EXPECT_EQ(spin("spinX"), 100);
    EXPECT_EQ(spin("spinY"), -50);
    EXPECT_EQ(spin("spinWidth"), 300);
    EXPECT_EQ(spin("spinHeight"), 40);
    EXPECT_EQ(spin("spinFontSize"), 18);
    EXPECT_EQ(spin("spin_max_chars"), 12);
    EXPECT_EQ(spin("spin_timeout"), 7);
    EXPECT_EQ(Named<wxChoice>(page, "choice_num_lines")->GetSelection(), 1);
    EXPECT_EQ(Named<wxChoice>(page, "choice_border")->GetSelection(), 2);
    EXPECT_TRUE(on("check_limit_charcount"));
    EXPECT_TRUE(on("check_done_ifmaxchar"));
    // The one option here that was not clicked in the first sitting.
    EXPECT_FALSE(on("check_done_ifclick"));
    EXPECT_TRUE(on("return_key_types_newline"));
    EXPECT_TRUE(on("check_defined_responses_only"));
    EXPECT_EQ(Named<wxTextCtrl>(page, "text_button_label")->GetValue(), "Weiter");
    EXPECT_EQ(Named<OVSimpleListView>(page, "list")->GetCount(), 1);
  });
  EXPECT_FALSE(x->IsModified());
}

// The key chosen in the response editor is the one the run takes, and the data file names the
// response as the editor named it.
TEST_F(ParticipantInput, AKeyResponseMadeInTheEditorIsTheOneARunRecords) {
  ovdemo::PicturePlugIns plugIns;
  wxString error;
  ASSERT_TRUE(plugIns.Load(PI_PLUGIN_DIR, error)) << error;
  const std::string dir = testing::TempDir();
  wxImage picture(64, 48);
  picture.SetRGB(wxRect(0, 0, 64, 48), 30, 30, 200);
  ASSERT_TRUE(picture.SaveFile(dir + "/blue.png", wxBITMAP_TYPE_PNG));
  ovdemo::PictureTrial trial;
  trial.name = "T";
  trial.picture = dir + "/blue.png";
  // The trial is built with x as its correct key. The response is then edited to j in the dialog,
  // so a run that still went by x would not record the key pressed below.
  trial.correctKey = 'x';
  trial.timeLimitMs = 4000;
  ASSERT_TRUE(ovdemo::BuildPictureExperiment(*x, plugIns, {trial}, {'x'}, error)) << error;
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    auto* list = Named<OVSimpleListView>(Page(dialog, kKeyboard), "list");
    ASSERT_EQ(list->GetCount(), 1);
    list->SetSelection(0);
    // The editor must show x, the key the experiment was built with, before it is changed.
    AnswerKeyEditor("Right", "j", "x");
    Click(Page(dialog, kKeyboard), XRCID("ID_EDIT"));
  });
  ASSERT_EQ(ResponseNames(kKeyboard), std::vector<wxString>{"Right"});

  // The run needs the presenter that was loaded with the plug-ins instead of the fixture's fake
  // one.
  OrvaneSDK::OVPresenterBase::SetActivePresenter(plugIns.presenter);
  OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  ASSERT_TRUE(run.BuildFromExperiment(*x, error)) << error;
  run.Setup().smallWindow = true;
  run.SetDataFilePath(dir + "/edited-response.txt");
  // Run() keeps this thread busy until the trial is over, so the key has to come from another one.
  std::thread presser([presenter = plugIns.presenter] {
    // Polls for up to 500 times 10 ms, five seconds, until the picture has an onset time.
    for (int i = 0; i < 500 && presenter->LastStimOnset() <= 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Presses about 300 ms after the picture appears, well within the trial's limit of 4000 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The thread opens its own connection to the display instead of sharing the toolkit's.
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_j), True, CurrentTime);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_j), False, CurrentTime);
    XFlush(d);
    XCloseDisplay(d);
  });
  const bool ran = run.Run(false, false);
  // Joined before any ASSERT can return: destroying a thread that is still joinable would end the
  // whole program.
  presser.join();
  ASSERT_TRUE(ran) << run.GetResult().error;
  const auto rows = ovtest::ReadTable(run.GetResult().dataPath);
  // The heading row and one trial.
  ASSERT_EQ(rows.size(), 2u);
  // A missing heading gives an index equal to the row's size, which the next line catches before
  // it is used.
  const auto column = std::find(rows[0].begin(), rows[0].end(), "Response") - rows[0].begin();
  ASSERT_LT(size_t(column), rows[0].size());
  EXPECT_EQ(rows[1][size_t(column)], "Right");
  const auto correctness = std::find(rows[0].begin(), rows[0].end(), "Correctness") - rows[0].begin();
  EXPECT_EQ(rows[1][size_t(correctness)], "C") << "the trial's correct response is the edited one";
}

// The preview takes the screen from the dialogs without ending their modal loops, and is refused
// (with a message) when there is no presenter.
class HidingCheckPresenter : public OrvaneSDK::FakePresenter {
 public:
  bool Start(boost::function<void(bool, bool)>, bool previewOnly, bool) override {
    // Takes over the flag itself, so started stays false if the presenter is started for anything
    // other than a preview.
    started = previewOnly;
    // Visibility is asked of the GTK widget at the moment the preview starts. Hiding a modal
    // wxDialog through wx would end its loop, so a hiding done below wx may not show in wx's own
    // flag.
    for (wxDialog* d : watched) visibleDuringPreview.push_back(gtk_widget_get_visible(d->GetHandle()));
    return true;
  }
  void Terminate() override { terminated = true; }
  std::vector<wxDialog*> watched;
  std::vector<bool> visibleDuringPreview;
  bool started = false, terminated = false;
};

TEST_F(ParticipantInput, PreviewHidesBothDialogsAndKeepsThemModal) {
  x->LoadInputPlugin(kKeyboard);
  auto* response = new OVResponse(x.get());
  response->SetName("Space");
  response->SetNewSDKResponsePlugInID(kKeyboard);
  x->AddNewElement(response);
  HidingCheckPresenter checking;
  // The event editor opens Participant Input over itself; a plain dialog stands in for it.
  wxDialog editor(frame, wxID_ANY, "Event Editor");
  editor.CallAfter([&] {
    PumpUntil([&] { return editor.IsShownOnScreen(); }, 3000);
    auto* dialog = new OVParticipantInputDlg(&editor, x.get());
    // The locals are captured by reference, which holds because editor.ShowModal() keeps this
    // function running until both loops have ended.
    dialog->CallAfter([&, dialog] {
      PumpUntil([&] { return dialog->IsShownOnScreen(); }, 3000);
      UpdateUI(dialog);
      wxWindow* page = Page(*dialog, kKeyboard);
      ASSERT_TRUE(Named<wxWindow>(page, "ID_PREVIEW")->IsEnabled());
      // Without a presenter the preview must be refused with a message, and the dialog must carry
      // on.
      OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
      Click(page, XRCID("ID_PREVIEW"));
      EXPECT_TRUE(m_log->Has("no presenter plug-in is loaded")) << m_log->all;
      EXPECT_TRUE(dialog->IsModal());

      // Both dialogs are watched from here on, the outer one first.
      checking.watched = {&editor, dialog};
      OrvaneSDK::OVPresenterBase::SetActivePresenter(&checking);
      Click(page, XRCID("ID_PREVIEW"));
      EXPECT_TRUE(checking.started);
      EXPECT_TRUE(checking.terminated);
      EXPECT_EQ(checking.visibleDuringPreview, (std::vector<bool>{false, false}));
      EXPECT_TRUE(dialog->IsModal());
      EXPECT_TRUE(editor.IsModal());
      // The click returns when the preview is over, so both must be visible again by then.
      EXPECT_TRUE(gtk_widget_get_visible(dialog->GetHandle()));
      EXPECT_TRUE(gtk_widget_get_visible(editor.GetHandle()));
      Click(dialog, wxID_CANCEL);
    });
    dialog->ShowModal();
    dialog->Destroy();
    // The loops are nested, so the outer one is ended after the inner dialog has closed and been
    // destroyed.
    editor.EndModal(wxID_OK);
  });
  editor.ShowModal();
}

// A page counts as seen once it was on screen (or made the current page); until then its
// values are the controls' defaults and are not applied.
TEST(PanelWithVisibilityTracking, CountsOnlyWhatWasOnScreen) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "pages");
  auto* page = new Tavrel::PanelWithVisibilityTracking(frame);
  // Hidden before the frame is shown; otherwise it would be on screen for a moment and count as
  // seen.
  page->Hide();
  frame->Show();
  PumpFor(100);
  EXPECT_FALSE(page->WasDisplayedVisiblyAtSomePoint()) << "hidden in a shown window";
  page->Show();
  PumpUntil([&] { return page->WasDisplayedVisiblyAtSomePoint(); }, 2000);
  EXPECT_TRUE(page->WasDisplayedVisiblyAtSomePoint());
  // Clears the record while the page is still on screen; it is read at once, before another event
  // could set it again.
  page->ResetToNeverYetShown();
  EXPECT_FALSE(page->WasDisplayedVisiblyAtSomePoint());
  // Counts as seen without any new display.
  page->ForceRegisteringVisibility();
  EXPECT_TRUE(page->WasDisplayedVisiblyAtSomePoint());
  // Closing the parent clears the record too, so the page has to be looked at again next time.
  page->OnParentDialogClosing();
  EXPECT_FALSE(page->WasDisplayedVisiblyAtSomePoint());
  frame->Destroy();
}

// ------------------------------------------------------------------ on-screen response editor

class OnScreenEditor : public ParticipantInput {
 protected:
  OVResponse* AddOnScreenResponse(const char* name, int action, int region, wxRect area) {
    x->LoadInputPlugin(kOnScreen);
    auto* response = new OVResponse(x.get());
    response->SetName(name);
    response->SetNewSDKResponsePlugInID(kOnScreen);
    OrvaneSDK::OVSdkOnScreenResp object;
    object.SetInputPlugInID(kOnScreen);
    object.m_keyOrAction = static_cast<int16_t>(action);
    object.SetRegionType(region);
    object.SetBoundingRectForRegion(area.x, area.y, area.width, area.height);
    // The object is written into the response after all its fields are set; a field changed later
    // would not be stored.
    StoreSdkResponseObject(*response, object);
    x->AddNewElement(response);
    // The launcher works on a list, so the response gets a row with its pointer as data, and that
    // row is selected for editing. The list is a child of the frame and goes with it.
    list = new OVSimpleListView(frame, wxID_ANY);
    list->AppendWithData(name, response);
    list->SetSelection(0);
    return response;
  }
  // Opens the editor the way the participant-input dialog does and runs `act` on it.
  bool Edit(const std::function<void(GUIDialogOnScreenResponse&)>& act, bool create = false) {
    OVEditResponseDlg::SetPlugInIDForNewResponses(kOnScreen);
    // Queued before the launcher is called, because that returns after the editor has closed. An
    // act that leaves the editor open has it cancelled.
    WhenModal<GUIDialogOnScreenResponse>([act](GUIDialogOnScreenResponse* editor) {
      act(*editor);
      if (editor->IsModal()) editor->EndModal(wxID_CANCEL);
    });
    OVPlugIn* input = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(kOnScreen);
    return FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditResponseDlg>(
        frame, x.get(), list, create, false, kOnScreen, 0, input->GetSdkBaseInputPtr()->GetEditResponseWindowHelper());
  }
  static wxSpinCtrl* Spin(wxWindow* editor, int id) { return dynamic_cast<wxSpinCtrl*>(editor->FindWindow(id)); }
  static wxRadioButton* Radio(wxWindow* editor, int id) { return dynamic_cast<wxRadioButton*>(editor->FindWindow(id)); }
  OrvaneSDK::OVSdkOnScreenResp Stored(const OVResponse* response) {
    boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> object = MakeSdkResponseObject(*response);
    auto* onScreen = dynamic_cast<OrvaneSDK::OVSdkOnScreenResp*>(object.get());
    EXPECT_TRUE(onScreen);
    // Returns a copy, since the object read from the response ends with this function. With the
    // wrong type the test fails, and a default object lets the caller go on.
    return onScreen ? *onScreen : OrvaneSDK::OVSdkOnScreenResp();
  }
  OVSimpleListView* list = nullptr;
};

TEST_F(OnScreenEditor, RangesFollowThePresenterAndASpinChoosesTheSpecificArea) {
  // Width 5000 and height 0 lie outside what the editor can show, so opening the response has to
  // bring them into range.
  OVResponse* response =
      AddOnScreenResponse("Click", OrvaneSDK::OVSdkOnScreenResp::kLeftButton, 0, wxRect(30, -40, 5000, 0));
  ovtest::InitDialogCount<GUIDialogOnScreenResponse> inits;  // the launcher loads the values once
  const bool ok = Edit([&](GUIDialogOnScreenResponse& editor) {
    EXPECT_EQ(editor.GetTitle(), "Mouse Response");
    // Positions run to twice the presenter's size less one: 2 * 1024 - 1 = 2047 across and 2 * 768
    // - 1 = 1535 down. Sizes run from 1 to the presenter's own size.
    EXPECT_EQ(Spin(&editor, 10027)->GetMin(), -2047);
    EXPECT_EQ(Spin(&editor, 10027)->GetMax(), 2047);
    EXPECT_EQ(Spin(&editor, 10026)->GetMin(), -1535);
    EXPECT_EQ(Spin(&editor, 10024)->GetMin(), 1);
    EXPECT_EQ(Spin(&editor, 10024)->GetMax(), 1024);
    EXPECT_EQ(Spin(&editor, 10024)->GetValue(), 1024) << "a stored width beyond the presenter is clamped";
    EXPECT_EQ(Spin(&editor, 10019)->GetValue(), 1) << "a stored height of 0 shows 1";
    EXPECT_TRUE(Radio(&editor, 10008)->GetValue());
    EXPECT_EQ(dynamic_cast<wxChoice*>(editor.FindWindow(10004))->GetStringSelection(), "Left Button");
    ovtest::SaveScreenshot(&editor, "response_editor_on_screen");

    wxSpinCtrl* x = Spin(&editor, 10027);
    x->SetValue(120);
    // SetValue() is silent, so the spin event is sent by hand. The dialog answers it by moving the
    // choice from anywhere to the specific area.
    wxSpinEvent spin(wxEVT_SPINCTRL, x->GetId());
    spin.SetEventObject(x);
    x->GetEventHandler()->ProcessEvent(spin);
    EXPECT_TRUE(Radio(&editor, 10006)->GetValue());
    EXPECT_FALSE(Radio(&editor, 10008)->GetValue());
    Click(&editor, wxID_OK);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(inits.count, 1);
  const OrvaneSDK::OVSdkOnScreenResp stored = Stored(response);
  EXPECT_EQ(stored.GetRegionType(), OrvaneSDK::OVSdkOnScreenResp::kSpecificArea);
  // The x is the 120 entered above, and width 1024 and height 1 are the values shown after
  // clamping, not the stored 5000 and 0. The y is expected as 0, not the stored -40.
  EXPECT_EQ(stored.GetBoundingRectForRegion_DisobeysWxConvention_X_Y_is_NOT_TopLeft(), wxRect(120, 0, 1024, 1));
}

TEST_F(OnScreenEditor, WithoutAPresenterTheRangesComeFromTheMainDisplay) {
  AddOnScreenResponse("Click", OrvaneSDK::OVSdkOnScreenResp::kAnyButton, 2, wxRect(-10, 10, 40, 30));
  // Taken away after the response is made and before the editor opens, so the ranges have to be
  // worked out without it.
  OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
  const wxSize screen = wxDisplay(0u).GetGeometry().GetSize();
  Edit([&](GUIDialogOnScreenResponse& editor) {
    // The same rule as with a presenter, now from the display: a screen 1920 wide gives 3839.
    EXPECT_EQ(Spin(&editor, 10027)->GetMax(), 2 * screen.x - 1);
    EXPECT_EQ(Spin(&editor, 10019)->GetMax(), screen.y);
    EXPECT_TRUE(Radio(&editor, 10006)->GetValue());
    EXPECT_EQ(Spin(&editor, 10027)->GetValue(), -10);
    EXPECT_EQ(Spin(&editor, 10024)->GetValue(), 40);
  });
}

TEST_F(OnScreenEditor, EyeTrackerFormHasNoAnywhereAndKeepsTheStoredAreaOfAnAutomaticResponse) {
  // An area-of-interest action with region type 0, a pairing this form cannot show, so the editor
  // has to pick another region on opening.
  OVResponse* response = AddOnScreenResponse("Gaze", OrvaneSDK::OVSdkOnScreenResp::kAOI, 0, wxRect(7, 8, 9, 10));
  Edit([&](GUIDialogOnScreenResponse& editor) {
    EXPECT_EQ(editor.GetTitle(), "On-Screen Response");
    EXPECT_FALSE(Radio(&editor, 10008)->IsEnabled());
    EXPECT_TRUE(Radio(&editor, 10011)->GetValue()) << "anywhere becomes automatic";
    EXPECT_FALSE(editor.FindWindow(10005)->IsShown());
    ovtest::SaveScreenshot(&editor, "response_editor_eye_tracker");
    Click(&editor, wxID_OK);
  });
  const OrvaneSDK::OVSdkOnScreenResp stored = Stored(response);
  EXPECT_EQ(stored.GetRegionType(), OrvaneSDK::OVSdkOnScreenResp::kStimulusPosition);
  // The automatic region has no use for the rectangle, but OK must still hand it back unchanged.
  EXPECT_EQ(stored.GetBoundingRectForRegion_DisobeysWxConvention_X_Y_is_NOT_TopLeft(), wxRect(7, 8, 9, 10));
}

TEST_F(OnScreenEditor, ANewResponseShowsAnyMouseButtonWithoutAMessageAndGoesToTheEnd) {
  AddOnScreenResponse("First", OrvaneSDK::OVSdkOnScreenResp::kLeftButton, 0, wxRect(0, 0, 1, 1));
  // The last argument asks for a new response, so the selected row "First" must not be edited.
  const bool ok = Edit(
      [&](GUIDialogOnScreenResponse& editor) {
        EXPECT_EQ(dynamic_cast<wxChoice*>(editor.FindWindow(10004))->GetStringSelection(), "Any mouse button");
        Named<wxTextCtrl>(&editor, "text_name")->SetValue("Second");
        Click(&editor, wxID_OK);
      },
      true);
  EXPECT_TRUE(ok);
  // A new response has nothing to look up, so opening the editor must not log a failed search.
  EXPECT_FALSE(m_log->Has("Unable to locate")) << m_log->all;
  EXPECT_EQ(ResponseNames(kOnScreen), (std::vector<wxString>{"First", "Second"}));
  // The new response goes to the end of the list on screen as well as of the experiment.
  EXPECT_EQ(list->GetItemText(1), "Second");
}

// What the dialog offers beside its own flow: whether events use a response, and pictures from
// the toolkit's virtual file system.
TEST_F(ParticipantInput, ResponseUseByEventsAndPicturesFromTheVirtualFileSystem) {
  x->LoadInputPlugin(kKeyboard);
  OVResponse* used = nullptr;
  OVResponse* unused = nullptr;
  // Loops over the addresses of the two pointers, so each one is filled in place and compared to
  // choose its name.
  for (OVResponse** r : {&used, &unused}) {
    *r = new OVResponse(x.get());
    (*r)->SetName(r == &used ? "Used" : "Unused");
    (*r)->SetNewSDKResponsePlugInID(kKeyboard);
    x->AddNewElement(*r);
  }
  auto* event = new OVEvent(x.get());
  event->SetName("Event");
  x->AddNewElement(event);
  event->GetAcceptedResponses().AddChildElement(used, 0);

  // File system handlers are shared by the whole program, so one is added just when nothing
  // handles such paths yet.
  if (!wxFileSystem::HasHandlerForPath("memory:a.png")) wxFileSystem::AddHandler(new wxMemoryFSHandler);
  wxImage red(3, 2);
  red.SetRGB(wxRect(0, 0, 3, 2), 255, 0, 0);
  wxMemoryFSHandler::AddFile("ov-picture.png", red, wxBITMAP_TYPE_PNG);
  // A file that exists but holds text, to tell a failed decoding from a missing file.
  wxMemoryFSHandler::AddFile("ov-not-a-picture.png", "plain text");
  const wxString onDisk = wxFileName::CreateTempFileName("ov-picture") + ".bmp";
  red.SaveFile(onDisk, wxBITMAP_TYPE_BMP);

  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    EXPECT_TRUE(dialog.IsResponseUsedInEvents(used));
    EXPECT_FALSE(dialog.IsResponseUsedInEvents(unused));
    // A null response counts as unused.
    EXPECT_FALSE(dialog.IsResponseUsedInEvents(nullptr));
  });

  const struct {
    wxString path;
    bool loads;
  } cases[] = {
      {"memory:ov-picture.png", true},        {onDisk, true},
      {"memory:ov-not-a-picture.png", false}, {"memory:ov-missing.png", false},
      {"/nonexistent/ov-missing.png", false},
  };
  for (const auto& c : cases) {
    // Starts at 7 by 5 so that a failed load can be seen to leave the bitmap alone; a successful
    // one makes it 3 by 2, the size of the picture.
    wxBitmap bitmap(7, 5);
    EXPECT_EQ(OVParticipantInputDlg::GetMemoryBitmap(c.path, bitmap), c.loads) << c.path;
    EXPECT_EQ(bitmap.GetSize(), c.loads ? wxSize(3, 2) : wxSize(7, 5)) << c.path;
  }
  // Matches both "Error" and "error": a picture that cannot be loaded is reported by the return
  // value and not in the log.
  EXPECT_FALSE(m_log->Has("rror")) << m_log->all;
  // Files in the memory file system belong to the whole program and would stay there for later
  // tests.
  wxMemoryFSHandler::RemoveFile("ov-picture.png");
  wxMemoryFSHandler::RemoveFile("ov-not-a-picture.png");
  wxRemoveFile(onDisk);
}

// The preview on the installed full-screen presenter: the experiment window covers the screen
// with the outline of each specific area where the response puts it (offset from the screen
// centre, y upwards) until a key is pressed; then both dialogs are back and still modal.
TEST_F(OnScreenEditor, PreviewOnTheFullScreenExperimentWindowOutlinesTheAreasUntilAKey) {
  auto* real = dynamic_cast<OrvaneSDK::OVPresenterBase*>(
      OVPlugIn::GetSdkBasePtr(OrvaneSDK::kPlugInIdPresenterCoreGraphics, OrvaneSDK::kPlugInKindPresenter));
  ASSERT_TRUE(real);
  OrvaneSDK::OVPresenterBase::SetActivePresenter(real);
  // White, so that the red outline can be told from it by colour.
  real->SetExperimentBackgroundColour(*wxWHITE);
  AddOnScreenResponse("Target", OrvaneSDK::OVSdkOnScreenResp::kLeftButton, OrvaneSDK::OVSdkOnScreenResp::kSpecificArea,
                      wxRect(200, 100, 160, 120));
  x->LoadInputPlugin(kKeyboard);
  auto* space = new OVResponse(x.get());
  space->SetName("Space");
  space->SetNewSDKResponsePlugInID(kKeyboard);
  x->AddNewElement(space);

  // The participant's side: wait for the outline, keep the screen, press a key.
  std::atomic<bool> previewing{false}, ended{false};
  wxRect outline;
  ovtest::ScreenParticipant::Shot shot;
  // The preview blocks the main thread, so the screen is watched and the key pressed from here.
  // Both loops are bounded, so the thread ends even if the preview does not start.
  std::thread participant([&] {
    ovtest::ScreenParticipant me;
    for (int tries = 0; tries < 100 && outline.IsEmpty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // No picture is taken before the main thread announces the preview; each try waits 50 ms,
      // about five seconds in all.
      if (!previewing) continue;
      shot = me.Screenshot();
      // The edges start inside out, so the first red pixel sets all four. If right is still -1
      // afterwards, none was found.
      int left = shot.width, top = shot.height, right = -1, bottom = -1;
      for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
          const unsigned char* p = shot.At(x, y);
          // Strong red with little green and blue, which leaves out the white background.
          if (p[0] > 180 && p[1] < 90 && p[2] < 90)
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
      // Both corner points belong to the rectangle: columns 1080 to 1239 make a width of 160.
      if (right >= 0) outline = wxRect(wxPoint(left, top), wxPoint(right, bottom));
    }
    // Pressed again only if the preview missed it (it may not have been listening yet).
    for (int presses = 0; presses < 5 && !ended; ++presses) {
      me.Tap(XK_space);
      // Waits up to a second after each press before trying again.
      for (int i = 0; i < 20 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  wxStopWatch took;
  RunParticipantInput([&](OVParticipantInputDlg& dialog) {
    // Selects the keyboard's row so that its page, whose preview button is used, is the one on
    // screen.
    dialog.DoSelectDevice(Row(dialog, kKeyboard), true);
    PumpFor(50);
    UpdateUI(&dialog);
    wxWindow* page = Page(dialog, kKeyboard);
    ASSERT_TRUE(Named<wxWindow>(page, "ID_PREVIEW")->IsEnabled());
    // Set right before the click, which does not return until the preview ends.
    previewing = true;
    took.Start();
    Click(page, XRCID("ID_PREVIEW"));
    ended = true;
    EXPECT_LT(took.Time(), 8000) << "the key ends the preview";
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_TRUE(gtk_widget_get_visible(dialog.GetHandle()));
  });
  // The thread writes outline and shot, so they are read after it has finished.
  participant.join();
  // Saved before the first ASSERT, so that there is a picture to look at when the outline is not
  // found.
  if (shot.width)
    shot.Save(ovtest::ScreenshotPath("participant-input-preview.png"));
  ASSERT_FALSE(outline.IsEmpty()) << "no outline on the experiment window";
  // The area's offset is 200 to the right and 100 up, and screen rows count downwards, so the 100
  // is subtracted. On a screen of 1920 by 1080 the centre is expected at 1160, 440.
  const wxPoint centre(shot.width / 2 + 200, shot.height / 2 - 100);
  // Two pixels of tolerance leave room for the thickness of the line and for rounding.
  EXPECT_NEAR(outline.x + outline.width / 2.0, centre.x, 2);
  EXPECT_NEAR(outline.y + outline.height / 2.0, centre.y, 2);
  EXPECT_NEAR(outline.width, 160, 2);
  EXPECT_NEAR(outline.height, 120, 2);
}

}  // namespace
