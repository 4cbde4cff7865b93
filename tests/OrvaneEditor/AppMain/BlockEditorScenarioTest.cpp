// The block editor as a new user meets it, in the whole editor with real mouse and keyboard
// input: a double click on the block opens it, the user sets random order for every pass, three
// loops, at most 7 trials and a pause every 4, saves, and an unattended run follows the settings.
#include "ControlEvents.h"
#include "AppScenario.h"
#include "ScenarioInput.h"
#include "ExperimentCanvas.h"
#include "OVEditBlockDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"

#include <gdk/gdk.h>
#include <wx/button.h>
#include <wx/generic/msgdlgg.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <set>
#include <sstream>

using ovtest::CentreOf;
using ovtest::ClickControl;
using ovtest::Fact;
using ovtest::ScriptedApp;
using ovtest::Settled;
using ovtest::Shoot;
using namespace Orvane;

namespace {
// Set by EditorIsUp and read by the later steps, which run in the forked child, so the parent's
// copy stays null. The pointer is still used after the dialog closes, so it relies on the dialog
// object outliving its modal run.
OVEditBlockDlg* g_editor = nullptr;
// Holds distinct addresses: two openings of the same dialog object leave one entry, two objects
// leave two.
std::set<OVEditBlockDlg*> g_editorsSeen;

// The double click brings the keyboard focus to the field, and SelectAll makes the typed text
// replace the old value instead of joining it.
void TypeInto(wxTextCtrl* field, const char* text) {
  wxUIActionSimulator sim;
  sim.MouseMove(CentreOf(field));
  sim.MouseDblClick();
  field->SelectAll();
  sim.Text(text);
}

// Needs an open document, since front() on an empty list is undefined; OneDocumentOpen as the
// first step of a script sees to that. Null means that the view or its canvas is not there yet.
OVListCtrlBTE* BlocksList(ScriptedApp& app) {
  wxDocument* doc = app.GetDocManager()->GetDocumentsVector().front();
  auto* view = dynamic_cast<OVExperimentView*>(doc->GetFirstView());
  return view && view->GetCanvas() ? view->GetCanvas()->GetBlocksList() : nullptr;
}

// Returns false without clicking until row 0 can be located, so Tick calls it again 50 ms later.
// The double click is sent once, on the call that returns true.
bool DoubleClickTheBlock(ScriptedApp& app) {
  OVListCtrlBTE* list = BlocksList(app);
  wxRect row;
  // The order matters: the list must exist before it is asked for its count, and `row` is filled
  // only by the last test.
  if (!list || list->GetItemCount() == 0 || !list->GetItemRect(0, row)) return false;
  wxUIActionSimulator sim;
  // The row's rectangle is in the list's own coordinates while the simulator wants screen ones. A
  // row at y 24 with height 18 is hit at y 33, in its vertical middle.
  sim.MouseMove(list->ClientToScreen(wxPoint(row.x + 20, row.y + row.height / 2)));
  sim.MouseDblClick();
  return true;
}

// Polled until the dialog is both modal and visible. The modal test matters on the second opening,
// when the closed dialog object still exists and must not pass for an open one.
bool EditorIsUp(ScriptedApp&) {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* editor = dynamic_cast<OVEditBlockDlg*>(w); editor && editor->IsModal() && editor->IsShownOnScreen()) {
      g_editor = editor;
      g_editorsSeen.insert(editor);
      return true;
    }
  return false;
}

// Down means parked: the launcher has returned, so the window's edit command is over too.
bool EditorIsDown(ScriptedApp&) { return g_editor && !g_editor->IsModal() && !g_editor->TheTempObject(); }

// Ten quiet ticks with no editor up; one that comes up again is reported and closed.
bool NoEditorReopens(ScriptedApp&) {
  // Keeps its count between ticks. It starts at zero in each scenario because every scenario runs
  // in its own child process.
  static int quiet = 0;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* editor = dynamic_cast<OVEditBlockDlg*>(w); editor && editor->IsModal()) {
      Fact("editor reopened");
      // Closing the dialog lets the script go on to its end, so the parent fails on the reported
      // fact and not on a timeout.
      editor->EndModal(wxID_CANCEL);
      quiet = 0;
      return false;
    }
  // The first ten quiet calls return false and the eleventh passes. With a tick every 50 ms that
  // is about half a second of watching.
  return ++quiet > 10;
}

// Looks a control up by id inside the current editor, so EditorIsUp must have passed first. The
// result is null when the id is absent or belongs to a control of another class.
template <class W>
W* Control(int id) {
  return dynamic_cast<W*>(g_editor->FindWindow(id));
}

// DoubleClickTheBlock is done as soon as the input is sent, so EditorIsUp has to follow it before
// any step touches g_editor.
std::vector<ScriptedApp::Step> OpenEditSteps() { return {DoubleClickTheBlock, EditorIsUp, Settled}; }

// --- deleting --------------------------------------------------------------------------------

OVListCtrlBTE* ListOfType(ScriptedApp& app, int type) {
  wxDocument* doc = app.GetDocManager()->GetDocumentsVector().front();
  auto* view = dynamic_cast<OVExperimentView*>(doc->GetFirstView());
  return view && view->GetCanvas() ? view->GetCanvas()->GetListOfType(type) : nullptr;
}

OVExperiment* TheExperiment(ScriptedApp& app) {
  return dynamic_cast<OVExperiment*>(app.GetDocManager()->GetDocumentsVector().front());
}

// A click on the row's name (the trials' check boxes lie at its left end), then Delete once the
// row is selected.
ScriptedApp::Step SelectRowAndPressDelete(int type, long row) {
  // Works in two phases over several ticks. `clicked` lives in the closure and remembers the
  // phase, so the row is clicked once and later calls only watch the selection.
  return [type, row, clicked = false](ScriptedApp& app) mutable {
    OVListCtrlBTE* list = ListOfType(app, type);
    if (!clicked) {
      wxRect r;
      if (!list || !list->GetItemRect(row, r)) return false;
      wxUIActionSimulator sim;
      sim.MouseMove(list->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
      sim.MouseClick();
      clicked = true;
      // Returning here gives the event loop the chance to deliver the click; the selection is read
      // on a later tick.
      return false;
    }
    // The selection must be exactly this row. With a further row selected the step keeps waiting,
    // so Delete never reaches more than the intended element.
    if (list->GetSelectedAll() != std::vector<unsigned long>{static_cast<unsigned long>(row)}) return false;
    wxUIActionSimulator().Char(WXK_DELETE);
    clicked = false;
    return true;
  };
}

// Finds the box by its class, so only the generic message dialog counts, and only while it is
// modal and on screen. Null means no question is being asked.
wxGenericMessageDialog* Question() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* box = dynamic_cast<wxGenericMessageDialog*>(w); box && box->IsModal() && box->IsShownOnScreen())
      return box;
  return nullptr;
}

using ovtest::ButtonLabelled;

// Waits for the question, notes what it says and its caption, and clicks the button.
ScriptedApp::Step AnswerQuestion(const wxString& label) {
  return [label](ScriptedApp&) {
    wxGenericMessageDialog* box = Question();
    if (!box) return false;
    wxString said = box->GetMessage();
    // The log is read back line by line, so a message with line breaks would be split and the
    // parent's search for the whole sentence would miss it.
    said.Replace("\n", " ");
    Fact("asked [" + box->GetTitle() + "] " + said);
    wxButton* button = ButtonLabelled(box, label);
    // A missing button must not leave the modal box open, as the script would then wait for
    // QuestionGone until the timeout. The noted fact makes the parent's check fail instead.
    if (!button) {
      Fact("no button " + label);
      box->EndModal(wxID_CANCEL);
      return true;
    }
    wxUIActionSimulator sim;
    sim.MouseMove(CentreOf(button));
    sim.MouseClick();
    return true;
  };
}

// AnswerQuestion ends when the click is sent, not when the box has closed; this step bridges the
// gap before the counts are read.
bool QuestionGone(ScriptedApp&) { return !Question(); }

// Ten quiet ticks in which no question came; one that comes is noted and declined.
bool NoQuestion(ScriptedApp&) {
  static int quiet = 0;
  if (wxGenericMessageDialog* box = Question()) {
    // The text begins with "asked" on purpose of the count: the parent expects exactly two lines
    // with "FACT asked", so an unexpected question makes a third.
    Fact("asked about what nothing uses: " + box->GetMessage());
    box->EndModal(wxID_CANCEL);
    quiet = 0;
    return false;
  }
  return ++quiet > 10;
}

// Adds up the links block by block, so a trial used by two blocks counts twice: six trials in one
// block, one of them also in a second, give 7 links.
void NoteTrials(const wxString& when, ScriptedApp& app) {
  OVExperiment* x = TheExperiment(app);
  const OVElementsList& blocks = *x->GetElementsList(OVBlockType);
  int linked = 0;
  for (unsigned i = 0; i < blocks.Size(); ++i) linked += int(static_cast<OVBlock*>(blocks[i])->GetNumberOfUsedTrials());
  Fact(wxString::Format("%s: %u trials, %u blocks, %d trial links", when, x->GetElementsList(OVTrialType)->Size(),
                        blocks.Size(), linked));
}
}  // namespace

// The child process edits and saves, and the parent sees nothing of its memory. What passes
// between them is the log file, the saved experiment and the exit code.
TEST(BlockEditorScenario, DoubleClickEditSaveAndRunFollowsTheBlockSettings) {
  const std::string folder = ovtest::TestFolder("block_editor_scenario");
  // The test saves into the experiment, so it works on a copy. copy_file fails on an existing
  // target, which is why the folder must have been emptied by TestFolder.
  for (const auto& entry : std::filesystem::directory_iterator(OV_QUICK_DEMO_DIR))
    std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
  const std::string experiment = folder + "/Demo.ov5";

  ovtest::Scenario s;
  s.args = {experiment};
  s.steps = {ovtest::OneDocumentOpen, Settled, Settled};
  for (auto& step : OpenEditSteps()) s.steps.push_back(step);
  // The steps are only stored here. They read g_editor when they run, after EditorIsUp has set it.
  // Each input has a Settled after it, so the next step does not overtake it.
  s.steps.insert(s.steps.end(), {
                                    [](ScriptedApp&) {
                                      Fact(wxString::Format("editor title %s", g_editor->GetTitle()));
                                      // The page is switched directly, without a click on its tab.
                                      // It must be the visible one before the next steps, because
                                      // they click its controls at their screen position.
                                      g_editor->Parts().notebook->SetSelection(1);
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      ClickControl(Control<wxCheckBox>(OVEditBlockDlg::ID_RANDOMIZE));
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      ClickControl(Control<wxRadioButton>(OVEditBlockDlg::ID_EVERY_TIME));
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      Shoot(g_editor, "block-scenario-randomize");
                                      g_editor->Parts().notebook->SetSelection(2);
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      ClickControl(Control<wxRadioButton>(OVEditBlockDlg::ID_LOOP_N_TIMES));
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      auto* spin = Control<wxSpinCtrl>(OVEditBlockDlg::ID_LOOP_COUNT);
                                      wxUIActionSimulator sim;
                                      // Aims left of the centre to hit the text and not the arrow
                                      // buttons at the right: in a control 120 wide the click
                                      // lands at 30 instead of 60.
                                      sim.MouseMove(CentreOf(spin) - wxPoint(spin->GetSize().x / 4, 0));
                                      sim.MouseDblClick();
                                      // End and Backspace remove just the last character, so this
                                      // relies on a one-digit start value: "1" becomes empty, then
                                      // "3". A "10" would end as "13".
                                      sim.Char(WXK_END);
                                      sim.Char(WXK_BACK);
                                      sim.Text("3");
                                      // Tab leaves the field, at which point a GTK spin button
                                      // takes the typed text as its value.
                                      sim.Char(WXK_TAB);
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      Shoot(g_editor, "block-scenario-looping");
                                      g_editor->Parts().notebook->SetSelection(3);
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      ClickControl(Control<wxCheckBox>(OVEditBlockDlg::ID_TRIAL_LIMIT));
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      TypeInto(Control<wxTextCtrl>(OVEditBlockDlg::ID_TRIAL_LIMIT_VALUE), "7");
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      ClickControl(Control<wxCheckBox>(OVEditBlockDlg::ID_PAUSE));
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      TypeInto(Control<wxTextCtrl>(OVEditBlockDlg::ID_PAUSE_EVERY), "4");
                                      return true;
                                    },
                                    Settled,
                                    [](ScriptedApp&) {
                                      Shoot(g_editor, "block-scenario-extra-actions");
                                      wxUIActionSimulator sim;
                                      sim.MouseMove(CentreOf(g_editor->FindWindow(wxID_OK)));
                                      sim.MouseClick();
                                      return true;
                                    },
                                    EditorIsDown,
                                });
  // The same dialog object comes back for the next edit.
  for (auto& step : OpenEditSteps()) s.steps.push_back(step);
  s.steps.insert(s.steps.end(), {
                                    [](ScriptedApp&) {
                                      Fact(wxString::Format("editors seen %zu", g_editorsSeen.size()));
                                      // The second opening is cancelled, so the values read below
                                      // are those the first one stored with OK.
                                      g_editor->EndModal(wxID_CANCEL);
                                      return true;
                                    },
                                    EditorIsDown,
                                    NoEditorReopens,
                                    [](ScriptedApp& app) {
                                      wxDocument* doc = app.GetDocManager()->GetDocumentsVector().front();
                                      auto* x = dynamic_cast<OVExperiment*>(doc);
                                      const OVBlock* block = x->GetElementAt<OVBlock>(0);
                                      bool on = false;
                                      unsigned count = 0;
                                      x->GetElementAt<OVBlock>(0)->GetTrialLimitExtraActionSettings(on, count);
                                      Fact(wxString::Format("trial limit %d %u", on, count));
                                      wxString message;
                                      // `on` and `count` are reused as outputs, so each pair has
                                      // to be noted before the next call overwrites it.
                                      block->GetPauseExtraActionSettings(on, count, message);
                                      Fact(wxString::Format("pause %d %u", on, count));
                                      Fact(wxString::Format("randomize %d %d", block->GetRandomizeFlag(),
                                                            block->GetWhenToRandomize()));
                                      Fact(wxString::Format("looping %d %d", block->m_loopingMode, block->m_loopCount));
                                      // Must be read before Save, which clears the modified mark.
                                      // Saving in turn lets the window close without a question
                                      // about unsaved changes.
                                      Fact(wxString::Format("modified %d", doc->IsModified()));
                                      Fact(wxString::Format("saved %d", doc->Save()));
                                      return ovtest::CloseAllDocumentWindows(app);
                                    },
                                });
  // The child ends through _exit with the editor's own code. A script that hangs ends with 3, so
  // it fails here as well.
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = ovtest::ReadLines(folder + "/log.txt");
  // Find accepts the text anywhere in a line, which it must, as FileLog writes the log level in
  // front of each message.
  for (const char* fact :
       {"FACT editor title Block Editor", "FACT editors seen 1", "FACT trial limit 1 7", "FACT pause 1 4",
        "FACT randomize 1 63", "FACT looping 82 3", "FACT modified 1", "FACT saved 1"})
    EXPECT_NE(ovtest::Find(log, fact), -1) << "missing: " << fact;
  EXPECT_EQ(ovtest::Find(log, "FACT editor reopened"), -1);

  // The unattended run of the saved file: 7 trials, the first six one pass in a new order.
  const std::string out = folder + "/out.txt";
  // The paths are quoted for the shell so that spaces survive. A run that hangs is ended by
  // `timeout` after 60 seconds with a nonzero status, which the assertion below catches.
  const std::string cmd = "cd '" + folder + "' && HOME='" + folder + "' timeout 60 '" +
                          std::getenv("OV_TEST_BUILD_DIR") + "/bin/OrvaneEditor' -q -e '" + experiment + "' -o '" +
                          out + "' -n P1 >/dev/null 2>'" + folder + "/err'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << ovtest::ReadLines(folder + "/err").size();
  auto rows = ovtest::ReadLines(out);
  ASSERT_FALSE(rows.empty());
  rows.erase(rows.begin());  // header
  // Six trials in three loops would give 18 rows; the limit of 7 stops the run one trial into the
  // second pass.
  EXPECT_EQ(rows.size(), 7u);
  std::set<std::string> firstPass;
  // The size test is needed because a wrong row count above does not end the test. Row seven stays
  // out, since it belongs to the second pass and repeats a trial.
  for (size_t i = 0; i < rows.size() && i < 6; ++i) {
    std::istringstream cells(rows[i]);
    std::string cell, names;
    // A trial is recognised by its cells that name a disc or a square, joined into one key.
    // Repeated trials collapse in the set, so six entries mean six different trials.
    while (std::getline(cells, cell, '\t'))
      if (cell.find("disc") != std::string::npos || cell.find("square") != std::string::npos) names += cell;
    firstPass.insert(names);
  }
  EXPECT_EQ(firstPass.size(), 6u) << "every trial once in the first pass";
}

// Delete on a trial that two blocks use asks first, naming them; Cancel keeps the trial and its
// links, Continue deletes it; a block nothing uses goes at the key press.
TEST(BlockEditorScenario, DeletingWhatIsUsedAsksFirstAndCancelKeepsIt) {
  const std::string folder = ovtest::TestFolder("deletion_question");
  for (const auto& entry : std::filesystem::directory_iterator(OV_QUICK_DEMO_DIR))
    std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
  const std::string experiment = folder + "/Demo.ov5";
  {
    // The file is prepared in the parent, in a scope of its own, so this document is gone before
    // the child opens the file.
    OVExperiment x;
    wxString problem;
    ASSERT_TRUE(x.LoadFromFile(experiment, problem)) << problem;
    auto* extra = new OVBlock(&x);
    extra->SetName("Extra");
    x.AddNewElement(extra);
    // Gives the first trial a second user, which raises the links from 6 to 7 and makes the
    // question name two blocks.
    extra->LinkChild(x.GetElementAt<OVTrial>(0));
    // Stays without links. As the third block it is row 2 of the block list, the row deleted last.
    auto* spare = new OVBlock(&x);
    spare->SetName("Spare");
    x.AddNewElement(spare);
    ASSERT_TRUE(x.SaveToFile(experiment, problem)) << problem;
  }

  ovtest::Scenario s;
  s.args = {experiment};
  // Covers the whole script, not one step: 60 seconds become 1200 ticks of 50 ms.
  s.timeoutSeconds = 60;
  s.steps = {ovtest::OneDocumentOpen,
             Settled,
             Settled,
             [](ScriptedApp& app) {
               NoteTrials("before", app);
               return true;
             },
             SelectRowAndPressDelete(OVTrialType, 0),
             AnswerQuestion("Cancel"),
             QuestionGone,
             Settled,
             [](ScriptedApp& app) {
               NoteTrials("after Cancel", app);
               return true;
             },
             SelectRowAndPressDelete(OVTrialType, 0),
             AnswerQuestion("Continue"),
             QuestionGone,
             Settled,
             [](ScriptedApp& app) {
               NoteTrials("after Continue", app);
               return true;
             },
             SelectRowAndPressDelete(OVBlockType, 2),
             NoQuestion,
             [](ScriptedApp& app) {
               NoteTrials("after the unused block", app);
               // The deletions are not saved. Without this the closing window would ask about
               // them, and no step is left to answer.
               TheExperiment(app)->Modify(false);
               return ovtest::CloseAllDocumentWindows(app);
             }};
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = ovtest::ReadLines(folder + "/log.txt");
  // Cancel leaves the counts alone. Continue removes one trial and both its links, 7 to 5; the
  // spare block then takes no link with it.
  for (const char* fact :
       {"FACT before: 6 trials, 3 blocks, 7 trial links",
        "FACT asked [Orvane] The trial \"Red disc\" is used by 2 blocks (\"Pictures\", \"Extra\"). It will be "
        "removed from them.",
        "FACT after Cancel: 6 trials, 3 blocks, 7 trial links", "FACT after Continue: 5 trials, 3 blocks, 5 trial links",
        "FACT after the unused block: 5 trials, 2 blocks, 5 trial links"})
    EXPECT_NE(ovtest::Find(log, fact), -1) << "missing: " << fact;
  // One question for Cancel and one for Continue. Deleting the unused block must add none.
  EXPECT_EQ(ovtest::Count(log, "FACT asked"), 2);
  EXPECT_EQ(ovtest::Find(log, "no button"), -1);
}
