// A study is never changed without a word, and what the editor says is read whole, in the whole
// editor with real clicks and keys on a small screen (1024 x 768): a deletion's question fits the
// screen, removing sublists that another list follows asks first, OK on an event that scores by a
// deleted tag asks before it drops that scoring, a refused file's box comes before the window that
// replaces it, the time limit offers only time-limit variables, and opening a study and cancelling
// an editor leave it as stored.
#include "AppScenario.h"
#include "DemoScenario.h"
#include "ExperimentCanvas.h"
#include "FileDialogDriving.h"
#include "MainMenuCommandIds.h"
#include "OVEditEventDlg.h"
#include "OVEditStimListDlg.h"
#include "OVEditTrialVariableDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "OVManageAllStimListsDlg.h"
#include "OVManageAllTrialLevelsDlg.h"
#include "OVRunPlan.h"
#include "OVTagSetDialogs.h"
#include "ScenarioInput.h"
#include "SublistPanel.h"
#include "WindowManagerForTest.h"

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/TrialVariables.h"

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/generic/msgdlgg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <functional>
#include <iterator>
#include <memory>

using ovtest::Fact;
using ovtest::ScriptedApp;
using namespace Orvane;

namespace {
const auto* const g_wm = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

using Step = ScriptedApp::Step;

Step Do(std::function<void(ScriptedApp&)> act) {
  return [act](ScriptedApp& app) {
    act(app);
    return true;
  };
}

Step Wait(int ticks) {
  auto count = std::make_shared<int>(0);
  return [ticks, count](ScriptedApp&) { return ++*count > ticks; };
}

Step FrameActive() {
  return [](ScriptedApp& app) { return ovtest::TheFrame(app) && ovtest::TheFrame(app)->IsActive(); };
}

Step Command(int id) {
  return Do([id](ScriptedApp& app) {
    ovtest::TheFrame(app)->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, id));
  });
}

template <class D>
Step Up() {
  return [](ScriptedApp&) {
    D* d = ovtest::ModalOfType<D>();
    return d && d->IsActive();
  };
}

wxButton* ButtonLabelled(wxWindow* top, const wxString& label) {
  for (wxWindow* child : top->GetChildren()) {
    if (auto* b = wxDynamicCast(child, wxButton); b && b->GetLabelText() == label && b->IsShown()) return b;
    if (wxButton* found = ButtonLabelled(child, label)) return found;
  }
  return nullptr;
}

wxGenericMessageDialog* Question() { return ovtest::ModalOfType<wxGenericMessageDialog>(); }

// The deletion-style question up and active, then its button clicked.
std::vector<Step> QuestionAnswered(const wxString& button, std::shared_ptr<wxString> asked = nullptr) {
  return {[](ScriptedApp&) { return Question() && Question()->IsActive(); }, ovtest::Settled,
          [button, asked](ScriptedApp&) {
            if (asked) *asked = Question()->GetMessage();
            ovtest::ClickAt(ovtest::CentreOf(ButtonLabelled(Question(), button)));
            return true;
          },
          [](ScriptedApp&) { return Question() == nullptr; }};
}

void ClickRow(wxListCtrl* list, long row) {
  wxRect r;
  list->GetItemRect(row, r);
  ovtest::ClickAt(list->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The demo (from `source`, the shipped one by default) with `change` made to it and saved, in a
// folder of the test's own.
std::string ChangedDemo(const std::string& name, const std::function<void(OVExperiment&)>& change,
                        const std::string& source = std::string()) {
  const std::string folder = source.empty() ? ovtest::CopyOfTheDemo(name) : ovtest::TestFolder(name);
  if (!source.empty())
    for (const auto& entry : std::filesystem::directory_iterator(source))
      std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
  OVExperiment x;
  wxString problem;
  EXPECT_TRUE(x.LoadFromFile(wxString::FromUTF8(folder + "/Demo.ov5"), problem)) << problem;
  change(x);
  EXPECT_TRUE(x.SaveToFile(wxString::FromUTF8(folder + "/Demo.ov5"), problem)) << problem;
  return folder;
}

// Runs the steps in the editor opened on the folder's Demo.ov5; the log's lines.
std::vector<std::string> RunSteps(const std::string& folder, std::vector<Step> steps, ovtest::Scenario s = {}) {
  if (s.args.empty()) s.args = {folder + "/Demo.ov5"};
  s.timeoutSeconds = 240;
  s.env.push_back({"GSETTINGS_BACKEND", "memory"});
  s.env.push_back({"TAVREL_BETA_STIMLIST_TESTING", "1"});
  s.steps = std::move(steps);
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  return ovtest::ReadLines(folder + "/log.txt");
}

void ExpectFacts(const std::string& folder, const std::vector<std::string>& log,
                 const std::vector<std::string>& facts) {
  for (const std::string& fact : facts) EXPECT_NE(ovtest::Find(log, "FACT " + fact), -1) << fact;
  if (::testing::Test::HasFailure())
    for (const auto& line : log) std::cout << line << "\n";
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

Step CloseUnchanged() {
  return [](ScriptedApp& app) {
    for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
    return ovtest::CloseAllDocumentWindows(app);
  };
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

// Deleting a tag set used by five events with long names: the question wraps, every line of it is
// inside the box and the box inside the 1024 x 768 screen; Cancel keeps the set.
TEST(StudyChanges, ADeletionQuestionFitsTheSmallScreen) {
  const std::string folder = ChangedDemo("long_names_question", [](OVExperiment& x) {
    auto* set = new OVTagSet(&x);
    set->SetName("Congruence of the prime with the target");
    set->SetContext(OVTagSet::ContextEventsAndStimLists);
    x.AddNewElement(set);
    OVTag* tag = set->AddTag("congruent");
    for (int i = 1; i <= 5; ++i) {
      auto* event = new OVEvent(&x);
      event->SetName(wxString::Format("Target picture of the congruent condition, version %d", i));
      x.AddNewElement(event);
      event->GetUsedTags().AddChildElement(tag, 0);
      event->SetTagSetID_ForCorrectResponses(int(set->GetElementID()));
    }
  });
  const std::vector<std::string> log = RunSteps(
      folder,
      Join({{ovtest::OneDocumentOpen, FrameActive(), Command(ID_TAG_SETS), Up<OVManageAllTagSetsDlg>(), ovtest::Settled,
             Do([](ScriptedApp&) { ClickRow(ovtest::ModalOfType<OVManageAllTagSetsDlg>()->GetListView(), 0); }),
             ovtest::Settled, Do([](ScriptedApp&) {
               wxWindow* remove = ovtest::ModalOfType<OVManageAllTagSetsDlg>()->FindWindow(XRCID("ID_DELETE"));
               ovtest::ClickAt(ovtest::CentreOf(remove));
             }),
             [](ScriptedApp&) { return Question() && Question()->IsActive(); }, Wait(10), Do([](ScriptedApp&) {
               wxGenericMessageDialog* box = Question();
               ovtest::Shoot(box, "tag_set_deletion_question_1024x768");
               const wxRect screen = wxDisplay(box).GetGeometry(), shown = box->GetScreenRect();
               bool inside = true;
               wxString text;
               for (wxWindow* child : box->GetChildren())
                 if (auto* line = wxDynamicCast(child, wxStaticText)) {
                   inside =
                       inside && shown.Contains(line->GetScreenRect()) && line->GetBestSize().x <= line->GetSize().x;
                   text << line->GetLabel() << " ";
                 }
               wxString asked = box->GetMessage();
               for (wxString* t : {&text, &asked}) {
                 t->Replace("\n", " ");
                 while (t->Replace("  ", " ")) {
                 }
                 t->Trim();
               }
               Fact(wxString::Format("box %dx%d at %d,%d on %dx%d", shown.width, shown.height, shown.x, shown.y,
                                     screen.width, screen.height));
               Fact(wxString::Format("box on the screen %d", screen.Contains(shown)));
               Fact(wxString::Format("every line whole in the box %d", inside));
               Fact(wxString::Format("the whole question shown %d", text == asked));
               Fact(wxString::Format("ends 'they are changed.' %d", asked.Contains("they are changed.")));
             })},
            QuestionAnswered("Cancel"),
            {[](ScriptedApp& app) {
               Fact(wxString::Format("set kept %d", ovtest::TheExperiment(app)->GetElementsList(OVTagSetType)->Size()));
               ovtest::ClickAt(ovtest::CentreOf(ovtest::ModalOfType<OVManageAllTagSetsDlg>()->FindWindow(wxID_CANCEL)));
               return true;
             },
             ovtest::Gone<OVManageAllTagSetsDlg>, CloseUnchanged()}}));
  ExpectFacts(folder, log,
              {"box on the screen 1", "every line whole in the box 1", "the whole question shown 1",
               "ends 'they are changed.' 1", "set kept 1"});
}

namespace {
wxNotebook* BookOf(wxWindow* top) {
  for (wxWindow* child : top->GetChildren()) {
    if (auto* book = wxDynamicCast(child, wxNotebook)) return book;
    if (wxNotebook* found = BookOf(child)) return found;
  }
  return nullptr;
}

// The page's tab of the modal dialog D clicked until the page shows.
template <class D>
Step PageShown(const wxString& text) {
  auto ticks = std::make_shared<int>(0);
  return [text, ticks](ScriptedApp&) {
    wxNotebook* book = BookOf(ovtest::ModalOfType<D>());
    for (size_t i = 0; book && i < book->GetPageCount(); ++i)
      if (book->GetPageText(i) == text) {
        if (book->GetPage(i)->IsShownOnScreen()) return true;
        if ((*ticks)++ % 20 == 0) ovtest::ClickAt(ovtest::TabCentre(book, i));
      }
    return false;
  };
}

SublistPanel* Sublists() {
  OVEditStimListDlg* editor = ovtest::ModalOfType<OVEditStimListDlg>();
  wxNotebook* book = editor ? BookOf(editor) : nullptr;
  for (size_t i = 0; book && i < book->GetPageCount(); ++i)
    if (auto* panel = dynamic_cast<SublistPanel*>(book->GetPage(i))) return panel;
  return nullptr;
}

OVStimList* ListNamed(ScriptedApp& app, const wxString& name) {
  return static_cast<OVStimList*>(
      ovtest::TheExperiment(app)->GetElementsList(OVStimListType)->FindElement(name, nullptr));
}
}  // namespace

// "primes" follows the sublists of "targets". Unticking "Divide list into" of "targets" asks as
// deleting it does: Cancel keeps its sublists, Continue removes them, and at OK "primes" stops
// following and keeps the sublists it has, rather than follow a list without any.
TEST(StudyChanges, RemovingSublistsThatAnotherListFollowsAsksAndEndsTheFollowing) {
  const std::string made = ChangedDemo("followed_sublists", [](OVExperiment& x) {
    OVStimList* lists[2] = {};
    int i = 0;
    for (const char* name : {"targets", "primes"}) {
      auto* list = new OVStimList(&x);
      list->SetName(name);
      list->SetListTypeID(x.GetElementAt<OVEvent>(0)->GetPlugInID());
      x.AddNewElement(list);
      for (const char* picture : {"red-disc.png", "blue-square.jpg", "green-disc.bmp", "orange-square.png"})
        list->AddFileItem(wxString::FromUTF8(std::string(std::getenv("OV_SOURCE_DIR")) + "/examples/demo/" + picture));
      lists[i++] = list;
    }
    lists[0]->CreateSublist("SubList 1", 0.5);
    lists[0]->CreateSublist("SubList 2", 0.5);
    ASSERT_TRUE(lists[1]->SyncSublistsToGivenStimList(lists[0]));
  });
  auto asked = std::make_shared<wxString>();
  const std::vector<std::string> log = RunSteps(
      made,
      Join({{ovtest::OneDocumentOpen, FrameActive(), Command(ID_STIMULUS_LISTS), Up<OVManageAllStimListsDlg>(),
             ovtest::Settled, Do([](ScriptedApp&) {
               ovtest::DoubleClickRow(ovtest::ModalOfType<OVManageAllStimListsDlg>()->GetListsView(), 0);
             }),
             Up<OVEditStimListDlg>(), PageShown<OVEditStimListDlg>("Sublists"), ovtest::Settled,
             Do([](ScriptedApp&) { ovtest::ClickControl(Sublists()->m_divideCheck); })},
            QuestionAnswered("Cancel", asked),
            {ovtest::Settled, Do([asked](ScriptedApp&) {
               wxString text = *asked;
               text.Replace("\n", "|");
               Fact("asked: " + text);
               Fact(wxString::Format("after Cancel divided %d into %d", Sublists()->m_divideCheck->GetValue(),
                                     Sublists()->GetSublistsList()->GetItemCount()));
               ovtest::ClickControl(Sublists()->m_divideCheck);
             })},
            QuestionAnswered("Continue"),
            {ovtest::Settled, Do([](ScriptedApp&) {
               Fact(wxString::Format("after Continue divided %d into %d", Sublists()->m_divideCheck->GetValue(),
                                     Sublists()->GetSublistsList()->GetItemCount()));
               ovtest::ClickAt(ovtest::CentreOf(ovtest::ModalOfType<OVEditStimListDlg>()->FindWindow(wxID_OK)));
             }),
             ovtest::Gone<OVEditStimListDlg>, Do([](ScriptedApp& app) {
               Fact(wxString::Format("targets has %zu sublists", ListNamed(app, "targets")->GetAllSublists().size()));
               Fact(wxString::Format("primes follows %d, has %zu sublists",
                                     ListNamed(app, "primes")->GetSyncWardenID() != 0,
                                     ListNamed(app, "primes")->GetAllSublists().size()));
               ovtest::ClickAt(
                   ovtest::CentreOf(ovtest::ModalOfType<OVManageAllStimListsDlg>()->FindWindow(wxID_CANCEL)));
             }),
             ovtest::Gone<OVManageAllStimListsDlg>, CloseUnchanged()}}));
  ExpectFacts(made, log,
              {"asked: Unticking \"Divide list into\" removes the sublists of the stimulus list \"targets\".|The "
               "stimulus list \"primes\" synchronizes its sublists with it; the synchronization will end and it will "
               "keep the sublists it has.||Do you want to continue?",
               "after Cancel divided 1 into 2", "after Continue divided 0 into 0", "targets has 0 sublists",
               "primes follows 0, has 2 sublists"});
}

namespace {
Step Key(int key, int modifiers = wxMOD_NONE) {
  return Do([key, modifiers](ScriptedApp&) { wxUIActionSimulator().Char(key, modifiers); });
}

// The toolkit's message box up and active: its text (line breaks as "|") becomes a fact, then the
// key answers it.
std::vector<Step> BoxAnswered(const std::string& who, int key, int modifiers) {
  return {[who, key, modifiers](ScriptedApp&) {
            GtkWindow* box = ovtest::GtkMessageBox();
            if (!box || !gtk_window_is_active(box)) return false;
            gchar* text = nullptr;
            g_object_get(box, "text", &text, nullptr);
            wxString said = wxString::FromUTF8(text ? text : "");
            g_free(text);
            said.Replace("\n", "|");
            Fact(who + " asks: " + said);
            wxUIActionSimulator().Char(key, modifiers);
            return true;
          },
          [](ScriptedApp&) { return ovtest::GtkMessageBox() == nullptr; }, ovtest::Settled};
}

Step EventEditorOpened() {
  return Do([](ScriptedApp& app) { ovtest::DoubleClickRow(ovtest::TheView(app)->GetCanvas()->GetEventsList(), 0); });
}
}  // namespace

// The first event scores by the tags of "cond": "con" by one response, "inc" by the other. Once
// "inc" is deleted (runs stop at the event), OK on the event says that its choice for "inc" goes
// and what then scores those presentations: No goes back with nothing changed, Yes drops it.
TEST(StudyChanges, OkOnAnEventScoringByADeletedTagAsksFirst) {
  const std::string folder = ChangedDemo("deleted_scoring_tag", [](OVExperiment& x) {
    auto* cond = new OVTagSet(&x);
    cond->SetName("cond");
    cond->SetContext(OVTagSet::ContextEventsAndStimLists);
    x.AddNewElement(cond);
    auto* target = x.GetElementAt<OVEvent>(0);
    target->SetTagSetID_ForCorrectResponses(int(cond->GetElementID()));
    int r = 0;
    for (const char* name : {"con", "inc"}) {
      const int32_t key = int32_t(cond->AddTag(name)->GetElementID());
      target->SetScoreType(key, ScoreTypeAndChosenResponsesForGUI::ListedResponses);
      target->LinkCorrectResponse(key, int32_t(x.GetElementAt<OVResponse>(unsigned(r++))->GetElementID()));
    }
  });
  auto inc = std::make_shared<int32_t>(0);
  const auto incKept = [inc](ScriptedApp& app) {
    return ovtest::TheExperiment(app)->GetElementAt<OVEvent>(0)->GetCorrectResponses(*inc) != nullptr;
  };
  const std::vector<std::string> log = RunSteps(
      folder, Join({{ovtest::OneDocumentOpen, FrameActive(), Do([inc](ScriptedApp& app) {
                       OVExperiment* x = ovtest::TheExperiment(app);
                       OVElement* tag = x->GetElementsList(OVTagType)->FindElement("inc", nullptr);
                       *inc = int32_t(tag->GetElementID());
                       x->DeleteElementAndPurgeLinks(tag);
                     }),
                     EventEditorOpened(), Up<OVEditEventDlg>(), ovtest::Settled, Key(WXK_RETURN)},
                    BoxAnswered("OK", 'n', wxMOD_ALT),
                    {Do([](ScriptedApp&) {
                       Fact(wxString::Format("after No open %d", ovtest::ModalOfType<OVEditEventDlg>() != nullptr));
                     }),
                     Key(WXK_ESCAPE), ovtest::Gone<OVEditEventDlg>, ovtest::Settled, Do([incKept](ScriptedApp& app) {
                       Fact(wxString::Format("inc kept after Cancel %d", incKept(app)));
                     }),
                     EventEditorOpened(), Up<OVEditEventDlg>(), ovtest::Settled, Key(WXK_RETURN)},
                    BoxAnswered("OK again", 'y', wxMOD_ALT),
                    {ovtest::Gone<OVEditEventDlg>,
                     Do([incKept](ScriptedApp& app) { Fact(wxString::Format("inc kept after Yes %d", incKept(app))); }),
                     CloseUnchanged()}}));
  ExpectFacts(folder, log,
              {"OK asks: The Correct Response page has a choice for the tag \"inc\", which was deleted.||Click on "
               "\"Yes\" to close the editor anyway (the choice is dropped: whatever it scored is then scored as "
               "\"None, any response is correct\"), or click on \"No\" to go back.",
               "after No open 1", "inc kept after Cancel 1", "OK again asks: ", "inc kept after Yes 0"});
}

// The editor started on a FIFO: the box saying why it was refused comes up, active, before the new
// experiment window and its input sheet; the key that answers it is not taken by the sheet.
TEST(StudyChanges, ARefusedFilesBoxComesBeforeTheWindowThatReplacesIt) {
  const std::string folder = ovtest::TestFolder("fifo_refused");
  const std::string pipe = folder + "/pipe.ov5";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ovtest::Scenario s;
  s.args = {pipe};
  s.productLog = true;  // the refusal in the editor's own box
  const auto fact = [folder](const wxString& text) { ovtest::FactToFile(folder, text); };
  const std::vector<std::string> log = RunSteps(
      folder,
      {[fact](ScriptedApp& app) {
         GtkWindow* box = ovtest::GtkMessageBox();
         if (!box && app.GetDocManager()->GetDocumentsVector().empty()) return false;
         gchar* text = nullptr;
         if (box) g_object_get(box, "text", &text, nullptr);
         fact(wxString::Format("first: box %d active %d, experiment windows %zu, says %s", box != nullptr,
                               box && gtk_window_is_active(box), app.GetDocManager()->GetDocumentsVector().size(),
                               wxString::FromUTF8(text ? text : "")));
         g_free(text);
         return true;
       },
       ovtest::Settled,
       [](ScriptedApp&) {
         GtkWindow* box = ovtest::GtkMessageBox();
         if (box && gtk_window_is_active(box)) wxUIActionSimulator().Char(WXK_RETURN);
         return !box;
       },
       ovtest::OneDocumentOpen,
       [fact](ScriptedApp& app) {
         wxWindow* frame = ovtest::TheFrame(app);
         InputSelectLaunchDialog* sheet = frame ? ovtest::InputSheetOf(frame) : nullptr;
         if (!sheet || !sheet->IsShown()) return false;
         fact("then the new window's input sheet");
         return true;
       },
       [](ScriptedApp& app) { return ovtest::InputSheetSkipped(ovtest::TheFrame(app)); }, CloseUnchanged()},
      s);
  ExpectFacts(folder, log,
              {"first: box 1 active 1, experiment windows 0, says Cannot open the experiment \"" + pipe +
                   "\": it is not a regular file.",
               "then the new window's input sheet"});
}

namespace {
// The time limit's "Variable:" choice of the open event editor: its entries and whether it is
// enabled.
wxString VariableChoiceShown() {
  auto* choice = wxDynamicCast(ovtest::ModalOfType<OVEditEventDlg>()->FindWindow("choice_limit_variable"), wxChoice);
  if (!choice) return "no choice";
  wxString shown = wxString::Format("enabled %d:", choice->IsEnabled());
  for (unsigned i = 0; i < choice->GetCount(); ++i) shown << " [" << choice->GetString(i) << "]";
  return shown;
}

OVTrialVariable* AddVariable(OVExperiment& x, const char* name, int type) {
  // As its editor makes one: the kind it starts with, then the levels of the kind chosen.
  auto* v = new OVTrialVariable(&x);
  v->SetName(name);
  v->SetVariable(Tavrel::Var::VarType::CreateNewVariable(type, name), true);
  x.AddNewElement(v);
  return v;
}
}  // namespace

// A location variable is no time limit: the time limit's "Variable:" list leaves it out (with no
// time-limit variable it says there is none and is disabled) and lists the time-limit variable
// once there is one; a run of an event that takes its limit from the location variable refuses,
// naming both.
TEST(StudyChanges, TheTimeLimitOffersOnlyTimeLimitVariables) {
  const std::string folder = ChangedDemo("time_limit_variables", [](OVExperiment& x) {
    OVTrialVariable* where = AddVariable(x, "Where", Tavrel::Var::kLocationType);
    auto* target = x.GetElementAt<OVEvent>(0);
    target->AcceptEndEventSettings(false, false, false, true);
    target->m_timeLimitKind = OVEvent::VariableTimeLimit;
    target->m_timeLimitVariableID = where->GetElementID();
  });
  const std::vector<std::string> log =
      RunSteps(folder, {ovtest::OneDocumentOpen, FrameActive(), EventEditorOpened(), Up<OVEditEventDlg>(),
                        ovtest::Settled, Do([](ScriptedApp&) { Fact("without one: " + VariableChoiceShown()); }),
                        Key(WXK_ESCAPE), ovtest::Gone<OVEditEventDlg>, Do([](ScriptedApp& app) {
                          AddVariable(*ovtest::TheExperiment(app), "Limits", Tavrel::Var::kIntegerType);
                        }),
                        FrameActive(), ovtest::Settled, EventEditorOpened(), Up<OVEditEventDlg>(), ovtest::Settled,
                        Do([](ScriptedApp&) { Fact("with one: " + VariableChoiceShown()); }), Key(WXK_ESCAPE),
                        ovtest::Gone<OVEditEventDlg>, CloseUnchanged()});
  const std::string out = folder + "/out.txt", err = folder + "/err.txt";
  const int status = ovtest::RunUnattended(folder, folder + "/Demo.ov5", out, "", "", err);
  const std::vector<std::string> errors = ovtest::ReadLines(err);
  EXPECT_NE(status, 0);
  EXPECT_NE(ovtest::Find(errors, "takes its time limit from the trial variable \"Where\", which holds no time limits."),
            -1);
  ExpectFacts(
      folder, log,
      {"without one: enabled 0: [(No time limit trial variable created yet)]", "with one: enabled 1: [Limits]"});
}

namespace {
// File > Save As answered with the path, until the file is there.
std::vector<Step> SavedAs(const std::string& path) {
  return {Do([path](ScriptedApp& app) {
            ovtest::AnswerFileDialog(path);
            ovtest::TheFrame(app)->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, wxID_SAVEAS));
          }),
          [path](ScriptedApp&) { return std::filesystem::exists(path) && !ovtest::ModalOfType<wxDialog>(); },
          ovtest::Settled};
}
}  // namespace

// A study opened and saved under another name by File > Save As, then that file opened and saved
// so again: the two files are the same byte for byte. Trial Levels > Create... > Cancel > Close
// leaves nothing to save.
TEST(StudyChanges, OpeningAndCancellingLeaveTheStudyAsStored) {
  const std::string folder = ovtest::CopyOfTheDemo("saved_unchanged");
  const std::string first = folder + "/first.ov5", second = folder + "/second.ov5";
  const std::vector<std::string> log = RunSteps(
      folder,
      Join({{ovtest::OneDocumentOpen, FrameActive()},
            SavedAs(first),
            {Command(ID_TRIAL_LEVELS), Up<OVManageAllTrialLevelsDlg>(), ovtest::Settled, Do([](ScriptedApp&) {
               ovtest::ClickAt(ovtest::CentreOf(ovtest::ModalOfType<OVManageAllTrialLevelsDlg>()->FindWindow(10045)));
             }),
             Up<OVEditTrialVariableDlg>(), ovtest::Settled, Key(WXK_ESCAPE), Up<OVManageAllTrialLevelsDlg>(),
             ovtest::Settled, Key(WXK_ESCAPE), ovtest::Gone<OVManageAllTrialLevelsDlg>, ovtest::Settled,
             Do([](ScriptedApp& app) {
               Fact(wxString::Format("changed after Cancel and Close %d", ovtest::TheExperiment(app)->IsModified()));
             }),
             CloseUnchanged()}}));
  ovtest::Scenario again;
  again.args = {first};
  RunSteps(folder, Join({{ovtest::OneDocumentOpen, FrameActive()}, SavedAs(second), {CloseUnchanged()}}), again);
  const std::string saved = Bytes(first), savedAgain = Bytes(second);
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(saved == savedAgain)
      << "first difference at byte "
      << (std::mismatch(saved.begin(), saved.end(), savedAgain.begin(), savedAgain.end()).first - saved.begin());
  ExpectFacts(folder, log, {"changed after Cancel and Close 0"});
}

namespace {
// The demo with 50 ms waits, changed by `change` and saved, in a folder of the test's own.
std::string ChangedQuickDemo(const std::string& name, const std::function<void(OVExperiment&)>& change) {
  return ChangedDemo(name, change, OV_QUICK_DEMO_DIR);
}

struct Unattended {
  int status = -1;
  std::vector<std::string> errors;
  std::vector<std::vector<std::string>> rows;
};

Unattended RunQuietly(const std::string& folder) {
  Unattended run;
  run.status = ovtest::RunUnattended(folder, folder + "/Demo.ov5", folder + "/out.txt", "", "", folder + "/err.txt");
  run.errors = ovtest::ReadLines(folder + "/err.txt");
  std::ifstream data(folder + "/out.txt");
  for (std::string line; std::getline(data, line);) {
    run.rows.emplace_back();
    for (const auto& cell : wxSplit(wxString::FromUTF8(line), '\t', '\0'))
      run.rows.back().push_back(cell.utf8_string());
  }
  return run;
}
}  // namespace

// A block left empty by deleting its only trial is skipped, and an unattended run says so on a
// warning line (the run still went through: status 0).
TEST(StudyChanges, AnEmptyBlockIsSaidToBeSkipped) {
  const std::string folder = ChangedQuickDemo("empty_block", [](OVExperiment& x) {
    auto* extra = new OVBlock(&x);
    extra->SetName("Extra");
    x.AddNewElement(extra);
    auto* lonely = new OVTrial(&x);
    lonely->SetName("Lonely");
    x.AddNewElement(lonely);
    lonely->GetUsedEvents().AddChildElement(x.GetElementAt<OVEvent>(0), 0);
    extra->GetUsedTrials().AddChildElement(lonely, 0);
    x.DeleteElementAndPurgeLinks(lonely);
  });
  const Unattended run = RunQuietly(folder);
  std::string errors;
  for (const auto& line : run.errors) errors += line + "\n";
  EXPECT_EQ(run.status, 0) << errors;
  EXPECT_EQ(ovtest::Count(run.errors, "Warning: The block \"Extra\" has no trial with events; it is skipped."), 1)
      << errors;
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// "Pause experiment every N trials" with N the practice block's trials: the pause comes after its
// last trial, before the next block's first (an unattended run's pause lasts 3 s).
TEST(StudyChanges, APauseComesAfterTheLastTrialOfABlock) {
  const std::string folder = ChangedQuickDemo("pause_after_practice", [](OVExperiment& x) {
    OVBlock* practice = x.GetElementAt<OVBlock>(0);
    practice->SetName("Practice");
    practice->SetPauseExtraActionSettings(true, practice->GetNumberOfUsedTrials(), "Rest");
    auto* main = new OVBlock(&x);
    main->SetName("Main");
    x.AddNewElement(main);
    main->GetUsedTrials().AddChildElement(x.GetElementAt<OVTrial>(0), 0);
    x.GetSaveDataOptions().SetSaveOption(kSaveBlockName, true);
    x.GetSaveDataOptions().SetSaveOption(kSaveCumulativeTime, true);
  });
  const Unattended run = RunQuietly(folder);
  std::string errors;
  for (const auto& line : run.errors) errors += line + "\n";
  ASSERT_EQ(run.status, 0) << errors;
  ASSERT_GT(run.rows.size(), 2u);
  const auto& h = run.rows[0];
  const size_t block = size_t(std::find(h.begin(), h.end(), "BlockName") - h.begin());
  const size_t onset = size_t(std::find(h.begin(), h.end(), "CumulativeTime") - h.begin());
  ASSERT_LT(std::max(block, onset), h.size());
  double lastPractice = -1, next = -1;
  for (size_t r = 1; r < run.rows.size() && next < 0; ++r) {
    if (run.rows[r].at(block) == "Practice")
      lastPractice = std::stod(run.rows[r].at(onset));
    else if (lastPractice >= 0)
      next = std::stod(run.rows[r].at(onset));
  }
  ASSERT_GE(next, 0.0) << "no block after the practice";
  EXPECT_GE(next - lastPractice, 3000.0) << "no pause between the blocks";
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}
