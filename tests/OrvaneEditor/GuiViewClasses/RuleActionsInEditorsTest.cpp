// The actions on parameters, collections, the flow of blocks and trials and the window, made as
// a user makes them in the block editor, the trial editor and the event editor's Feedback page,
// by real mouse clicks and key presses: applied, saved, read back and shown as made, then run
// unattended. Each case is the rules it makes and the rows of its data file.
#include "RulesInEditorsHarness.h"

#include "OrvaneSDK/OVSdkStringInput.h"

#include <wx/clrpicker.h>
#include <wx/mstream.h>
// X11 last: its macros clash with names above.
#include "ScreenParticipant.h"

#include <X11/keysym.h>

WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;
using namespace ovtest_rules;

namespace {

using Names = std::vector<std::string>;

constexpr int kTypedTextInput = 2270;  // the keyboard's typed strings

// A parameter of the type whose value the data file shows.
void SavedParameter(OVExperiment& x, const char* name, int type,
                    const std::function<void(OrderFormForParameterCreation&)>& more = {}) {
  auto* p = OVTest::Add<OVParameter>(x, name);
  p->m_paramType = type;
  OrderFormForParameterCreation record = p->GetOrderForm();
  record.m_saveToDataFile = true;
  if (more) more(record);
  p->SetOrderForm(record);
}

// The row's menu shows its label whole, however narrow it was made: wide enough, within the page
// holding it and clear of the values beside it.
void ShownWhole(RuleComponentRowPanel* row, const char* kind) {
  ChoiceDropdownExtendedMenu* combo = row->GetLeftHandMenu();
  const wxRect menu = combo->GetScreenRect(), page = combo->GetParent()->GetScreenRect();
  EXPECT_GE(menu.width, combo->GetTextExtent(kind).x + combo->GetButtonSize().x) << kind;
  EXPECT_LE(menu.GetRight(), page.GetRight()) << kind << " is cut by its page";
  EXPECT_GT(row->GetBook()->GetScreenRect().x, menu.GetRight()) << kind << " is covered by its values";
}

void ChooseAction(RuleComponentRowPanel* row, const char* kind) {
  ChooseLeftHand(row, {kind});
  ShownWhole(row, kind);
}

// The action of the kind on the parameter named, with the text typed where the page asks for one.
void ChooseParameterAction(RuleComponentRowPanel* row, const char* kind, const char* parameter,
                           const char* text = nullptr) {
  ChooseAction(row, kind);
  ChooseInChoice(Choice(row, "rule_rhs_choice1"), parameter);
  if (text) Type(Field(row), text);
  ShownWhole(row, kind);
}

// The event waits for a typed text (any text) instead of a key.
void ListenForTypedText(OVExperiment& x, OVEvent& event) {
  x.LoadInputPlugin(kTypedTextInput);
  OrvaneSDK::OVSdkKeybStringResponse any;
  any.SetAcceptsAnyText(true);
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  any.OnSaveToFile(out);
  OVPlugInData stored;
  stored.formatVersion = OVExperiment::kFormatVersion;
  stored.bytes.resize(mem.GetSize());
  mem.CopyTo(stored.bytes.data(), stored.bytes.size());
  x.CreateDefaultResponses(kTypedTextInput, {{"typed", stored}});
  const OVElementsList& responses = *x.GetElementsList(OVResponseType);
  event.GetAcceptedResponses().AddChildElement(responses[responses.Size() - 1], 0);
  event.m_timeLimitMs = 60000;
}

// The GTK widgets under `w` whose type is named `type`, in the order shown.
struct GtkSearch {
  const char* type;
  std::vector<GtkWidget*>* found;
};
void WidgetsOfType(GtkWidget* w, const char* type, std::vector<GtkWidget*>& found) {
  if (std::string(G_OBJECT_TYPE_NAME(w)) == type && gtk_widget_get_visible(w)) found.push_back(w);
  GtkSearch search{type, &found};
  if (GTK_IS_CONTAINER(w))
    gtk_container_forall(
        GTK_CONTAINER(w),
        [](GtkWidget* child, gpointer data) {
          auto* s = static_cast<GtkSearch*>(data);
          WidgetsOfType(child, s->type, *s->found);
        },
        &search);
}

GtkWidget* ShownColourDialog() {
  GtkWidget* shown = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* i = all; i; i = i->next)
    if (GTK_IS_COLOR_CHOOSER_DIALOG(i->data) && gtk_widget_get_mapped(GTK_WIDGET(i->data))) shown = GTK_WIDGET(i->data);
  g_list_free(all);
  return shown;
}

// A real click in the middle of a GTK widget.
void ClickOnGtk(GtkWidget* w) {
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(w)), &x, &y);
  int wx = 0, wy = 0;
  gtk_widget_translate_coordinates(w, gtk_widget_get_toplevel(w), 0, 0, &wx, &wy);
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  wxUIActionSimulator sim;
  sim.MouseMove(x + wx + a.width / 2, y + wy + a.height / 2);
  ovtest::PumpFor(60);
  sim.MouseClick();
  ovtest::PumpFor(100);
}

// The colour of the background action, picked from the colour dialog's palette by a click on
// its swatch at `place` and on Select; answers the colour the row then shows.
wxColour ChooseBackgroundColour(RuleComponentRowPanel* row, size_t place) {
  ChooseAction(row, "Change background color");
  auto* page = dynamic_cast<RuleRowRHSPanel28*>(Page(row));
  if (!page) {
    ADD_FAILURE() << "no colour page";
    return wxColour();
  }
  wxColourPickerCtrl* picker = page->m_colourPicker;
  const wxColour before = picker->GetColour();
  ovtest::ClickOn(picker->GetPickerCtrl());
  GtkWidget* dialog = nullptr;
  EXPECT_TRUE(ovtest::PumpUntil([&] { return (dialog = ShownColourDialog()) != nullptr; }, 10000)) << "no colour dialog";
  if (!dialog) return wxColour();
  ovtest::PumpFor(200);
  std::vector<GtkWidget*> swatches;
  WidgetsOfType(dialog, "GtkColorSwatch", swatches);
  EXPECT_GT(swatches.size(), place);
  if (swatches.size() > place) ClickOnGtk(swatches[place]);
  ClickOnGtk(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
  EXPECT_TRUE(ovtest::PumpUntil([&] { return !ShownColourDialog() && picker->GetColour() != before; }, 10000))
      << picker->GetColour().GetAsString(wxC2S_HTML_SYNTAX);
  ovtest::PumpFor(200);
  return picker->GetColour();
}

void AddAction(const RuleRows& r, size_t after) { ChooseInRowMenu(r.action(after), "Add Action"); }

// A criterion on the counter "score" being the number.
void ScoreIs(RuleComponentRowPanel* row, const char* number) {
  ChooseLeftHand(row, {"Parameter", "score"});
  ChooseInChoice(Choice(row, "rule_rhs_choice1"), "=");
  Type(Field(row), number);
}

std::vector<long> Numbers(const Names& cells) {
  std::vector<long> out;
  for (const std::string& c : cells) out.push_back(std::strtol(c.c_str(), nullptr, 10));
  return out;
}

}  // namespace

TEST_F(RulesInEditors, ParameterAndCollectionActionsRunAsMade) {
  const Case cases[] = {
      {"trial: set the text to \"go\" and append \"!\"; third trial: reset it; fifth trial's feedback: append \"+\"",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseParameterAction(r.action(0), "Set text parameter", "note", "go");
           AddAction(r, 0);
           ChooseParameterAction(r.action(1), "Append to text parameter", "note", "!");
         }},
        {Editor::Trial, 2, "",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Reset parameter", "note"); }},
        {Editor::Feedback, 4, "Always, at the end of the event",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Append to text parameter", "note", "+"); }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["note"], (Names{"go!", "go!", "start", "start", "start+", "start+", "start+"}));
       },
       [](OVExperiment& x) {
         SavedParameter(x, "note", OVParameter::Text, [](auto& r) { r.m_initialText = "start"; });
       }},

      {"second trial: a random number into a counter from 1000 to 9999; fourth trial's feedback: reset it; block: "
       "another random number; the first event's feedback starts a timer, the third trial pauses it",
       {{Editor::Trial, 1, "",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Assign random number (to counter)", "dice"); }},
        {Editor::Feedback, 3, "Always, at the end of the event",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Reset parameter", "dice"); }},
        {Editor::Block, 0, "",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Assign random number (to counter)", "dice"); }},
        {Editor::Feedback, 0, "Always, at the end of the event",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Start timer", "clock"); }},
        {Editor::Trial, 2, "",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Pause timer", "clock"); }}},
       [](const DataFile& d) {
         const std::vector<long> dice = Numbers(d["dice"]);
         ASSERT_EQ(dice.size(), 7u);
         for (long v : dice) EXPECT_TRUE(v >= 1000 && v <= 9999) << v;
         // Drawn after the second trial and after the block; reset to its first value after the fourth.
         EXPECT_EQ(dice[0], 1000);
         EXPECT_EQ(dice[2], dice[1]);
         EXPECT_EQ((std::vector<long>(dice.begin() + 3, dice.end() - 1)), std::vector<long>(3, 1000));
         EXPECT_TRUE(dice[1] != 1000 || dice[6] != 1000) << "no number drawn (a chance of 1 in 81 million)";
         const std::vector<long> clock = Numbers(d["clock"]);
         ASSERT_EQ(clock.size(), 7u);
         // Running from the end of the first event to the end of the third trial, whose two
         // events last 50 ms each from their onsets (stamped when the picture is flushed, so the
         // timer may see up to a frame less of each on a loaded machine: 95 ms was seen); still
         // after that.
         EXPECT_GE(clock[0], 0);
         EXPECT_GE(clock[2], clock[0] + 100 - 2 * 17);
         EXPECT_EQ(std::vector<long>(clock.begin() + 2, clock.end()), std::vector<long>(5, clock[2]));
       },
       [](OVExperiment& x) {
         SavedParameter(x, "dice", OVParameter::Counter, [](auto& r) {
           r.m_hasMinimum = r.m_hasMaximum = true;
           r.m_minimum = r.m_initialCounterValue = 1000;
           r.m_maximum = 9999;
         });
         SavedParameter(x, "clock", OVParameter::Timer);
       }},
      {"first and second trials: add themselves to a collection; third trial: clear it; fourth trial: clear the "
       "built-in trials collection; block: two trials presented in it -> add 1",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Add trial to collection", "box"); }},
        {Editor::Trial, 1, "",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Add trial to collection", "box"); }},
        {Editor::Trial, 2, "",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Clear collection", "box"); }},
        {Editor::Trial, 3, "", [](const RuleRows& r) { ChooseAction(r.action(0), "Clear built-in trials collection"); }},
        {Editor::Block, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Number of trials presented in block"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice1"), "=");
           Type(Field(r.criterion(0)), "2");
           ChooseScoreAction(r.action(0), "Increment counter", "1");
         }}},
       [](const DataFile& d) {
         // The second trial adds itself again in the block Extra.
         EXPECT_EQ(d["box"], (Names{"1", "2", "0", "0", "0", "0", "1"}));
         // The block counts the two trials after the fourth.
         EXPECT_EQ(d["score"], (Names{"0", "0", "0", "0", "0", "0", "1"}));
       },
       [](OVExperiment& x) { SavedParameter(x, "box", OVParameter::CollectionOfTrials); }},
  };
  for (const Case& c : cases) RunCase(c, "params" + std::to_string(&c - cases));
}

TEST_F(RulesInEditors, FlowActionsRunAsMade) {
  const Case cases[] = {
      {"first trial: Speed to its last level; second trial: back one level; third trial: exit the experiment",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseAction(r.action(0), "Set trial level");
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "Speed");
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice2"), "Level 3 (fast)");
         }},
        {Editor::Trial, 1, "",
         [](const RuleRows& r) {
           ChooseAction(r.action(0), "Move to previous trial level");
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "Speed");
         }},
        {Editor::Trial, 2, "", [](const RuleRows& r) { ChooseAction(r.action(0), "Exit experiment"); }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["TrialName"], (Names{"Red disc", "Blue square", "Green disc"}));
         EXPECT_EQ(d["Speed"], (Names{"slow", "fast", "medium"}));
       }},
      {"block Extra: the counter is 0 -> add 1 and go back to the previous block; first block: the counter is 1 "
       "-> add 1 and repeat the block",
       {{Editor::Block, 1, "",
         [](const RuleRows& r) {
           ScoreIs(r.criterion(0), "0");
           ChooseScoreAction(r.action(0), "Increment counter", "1");
           AddAction(r, 0);
           ChooseAction(r.action(1), "Go back to previous block");
         }},
        {Editor::Block, 0, "",
         [](const RuleRows& r) {
           ScoreIs(r.criterion(0), "1");
           ChooseScoreAction(r.action(0), "Increment counter", "1");
           AddAction(r, 0);
           ChooseAction(r.action(1), "Repeat current block");
         }}},
       [](const DataFile& d) {
         const Names block = {"Red disc", "Blue square", "Green disc", "Orange square", "Purple disc", "Teal square"};
         Names trials, scores;
         for (const auto& [names, score] : {std::pair<Names, const char*>{block, "0"},
                                            {{"Blue square"}, "0"},
                                            {block, "1"},
                                            {block, "2"},
                                            {{"Blue square"}, "2"}}) {
           trials.insert(trials.end(), names.begin(), names.end());
           scores.insert(scores.end(), names.size(), score);
         }
         EXPECT_EQ(d["TrialName"], trials);
         EXPECT_EQ(d["score"], scores);
       }},
      {"the first event's feedback stores the key pressed and skips the trial's second event",
       {{Editor::Feedback, 0, "Always, at the end of the event",
         [](const RuleRows& r) {
           ChooseParameterAction(r.action(0), "Store participant's response", "answer");
           AddAction(r, 0);
           ChooseAction(r.action(1), "Skip remaining events in trial");
         }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["TrialName"], (Names{"Red disc", "Blue square", "Green disc", "Orange square", "Purple disc",
                                          "Teal square", "Blue square"}));
         EXPECT_EQ(d["answer"], Names(7, "j"));
       },
       [](OVExperiment& x) {
         SavedParameter(x, "answer", OVParameter::Response);
         // The first picture waits for a key; the trial's second picture follows it.
         OVEvent* first = x.GetElementAt<OVEvent>(0);
         first->m_timeLimitMs = 60000;
         x.GetElementAt<OVTrial>(0)->LinkChild(x.GetElementAt<OVEvent>(1));
       },
       [](const std::atomic<bool>& over) {
         ovtest::ScreenParticipant me;
         while (!over) {
           me.Tap(XK_j);
           std::this_thread::sleep_for(std::chrono::milliseconds(250));
         }
       }},
      {"first trial: store the text typed",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) { ChooseParameterAction(r.action(0), "Store participant's typed text", "typed"); }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["typed"], Names(7, "cat"));
       },
       [](OVExperiment& x) {
         SavedParameter(x, "typed", OVParameter::Text);
         ListenForTypedText(x, *x.GetElementAt<OVEvent>(0));
       },
       [](const std::atomic<bool>& over) {
         ovtest::ScreenParticipant me;
         if (!RedDiscShows(me, over)) return;
         while (!over) {
           for (KeySym k : {XK_c, XK_a, XK_t, XK_Return}) me.Tap(k);
           std::this_thread::sleep_for(std::chrono::milliseconds(700));
         }
       }},
  };
  for (const Case& c : cases) RunCase(c, "flow" + std::to_string(&c - cases));
}

// The new background shows only on the run's window: the screen is looked at during the run.
// The colour fills what is erased after the rule, as the experiment's own colour does.
TEST_F(RulesInEditors, TheBackgroundColourActionColoursTheRunsWindow) {
  static wxColour chosen;
  static std::atomic<size_t> most{0};  // the most pixels of the chosen colour on one look at the screen
  // The colour dialog keeps its custom colours in the settings store: in memory, not a desktop's.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  const Case c{"first trial: change the background colour; the pictures after it are erased to it",
               {{Editor::Trial, 0, "", [](const RuleRows& r) { chosen = ChooseBackgroundColour(r.action(0), 2); }}},
               [](const DataFile& d) {
                 EXPECT_EQ(d["TrialName"].size(), 7u);
                 // The colour fills what is erased from then on: the places of the pictures
                 // before the sixth, at least 100 x 100 pixels. The pictures hold no such colour.
                 EXPECT_GE(most.load(), 10000u) << chosen.GetAsString(wxC2S_HTML_SYNTAX);
               },
               // The sixth picture stays long enough to be seen with the erased places around it.
               [](OVExperiment& x) { x.GetElementAt<OVEvent>(5)->m_timeLimitMs = 1500; },
               [](const std::atomic<bool>& over) {
                 ovtest::ScreenParticipant me;
                 while (!over) {
                   const ovtest::ScreenParticipant::Shot shot = me.Screenshot();
                   size_t same = 0;
                   for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
                     same += shot.rgb[i] == chosen.Red() && shot.rgb[i + 1] == chosen.Green() &&
                             shot.rgb[i + 2] == chosen.Blue();
                   if (same > most) {
                     most = same;
                     shot.Save((ovtest::ScratchDir() + "/background.png").utf8_string());
                   }
                 }
               }};
  RunCase(c, "background");
}
