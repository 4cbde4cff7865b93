// The event editor on real windows, with two small test event plug-ins ("Number A", file-based,
// and "Number B"): type switching, ending rules, time limit, correct responses, tags, commit
// rules of the editor template and the launcher.
#include "ControlEvents.h"
#include "EmbeddedLayouts.h"
#include "EventSettingsPanelSizes.h"
#include "EventEditorDriving.h"
#include "FriendToElementDialogs.h"
#include "OVEditEventDlg.h"
#include "OVListCtrlResponses.h"
#include "OVPlugIn.h"
#include "OVTagsGrid.h"
#include "OVVarValueProviderImpl.h"
#include "OrvaneSDK/OVPanelSwitcher.h"
#include "Screenshot.h"
#include "SqueezedControls.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>

#include <fstream>

#include <gdk/gdk.h>

#include "StoredNumber.h"
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/memconf.h>
#include <wx/mstream.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <typeinfo>
#include <wx/xrc/xmlres.h>

// Drives the event editor's dialog the way a user would and checks what it does to an experiment.
// A typical fixture test fills the experiment and the events list, then gives Run a function that
// works the controls from inside the modal loop; once Run returns, the test compares the stored
// events, the list rows or the recorded messages. Message boxes and the file prompt are replaced
// by functions that use fixture fields, so no person has to answer. The plug-ins are loaded once
// for the suite, while the experiment, frame and log are new for each test. A few plain tests
// cover the filter memory and the variable values without opening a dialog.
WX_TEST_ENVIRONMENT_GUI();

namespace {
using namespace Orvane;
using ovtest::Choose;
using ovtest::Get;
using ovtest::Press;
using ovtest::Tick;
// These have to equal the ids the two plug-ins were built with; the tests compare them with the
// ids stored in events.
constexpr int kNumberA = 9401, kNumberB = 9402;

// Makes the plug-in data an event would hold for n, in the form the fixture's own StoredNumber
// reads back.
OVPlugInData Number(int n) { return ovtest::StoredNumber(n); }

// Gives each editor test a new experiment, window and events list. GoogleTest builds a new fixture
// object per test, so messages, answer and chosenFile begin at their defaults; static state of the
// dialog does not, and SetUp resets what matters.
class EventEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SetActiveTarget hands back the previous target, which then belongs to the caller, hence the
    // delete.
    delete wxLog::SetActiveTarget(new ovtest::CaptureLog);
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    Init_ui_db_XRC();
    wxDialogPersistentPosition::UsePersistence(false);
    // Must be set before LocateAll searches for plug-ins; the final 1 replaces a value inherited
    // from the environment.
    setenv("OV_PLUGIN_DIR", EDITOR_TEST_PLUGIN_DIR, 1);
    OVPlugIn::LocateAll(nullptr);
    OVEditEventDlg::Register();
  }
  // Runs after the last TearDown, when the editors that used the plug-ins' objects are gone.
  static void TearDownTestSuite() { OVPlugIn::DeleteAllObjects(); }

  void SetUp() override {
    // The former target is kept rather than deleted, because TearDown puts it back.
    m_oldLog = wxLog::SetActiveTarget(m_log = new ovtest::CaptureLog);
    // A question with Yes and No buttons gets the fixture's answer, a plain notice gets wxOK, and
    // both are recorded. The function holds this, so it is usable only while the current fixture
    // lives; the next SetUp replaces it.
    OVEditEventDlg::GetMessageBox() = [this](wxWindow*, const wxString& message, long style) {
      messages.push_back(message);
      return (style & wxYES_NO) ? answer : wxOK;
    };
    // An empty chosenFile plays the user who cancels the file dialog.
    OVEventPlugInPage::GetFilePrompt() = [this](wxWindow*, const wxString&, const wxString&, int&, wxString& path) {
      path = chosenFile;
      return !path.empty();
    };
    // This is static and would carry the page of an earlier test into the next one; the tests of
    // the remembered page count on starting from 0.
    OVEditEventDlg::m_LastUsedPanelIndex = 0;
    frame = ovtest::NewExperimentFrame(events);
  }
  void TearDown() override {
    // Destroy only queues a top-level window for deletion. The pumping that follows lets the
    // deletion happen while the experiment and the log still exist.
    frame->Destroy();
    ovtest::PumpFor(30);  // editors go before the plug-ins that made their objects
    // Reinstalling the old target returns the CaptureLog made in SetUp, which is deleted here;
    // m_log dangles from then on.
    delete wxLog::SetActiveTarget(m_oldLog);
  }

  // Adds to the experiment and to the list in the same order, since tests select an event by its
  // row and later read it by its index in the experiment. The row keeps a pointer to the event as
  // its data.
  OVEvent* AddEvent(const wxString& name, int plugIn, int number) {
    auto* e = new OVEvent(&x);
    e->SetName(name);
    e->SetPlugInID(plugIn);
    e->SetPlugInData(Number(number));
    x.AddNewElement(e);
    events->AppendWithData(name, static_cast<OVElement*>(e));
    return e;
  }
  // The order of these calls is the order of the boxes in the editor: with f added before j, f is
  // item 0 and j item 1.
  OVResponse* AddResponse(const wxString& name) {
    auto* r = new OVResponse(&x);
    r->SetName(name);
    x.AddNewElement(r);
    return r;
  }
  // Decodes the event's bytes as NumberEvent::OnLoadFromFile does, but without the plug-in, so a
  // test sees what was really stored and not what a page displays.
  static int StoredNumber(const OVEvent& e) {
    const OVPlugInData& d = e.GetPlugInData();
    wxMemoryInputStream mem(d.bytes.data(), d.bytes.size());
    wxDataInputStream in(mem);
    return static_cast<int>(in.Read32());
  }

  // The number field of the page shown (every type's page has one).
  static wxTextCtrl* NumberField(OVEditEventDlg& d) {
    // A type must be active when this is called; only a missing host is turned into a null result.
    OVEventPlugInPage* host = d.ActivePlugInInfo()->host.get();
    return host ? dynamic_cast<wxTextCtrl*>(host->GetPanel()->FindWindow("number_text")) : nullptr;
  }
  static void SetNumber(OVEditEventDlg& d, int n) {
    // A failed ASSERT leaves this helper alone, not the test that called it.
    ASSERT_NE(NumberField(d), nullptr);
    NumberField(d)->ChangeValue(wxString() << n);
  }
  // Answers wxNOT_FOUND when the name is not among the choices. Looking the row up by name keeps
  // tests independent of the order of the plug-ins.
  static int TypeIndex(wxWindow* dialog, const wxString& name) {
    return Get<wxChoice>(dialog, "ID_MN_EVENT_TYPE")->FindString(name);
  }

  // A tag set "Colour" for events and lists with the tags "red" and "green".
  OVTagSet* AddColourTags(OVTag*& red) {
    // The set goes into the experiment, and red is handed out as a plain pointer to a tag inside
    // it. The second tag, "green", lets tests tell one tag's responses from another's.
    auto* colour = new OVTagSet(&x);
    colour->SetName("Colour");
    colour->SetContext(OVTagSet::ContextEventsAndStimLists);
    x.AddNewElement(colour);
    red = colour->AddTag("red", -1);
    colour->AddTag("green", -1);
    return colour;
  }

  // The event "Target" (selected in the list), the tag set "Colour" and the response "f".
  struct Tagged {
    // None of these pointers owns anything: the elements have been added to the experiment x.
    OVEvent* event;
    OVTagSet* colour;
    OVTag* red;
    OVResponse* f;
  };
  Tagged AddTaggedEvent() {
    Tagged t{};
    t.colour = AddColourTags(t.red);
    t.f = AddResponse("f");
    t.event = AddEvent("Target", kNumberB, 0);
    // Target is the only row here, and the editor opens on the list's selection.
    events->SetSelection(0);
    return t;
  }

  // Blocks until the dialog has closed and gives its modal result. If act returns with the dialog
  // still open, the launcher helper ends it with wxID_CANCEL, so a test that only looks need not
  // close it. A failing ASSERT in act leaves act only; the test continues after Run.
  int Run(bool create, bool keepAdding, const std::function<void(OVEditEventDlg&)>& act) {
    return ovtest::RunEventEditor(frame, x, events, create, keepAdding, act);
  }

  // As a member this outlives TearDown, so the editors and the list, which point to its elements,
  // go first.
  OVExperiment x;
  wxFrame* frame = nullptr;
  OVSimpleListView* events = nullptr;
  // Not owned through this pointer: the object is the active log target, and TearDown deletes it
  // as such.
  ovtest::CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
  std::vector<wxString> messages;
  int answer = wxYES;
  wxString chosenFile;
};

// Fills a new event page by page, commits it with a single OK, then checks it twice: in the
// experiment and in a second editor. Two responses exist so that a tick stored for the wrong one
// would show.
TEST_F(EventEditor, NewEventTakesTypeFileEndingLimitAndCorrectResponse) {
  auto* f = AddResponse("f");
  AddResponse("j");
  // The page loads only a file that is there.
  chosenFile = ovtest::ScratchDir() + "/cat.v2.png";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // prompt offers it.
  std::ofstream(chosenFile.fn_str()) << "cat";
  const int result = Run(true, false, [&](OVEditEventDlg& d) {
    // The type comes first because the number field and the file button belong to that type's
    // page.
    Choose(Get<wxChoice>(&d, "ID_MN_EVENT_TYPE"), TypeIndex(&d, "Number A"));
    SetNumber(d, 7);
    Press(&d, 12809);  // "Picture File"
    // An unnamed event takes its name from the file, losing just the last extension: "cat.v2.png"
    // gives "cat.v2", not "cat".
    EXPECT_EQ(d.GetNameField()->GetValue(), "cat.v2");
    // A page without the one-file-or-list chooser has its file loaded too, and keeps what was typed.
    EXPECT_EQ(d.ActivePlugInInfo()->host->LoadedFileCount(), 1u);
    EXPECT_EQ(NumberField(d)->GetValue(), "7");
    auto* notebook = Get<wxNotebook>(&d, "notebook");
    ovtest::SaveScreenshot(&d, "event_editor_stimulus");
    notebook->SetSelection(1);
    Tick(Get<wxCheckBox>(&d, "check_any_response"), true);
    Get<wxTextCtrl>(&d, "text_limit_fixed")->ChangeValue("1500");
    // SetValue sends no event, so this option reaches the stored event only if OK reads the box
    // itself.
    Get<wxCheckBox>(&d, "check_record")->SetValue(true);
    ovtest::SaveScreenshot(&d, "event_editor_input");
    notebook->SetSelection(2);
    // The constant doubles as the row in the choice; the reopened editor below is expected to show
    // row 2.
    Choose(Get<wxChoice>(&d, "choice_correct_response"), ScoreTypeAndChosenResponsesForGUI::ListedResponses);
    auto* responses = Get<OVListCtrlResponses>(&d, "checklist_responses");
    // Guards the item index used next and stops the steps if the two responses are not listed.
    ASSERT_EQ(responses->GetItemCount(), 2);
    responses->CheckItem(0, true);  // the user's click on f's box
    ovtest::SaveScreenshot(&d, "event_editor_correct_response");
    notebook->SetSelection(notebook->GetPageCount() - 1);
    ovtest::SaveScreenshot(&d, "event_editor_tags");
    // Runs the update handlers at once instead of waiting for idle time, so the buttons' states
    // are current when OK is pressed.
    d.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    Press(&d, wxID_OK);
  });
  ASSERT_EQ(result, wxID_OK) << m_log->all;
  // Exactly one event: a single OK must not insert it twice.
  ASSERT_EQ(x.GetElementsList(OVEventType)->Size(), 1u);
  auto* e = x.GetElementAt<OVEvent>(0);
  EXPECT_EQ(e->GetName(), "cat.v2");
  EXPECT_EQ(e->GetPlugInID(), kNumberA);
  EXPECT_EQ(StoredNumber(*e), 7);
  ASSERT_EQ(e->GetNumberOfUsedStimFiles(), 1u);
  EXPECT_EQ(e->GetStimFile(0)->GetFullPath(), chosenFile);
  EXPECT_TRUE(e->m_endOnAnyResponse && e->m_endOnTimeLimit && e->m_recordResponse);
  EXPECT_EQ(e->m_timeLimitMs, 1500u);
  // Key 0 holds the event's own fixed responses; with scoring by tag, the key is the tag's id.
  ASSERT_NE(e->GetCorrectResponses(0), nullptr);
  EXPECT_EQ(e->GetCorrectResponses(0)->m_responses, std::vector<int32_t>{int32_t(f->GetElementID())});
  EXPECT_TRUE(x.IsModified());
  EXPECT_EQ(events->GetItemText(0), "cat.v2");

  // Reopening shows every value.
  events->SetSelection(0);
  Run(false, false, [&](OVEditEventDlg& d) {
    EXPECT_EQ(Get<wxChoice>(&d, "ID_MN_EVENT_TYPE")->GetStringSelection(), "Number A");
    EXPECT_EQ(NumberField(d)->GetValue(), "7");
    EXPECT_EQ(d.ActivePlugInInfo()->host->LoadedFileCount(), 1u);
    EXPECT_TRUE(Get<wxCheckBox>(&d, "check_any_response")->GetValue());
    EXPECT_EQ(Get<wxTextCtrl>(&d, "text_limit_fixed")->GetValue(), "1500");
    EXPECT_TRUE(Get<wxCheckBox>(&d, "check_record")->GetValue());
    EXPECT_EQ(Get<wxChoice>(&d, "choice_correct_response")->GetSelection(), 2);
    EXPECT_TRUE(Get<OVListCtrlResponses>(&d, "checklist_responses")->IsChecked(0));
    EXPECT_FALSE(Get<OVListCtrlResponses>(&d, "checklist_responses")->IsChecked(1));
  });
}

// Switches A to B and back within one editor. The 11 typed under A must survive the 99 typed under
// B, and OK stores the values of the type shown at that moment: 11 with one file.
TEST_F(EventEditor, TypeAToBToAKeepsUnsavedValuesAndFiles) {
  AddEvent("Target", kNumberA, 3);
  // Starts the event without files, so the one counted after OK can only come from the button
  // press.
  x.GetElementAt<OVEvent>(0)->SetStimFiles({});
  events->SetSelection(0);
  chosenFile = "/data/dog.png";
  ASSERT_EQ(Run(false, false,
                [&](OVEditEventDlg& d) {
                  auto* type = Get<wxChoice>(&d, "ID_MN_EVENT_TYPE");
                  Press(&d, 12809);
                  SetNumber(d, 11);
                  Choose(type, TypeIndex(&d, "Number B"));
                  SetNumber(d, 99);
                  Choose(type, TypeIndex(&d, "Number A"));
                  EXPECT_EQ(NumberField(d)->GetValue(), "11");
                  Press(&d, wxID_OK);
                }),
            wxID_OK)
      << m_log->all;
  auto* e = x.GetElementAt<OVEvent>(0);
  EXPECT_EQ(StoredNumber(*e), 11);
  ASSERT_EQ(e->GetNumberOfUsedStimFiles(), 1u);
  EXPECT_EQ(e->GetStimFile(0)->GetFileName(), "dog.png");

  // Committing another type gives the event that plug-in's object and drops the old files.
  ASSERT_EQ(Run(false, false,
                [&](OVEditEventDlg& d) {
                  // OK updates the existing event object, which is why e, fetched before this run,
                  // can still be checked afterwards.
                  Choose(Get<wxChoice>(&d, "ID_MN_EVENT_TYPE"), TypeIndex(&d, "Number B"));
                  SetNumber(d, 5);
                  Press(&d, wxID_OK);
                }),
            wxID_OK);
  EXPECT_EQ(e->GetPlugInID(), kNumberB);
  EXPECT_EQ(StoredNumber(*e), 5);
  // Number B is not file-based, so dog.png from the first commit must be gone.
  EXPECT_EQ(e->GetNumberOfUsedStimFiles(), 0u);
}

// No installed plug-in has the id 7777. Opening such an event must not slip another type onto it
// or rewrite its data, so OK is refused and Cancel leaves everything in place.
TEST_F(EventEditor, EventOfAnAbsentPlugInOpensWithoutTypeAndKeepsItsBytes) {
  auto* e = AddEvent("Old", 7777, 1234);
  events->SetSelection(0);
  const int result = Run(false, false, [&](OVEditEventDlg& d) {
    EXPECT_EQ(Get<wxChoice>(&d, "ID_MN_EVENT_TYPE")->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(d.ActivePageIndex(), -1);
    Press(&d, wxID_OK);
    EXPECT_TRUE(d.IsModal());  // refused
    // This refusal is reported through the log, not through the message box function.
    EXPECT_TRUE(m_log->Has("Invalid selection for event type."));
    Press(&d, wxID_CANCEL);
  });
  EXPECT_EQ(result, wxID_CANCEL);
  EXPECT_EQ(e->GetPlugInID(), 7777);
  // Compares the complete plug-in data, not just the decoded number.
  EXPECT_TRUE(e->GetPlugInData() == Number(1234));
  EXPECT_FALSE(x.IsModified());
}

// Works through the ending options: any and correct response exclude each other, ending
// immediately excludes the rest, and one option must remain ticked. The typed limit is then tested
// at OK.
TEST_F(EventEditor, EndingRulesLabelsAndTheFixedLimit) {
  AddEvent("Target", kNumberB, 0);
  events->SetSelection(0);
  Run(false, false, [&](OVEditEventDlg& d) {
    auto* immediately = Get<wxCheckBox>(&d, "check_immediately");
    auto* any = Get<wxCheckBox>(&d, "check_any_response");
    auto* correct = Get<wxCheckBox>(&d, "check_correct_response");
    auto* limit = Get<wxCheckBox>(&d, "check_time_limit");
    Get<wxNotebook>(&d, "notebook")->SetSelection(1);
    // A new event ends by its time limit alone, so the label begins with "Only"; a response option
    // beside it changes the wording.
    EXPECT_EQ(limit->GetLabel(), "Only after a time limit. The time limit is:");
    Tick(any, true);
    EXPECT_EQ(limit->GetLabel(), "...or a time limit, whichever happens first. The time limit is:");
    EXPECT_EQ(ovtest::SqueezedControls(&d), "");  // the longer label shows whole
    Tick(correct, true);
    // Ticking "correct" has cleared "any", though the time limit may stay beside either.
    EXPECT_FALSE(any->GetValue());
    Tick(immediately, true);
    EXPECT_FALSE(correct->GetValue() || limit->GetValue());
    Tick(immediately, false);  // the last option cannot go
    // The box is ticked again by the editor, and the message is counted to show that the user was
    // told why.
    EXPECT_TRUE(immediately->GetValue());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "At least one event ending option must be selected.");
    // Choosing another option is the way out of ending immediately. It also brings the limit back
    // into use, without which the texts below would not matter.
    Tick(limit, true);
    EXPECT_FALSE(immediately->GetValue());

    struct Case {
      const char* text;
      bool accepted;
    };
    // The accepted text has to come last, as it closes the dialog. "99999999999" consists of
    // digits only but exceeds 4294967295, the largest 32-bit value; "12x" begins as a number and
    // must still be refused.
    for (const Case& c : {Case{"abc", false}, Case{"", false}, Case{"-5", false}, Case{"99999999999", false},
                          Case{"12x", false}, Case{"250", true}}) {
      SCOPED_TRACE(c.text);
      // Emptied for each text, so the count below belongs to this OK alone.
      messages.clear();
      Get<wxTextCtrl>(&d, "text_limit_fixed")->ChangeValue(c.text);
      Press(&d, wxID_OK);
      EXPECT_EQ(d.IsModal(), !c.accepted);
      EXPECT_EQ(messages.size(), c.accepted ? 0u : 1u);
      if (!c.accepted) {
        // A refusal must leave the user on page 1, which holds the limit.
        EXPECT_EQ(Get<wxNotebook>(&d, "notebook")->GetSelection(), 1);
      }
    }
  });
  auto* e = x.GetElementAt<OVEvent>(0);
  // Only the last text, 250, got through; none of the refused ones may leave a trace.
  EXPECT_EQ(e->m_timeLimitMs, 250u);
  EXPECT_TRUE(e->m_endOnTimeLimit && !e->m_endImmediately);
}

// Asking for listed responses without ticking one is a problem the editor raises at OK; expecting
// no response at all is a valid setting and passes.
TEST_F(EventEditor, GoNoGoAndTheProblemCheckOfCorrectResponses) {
  AddResponse("space");
  AddEvent("Target", kNumberB, 0);
  events->SetSelection(0);
  // Declines yes/no questions, so the first OK is expected to leave the editor open on page 2.
  answer = wxNO;
  Run(false, false, [&](OVEditEventDlg& d) {
    auto* kind = Get<wxChoice>(&d, "choice_correct_response");
    Choose(kind, ScoreTypeAndChosenResponsesForGUI::ListedResponses);  // nothing ticked
    Press(&d, wxID_OK);
    EXPECT_TRUE(d.IsModal());
    EXPECT_EQ(Get<wxNotebook>(&d, "notebook")->GetSelection(), 2);
    ASSERT_EQ(messages.size(), 1u);
    Choose(kind, ScoreTypeAndChosenResponsesForGUI::NoResponse);
    Press(&d, wxID_OK);
  });
  EXPECT_EQ(x.GetElementAt<OVEvent>(0)->GetResponseType(OVEventType, 0), 1);
}

// The response boxes, as the screen shows them: greyed (and deaf to clicks) while "Any response" is
// chosen, drawn and taking clicks as usual once "One or more of the following:" is.
TEST_F(EventEditor, TheResponseBoxesAreGreyedWhileAnyResponseIsChosen) {
  AddResponse("f");
  AddResponse("j");
  AddEvent("Target", kNumberB, 0);
  events->SetSelection(0);
  Run(false, false, [&](OVEditEventDlg& d) {
    auto* notebook = Get<wxNotebook>(&d, "notebook");
    auto* responses = Get<OVListCtrlResponses>(&d, "checklist_responses");
    // The colours below are read from the screen itself, so the page has to be really visible and
    // not merely selected.
    ASSERT_TRUE(ovtest::ClickTab(notebook, notebook->GetPage(2)));
    ASSERT_TRUE(ovtest::PumpUntil([&] { return responses->IsShownOnScreen(); }, 5000));
    // The darkest grey level of the first row on the screen: its box and its text.
    auto darkest = [&] {
      wxRect r;
      // -1 means that nothing could be measured. It lies outside the grey levels 0 to 255, and
      // both conditions further down reject it.
      if (!responses->GetItemRect(0, r)) return -1;
      const wxPoint at = responses->ClientToScreen(r.GetPosition());
      GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, r.width, r.height);
      if (!shot) return -1;
      int least = 255;
      const guchar* pixels = gdk_pixbuf_get_pixels(shot);
      for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
          // Rows of a pixbuf may be padded, so the offset uses the row stride and not width times
          // channels: ten pixels of three channels need 30 bytes, yet the next row may start at
          // 32. Here x is the pixel column and hides the experiment.
          const guchar* p = pixels + y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot);
          // Grey is the plain mean of the three colours: 30, 60 and 90 give 60.
          least = std::min(least, (p[0] + p[1] + p[2]) / 3);
        }
      // The capture is a new reference owned by this function; it is taken again at every poll and
      // would pile up if kept.
      g_object_unref(shot);
      return least;
    };
    auto* kind = Get<wxChoice>(&d, "choice_correct_response");
    // Returns to AnyResponse at the end, so greying is seen both at the start and after the boxes
    // were enabled.
    const struct {
      int kind;
      bool enabled;
    } steps[] = {{ScoreTypeAndChosenResponsesForGUI::AnyResponse, false},
                 {ScoreTypeAndChosenResponsesForGUI::ListedResponses, true},
                 {ScoreTypeAndChosenResponsesForGUI::AnyResponse, false}};
    for (const auto& step : steps) {
      SCOPED_TRACE(kind->GetString(unsigned(step.kind)));
      Choose(kind, step.kind);
      EXPECT_EQ(responses->IsEnabled(), step.enabled);
      // Black text and box borders when enabled; nothing darker than the theme's grey otherwise.
      int level = -1;
      // Polls because the repaint follows the state change with a delay. Levels from 70 to 100
      // satisfy neither case: a measured 85 keeps waiting and finally fails, and level then
      // reports the last measurement.
      EXPECT_TRUE(ovtest::PumpUntil(
          [&] {
            level = darkest();
            return step.enabled ? level >= 0 && level < 70 : level > 100;
          },
          5000))
          << "darkest level " << level;
    }
    ovtest::SaveScreenshot(&d, "event_editor_any_response_greyed");
    Press(&d, wxID_CANCEL);
  });
}

// Covers two uses of tags in one editor: tagging the event itself in the grid, and giving a tag
// its own correct responses. The first must end up among the event's used tags, the second under
// the tag's id.
TEST_F(EventEditor, TagsFillTheGridColumnsAndTagBasedResponsesScoreByTag) {
  const Tagged t = AddTaggedEvent();
  OVEvent* const e = t.event;
  ASSERT_EQ(Run(false, false,
                [&](OVEditEventDlg& d) {
                  auto* grid = dynamic_cast<OVTagsGrid*>(wxWindow::FindWindowByName("tags grid", &d));
                  // Without a grid of that name, the children of the tag panel are tried. The cast
                  // yields null for each window of another class, so grid is still null if none
                  // fits.
                  if (!grid)
                    for (wxWindow* w : Get<wxWindow>(&d, "tagset_panel")->GetChildren())
                      if ((grid = dynamic_cast<OVTagsGrid*>(w))) break;
                  ASSERT_NE(grid, nullptr);
                  EXPECT_FALSE(grid->IsEmpty());
                  grid->DoGridCellClick(0, 0);  // red
                  // Switching to tag values fills the list with one row for each tag of the set,
                  // here red and green.
                  Tick(Get<wxCheckBox>(&d, "check_use_tag_values"), true);
                  auto* values = Get<OVSimpleListView>(&d, "listbox_tag_values");
                  ASSERT_EQ(values->GetCount(), 2);
                  // The selected row decides which tag the kind and the ticks below belong to, so
                  // it has to be set first.
                  values->SetSelection(0);
                  Choose(Get<wxChoice>(&d, "choice_correct_response"), 2);
                  Get<OVListCtrlResponses>(&d, "checklist_responses")->CheckItem(0, true);
                  ovtest::SaveScreenshot(&d, "event_editor_tag_responses");
                  Press(&d, wxID_OK);
                }),
            wxID_OK)
      << m_log->all;
  EXPECT_TRUE(e->GetUsedTags().ContainsThisElement(t.red));
  EXPECT_TRUE(e->IsUsingResponsesBasedOnTags());
  EXPECT_EQ(e->GetTagSetIDUsedForCorrectResponses(), int(t.colour->GetElementID()));
  // Looked up by red's id; key 0 would give the event's fixed responses instead.
  ASSERT_NE(e->GetCorrectResponses(int32_t(t.red->GetElementID())), nullptr);
  EXPECT_EQ(e->GetCorrectResponses(int32_t(t.red->GetElementID()))->m_responses,
            std::vector<int32_t>{int32_t(t.f->GetElementID())});
}

// An event scoring by a tag set the experiment no longer has opens with no set chosen; each way
// out of that state (another set, fixed responses, "Use tags" ticked again) lets OK through and
// is what the event then scores by.
TEST_F(EventEditor, EachWayOutOfADeletedTagSetScoresAsThePageSays) {
  const Tagged t = AddTaggedEvent();
  OVEvent* const e = t.event;
  struct Case {
    const char* what;
    std::function<void(OVEditEventDlg&)> act;
    int32_t basis;  // what the event scores by after OK
  };
  // Each entry repairs the state inside the open dialog and leaves pressing OK to the loop.
  const Case cases[] = {
      {"another tag set", [](OVEditEventDlg& d) { Choose(Get<wxChoice>(&d, "choice_tagsets"), 0); }, OVTagSetType},
      {"fixed responses",
       [](OVEditEventDlg& d) {
         // The box must go off first, so that the kind and the tick that follow belong to the
         // event itself and not to a tag.
         Tick(Get<wxCheckBox>(&d, "check_use_tag_values"), false);
         Choose(Get<wxChoice>(&d, "choice_correct_response"), ScoreTypeAndChosenResponsesForGUI::ListedResponses);
         Get<OVListCtrlResponses>(&d, "checklist_responses")->CheckItem(0, true);
       },
       OVEventType},
      {"ticked again",
       [](OVEditEventDlg& d) {
         // Off and on again makes the editor pick a set by itself: it has to land on "Colour" and
         // list both its tags.
         Tick(Get<wxCheckBox>(&d, "check_use_tag_values"), false);
         Tick(Get<wxCheckBox>(&d, "check_use_tag_values"), true);
         EXPECT_EQ(Get<wxChoice>(&d, "choice_tagsets")->GetStringSelection(), "Colour");
         EXPECT_EQ(Get<OVSimpleListView>(&d, "listbox_tag_values")->GetItemCount(), 2);
       },
       OVTagSetType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Done in every round, because the OK of the round before gave the same event a valid basis
    // again.
    e->SetTagSetID_ForCorrectResponses(int(t.colour->GetElementID()) + 100);  // no such set
    messages.clear();
    EXPECT_EQ(Run(false, false,
                  [&](OVEditEventDlg& d) {
                    EXPECT_EQ(Get<wxChoice>(&d, "choice_tagsets")->GetSelection(), wxNOT_FOUND);
                    Press(&d, wxID_OK);
                    // The first OK must be refused while no set is chosen; only after the repair
                    // does the second one close the dialog.
                    EXPECT_TRUE(d.IsModal());
                    c.act(d);
                    Press(&d, wxID_OK);
                  }),
              wxID_OK);
    // One message in total: it comes from the first OK, and the second must be silent.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(e->GetResponsesBasis(), c.basis);
    if (c.basis == OVTagSetType) {
      // The missing set's id must have been replaced by that of the set shown.
      EXPECT_EQ(e->GetTagSetID_ForCorrectResponses(), t.colour->GetElementID());
    } else {
      const ScoreTypeAndChosenResponsesForGUI* own = e->GetCorrectResponses(0);
      ASSERT_TRUE(own);
      EXPECT_EQ(own->m_responses, std::vector<int32_t>{int32_t(t.f->GetElementID())});
    }
  }
}

// Correct responses per item: with "One or more of the following:" and a tick on the first item,
// a click on the second item (which has no kind of its own yet) is no error, and the first keeps
// its tick.
TEST_F(EventEditor, ClickingAnItemWithoutCorrectResponsesIsNoErrorAndTheFirstKeepsItsTicks) {
  OVTag* red = nullptr;
  AddColourTags(red);
  AddResponse("f");
  // The second of three responses, so a tick that slipped by one row would be stored as f or k.
  auto* j = AddResponse("j");
  AddResponse("k");
  AddEvent("Target", kNumberB, 0);
  events->SetSelection(0);
  Run(false, false, [&](OVEditEventDlg& d) {
    Tick(Get<wxCheckBox>(&d, "check_use_tag_values"), true);
    auto* values = Get<OVSimpleListView>(&d, "listbox_tag_values");
    ASSERT_EQ(values->GetCount(), 2);
    auto* kind = Get<wxChoice>(&d, "choice_correct_response");
    auto* ticks = Get<OVListCtrlResponses>(&d, "checklist_responses");
    values->SetSelection(0);
    Choose(kind, 2);
    ticks->CheckItem(1, true);  // j
    auto* book = Get<wxNotebook>(&d, "notebook");
    // Finds the page by its title, so this test does not depend on the order of the pages.
    for (size_t page = 0; page < book->GetPageCount(); ++page)
      if (book->GetPageText(page).Contains("Correct")) book->SetSelection(page);
    ASSERT_TRUE(ovtest::PumpUntil([&] { return values->IsShownOnScreen(); }, 3000));
    ovtest::PumpFor(60);
    // Drops what was logged during setup; only output caused by the click counts.
    m_log->all.clear();
    wxRect row;
    ASSERT_TRUE(values->GetItemRect(1, row));
    wxUIActionSimulator mouse;
    // GetItemRect answers in the list's own coordinates, while the simulator moves the real
    // pointer on the screen, so the row's centre is converted.
    const wxPoint at = values->ClientToScreen(wxPoint(row.x + row.width / 2, row.y + row.height / 2));
    mouse.MouseMove(at.x, at.y);
    ovtest::PumpFor(30);
    mouse.MouseClick();
    ovtest::PumpUntil([&] { return values->GetSelection() == 1; }, 3000);
    ovtest::PumpFor(60);
    EXPECT_FALSE(m_log->Has("Experiment data not found")) << m_log->all;
    // Reads the dialog's working copy, since nothing has been committed and the run ends with
    // Cancel.
    ASSERT_NE(d.WorkingCopy().GetCorrectResponses(int32_t(red->GetElementID())), nullptr);
    EXPECT_EQ(d.WorkingCopy().GetCorrectResponses(int32_t(red->GetElementID()))->m_responses,
              std::vector<int32_t>{int32_t(j->GetElementID())});
    Press(&d, wxID_CANCEL);
  });
}

// Checks a locked experiment at two places: the launcher refuses to create an event, and the
// dialog, opened directly on an existing one, shows it without accepting changes.
TEST_F(EventEditor, LockedExperimentRefusesCreationOpensReadOnlyAndOkActsAsCancel) {
  AddEvent("Target", kNumberA, 4);
  x.m_isLocked = true;
  EXPECT_FALSE(FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditEventDlg>(
      frame, &x, events, true, false, -1, 0, {}));
  EXPECT_EQ(x.GetElementsList(OVEventType)->Size(), 1u);
  events->SetSelection(0);
  const int result = Run(false, false, [&](OVEditEventDlg& d) {
    EXPECT_TRUE(d.DialogIsLocked());
    EXPECT_FALSE(d.GetNameField()->IsEnabled());
    // A disabled field can still be changed by code. That gives OK something to write, which makes
    // the unchanged name below meaningful.
    d.GetNameField()->ChangeValue("Changed");
    Press(&d, wxID_OK);
  });
  // OK was pressed, yet the caller must see a cancelled dialog and so treat nothing as changed.
  EXPECT_EQ(result, wxID_CANCEL);
  EXPECT_EQ(x.GetElementAt<OVEvent>(0)->GetName(), "Target");
  EXPECT_FALSE(x.IsModified());
}

// New events go in at the selected row, which stays row 1. "Added 1" gives First, Added 1, Last;
// "Added 2" then lands on row 1 again and gives First, Added 2, Added 1, Last.
TEST_F(EventEditor, KeepAddingInsertsAtTheSelectedRowUnderDone) {
  AddEvent("First", kNumberA, 0);
  AddEvent("Last", kNumberA, 0);
  events->SetSelection(1);
  const int result = Run(true, true, [&](OVEditEventDlg& d) {
    EXPECT_EQ(d.FindWindow(wxID_CANCEL)->GetLabel(), "Done");
    for (const char* name : {"Added 1", "Added 2"}) {
      Choose(Get<wxChoice>(&d, "ID_MN_EVENT_TYPE"), TypeIndex(&d, "Number B"));
      d.GetNameField()->ChangeValue(name);
      Press(&d, wxID_OK);
      // In this mode OK commits the event and keeps the editor open for the next one.
      EXPECT_TRUE(d.IsModal());
    }
    d.GetNameField()->ChangeValue("First");  // duplicate
    Press(&d, wxID_OK);
    EXPECT_TRUE(m_log->Has("This Event name, \"First,\" already exists."));
    Press(&d, wxID_CANCEL);
  });
  // Closing with "Done" reports wxID_CANCEL although two events were added, so the result does not
  // tell whether anything changed.
  EXPECT_EQ(result, wxID_CANCEL);
  std::vector<wxString> names, rows;
  for (unsigned i = 0; i < x.GetElementsList(OVEventType)->Size(); ++i)
    names.push_back(x.GetElementAt<OVEvent>(i)->GetName());
  for (int i = 0; i < events->GetCount(); ++i) rows.push_back(events->GetItemText(i));
  const std::vector<wxString> expected{"First", "Added 2", "Added 1", "Last"};
  // The experiment and the list are compared separately, as an event put at the right place in one
  // could still be wrong in the other.
  EXPECT_EQ(names, expected);
  EXPECT_EQ(rows, expected);
  EXPECT_TRUE(x.IsModified());
}

// Stepping commits the current event before it moves. At either end of the list the commit still
// happens, but the editor stays on the same event.
TEST_F(EventEditor, PrevNextWalkTheListAndStayAtItsEnds) {
  AddEvent("One", kNumberA, 1);
  AddEvent("Two", kNumberA, 2);
  events->SetSelection(1);
  Run(false, false, [&](OVEditEventDlg& d) {
    ASSERT_TRUE(d.FindWindow(XRCID("ID_OK_NEXT"))->IsShown());
    SetNumber(d, 20);
    Press(&d, XRCID("ID_OK_NEXT"));  // the last row: written back, stays
    EXPECT_EQ(d.GetNameField()->GetValue(), "Two");
    Press(&d, XRCID("ID_OK_PREV"));
    EXPECT_EQ(d.GetNameField()->GetValue(), "One");
    EXPECT_EQ(NumberField(d)->GetValue(), "1");
    Press(&d, XRCID("ID_OK_PREV"));  // the first row: stays
    EXPECT_EQ(d.GetNameField()->GetValue(), "One");
  });
  // The 20 was stored by the step, even though the run itself then ended as cancelled.
  EXPECT_EQ(StoredNumber(*x.GetElementAt<OVEvent>(1)), 20);

  // One row: no Prev/Next.
  events->DeleteItem(1);
  events->SetSelection(0);
  Run(false, false, [&](OVEditEventDlg& d) { EXPECT_FALSE(d.FindWindow(XRCID("ID_OK_NEXT"))->IsShown()); });
}

// A refused OK shows the page that holds the problem, and the next editor opens on it, even when
// the user then cancels.
TEST_F(EventEditor, ARefusedOkShowsAndRemembersTheProblemsPage) {
  struct Case {
    const char* problem;
    int typeShown;  // -1: none chosen
    const char* limit;
    int expectedPage;
  };
  // The second case picks a valid type, leaving the limit as the problem to be found. "no type"
  // has an acceptable limit for the same reason.
  for (const Case& c : {Case{"no type", -1, "1000", 0}, Case{"limit", 1, "12x", 1}}) {
    SCOPED_TRACE(c.problem);
    Run(true, false, [&](OVEditEventDlg& d) {
      d.GetNameField()->ChangeValue(c.problem);
      if (c.typeShown >= 0) Choose(Get<wxChoice>(&d, "ID_MN_EVENT_TYPE"), c.typeShown);
      Get<wxTextCtrl>(&d, "text_limit_fixed")->ChangeValue(c.limit);
      auto* notebook = Get<wxNotebook>(&d, "notebook");
      // Starts from the last page, so that standing on page 0 or 1 afterwards can only be the
      // refusal's doing.
      notebook->SetSelection(notebook->GetPageCount() - 1);
      Press(&d, wxID_OK);
      EXPECT_TRUE(d.IsModal()) << "refused";
      EXPECT_EQ(notebook->GetSelection(), c.expectedPage);
      Press(&d, wxID_CANCEL);
    });
    // Opens a second editor just to see its first page; it is closed by the helper.
    Run(true, false,
        [&](OVEditEventDlg& d) { EXPECT_EQ(Get<wxNotebook>(&d, "notebook")->GetSelection(), c.expectedPage); });
  }
  // Refused and cancelled creations must leave no event behind.
  EXPECT_EQ(x.GetElementsList(OVEventType)->Size(), 0u);
}

// A variable time limit whose stored variable is gone takes the first time-limit variable, and
// stays variable; only without any such variable does OK say so and fall back to a fixed limit.
TEST_F(EventEditor, AVariableLimitWhoseVariableIsGoneTakesTheFirstOne) {
  for (const bool variables : {false, true}) {
    SCOPED_TRACE(variables);
    // Clears the rows only: the first round's event stays in the experiment, while row 0 becomes
    // the event of the current round.
    events->Clear();
    messages.clear();
    OVTrialVariable* delay = nullptr;
    if (variables) {
      // Added ahead of "Delay", so taking simply the first variable of whatever kind would give
      // "Ink" and fail.
      auto* colour = new OVTrialVariable(&x, OVTrialVariable::KindColor);
      colour->SetName("Ink");
      x.AddNewElement(colour);
      delay = new OVTrialVariable(&x);
      delay->SetName("Delay");
      x.AddNewElement(delay);
    }
    auto* e = AddEvent(variables ? "With variables" : "Without", kNumberB, 0);
    e->AcceptEndEventSettings(false, false, false, true);
    e->m_timeLimitKind = OVEvent::VariableTimeLimit;
    e->m_timeLimitVariableID = 987654;  // deleted since
    events->SetSelection(0);
    ASSERT_EQ(Run(false, false,
                  [&](OVEditEventDlg& d) {
                    EXPECT_EQ(Get<wxChoice>(&d, "choice_limit_variable")->GetStringSelection(),
                              variables ? "Delay" : "(No time limit trial variable created yet)");
                    Press(&d, wxID_OK);
                  }),
              wxID_OK);
    // Without a variable the user is told once, and the limit becomes fixed with the id reset to
    // 0; with one, the change to "Delay" is silent. delay is null in the first round and is not
    // touched there.
    EXPECT_EQ(messages.size(), variables ? 0u : 1u);
    EXPECT_EQ(e->m_timeLimitKind, variables ? OVEvent::VariableTimeLimit : OVEvent::FixedTimeLimit);
    EXPECT_EQ(e->m_timeLimitVariableID, variables ? delay->GetElementID() : 0u);
  }
}

// The file-type filter chosen last for a plug-in: remembered by its description; with nothing
// remembered, or a filter list that no longer offers it, the dialog starts on the first filter.
TEST(StimFileFilterMemory, StartsOnTheRememberedFilterElseTheFirst) {
  // A configuration in memory keeps the user's real settings out of the test. Set returns the
  // previous one, which is put back at the end, where the temporary one is deleted.
  wxConfigBase* old = wxConfigBase::Set(new wxMemoryConfig);
  const wxString filter = "PNG pictures (*.png)|*.png|All files (*)|*";
  EXPECT_EQ(OVEventPlugInPage::GetDefaultStimFileFilter("Picture File", filter), 0);
  // Index 1 is "All files (*)" in this list.
  OVEventPlugInPage::SetDefaultStimFileFilter("Picture File", filter, 1);
  EXPECT_EQ(OVEventPlugInPage::GetDefaultStimFileFilter("Picture File", filter), 1);
  // This list has no "All files (*)", so the remembered description finds no match and the first
  // filter is used.
  EXPECT_EQ(OVEventPlugInPage::GetDefaultStimFileFilter("Picture File", "JPEG pictures (*.jpg)|*.jpg"), 0);
  // The memory is kept per plug-in name, so another plug-in still starts at the first filter.
  EXPECT_EQ(OVEventPlugInPage::GetDefaultStimFileFilter("Sound File", filter), 0);
  delete wxConfigBase::Set(old);
}

// SetUp has put the remembered page to 0, so finding 1 in the second editor can come only from the
// first one.
TEST_F(EventEditor, NotebookPageIsRememberedAfterOk) {
  AddEvent("One", kNumberA, 1);
  events->SetSelection(0);
  Run(false, false, [&](OVEditEventDlg& d) {
    Get<wxNotebook>(&d, "notebook")->SetSelection(1);
    Press(&d, wxID_OK);
  });
  Run(false, false, [&](OVEditEventDlg& d) { EXPECT_EQ(Get<wxNotebook>(&d, "notebook")->GetSelection(), 1); });
}

TEST(VarValueProvider, ListsItsOwnKindButNamesAnyVariable) {
  OVExperiment x;
  auto* limit = new OVTrialVariable(&x, OVTrialVariable::KindTimeLimit);
  limit->SetName("Delay");
  x.AddNewElement(limit);
  auto* counter = new OVParameter(&x);
  counter->SetName("Score");
  counter->m_paramType = OVParameter::Counter;
  x.AddNewElement(counter);

  // Each provider lists the elements of the type it was made for, while a lookup by id reaches
  // both kinds.
  OVVarValueProviderImpl parameters(&x, OVParameterType), variables(&x, OVTrialVariableType);
  std::vector<int> ids;
  parameters.GetIDs(OVParameter::Counter, ids);
  parameters.GetIDs(OVParameter::Counter, ids);  // appends again
  EXPECT_EQ(ids, (std::vector<int>{int(counter->GetElementID()), int(counter->GetElementID())}));
  EXPECT_FALSE(parameters.ContainsVarValuesOfType(OVTrialVariable::IntegerLevels));
  EXPECT_TRUE(variables.ContainsVarValuesOfType(OVTrialVariable::IntegerLevels));
  // The parameter provider names a trial variable here, and the next line does the reverse.
  EXPECT_EQ(parameters.GetVarNameByID(int(limit->GetElementID())), "Delay");
  EXPECT_EQ(variables.GetVarNameByID(int(counter->GetElementID())), "Score");
  // An unknown id gives an empty name and a null value, so callers must test the value before
  // using it.
  EXPECT_EQ(variables.GetVarNameByID(987654), "");
  EXPECT_EQ(variables.GetVarValueByID(987654), nullptr);
  ASSERT_NE(parameters.GetVarValueByID(int(counter->GetElementID())), nullptr);

  OVExperiment empty;
  OVVarValueProviderImpl none(&empty, OVTrialVariableType);
  for (int type : {2001, 2002, 2003, 2006}) EXPECT_FALSE(none.ContainsVarValuesOfType(type));
}

// A parameter's value is what a run starts it at, and the value handed out stays the same object
// while it follows the parameter's settings.
TEST(VarValueProvider, AParametersValueIsItsStartingValue) {
  OVExperiment x;
  // Only the setting that fits the type may count: the counter starts at -7, whereas the
  // collection of trials starts at 0 in spite of its initial counter value of 3.
  const struct {
    int type;
    const char* initialText;
    int initialCounter;
    int valueType;
    const char* value;
  } cases[] = {{OVParameter::Counter, "", -7, 2001, "-7"},     {OVParameter::Text, "Hello there", 0, 2002, "Hello there"},
               {OVParameter::Response, "", 0, 2002, ""},       {OVParameter::Timer, "", 0, 2001, "0"},
               {OVParameter::CollectionOfTrials, "", 3, 2001, "0"}};
  OVVarValueProviderImpl provider(&x, OVParameterType);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto* p = new OVParameter(&x);
    p->m_paramType = c.type;
    x.AddNewElement(p);
    // The type number goes into the name, so each parameter gets a different one to compare with.
    OrderFormForParameterCreation record(wxString::Format("P%d", c.type), c.type);
    record.m_initialText = c.initialText;
    record.m_initialCounterValue = c.initialCounter;
    p->SetOrderForm(record);
    const Tavrel::Var::VarValue* v = provider.GetVarValueByID(int(p->GetElementID()));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetTypeID(), c.valueType);
    EXPECT_EQ(v->GetValueAsString(), c.value);
    EXPECT_EQ(v->GetName(), record.m_paramName);
  }
  // The first parameter added was the counter of the first case.
  auto* counter = static_cast<OVParameter*>((*x.GetElementsList(OVParameterType))[0]);
  const Tavrel::Var::VarValue* before = provider.GetVarValueByID(int(counter->GetElementID()));
  OrderFormForParameterCreation record = counter->GetOrderForm();
  record.m_initialCounterValue = 12;
  counter->SetOrderForm(record);
  // The same address must come back after the change, and the pointer fetched earlier must already
  // read 12. Callers may thus hold on to it while the settings change.
  EXPECT_EQ(provider.GetVarValueByID(int(counter->GetElementID())), before);
  EXPECT_EQ(before->GetValueAsString(), "12");
}

}  // namespace

// The editor's two neighbours: "Edit Responses..." opens the participant-input dialog and the
// variable button the trial-variable editor, each modal over the event editor.
TEST_F(EventEditor, ResponsesAndVariableButtonsOpenTheirDialogs) {
  auto* v = new OVTrialVariable(&x);
  v->SetName("Limit");
  x.AddNewElement(v);
  AddEvent("E", kNumberB, 0);
  for (const char* button : {"ID_EDIT_RESPONSES", "ID_EDIT_VARIABLES"}) {
    SCOPED_TRACE(button);
    events->SetSelection(0);
    std::string opened;
    Run(false, false, [&](OVEditEventDlg& d) {
      // Whatever comes up modally over the editor is noted and closed.
      wxTimer timer;
      // The dialog opened by the button runs its own modal loop inside Press, so a timer is what
      // can reach it from there.
      timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
          if (auto* other = dynamic_cast<wxDialog*>(w); other && other != &d && other->IsModal()) {
            opened = typeid(*other).name();  // mangled, but it holds the class name
            timer.Stop();
            // Ends the other dialog and leaves the loop at once, before the list of top-level
            // windows can change under the iteration.
            other->EndModal(wxID_CANCEL);
            return;
          }
      });
      timer.Start(50);
      // Enabled by hand, so the press does not depend on whether the current settings make the
      // button available.
      if (wxWindow* b = d.FindWindow(XRCID(button))) b->Enable();
      // Comes back only after the dialog it opened has ended, hence the timer has to be running
      // already.
      Press(&d, XRCID(button));
      timer.Stop();
    });
    // Searches for the class name within the mangled one. If no dialog appeared, opened is empty
    // and the check fails too.
    EXPECT_NE(
        opened.find(std::string(button) == "ID_EDIT_RESPONSES" ? "OVParticipantInputDlg" : "OVEditTrialVariableDlg"),
        std::string::npos)
        << opened;
  }
}

// A page's preview request runs the edited event through the engine (here without a presenter
// it cannot show anything and says so); the experiment is as it was afterwards. Pages that ask
// for list previews only get a refusal and may preview by themselves.
TEST_F(EventEditor, PagePreviewRequestsRunThroughTheEngineAndLeaveTheExperimentAlone) {
  AddEvent("E", kNumberB, 3);
  events->SetSelection(0);
  // Adding the event may have marked the experiment as modified; cleared here, the flag at the end
  // speaks for the preview alone.
  x.Modify(false);
  // Events, trials and blocks are counted together, so an element that the preview adds and leaves
  // behind changes the sum.
  const unsigned before = x.GetElementsList(OVEventType)->Size() + x.GetElementsList(OVTrialType)->Size() +
                          x.GetElementsList(OVBlockType)->Size();
  Run(false, false, [&](OVEditEventDlg& d) {
    OVEventPlugInPage* host = d.ActivePlugInInfo()->host.get();
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->ProcessPreviewEvent(true));
    EXPECT_TRUE(host->ProcessPreviewEvent(false));
    EXPECT_TRUE(d.IsModal()) << "the editor is back";
  });
  EXPECT_EQ(x.GetElementsList(OVEventType)->Size() + x.GetElementsList(OVTrialType)->Size() +
                x.GetElementsList(OVBlockType)->Size(),
            before);
  EXPECT_FALSE(x.IsModified());
}

// A later run of the program finds the settings panels' sizes, and the Feedback page's, in the
// user's settings: its first editor makes only the panel it shows, and has the size of a run that
// made them all. A size kept under other conditions (another program file, theme, font...) or
// damaged is measured again; so is the Feedback page of an experiment whose responses changed.
TEST_F(EventEditor, PanelSizesKeptInTheSettingsSpareALaterRunMakingEveryPanel) {
  AddEvent("Target", kNumberA, 3);
  OVResponse* space = AddResponse("Space");
  // An empty configuration in memory makes the first opening a true first session and keeps the
  // user's settings untouched.
  wxConfigBase* user = wxConfigBase::Set(new wxMemoryConfig);
  struct Opening {
    size_t panels;
    bool feedbackMade;
    wxSize size;
  };
  // Plays a new start of the program: the sizes held in memory are forgotten, those written to the
  // configuration stay. The answers are taken while the dialog is open, because its windows are
  // gone once Run returns.
  const auto firstOfARun = [&] {
    EventSettingsPanelSizes::ForgetThisRun();
    OVEditEventDlg::ForgetFeedbackPageSize();
    events->SetSelection(0);
    Opening o{0, false, wxSize()};
    Run(false, false, [&](OVEditEventDlg& d) {
      o = {Get<OVPanelSwitcher>(&d, "panel_plugins")->GetPanelCount(), d.FindWindow(10013) != nullptr, d.GetSize()};
    });
    return o;
  };
  const Opening fresh = firstOfARun();
  // Two panels, one for each of the two test plug-ins.
  EXPECT_EQ(fresh.panels, 2u) << "a first session measures every panel";
  EXPECT_TRUE(fresh.feedbackMade);
  const Opening later = firstOfARun();
  EXPECT_EQ(later.panels, 1u) << "only the panel shown";
  EXPECT_FALSE(later.feedbackMade);
  EXPECT_EQ(later.size, fresh.size);
  // Three unusable entries: one whose last part does not fit the present conditions, one without
  // that part, and one whose width is no number.
  for (const char* kept : {"900 700 0123456789abcdef", "900 700", "wide 700 x"}) {
    SCOPED_TRACE(kept);
    // Spoils the entry of B, the type not shown. Its panel must then be made just for measuring,
    // beside the one for A, which gives 2.
    wxConfigBase::Get()->Write(wxString::Format("/EventEditorPanelSizes/%d", kNumberB), kept);
    const Opening again = firstOfARun();
    EXPECT_EQ(again.panels, 2u);
    // The bad 900 by 700 must not reach the dialog, whose size has to match the measured one.
    EXPECT_EQ(again.size, fresh.size);
  }
  space->SetName("Space bar");
  // The new name makes the kept size of the Feedback page outdated, so the page is made once; the
  // next run finds the fresh size and does without.
  EXPECT_TRUE(firstOfARun().feedbackMade);
  EXPECT_FALSE(firstOfARun().feedbackMade);
  // Actions show their targets' names: such a page is always made.
  x.GetElementAt<OVEvent>(0)->m_feedbackSet.AddFeedback(OVFeedback::ResponseCorrect).m_actionData = {1, 2, 3};
  EXPECT_TRUE(firstOfARun().feedbackMade);
  // Asked twice on purpose: unlike after the renaming, the second run must make the page as well.
  EXPECT_TRUE(firstOfARun().feedbackMade);
  delete wxConfigBase::Set(user);
  // Sizes learned here would otherwise stay in memory for the tests that follow.
  EventSettingsPanelSizes::ForgetThisRun();
}

// A type's settings panel is made when the type is first shown (the first editor of a run makes
// every panel once, to learn its size); the editor keeps room for the largest, so neither a
// later editor nor switching types changes its size.
TEST_F(EventEditor, SettingsPanelsAreMadeWhenShownAndKeepTheEditorsSize) {
  AddEvent("Target", kNumberA, 3);
  events->SetSelection(0);
  wxSize first;
  // Any measuring of all panels is done by this opening, so the next one shows how a later editor
  // behaves.
  Run(false, false, [&](OVEditEventDlg& d) { first = d.GetSize(); });
  ASSERT_EQ(Run(false, false,
                [&](OVEditEventDlg& d) {
                  auto* switcher = Get<OVPanelSwitcher>(&d, "panel_plugins");
                  EXPECT_EQ(switcher->GetPanelCount(), 1u);
                  EXPECT_EQ(d.GetSize(), first);
                  Choose(Get<wxChoice>(&d, "ID_MN_EVENT_TYPE"), TypeIndex(&d, "Number B"));
                  // Choosing B adds its panel to that of A, and the dialog must not grow for it,
                  // since room for the largest was kept from the start.
                  EXPECT_EQ(switcher->GetPanelCount(), 2u);
                  EXPECT_NE(NumberField(d), nullptr);
                  EXPECT_EQ(d.GetSize(), first);
                  // Shows that a panel made this late is connected like the first: its value must
                  // reach the event through OK.
                  SetNumber(d, 8);
                  Press(&d, wxID_OK);
                }),
            wxID_OK);
  EXPECT_EQ(StoredNumber(*x.GetElementAt<OVEvent>(0)), 8);
}
