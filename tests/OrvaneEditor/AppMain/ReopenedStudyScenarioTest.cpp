// A lab's saved study reopened in the whole editor: every editor opened in turn (each block,
// trial and event, each stimulus list, trial variable and parameter, each tag set and participant
// group, the options, the experiment's information and Participant Input), every page of each
// shown and OK pressed. Nothing is left to save, saving writes the file unchanged, and an
// unattended run of it still writes the sublists' tags.
#include "AppScenario.h"
#include "DataTable.h"
#include "ExperimentCanvas.h"
#include "MainMenuCommandIds.h"
#include "ModelFixtures.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "RulesFormsFixtures.h"
#include "ScenarioInput.h"

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/RulesStoredForms.h"

#include <wx/bookctrl.h>
#include <wx/choicebk.h>
#include <wx/notebook.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/generic/msgdlgg.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/treectrl.h>
#include <wx/vlbox.h>
#include <wx/datstrm.h>
#include <wx/mstream.h>
#include <wx/weakref.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

using ovtest::Fact;
using ovtest::ScriptedApp;
using namespace Orvane;

namespace {
constexpr int kIncrement = 3;  // the counter operation "Increment"

// The study: the demo's picture trials with f and j, two groups, a trial whose picture comes
// from a list split into sublists tagged cond : con and cond : inc, a location variable, a
// counter that the target's feedback and a rule on j increment.
bool MakeStudy(const std::string& path) {
  OVExperiment x;
  wxString problem;
  if (!x.LoadFromFile(std::string(OV_QUICK_DEMO_DIR) + "/Demo.ov5", problem)) {
    ADD_FAILURE() << problem;
    return false;
  }
  auto* block = x.GetElementAt<OVBlock>(0);
  const OVEvent* demoPicture = x.GetElementAt<OVEvent>(0);
  const auto* f = x.GetElementAt<OVResponse>(0);
  const auto* j = x.GetElementAt<OVResponse>(1);

  auto* cond = OVTest::Add<OVTagSet>(x, "cond");
  cond->SetContext(OVTagSet::ContextEventsAndStimLists);
  const uint32_t tags[] = {cond->AddTag("con")->GetElementID(), cond->AddTag("inc")->GetElementID()};
  auto* stims = OVTest::Add<OVStimList>(x, "Stims");
  stims->SetListTypeID(300);
  for (const char* file : {"red-disc.png", "blue-square.jpg", "green-disc.bmp", "orange-square.png"})
    stims->AddFileItem(wxString(OV_QUICK_DEMO_DIR) + "/" + file);
  const char* sublists[] = {"ConSub", "IncSub"};
  for (unsigned k = 0; k < 2; ++k) {
    stims->CreateSublist(sublists[k], 0.5);
    GuiInfoForSublist info;
    info.m_share = 0.5;
    info.m_tagId = tags[k];
    stims->SetSublistInfoForIndex(k, sublists[k], info);
  }

  auto* misses = OVTest::Add<OVParameter>(x, "Misses");
  misses->m_paramType = OVParameter::Counter;
  OVTest::AddManualVariable(x, OVTrialVariable::KindLocation, "Side", {"left", "right"});

  auto* trial = OVTest::Add<OVTrial>(x, "Listed");
  auto* target = OVTest::Add<OVEvent>(x, "target");
  target->SetPlugInID(demoPicture->GetPlugInID());
  target->SetPlugInData(demoPicture->GetPlugInData());
  target->SetStimListID(stims->GetElementID());
  target->m_timeLimitMs = 50;
  target->m_endOnTimeLimit = target->m_endOnAnyResponse = target->m_recordResponse = true;
  target->GetAcceptedResponses().AddChildElement(x.GetElementByTypeAndID(OVResponseType, f->GetElementID()), 0);
  target->GetAcceptedResponses().AddChildElement(x.GetElementByTypeAndID(OVResponseType, j->GetElementID()), 0);
  target->SetScoreType(0, ScoreTypeAndChosenResponsesForGUI::ListedResponses);
  target->LinkCorrectResponse(0, int32_t(f->GetElementID()));
  const OVActionList count{{OVTest::Act(kActParameter, -1, -1, kIncrement, OVParameter::Counter, 1, "Misses")}};
  target->m_feedbackSet.AddFeedback(OVFeedback::NoResponseBeforeTimeLimit).SetActionData(count.Encode());
  trial->LinkChild(target);
  block->LinkChild(trial);

  auto* onJ = OVTest::Add<OVRule>(x, "Jkey counts");
  onJ->m_context = kContextTrialRules;
  MetaTFPredicate lastJ;
  lastJ.m_rows = {OVTest::Crit(kExprMeasure, kMeasureLastResponse, kOpEqual, int(j->GetElementID()))};
  onJ->m_predicateData = lastJ.Encode();
  onJ->m_actionData = count.Encode();
  trial->LinkRule(onJ);

  for (const char* name : {"A", "B"}) {
    auto* group = OVTest::Add<OVParticipantGroup>(x, name);
    group->m_usesAllBlocks = false;
    group->AddUsedBlock(block);
  }
  if (!x.SaveToFile(path, problem)) {
    ADD_FAILURE() << problem;
    return false;
  }
  return true;
}

// Each element's stored fields by type and name, to name what a save changed.
std::map<std::string, std::string> StoredElements(const std::string& path) {
  std::map<std::string, std::string> bodies;
  OVExperiment x;
  wxString problem;
  if (!x.LoadFromFile(path, problem)) return {{"unreadable", problem.utf8_string()}};
  for (int type = 0; type < OVElementTypeCount; ++type) {
    const OVElementsList* list = x.GetElementsList(OVElementType(type));
    for (unsigned k = 0; list && k < list->Size(); ++k) {
      wxMemoryOutputStream bytes;
      {
        wxDataOutputStream out(bytes);
        (*list)[k]->WriteBody(out);
      }
      std::string body(size_t(bytes.GetLength()), '\0');
      bytes.CopyTo(body.data(), body.size());
      bodies[OVElement::TypeDisplayName(type).utf8_string() + " " + (*list)[k]->GetName().utf8_string()] = body;
    }
  }
  return bodies;
}

std::string ChangedElements(const std::string& before, const std::string& after) {
  const auto a = StoredElements(before), b = StoredElements(after);
  std::string changed;
  for (const auto& [name, body] : b)
    if (!a.count(name) || a.at(name) != body) changed += name + "; ";
  for (const auto& [name, body] : a)
    if (!b.count(name)) changed += name + " (gone); ";
  return changed.empty() ? "no element: the experiment's own settings" : changed;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- in the editor ---------------------------------------------------------------------------

OVExperiment& Experiment(ScriptedApp& app) {
  return *dynamic_cast<OVExperiment*>(app.GetDocManager()->GetDocumentsVector().front());
}

OVExperimentView* View(ScriptedApp& app) {
  return dynamic_cast<OVExperimentView*>(app.GetDocManager()->GetDocumentsVector().front()->GetFirstView());
}

// One dialog of the walk: how it is opened from the window below it, and what is opened from it
// in turn once its pages were shown (the editors of a manager's rows, a parameter's page).
struct Visit {
  std::string name;
  std::function<void(wxWindow* owner)> open;
  std::function<std::vector<Visit>(wxWindow* dialog)> inside;
  std::function<void(wxWindow* dialog)> show;  // a view shown by a selection rather than a page
};

void Queue(wxWindow* target, wxEvent* event) {
  event->SetEventObject(target);
  target->GetEventHandler()->QueueEvent(event);
}

// A double click on a row of the window's block, trial or event list, as the list reports it.
std::function<void(wxWindow*)> ActivateRow(wxListCtrl* list, long row) {
  return [list, row](wxWindow*) {
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    for (long other = 0; other < list->GetItemCount(); ++other)
      if (other != row) list->SetItemState(other, 0, wxLIST_STATE_SELECTED);
    auto* activated = new wxListEvent(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated->m_itemIndex = row;
    Queue(list, activated);
  };
}

std::function<void(wxWindow*)> MenuCommand(int id) {
  return [id](wxWindow* frame) { frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, id)); };
}

template <class W>
W* FirstChildOfType(wxWindow* w) {
  for (wxWindow* c : w->GetChildren()) {
    if (c->IsTopLevel()) continue;
    if (auto* found = dynamic_cast<W*>(c); found && c->IsShownOnScreen()) return found;
    if (W* inner = FirstChildOfType<W>(c)) return inner;
  }
  return nullptr;
}

// The editors of every row of a manager's list (opened as a double click opens them).
std::vector<Visit> RowEditors(wxWindow* manager) {
  std::vector<Visit> visits;
  if (auto* list = FirstChildOfType<wxListCtrl>(manager)) {
    for (long row = 0; row < list->GetItemCount(); ++row)
      visits.push_back({"row " + list->GetItemText(row).utf8_string(), ActivateRow(list, row), {}, {}});
  } else if (auto* rows = FirstChildOfType<wxVListBox>(manager)) {
    for (size_t row = 0; row < rows->GetItemCount(); ++row)
      visits.push_back({"row " + std::to_string(row), [rows, row](wxWindow*) {
                          rows->SetSelection(int(row));
                          auto* twice = new wxCommandEvent(wxEVT_LISTBOX_DCLICK, rows->GetId());
                          twice->SetInt(int(row));
                          Queue(rows, twice);
                        }, {}, {}});
  }
  return visits;
}

// Each row of the parameters' list chosen in turn: each shows its page.
std::vector<Visit> ParameterPages(wxWindow* dialog) {
  std::vector<Visit> views;
  auto* list = FirstChildOfType<wxVListBox>(dialog);
  for (size_t row = 0; list && row < list->GetItemCount(); ++row)
    views.push_back({"parameter " + std::to_string(row), {}, {}, [list, row](wxWindow*) {
                       list->SetSelection(int(row));
                       auto* chosen = new wxCommandEvent(wxEVT_LISTBOX, list->GetId());
                       chosen->SetInt(int(row));
                       Queue(list, chosen);
                     }});
  return views;
}

std::vector<Visit> EveryEditor(ScriptedApp& app) {
  std::vector<Visit> visits;
  ExperimentCanvas* canvas = View(app)->GetCanvas();
  const std::pair<int, const char*> lists[] = {
      {OVBlockType, "block"}, {OVTrialType, "trial"}, {OVEventType, "event"}};
  for (const auto& [type, kind] : lists) {
    OVListCtrlBTE* list = canvas->GetListOfType(type);
    for (long row = 0; row < list->GetItemCount(); ++row)
      visits.push_back({std::string(kind) + " " + list->GetItemText(row).utf8_string(), ActivateRow(list, row), {}, {}});
  }
  visits.push_back({"stimulus lists", MenuCommand(ID_STIMULUS_LISTS), RowEditors, {}});
  visits.push_back({"trial variables", MenuCommand(ID_TRIAL_LEVELS), RowEditors, {}});
  visits.push_back({"parameters", MenuCommand(ID_PARAMETERS), ParameterPages, {}});
  visits.push_back({"tag sets", MenuCommand(ID_TAG_SETS), RowEditors, {}});
  visits.push_back({"participant groups", MenuCommand(ID_PARTICIPANT_GROUPS), RowEditors, {}});
  visits.push_back({"options", MenuCommand(ID_EXPERIMENT_OPTIONS), {}, {}});
  visits.push_back({"experiment information", MenuCommand(ID_ABOUT_EXPERIMENT), {}, {}});
  visits.push_back({"participant input", MenuCommand(ID_PARTICIPANT_INPUT), {}, {}});
  return visits;
}

// A book whose pages the user chooses from (not one whose pages only the dialog switches).
bool UserChoosesPages(wxBookCtrlBase* book) {
  if (wxDynamicCast(book, wxNotebook)) return true;
  auto* choices = wxDynamicCast(book, wxChoicebook);
  return choices && choices->GetChoiceCtrl() && choices->GetChoiceCtrl()->IsShown() &&
         choices->GetChoiceCtrl()->GetSize().y > 1;
}

// The dialog's outermost book of more than one page that `pages` admits.
wxBookCtrlBase* BookOf(wxWindow* dialog, const std::function<bool(wxBookCtrlBase*)>& pages) {
  std::vector<wxWindow*> layer{dialog};
  while (!layer.empty()) {
    std::vector<wxWindow*> below;
    for (wxWindow* w : layer)
      for (wxWindow* c : w->GetChildren()) {
        if (c->IsTopLevel() || !c->IsShown()) continue;
        if (auto* book = wxDynamicCast(c, wxBookCtrlBase); book && book->GetPageCount() > 1 && pages(book))
          return book;
        below.push_back(c);
      }
    layer.swap(below);
  }
  return nullptr;
}

// A book with tabs or a choice, else one whose pages a tree beside it chooses (Options).
wxBookCtrlBase* BookOf(wxWindow* dialog) {
  if (wxBookCtrlBase* book = BookOf(dialog, UserChoosesPages)) return book;
  return FirstChildOfType<wxTreeCtrl>(dialog) ? BookOf(dialog, [](wxBookCtrlBase*) { return true; }) : nullptr;
}

// The button on the screen in the window that shows that label, or null.
wxButton* ShownButton(wxWindow* window, const wxString& label) {
  for (wxWindow* child : window->GetChildren()) {
    if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
    if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabelText() == label) return b;
    if (wxButton* b = ShownButton(child, label)) return b;
  }
  return nullptr;
}

// A box the walk did not ask for: noted and answered with its default.
bool AnswerBox() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* box = dynamic_cast<wxGenericMessageDialog*>(w); box && box->IsModal() && box->IsShown()) {
      Fact("box " + box->GetMessage());
      box->EndModal(wxID_OK);
      return true;
    }
  return false;
}

// Walks the visits from the script's timer, a small step per tick, so the dialogs' own modal
// loops keep the script going: opens each, shows each page of its book, opens what is inside it,
// then clicks its OK (Done or Close where it has none) with the mouse.
class Walk {
 public:
  bool Tick(ScriptedApp& app) {
    m_app = &app;
    if (AnswerBox()) return false;
    if (!m_started) {
      m_started = true;
      m_levels.push_back({EveryEditor(app), 0, nullptr, View(app)->GetFrame(), 0, {}, nullptr, 0});
    }
    if (++m_wait < 4) return false;  // the toolkit acts on the step before
    m_wait = 0;
    Level& level = m_levels.back();
    switch (m_state) {
      case State::Next:
        return Next(level);
      case State::Opening:
        Opening();
        return false;
      case State::Paging:
        Paging(level);
        return false;
      case State::Closing:
        Closing(level);
        return false;
    }
    return false;
  }

 private:
  enum class State { Next, Opening, Paging, Closing };
  struct Level {
    std::vector<Visit> visits;
    size_t next;
    wxWeakRef<wxDialog> dialog;  // of the visit that opened this level (none at the top)
    wxWindow* owner;
    size_t page;
    std::string name;
    wxBookCtrlBase* book;  // its pages, found as it opened
    int firstPage;         // the page it opened with
  };

  bool Next(Level& level) {
    if (level.next < level.visits.size()) {
      const Visit& visit = level.visits[level.next++];
      if (visit.show) {  // a view of the dialog this level belongs to
        visit.show(level.owner);
        Fact("shown " + level.name + " " + visit.name);
        return false;
      }
      m_known.clear();
      for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown()) m_known.insert(w);
      m_opening = visit;
      m_ticks = 0;
      m_state = State::Opening;
      visit.open(level.owner);
      return false;
    }
    if (m_levels.size() == 1) return true;
    m_state = State::Closing;
    m_ticks = 0;
    ClickEnd(level.dialog);
    return false;
  }

  void Opening() {
    wxDialog* dialog = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = wxDynamicCast(w, wxDialog); d && d->IsShownOnScreen() && !m_known.count(w)) dialog = d;
    if (!dialog) {
      if (++m_ticks > 100) {
        Fact("did not open: " + m_opening.name);
        m_state = State::Next;
      }
      return;
    }
    Fact("opened " + m_opening.name);
    wxBookCtrlBase* book = BookOf(dialog);
    m_levels.push_back({{}, 0, dialog, dialog, 0, m_opening.name, book, book ? std::max(0, book->GetSelection()) : 0});
    m_state = State::Paging;
  }

  // Every page but the first, in order, then the first again; then what is inside.
  void Paging(Level& level) {
    wxBookCtrlBase* book = level.dialog ? level.book : nullptr;
    if (book && level.page + 1 < book->GetPageCount()) {
      ++level.page;
      // Every page but the one it opened with, in order.
      book->SetSelection(level.page <= size_t(level.firstPage) ? level.page - 1 : level.page);
      Fact("page " + level.name + " " + book->GetPageText(size_t(book->GetSelection())).utf8_string());
      return;
    }
    if (book && book->GetSelection() != level.firstPage) {
      book->SetSelection(size_t(level.firstPage));
      return;
    }
    const Visit* opened = nullptr;
    const Level& parent = m_levels[m_levels.size() - 2];
    opened = &parent.visits[parent.next - 1];
    if (opened->inside) level.visits = opened->inside(level.dialog);
    m_state = State::Next;
  }

  // The button that ends the dialog clicked where it is on the screen; clicked again when a busy
  // server lost the click.
  void ClickEnd(wxDialog* dialog) {
    if (!dialog) return;
    wxWindow* end = ShownButton(dialog, "OK");
    if (!end) end = ShownButton(dialog, "Done");
    if (!end) end = ShownButton(dialog, "Close");
    if (!end) {
      Fact("no button ends " + m_levels.back().name);
      dialog->EndModal(wxID_CANCEL);
      return;
    }
    wxUIActionSimulator sim;
    sim.MouseMove(ovtest::CentreOf(end));
    sim.MouseClick();
  }

  void Closing(Level& level) {
    if (level.dialog && level.dialog->IsShown()) {
      if (++m_ticks % 25 == 0) ClickEnd(level.dialog);
      if (m_ticks > 100) {
        Fact("not closed by its button: " + level.name);
        level.dialog->EndModal(wxID_CANCEL);
      }
      return;
    }
    // Which editor's OK left something to save, if one did.
    Fact("closed " + level.name + (Experiment(*m_app).IsModified() ? ", modified" : ""));
    m_levels.pop_back();
    m_state = State::Next;
  }

  std::vector<Level> m_levels;
  std::set<wxWindow*> m_known;
  Visit m_opening;
  State m_state = State::Next;
  int m_ticks = 0, m_wait = 0;
  bool m_started = false;
  ScriptedApp* m_app = nullptr;
};

}  // namespace

// The file saved after every editor was opened and confirmed is the file that was opened, byte for
// byte; the run of it writes each row's sublist tag.
TEST(ReopenedStudyScenario, EveryEditorConfirmedLeavesTheFileUnchanged) {
  const std::string folder = ovtest::TestFolder("reopened_study");
  const std::string study = folder + "/Study.ov5";
  for (const auto& file : std::filesystem::directory_iterator(OV_QUICK_DEMO_DIR))
    if (file.path().extension() != ".ov5") std::filesystem::copy(file.path(), folder + "/" + file.path().filename().string());
  ASSERT_TRUE(MakeStudy(study));
  // The editor's own save of the study as it opened it.
  const std::string before = folder + "/before.ov5";

  ovtest::Scenario s;
  s.args = {study};
  s.env = {{"TAVREL_BETA_STIMLIST_TESTING", "1"}, {"GSETTINGS_BACKEND", "memory"}};
  s.timeoutSeconds = 420;
  auto walk = std::make_shared<Walk>();
  s.steps = {ovtest::OneDocumentOpen, ovtest::Settled,
             [before](ScriptedApp& app) {
               wxString problem;
               if (!Experiment(app).SaveToFile(before, problem)) Fact("not saved: " + problem);
               Fact(wxString::Format("opened, modified %d", int(Experiment(app).IsModified())));
               return true;
             },
             [walk](ScriptedApp& app) { return walk->Tick(app); },
             [study](ScriptedApp& app) {
               Fact(wxString::Format("modified %d", int(Experiment(app).IsModified())));
               if (!Experiment(app).OnSaveDocument(study)) Fact("save failed");
               Experiment(app).Modify(false);
               return true;
             },
             ovtest::CloseAllDocumentWindows};
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  std::string walked;
  for (const auto& line : log)
    if (line.find("FACT") != std::string::npos || line.rfind("1 ", 0) == 0) walked += line + "\n";
  for (const char* opened : {"opened block Pictures", "opened trial Listed", "opened event target",
                             "opened stimulus lists", "opened row Stims", "page row Stims Sublists",
                             "opened trial variables", "opened row 0", "shown parameters parameter 0",
                             "opened tag sets", "opened row cond", "opened participant groups", "opened row A",
                             "opened row B", "opened options", "opened experiment information",
                             "opened participant input"})
    EXPECT_NE(walked.find(opened), std::string::npos) << opened << "\n" << walked;
  for (const char* fault : {"did not open", "not closed by its button", "no button ends", "box ", "save failed",
                            "not saved"})
    EXPECT_EQ(walked.find(fault), std::string::npos) << walked;
  for (const auto& line : log) EXPECT_NE(line.rfind("1 ", 0), 0u) << line << "\n" << walked;  // no error logged
  // OK that changed nothing leaves nothing to save.
  EXPECT_NE(walked.find("FACT modified 0"), std::string::npos) << walked;

  const std::vector<uint8_t> opened = Bytes(before), saved = Bytes(study);
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(Bytes(study).size(), opened.size());
  const auto differs = std::mismatch(opened.begin(), opened.end(), saved.begin(), saved.end());
  EXPECT_TRUE(opened == saved) << "first difference at byte " << (differs.first - opened.begin()) << ", changed: "
                               << ChangedElements(before, study);

  // Run unattended as group A: every target row carries its sublist's tag.
  const std::string out = folder + "/out.txt", err = folder + "/err.txt";
  const int rc = ovtest::RunUnattended(folder, study, out, "", "-g A", err);
  std::string errors;
  for (const auto& line : ovtest::ReadLines(err)) errors += line + "\n";
  EXPECT_EQ(rc, 0) << errors;
  const auto table = ovtest::ReadTable(out);
  ASSERT_GT(table.size(), 1u) << errors;
  const auto at = [&](const char* column) {
    return size_t(std::find(table[0].begin(), table[0].end(), column) - table[0].begin());
  };
  const size_t event = at("EventName"), tag = at("cond");
  ASSERT_LT(tag, table[0].size()) << "no cond column";
  ASSERT_LT(event, table[0].size());
  int targets = 0;
  for (size_t r = 1; r < table.size(); ++r) {
    if (table[r].size() <= std::max(event, tag) || table[r][event] != "target") continue;
    ++targets;
    EXPECT_TRUE(table[r][tag] == "con" || table[r][tag] == "inc") << "row " << r << ": '" << table[r][tag] << "'";
  }
  EXPECT_EQ(targets, 4);
  std::filesystem::remove_all(folder);
}
