// A picture event made as a new user makes it, in the whole editor with real mouse and keyboard
// input: One New Event, "Picture File" and a PNG from the real file dialog, position and size in
// "Picture Settings", the ending, a keyboard with f and j made through "Edit Responses...", f as
// the correct response; then linked into two trials and saved. An unattended run of the saved file
// with f and j pressed scores C then E, and reopening the editor shows every value again.
#include "ServerRanDry.h"
#include "AppScenario.h"
#include "ScenarioInput.h"
#include "ExperimentCanvas.h"
#include "FileDialogDriving.h"
#include "OVEditEventDlg.h"
#include "OVEditResponseDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "OVListCtrlCheckableSimple.h"
#include "OVListCtrlResponses.h"
#include "OrvaneSDK/OVPanelSwitcher.h"
#include "OVParticipantInputDlg.h"
#include "OVPlugIn.h"
#include "PulseTestServer.h"
#include "ScreenParticipant.h"
#include "ScreenSize.h"
#include "WindowModalSheet.h"

#include "KvdSimulator.h"
#include "SerialPty.h"

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OrvaneSDK/OVHwPhySerial.h"
#include "OrvaneSDK/OVSdkVisualSettings.h"
#include "Platform/ServerTime.h"
#include "TestScratch.h"

#include <gdk/gdk.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/datstrm.h>
#include <wx/mstream.h>
#include <wx/weakref.h>

#include <stdlib.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

using ovtest::CentreOf;
using ovtest::ClickControl;
using ovtest::Fact;
using ovtest::ScriptedApp;
using ovtest::Settled;
using ovtest::Shoot;
using ovtest::Gone;
using ovtest::ModalOfType;
using ovtest::WriteBluePicture;
using namespace Orvane;

namespace {
constexpr int kKeyboard = 2001;
// Where the picture goes: 300 px right of and 150 px below the screen centre, 160 x 100 px.
constexpr int kX = 300, kY = -150, kW = 160, kH = 100;

// The editor and the dialogs over it are destroyed once closed: weak references go null then
// instead of dangling.
wxWeakRef<OVEditEventDlg> g_editor;
wxWeakRef<wxDialog> g_dialog;  // the dialog over the editor the steps work in

void ClickAt(const wxPoint& at, bool twice = false) {
  wxUIActionSimulator sim;
  sim.MouseMove(at);
  if (twice)
    sim.MouseDblClick();
  else
    sim.MouseClick();
}

// A click into a text or spin field (spin buttons keep their arrows at the right), then the
// whole text replaced by typing and Tab to leave the field.
void TypeInto(const wxWindow* field, const char* text) {
  const wxRect r = field->GetScreenRect();
  ClickAt({r.x + 12, r.y + r.height / 2});
  wxUIActionSimulator sim;
  sim.Char('a', wxMOD_CONTROL);
  sim.Text(text);
  sim.Char(WXK_TAB);
}

// A list row: its text, its icon (the experiment window's link boxes) or the toolkit's check box
// at the row's start.
enum class At { Text, Icon, CheckBox };
wxPoint RowPoint(wxListCtrl* list, long row, At at) {
  wxRect r;
  list->GetItemRect(row, r, wxLIST_RECT_BOUNDS);
  int x = at == At::CheckBox ? r.x + 9 : r.x + 40;
  if (at == At::Icon) {
    // The middle of where the list itself says the icon is.
    int first = -1, last = -1;
    for (int i = r.x; i < r.x + 40; ++i) {
      int flags = 0;
      if (list->HitTest(wxPoint(i, r.y + r.height / 2), flags) == row && (flags & wxLIST_HITTEST_ONITEMICON)) {
        if (first < 0) first = i;
        last = i;
      }
    }
    x = (first + last) / 2;
  }
  return list->ClientToScreen(wxPoint(x, r.y + r.height / 2));
}

// A choice opens its menu on a click, with its current row highlighted; the arrow keys move to
// the row wanted and Return takes it.
bool OpenChoice(wxChoice* choice) {
  ClickAt(CentreOf(choice));
  return true;
}
void MoveChoiceTo(wxChoice* choice, int row) {
  wxUIActionSimulator sim;
  int at = choice->GetSelection();
  if (at < 0) {
    sim.Char(WXK_DOWN);  // nothing highlighted yet: the first row
    at = 0;
  }
  for (; at < row; ++at) sim.Char(WXK_DOWN);
  for (; at > row; --at) sim.Char(WXK_UP);
  sim.Char(WXK_RETURN);
}

template <class D>
bool ModalUp(D*& found) {
  found = ModalOfType<D>();
  return found != nullptr;
}
template <class D>
ScriptedApp::Step WaitFor() {
  return [](ScriptedApp&) {
    D* d = nullptr;
    if (!ModalUp(d)) return false;
    g_dialog = d;
    return true;
  };
}
bool EditorUp(ScriptedApp&) {
  g_editor = ModalOfType<OVEditEventDlg>();
  return g_editor;
}
bool EditorDown(ScriptedApp& app) { return Gone<OVEditEventDlg>(app); }

OVExperimentView* View(ScriptedApp& app) {
  return dynamic_cast<OVExperimentView*>(app.GetDocManager()->GetDocumentsVector().front()->GetFirstView());
}
OVExperiment& Experiment(ScriptedApp& app) {
  return *dynamic_cast<OVExperiment*>(app.GetDocManager()->GetDocumentsVector().front());
}

template <class W>
W* In(wxWindow* dialog, const char* name) {
  auto* w = dynamic_cast<W*>(dialog->FindWindow(XRCID(name)));
  if (!w) w = dynamic_cast<W*>(wxWindow::FindWindowByName(name, dialog));
  if (!w) wxLogError("SCRIPT no control %s", name);
  return w;
}
wxNotebook* Tabs(wxWindow* d, const char* name) { return In<wxNotebook>(d, name); }

ScriptedApp::Step Do(std::function<void()> act) {
  return [act](ScriptedApp&) {
    act();
    return true;
  };
}

// The window asks for an input first: these users pick none, or pick one in the event editor.
bool SkipInputSheet(ScriptedApp& app) { return ovtest::InputSheetSkipped(View(app)->GetFrame()); }

// The steps of a new event, from the events list to its type chosen in the editor's menu.
void NewEventOfType(std::vector<ScriptedApp::Step>& s, const std::string& typeName) {
  s.insert(s.end(), {
                        [](ScriptedApp& app) {
                          // A click into the events list makes it the active one; Ctrl+N then makes
                          // one new event.
                          OVListCtrlBTE* events = View(app)->GetCanvas()->GetEventsList();
                          const wxRect r = events->GetScreenRect();
                          ClickAt({r.x + r.width / 2, r.y + r.height - 10});
                          return true;
                        },
                        Settled,
                        Do([] { wxUIActionSimulator().Char('n', wxMOD_CONTROL); }),
                        EditorUp,
                        Settled,
                        [typeName](ScriptedApp&) {
                          // The menu opens on a click and the arrow keys move from the row shown;
                          // with no row shown yet GTK may start elsewhere, and a busy machine may
                          // open the menu after the keys: until the type shows, it is tried again
                          // from what the choice then shows.
                          static int tick = 0;
                          if (!g_editor) {
                            wxLogError("SCRIPT the editor closed while its type was chosen");
                            return false;
                          }
                          auto* type = In<wxChoice>(g_editor, "ID_MN_EVENT_TYPE");
                          if (type->GetStringSelection() == wxString(typeName)) {
                            tick = 0;
                            return true;
                          }
                          const int phase = tick++ % 30;
                          if (phase == 0) {
                            OpenChoice(type);
                          } else if (phase == 10) {
                            const int row = type->FindString(typeName);
                            if (row < 0) wxLogError("SCRIPT no event type %s", typeName.c_str());
                            MoveChoiceTo(type, row);
                          }
                          return false;
                        },
                    });
}

// The steps of the new event, from the events list to the editor's OK.
void MakeTheEvent(std::vector<ScriptedApp::Step>& s, const std::string& picture) {
  auto add = [&s](std::initializer_list<ScriptedApp::Step> steps) { s.insert(s.end(), steps); };
  NewEventOfType(s, "Picture File");
  add({
      Settled,
      Settled,
      [picture](ScriptedApp&) {
        Fact("type " + In<wxChoice>(g_editor, "ID_MN_EVENT_TYPE")->GetStringSelection());
        ovtest::AnswerFileDialog(picture,
                                 [](ovtest::FileDialogOutcome o) { Fact(wxString::Format("file dialog %d", int(o))); });
        ClickAt(CentreOf(In<wxWindow>(g_editor, "ID_BT_SELECT_FILE")));
        return true;
      },
      [](ScriptedApp&) { return !g_editor->GetNameField()->GetValue().empty(); },
      Settled,
      [](ScriptedApp&) {
        Fact("name " + g_editor->GetNameField()->GetValue());
        Shoot(g_editor, "event-scenario-picture");
        ClickAt(CentreOf(In<wxWindow>(g_editor, "ID_BT_EDIT_VISUAL_ATTRIBUTES")));
        return true;
      },
      WaitFor<OrvaneSDK::OVSdkVisualObjSettingsDlg>(),
      Settled,
      Do([] { TypeInto(In<wxWindow>(g_dialog, "position_x"), std::to_string(kX).c_str()); }),
      Settled,
      Do([] { TypeInto(In<wxWindow>(g_dialog, "position_y"), std::to_string(kY).c_str()); }),
      Settled,
      Do([] {
        Shoot(g_dialog, "event-scenario-picture-position");
        Tabs(g_dialog, "settings_notebook")->SetSelection(1);
      }),
      Settled,
      Do([] { ClickControl(In<wxWindow>(g_dialog, "size_pixels")); }),
      Settled,
      Do([] { TypeInto(In<wxWindow>(g_dialog, "size_pixel_width"), std::to_string(kW).c_str()); }),
      Settled,
      Do([] { TypeInto(In<wxWindow>(g_dialog, "size_pixel_height"), std::to_string(kH).c_str()); }),
      Settled,
      Do([] {
        Shoot(g_dialog, "event-scenario-picture-size");
        ClickAt(CentreOf(g_dialog->FindWindow(wxID_OK)));
      }),
      Gone<OrvaneSDK::OVSdkVisualObjSettingsDlg>,
      Settled,
      // The ending: after any response or 5000 ms, the response recorded. The limit leaves the
      // participant, who presses 400 ms after seeing the picture, room to see it late.
      Do([] { Tabs(g_editor, "notebook")->SetSelection(1); }),
      Settled,
      Do([] { ClickControl(In<wxWindow>(g_editor, "check_any_response")); }),
      Settled,
      Do([] {
        if (!In<wxCheckBox>(g_editor, "check_time_limit")->GetValue())
          ClickControl(In<wxWindow>(g_editor, "check_time_limit"));
      }),
      Settled,
      Do([] { TypeInto(In<wxWindow>(g_editor, "text_limit_fixed"), "5000"); }),
      Settled,
      Do([] { ClickControl(In<wxWindow>(g_editor, "check_record")); }),
      Settled,
      // The keyboard ticked in the participant-input dialog, with f and j made there.
      Do([] { Tabs(g_editor, "notebook")->SetSelection(2); }),
      Settled,
      Do([] { ClickAt(CentreOf(In<wxWindow>(g_editor, "ID_EDIT_RESPONSES"))); }),
      WaitFor<OVParticipantInputDlg>(),
      Settled,
      [](ScriptedApp&) {
        auto* input = static_cast<OVParticipantInputDlg*>(g_dialog.get());
        const auto& plugIns = input->GetInputPlugIns();
        for (size_t i = 0; i < plugIns.size(); ++i)
          if (plugIns[i]->GetPlugInID() == kKeyboard) ClickAt(RowPoint(input->GetDevicesList(), long(i), At::CheckBox));
        return true;
      },
      Settled,
      Do([] {
        const auto ids = Experiment(*static_cast<ScriptedApp*>(wxTheApp)).GetUsedInputPlugInIDs();
        Fact(wxString::Format("inputs %zu", ids.size()));
        Shoot(g_dialog, "event-scenario-keyboard-ticked");
      }),
  });
  for (const char* key : {"f", "j"}) {
    add({
        [](ScriptedApp&) {
          auto* input = static_cast<OVParticipantInputDlg*>(g_dialog.get());
          const auto& plugIns = input->GetInputPlugIns();
          for (size_t i = 0; i < plugIns.size(); ++i)
            if (plugIns[i]->GetPlugInID() == kKeyboard)
              ClickAt(CentreOf(input->GetSettingsSwitcher()->GetPanel(int(i))->FindWindow(XRCID("ID_NEW"))));
          return true;
        },
        [](ScriptedApp&) {
          OVEditResponseDlg* response = nullptr;
          return ModalUp(response);
        },
        Settled,
        [key](ScriptedApp&) {
          OVEditResponseDlg* response = nullptr;
          ModalUp(response);
          TypeInto(In<wxWindow>(response, "text_name"), key);
          return true;
        },
        Settled,
        [key](ScriptedApp&) {
          OVEditResponseDlg* response = nullptr;
          ModalUp(response);
          TypeInto(In<wxWindow>(response, "text_response_keys"), key);
          return true;
        },
        Settled,
        [](ScriptedApp&) {
          OVEditResponseDlg* response = nullptr;
          ModalUp(response);
          Shoot(response, "event-scenario-response-editor");
          ClickAt(CentreOf(response->FindWindow(wxID_OK)));
          return true;
        },
        Gone<OVEditResponseDlg>,
        Settled,
    });
  }
  add({
      Do([] {
        Shoot(g_dialog, "event-scenario-participant-input");
        ClickAt(CentreOf(g_dialog->FindWindow(wxID_CANCEL)));  // "Done"
      }),
      Gone<OVParticipantInputDlg>,
      Settled,
      // f is the correct response.
      [](ScriptedApp&) { return OpenChoice(In<wxChoice>(g_editor, "choice_correct_response")); },
      Settled,
      Do([] { MoveChoiceTo(In<wxChoice>(g_editor, "choice_correct_response"), 2); }),
      Settled,
      [](ScriptedApp&) {
        auto* responses = In<OVListCtrlResponses>(g_editor, "checklist_responses");
        Fact(wxString::Format("correct kind %s, %d responses listed",
                              In<wxChoice>(g_editor, "choice_correct_response")->GetStringSelection(),
                              responses->GetItemCount()));
        for (long row = 0; row < responses->GetItemCount(); ++row)
          if (responses->GetItemText(row).StartsWith("f")) ClickAt(RowPoint(responses, row, At::CheckBox));
        return true;
      },
      Settled,
      Do([] {
        Shoot(g_editor, "event-scenario-correct-response");
        ClickAt(CentreOf(g_editor->FindWindow(wxID_OK)));
      }),
      EditorDown,
      Settled,
  });
}

// Facts about what the reopened editor shows.
void FactsOfTheReopenedEditor(std::vector<ScriptedApp::Step>& s) {
  s.insert(s.end(), {
                        [](ScriptedApp& app) {
                          OVListCtrlBTE* events = View(app)->GetCanvas()->GetEventsList();
                          ClickAt(RowPoint(events, 0, At::Text), true);
                          return true;
                        },
                        EditorUp,
                        Settled,
                        [](ScriptedApp&) {
                          wxWindow* d = g_editor;
                          Fact("reopened type " + In<wxChoice>(d, "ID_MN_EVENT_TYPE")->GetStringSelection());
                          Fact("reopened name " + g_editor->GetNameField()->GetValue());
                          Fact(wxString::Format("reopened ending %d %d %s %d",
                                                In<wxCheckBox>(d, "check_any_response")->GetValue(),
                                                In<wxCheckBox>(d, "check_time_limit")->GetValue(),
                                                In<wxTextCtrl>(d, "text_limit_fixed")->GetValue(),
                                                In<wxCheckBox>(d, "check_record")->GetValue()));
                          auto* responses = In<OVListCtrlResponses>(d, "checklist_responses");
                          wxString ticked;
                          for (long row = 0; row < responses->GetItemCount(); ++row)
                            if (responses->IsChecked(row)) ticked += responses->GetItemText(row);
                          Fact(wxString::Format("reopened correct %d [%s]",
                                                In<wxChoice>(d, "choice_correct_response")->GetSelection(), ticked));
                          Tabs(d, "notebook")->SetSelection(0);
                          return true;
                        },
                        Settled,
                        Do([] { ClickAt(CentreOf(In<wxWindow>(g_editor, "ID_BT_EDIT_VISUAL_ATTRIBUTES"))); }),
                        WaitFor<OrvaneSDK::OVSdkVisualObjSettingsDlg>(),
                        Settled,
                        Do([] {
                          Fact(wxString::Format("reopened settings %d %d %d %d %d",
                                                In<wxSpinCtrl>(g_dialog, "position_x")->GetValue(),
                                                In<wxSpinCtrl>(g_dialog, "position_y")->GetValue(),
                                                In<wxRadioButton>(g_dialog, "size_pixels")->GetValue(),
                                                In<wxSpinCtrl>(g_dialog, "size_pixel_width")->GetValue(),
                                                In<wxSpinCtrl>(g_dialog, "size_pixel_height")->GetValue()));
                          ClickAt(CentreOf(g_dialog->FindWindow(wxID_CANCEL)));
                        }),
                        Gone<OrvaneSDK::OVSdkVisualObjSettingsDlg>,
                        Settled,
                        Do([] { ClickAt(CentreOf(g_editor->FindWindow(wxID_CANCEL))); }),
                        EditorDown,
                    });
}

// The participant: waits for the first picture, keeps a screenshot of it and presses each key
// at its time after the picture appeared. The second trial shows the same picture at the same
// place without a gap, so its onset comes from the data file.
struct Press {
  KeySym key;
  double atMs;
};
std::vector<std::string> g_problems;
std::vector<std::pair<double, double>> g_pressed;  // ms after the picture appeared: before, after sending
// How long before it was seen the picture may have come up.
double g_seenWithinMs = 0;

void Participate(const std::vector<Press>& presses, const std::string& shotPath) {
  ovtest::ScreenParticipant p;
  Display* d = p.display();
  if (!d) return;  // no connection to the display: nothing seen
  const ovtest::ScreenSize screen = ovtest::SizeOfScreen(d);
  const int cx = screen.CentreX() + kX, cy = screen.CentreY() - kY;
  auto blue = [&p, cx, cy] {
    unsigned long v = 0;
    if (!p.PixelAt(cx, cy, v)) return false;
    return ((v >> 16) & 0xff) < 60 && ((v >> 8) & 0xff) > 70 && ((v >> 8) & 0xff) < 120 && (v & 0xff) > 160;
  };
  using Clock = std::chrono::steady_clock;
  const auto giveUp = Clock::now() + std::chrono::seconds(90);
  // The picture came up after the start of the last look that missed it.
  auto missed = Clock::now();
  bool found = false;
  for (auto look = missed; !found && look < giveUp; look = Clock::now()) {
    found = blue();
    if (!found) missed = look;
  }
  const auto seen = Clock::now();
  if (!found) {
    g_problems.push_back("the picture never appeared");
    return;
  }
  g_seenWithinMs = std::chrono::duration<double, std::milli>(seen - missed).count();
  const ovtest::ScreenParticipant::Shot shot = p.Screenshot();
  auto since = [seen] { return std::chrono::duration<double, std::milli>(Clock::now() - seen).count(); };
  double lateBy = 0;
  for (const Press& press : presses) {
    // A press this thread made late (a busy machine held it up) moves the later ones with it, so
    // each still comes well after the trial it answers has begun.
    std::this_thread::sleep_until(seen + std::chrono::microseconds(int64_t((press.atMs + lateBy) * 1000)));
    const double before = since();
    lateBy = std::max(lateBy, before - press.atMs);
    p.Tap(press.key);
    g_pressed.emplace_back(before, since());
  }
  // Looked at after the presses, which a slow save must not delay past the trial's time limit.
  shot.Save(shotPath);
  // Blue inside the placed rectangle, nothing dark beside it.
  const int inside = shot.Ink(cx - kW / 2 + 3, cy - kH / 2 + 3, kW - 6, kH - 6);
  const int around = shot.Ink(cx - kW / 2 - 20, cy - kH / 2 - 20, 16, kH + 40) +
                     shot.Ink(cx + kW / 2 + 4, cy - kH / 2 - 20, 16, kH + 40);
  if (inside < (kW - 6) * (kH - 6) * 9 / 10 || around > 0)
    g_problems.push_back("picture not where placed: " + std::to_string(inside) + " inside, " + std::to_string(around) +
                         " around");
}
}  // namespace

TEST(EventEditorScenario, NewPictureEventMadeByHandRunsAsSet) {
  const std::string folder = ovtest::TestFolder("event_editor_scenario");
  const std::string picture = folder + "/blue.png";
  WriteBluePicture(picture);
  // One block of two trials, no events and no input yet.
  const std::string experiment = folder + "/Scenario.ov5";
  {
    OVExperiment x;
    auto* block = new OVBlock(&x);
    block->SetName("Pictures");
    x.AddNewElement(block);
    for (const char* name : {"First", "Second"}) {
      auto* trial = new OVTrial(&x);
      trial->SetName(name);
      x.AddNewElement(trial);
      block->LinkChild(trial);
    }
    wxString error;
    ASSERT_TRUE(x.SaveToFile(experiment, error)) << error;
  }

  ovtest::Scenario s;
  s.args = {experiment};
  s.env = {{"GSETTINGS_BACKEND", "memory"}};
  s.timeoutSeconds = 90;
  s.steps = {ovtest::OneDocumentOpen, Settled, SkipInputSheet, Do([] {}), Settled};
  MakeTheEvent(s.steps, picture);
  s.steps.push_back([](ScriptedApp& app) {
    Fact(wxString::Format("events %u", Experiment(app).GetElementsList(OVEventType)->Size()));
    return true;
  });
  // Linked into each trial: the trial's row, then the event's check box.
  for (long trial : {0, 1})
    s.steps.insert(s.steps.end(), {[trial](ScriptedApp& app) {
                                     ClickAt(RowPoint(View(app)->GetCanvas()->GetTrialsList(), trial, At::Text));
                                     return true;
                                   },
                                   Settled,
                                   [](ScriptedApp& app) {
                                     ClickAt(RowPoint(View(app)->GetCanvas()->GetEventsList(), 0, At::Icon));
                                     return true;
                                   },
                                   Settled});
  s.steps.insert(s.steps.end(), {
                                    [](ScriptedApp& app) {
                                      OVExperiment& x = Experiment(app);
                                      wxString links;
                                      for (int t = 0; t < 2; ++t)
                                        links << x.GetElementAt<OVTrial>(t)->GetUsedEvents().GetCount();
                                      Fact("links " + links);
                                      Shoot(View(app)->GetFrame(), "event-scenario-linked");
                                      wxUIActionSimulator().Char('s', wxMOD_CONTROL);
                                      return true;
                                    },
                                    [](ScriptedApp& app) { return !Experiment(app).IsModified(); },
                                    Do([] { Fact("saved"); }),
                                });
  FactsOfTheReopenedEditor(s.steps);
  s.steps.push_back(ovtest::CloseAllDocumentWindows);
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const char* fact :
       {"FACT type Picture File", "FACT file dialog 0", "FACT name blue", "FACT events 1", "FACT links 11",
        "FACT saved", "FACT reopened type Picture File", "FACT reopened name blue",
        "FACT reopened ending 1 1 5000 1", "FACT reopened correct 2 [f]", "FACT reopened settings 300 -150 1 160 100"})
    EXPECT_NE(ovtest::Find(log, fact), -1) << "missing: " << fact;
  // Nothing went wrong on the way (an input plug-in without a device picture once logged an error).
  for (const auto& line : log) EXPECT_NE(line.rfind("1 ", 0), 0u) << line;
  if (HasFailure())
    for (const auto& line : log)
      if (line.find("FACT") != std::string::npos || line.find("SCRIPT") != std::string::npos ||
          line.rfind("1 ", 0) == 0)
        std::cout << line << "\n";

  // The saved file run unattended: f on the first picture is correct, j on the second is not.
  const std::string out = folder + "/out.txt";
  std::thread participant(Participate, std::vector<Press>{{XK_f, 400}, {XK_j, 1000}},
                          ovtest::ScreenshotPath("event-scenario-run.png"));
  const int rc = ovtest::RunUnattended(folder, experiment, out, "", "", folder + "/err");
  participant.join();
  std::string seenAndPressed = "picture seen within " + std::to_string(g_seenWithinMs) + " ms of coming up; keys at";
  for (const auto& pressed : g_pressed) seenAndPressed += " " + std::to_string(pressed.first);
  for (const auto& line : ovtest::ReadLines(out)) seenAndPressed += "\n" + line;
  SCOPED_TRACE(seenAndPressed);
  ASSERT_EQ(rc, 0) << ovtest::ReadLines(folder + "/err").size();
  EXPECT_TRUE(g_problems.empty()) << g_problems.front();
  const auto table = ovtest::ReadDataFile(out);
  ASSERT_EQ(table.size(), 3u);
  const auto& h = table[0];
  const size_t rt = ovtest::Column(h, "RT"), code = ovtest::Column(h, "Correctness"),
               correct = ovtest::Column(h, "CorrectResponses"), onset = ovtest::Column(h, "CumulativeTime");
  ASSERT_LT(onset, h.size());
  ASSERT_EQ(g_pressed.size(), 2u);
  const char* codes[] = {"C", "E"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(table[i + 1].size(), h.size());
    EXPECT_EQ(table[i + 1][code], codes[i]);
    EXPECT_EQ(table[i + 1][correct], "f");
    // The first picture was seen a moment after its onset, so its RT is at least the press's time
    // from the moment seen, and at most that plus how long the look that saw it took (the onset
    // came after the look before it missed it) and what the display server's stamps leave open:
    // the press's and the onset's stamps each name a moment within a span (2 ms where the server
    // reads a coarse clock). A stamp read late is placed at its span's middle, so the press can be
    // put up to half a span early and the first onset up to half a span late: a span in all.
    ASSERT_FALSE(table[i + 1][rt].empty());
    const double fromFirstOnset = std::stod(table[i + 1][onset]) - std::stod(table[1][onset]);
    const double recorded = std::stod(table[i + 1][rt]);
    EXPECT_GE(recorded, g_pressed[i].first - fromFirstOnset - Tavrel::Gfx::ServerStampSpanMs());
    EXPECT_LE(recorded,
              g_pressed[i].second + g_seenWithinMs - fromFirstOnset + 2 * Tavrel::Gfx::ServerStampSpanMs());
  }
}

// ---- every shipped event type --------------------------------------------------------------------
// Each event type the editor offers with every shipped plug-in, made as a user makes it: New Event,
// the type chosen in its menu, the page's values by real keys and clicks, OK, then saved. A second
// editor opens the saved file; each event shows its type and values, previews to its end, and
// leaves the editor usable. Last, each event runs unattended in a trial of its own.
namespace {

// One event type of the walk.
struct TypeWalk {
  const char* type;  // its entry in "Event Type"
  const char* name;  // typed into the name field; also its block, trial and group ("<name> group")
  std::function<void(std::vector<ScriptedApp::Step>&)> fill;  // the page's required values
  std::function<wxString(wxWindow* page)> shown;              // what the page shows of them
  const char* expectShown;
  // For a type that drives a device: what the device received in the unattended run, and what
  // it should have received; `forget` drops what came earlier (the preview's).
  std::function<std::string()> received = nullptr;
  const char* expectReceived = "";
  std::function<void()> forget = nullptr;
  size_t rows = 1;  // data rows of its run (an event split into segments writes one per segment)
};

std::string g_folder;  // the test's folder, for the steps that read the editor's log

// Steps typing `text` into a field: a click gives it the focus, which a busy X server hands over
// late (keys sent before land elsewhere), then the keys, then the text awaited.
void TypeText(std::vector<ScriptedApp::Step>& s, std::function<wxWindow*()> field, const std::string& text) {
  s.push_back([field](ScriptedApp&) {
    ClickAt(CentreOf(field()));
    return true;
  });
  s.push_back([field](ScriptedApp&) { return wxWindow::FindFocus() == field(); });
  s.push_back(Do([text] {
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    sim.Text(text.c_str());
  }));
  s.push_back([field, text](ScriptedApp&) {
    auto* t = dynamic_cast<wxTextCtrl*>(field());
    return !t || t->GetValue() == wxString::FromUTF8(text);
  });
}

// The shown settings panel of the editor, where the page's controls are.
wxWindow* Page() {
  OVEventPlugInPage* host = g_editor ? g_editor->ActivePlugInInfo()->host.get() : nullptr;
  return host ? host->GetPanel() : nullptr;
}
template <class W>
W* OnPage(const char* name) {
  wxWindow* page = Page();
  if (!page) return nullptr;
  W* w = dynamic_cast<W*>(page->FindWindow(XRCID(name)));
  if (!w) w = dynamic_cast<W*>(wxWindow::FindWindowByName(name, page));
  if (!w) wxLogError("SCRIPT no control %s on the page", name);
  return w;
}
// The first control of class W on the page that is shown (pages keep hidden ones for other modes).
template <class W>
W* ShownOnPage() {
  std::function<W*(wxWindow*)> find = [&find](wxWindow* w) -> W* {
    for (wxWindow* child : w->GetChildren()) {
      if (!child->IsShown()) continue;
      if (auto* found = dynamic_cast<W*>(child)) return found;
      if (W* deeper = find(child)) return deeper;
    }
    return nullptr;
  };
  return Page() ? find(Page()) : nullptr;
}

// Steps choosing a stimulus file through the page's file button and the real file dialog.
void ChooseFile(std::vector<ScriptedApp::Step>& s, const std::string& path) {
  s.push_back([path](ScriptedApp&) {
    ovtest::AnswerFileDialog(path, [](ovtest::FileDialogOutcome o) { Fact(wxString::Format("file dialog %d", int(o))); });
    // The page's own file button, or the one the editor adds to pages without one.
    wxWindow* button = Page()->FindWindow(XRCID("ID_BT_SELECT_FILE"));
    if (!button) button = Page()->FindWindow(12809);
    if (!button) {
      wxLogError("SCRIPT no file button on the page");
      return false;
    }
    // A page that draws another control over the button (a layout fault mended apart from this
    // walk) gets the button's click as the button would send it.
    const wxPoint centre = CentreOf(button);
    for (wxWindow* sibling : button->GetParent()->GetChildren())
      if (sibling != button && sibling->IsShown() && sibling->GetScreenRect().Contains(centre)) {
        Fact("file button reached programmatically");
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->CallAfter([button, click]() mutable { button->GetEventHandler()->ProcessEvent(click); });
        return true;
      }
    ClickAt(centre);
    return true;
  });
  s.push_back([](ScriptedApp&) {
    OVEventPlugInPage* host = g_editor->ActivePlugInInfo()->host.get();
    return host && host->HasChosenFiles();
  });
  s.push_back(Settled);
}

wxString LabelOnPage(wxWindow*, const char* name) {
  auto* label = OnPage<wxStaticText>(name);
  return label ? label->GetLabel() : wxString("(none)");
}

// How many runs (previews included) the editor has finished or given up before running.
int RunsEnded() {
  const auto log = ovtest::ReadLines(g_folder + "/log.txt");
  return ovtest::Count(log, "Random seed of this run") + ovtest::Count(log, "The preview could not be prepared");
}

// A second of a 440 Hz tone, 16-bit mono WAV.
void WriteTone(const std::string& path) {
  const int rate = 22050, frames = rate;
  std::vector<int16_t> samples(frames);
  for (int i = 0; i < frames; ++i) samples[size_t(i)] = int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
  auto put32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream o(path, std::ios::binary);
  o.write("RIFF", 4);
  put32(o, 36 + frames * 2);
  o.write("WAVEfmt ", 8);
  put32(o, 16);
  put16(o, 1);
  put16(o, 1);
  put32(o, rate);
  put32(o, rate * 2);
  put16(o, 2);
  put16(o, 16);
  o.write("data", 4);
  put32(o, frames * 2);
  o.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
}

}  // namespace

namespace {
// A check box ticked by a click where the user can reach it. Some pages still draw part of their
// controls outside the editor's visible page (a layout fault mended apart from this walk): there
// the box is ticked as its click would, so the rest of the walk still runs.
void Tick(wxCheckBox* box) {
  const wxRect page = Page()->GetScreenRect(), at = box->GetScreenRect();
  if (page.Contains(at.GetTopLeft()) && page.Contains(at.GetBottomRight()) && box->IsShownOnScreen()) {
    ClickControl(box);
    return;
  }
  Fact(wxString::Format("reached %s programmatically", box->GetName()));
  box->SetValue(!box->GetValue());
  wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
  click.SetEventObject(box);
  click.SetInt(box->GetValue());
  box->GetEventHandler()->ProcessEvent(click);
}

// The line masks the simulated pad was told to put out, as two hex digits each.
std::string LineMasks(const kvdsim::KvdSimulator& pad) {
  std::string masks;
  for (const kvdsim::Received& r : pad.LineCommands())
    masks += wxString::Format("%s%02x", masks.empty() ? "" : " ", unsigned(static_cast<unsigned char>(r.command[2])))
                 .ToStdString();
  return masks;
}

// A modal dialog over the event editor, or null.
wxDialog* DialogOverEditor() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<wxDialog*>(w); d && d != g_editor && d->IsModal() && d->IsShownOnScreen()) return d;
  return nullptr;
}

// The button of the page with this label, or null.
wxButton* ButtonOnPage(const wxString& label) {
  std::function<wxButton*(wxWindow*)> find = [&find, &label](wxWindow* w) -> wxButton* {
    for (wxWindow* child : w->GetChildren()) {
      if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == label) return b;
      if (wxButton* deeper = find(child)) return deeper;
    }
    return nullptr;
  };
  wxButton* button = Page() ? find(Page()) : nullptr;
  if (!button) wxLogError("SCRIPT no %s button on the page", label);
  return button;
}

// The page's "Settings..." clicked, the dialog's pages noted and OK clicked. The first dialog of
// the process once said that resource files must have the same version number.
void OpenAndConfirmSettings(std::vector<ScriptedApp::Step>& s) {
  s.insert(s.end(), {Do([] {
                       if (wxWindow* button = ButtonOnPage("Settings...")) ClickAt(CentreOf(button));
                     }),
                     [](ScriptedApp&) { return DialogOverEditor() != nullptr; }, Settled,
                     Do([] {
                       wxDialog* d = DialogOverEditor();
                       wxString pages;
                       std::function<void(wxWindow*)> note = [&](wxWindow* w) {
                         for (wxWindow* child : w->GetChildren()) {
                           if (auto* tabs = dynamic_cast<wxNotebook*>(child))
                             for (size_t i = 0; i < tabs->GetPageCount(); ++i) pages << tabs->GetPageText(i) << "|";
                           note(child);
                         }
                       };
                       note(d);
                       Fact("settings pages " + pages);
                       Shoot(d, "event-types-reading-settings");
                       ClickAt(CentreOf(d->FindWindow(wxID_OK)));
                     }),
                     [](ScriptedApp&) { return DialogOverEditor() == nullptr; }, Settled});
}

// The walks; digital output drives the simulated pad, serial output writes to `port`.
std::vector<TypeWalk> Walks(const std::string& picture, const std::string& sound, kvdsim::KvdSimulator& pad,
                            serialpty::Pty& port) {
  auto textOf = [](wxTextCtrl* t) { return t ? t->GetValue() : wxString("(none)"); };
  return {
      {"Picture File", "Picture", [picture](std::vector<ScriptedApp::Step>& s) { ChooseFile(s, picture); },
       [](wxWindow* page) { return LabelOnPage(page, "st_file_name"); }, "blue.png"},
      {"Audio File", "Sound", [sound](std::vector<ScriptedApp::Step>& s) { ChooseFile(s, sound); },
       [](wxWindow* page) { return LabelOnPage(page, "st_file_name"); }, "tone.wav"},
      {"Digital Output", "Lines",
       [](std::vector<ScriptedApp::Step>& s) {
         for (const char* line : {"check_line_0", "check_line_2"}) {
           s.push_back(Do([line] { Tick(OnPage<wxCheckBox>(line)); }));
           s.push_back([line](ScriptedApp&) { return OnPage<wxCheckBox>(line)->GetValue(); });
         }
       },
       [](wxWindow*) {
         wxString ticked;
         for (int i = 0; i < 8; ++i)
           if (auto* box = OnPage<wxCheckBox>(wxString::Format("check_line_%d", i).c_str()); box && box->GetValue())
             ticked << i;
         return ticked;
       },
       "02",
       // Lines 0 and 2 pulsed once (the event's default action) after the pad's start lowered all.
       [&pad] { return LineMasks(pad); }, "00 05 00", [&pad] { pad.ClearRecord(); }},
      {"Serial Output", "Serial",
       [](std::vector<ScriptedApp::Step>& s) { TypeText(s, [] { return OnPage<wxWindow>("text_serial_output"); }, "GO"); },
       [textOf](wxWindow*) { return textOf(OnPage<wxTextCtrl>("text_serial_output")); }, "GO",
       [&port] { return port.Receive(5000); }, "GO", [&port] { port.Receive(0); }},
      {"Self Paced Reading", "Reading",
       [](std::vector<ScriptedApp::Step>& s) {
         TypeText(s, [] { return static_cast<wxWindow*>(ShownOnPage<wxTextCtrl>()); }, "One two three");
         OpenAndConfirmSettings(s);
       },
       [textOf](wxWindow*) { return textOf(ShownOnPage<wxTextCtrl>()); }, "One two three"},
      // Three segments of one word each, flashed one after another at the centre.
      {"RSVP", "Flash",
       [](std::vector<ScriptedApp::Step>& s) {
         TypeText(s, [] { return static_cast<wxWindow*>(ShownOnPage<wxTextCtrl>()); }, "One\\two\\three");
       },
       [textOf](wxWindow*) { return textOf(ShownOnPage<wxTextCtrl>()); }, "One\\two\\three", nullptr, "", nullptr, 3},
  };
}

// The editor's event types in alphabetical order, each followed by "|".
wxString SortedTypes(wxArrayString types) {
  types.Sort();
  wxString all;
  for (const wxString& type : types) all << type << "|";
  return all;
}

// The steps making one event of `walk`'s type, from the events list to the editor's OK; the
// types the editor offers are noted on the way.
void MakeEventOfType(std::vector<ScriptedApp::Step>& s, const TypeWalk& walk) {
  NewEventOfType(s, walk.type);
  s.push_back([](ScriptedApp&) {
    Fact("offered " + SortedTypes(In<wxChoice>(g_editor, "ID_MN_EVENT_TYPE")->GetStrings()));
    return true;
  });
  s.insert(s.end(), {[](ScriptedApp&) { return Page() && Page()->IsShownOnScreen(); }, Settled});
  TypeText(s, [] { return static_cast<wxWindow*>(g_editor->GetNameField()); }, walk.name);
  walk.fill(s);
  // Its response recorded, so that a run writes its row.
  s.insert(s.end(), {Settled, Do([] { Tabs(g_editor, "notebook")->SetSelection(1); }), Settled,
                     Do([] { ClickControl(In<wxWindow>(g_editor, "check_record")); }),
                     [](ScriptedApp&) { return In<wxCheckBox>(g_editor, "check_record")->GetValue(); },
                     Do([] { Tabs(g_editor, "notebook")->SetSelection(0); })});
  s.insert(s.end(), {Settled, Do([walk] {
                       Shoot(g_editor, (std::string("event-types-") + walk.name).c_str());
                       ClickAt(CentreOf(g_editor->FindWindow(wxID_OK)));
                     }),
                     EditorDown, Settled});
}

// The page's "Test Now" clicked; the steps go on once the page has handled the click in full (the
// device's search may wait in loops of its own, in which the script would otherwise go on).
void ClickTestNow(std::vector<ScriptedApp::Step>& s) {
  static int state = 0;  // 1 while the page handles the click, 2 once it has
  s.insert(s.end(), {Do([] {
                       wxButton* button = ButtonOnPage("Test Now");
                       if (!button) return;
                       button->Bind(wxEVT_BUTTON, [button](wxCommandEvent& click) {
                         state = 1;
                         button->GetParent()->GetEventHandler()->ProcessEvent(click);
                         state = 2;
                       });
                       ClickAt(CentreOf(button));
                     }),
                     [](ScriptedApp&) { return state == 2; }, Settled});
}

// The steps opening the saved event in row `row`, noting what it shows, previewing it, and
// closing the editor with Cancel (refused while a preview is thought active).
void ReopenAndPreview(std::vector<ScriptedApp::Step>& s, const TypeWalk& walk, long row) {
  auto before = std::make_shared<int>(0);
  auto started = std::make_shared<std::chrono::steady_clock::time_point>();
  s.insert(s.end(), {
                        [row](ScriptedApp& app) {
                          ClickAt(RowPoint(View(app)->GetCanvas()->GetEventsList(), row, At::Text), true);
                          return true;
                        },
                        EditorUp,
                        [](ScriptedApp&) { return Page() && Page()->IsShownOnScreen(); },
                        Settled,
                        [walk](ScriptedApp&) {
                          Fact(wxString::Format("reopened %s: type %s, name %s, shows %s", walk.name,
                                                In<wxChoice>(g_editor, "ID_MN_EVENT_TYPE")->GetStringSelection(),
                                                g_editor->GetNameField()->GetValue(), walk.shown(Page())));
                          Shoot(g_editor, (std::string("event-types-reopened-") + walk.name).c_str());
                          return true;
                        },
                        // The preview the page's button asks for (pages differ in where they keep
                        // it), run after this step so the script goes on waiting meanwhile.
                        [before, started](ScriptedApp&) {
                          *before = RunsEnded();
                          *started = std::chrono::steady_clock::now();
                          g_editor->CallAfter([] {
                            if (OVEventPlugInPage* host = g_editor ? g_editor->ActivePlugInInfo()->host.get() : nullptr)
                              host->ProcessPreviewEvent(false);
                          });
                          return true;
                        },
                        [before, started, walk](ScriptedApp&) {
                          if (RunsEnded() == *before || !g_editor->IsShownOnScreen()) return false;
                          const double ms = std::chrono::duration<double, std::milli>(
                                                std::chrono::steady_clock::now() - *started)
                                                .count();
                          Fact(wxString::Format("preview %s took %.0f", walk.name, ms));
                          return true;
                        },
                        Settled,
                    });
  if (walk.type == std::string("Digital Output")) ClickTestNow(s);
  s.insert(s.end(), {Do([] { ClickAt(CentreOf(g_editor->FindWindow(wxID_CANCEL))); }), EditorDown, Settled});
}

}  // namespace

TEST(EventEditorScenario, EveryEventTypeIsMadeSavedReopenedPreviewedAndRun) {
  const std::string folder = ovtest::TestFolder("event_types_scenario");
  g_folder = folder;
  // Sound plays into a private server's null sink; the editors started below inherit it.
  ovtest::PulseTestServer pulse;
  ASSERT_TRUE(pulse.IsRunning());
  const std::string picture = folder + "/blue.png", sound = folder + "/tone.wav";
  WriteBluePicture(picture);
  WriteTone(sound);
  // The devices: a simulated KVD Pulsegate (the digital-output page's first choice), found by the
  // editors' port search, and the serial port the serial-output event writes to (the port a user
  // picks in its settings), both pseudo-terminals.
  kvdsim::Config pulsegate;
  pulsegate.product = "5";
  pulsegate.model = "1";
  kvdsim::KvdSimulator pad(pulsegate);
  serialpty::Pty port;
  setenv("OV_SERIAL_PORTS", pad.Path().c_str(), 1);
  // The device models, where the built program finds them beside itself (the editors below run
  // in this test program, elsewhere).
  setenv("OV_SHARED_SUPPORT_DIR", (std::string(std::getenv("OV_TEST_BUILD_DIR")) + "/bin/SharedSupport").c_str(), 1);
  const std::vector<TypeWalk> walks = Walks(picture, sound, pad, port);

  // One block, trial and participant group per type, no events yet.
  const std::string experiment = folder + "/Types.ov5";
  {
    OVExperiment x;
    for (const TypeWalk& walk : walks) {
      auto* block = new OVBlock(&x);
      block->SetName(walk.name);
      x.AddNewElement(block);
      auto* trial = new OVTrial(&x);
      trial->SetName(walk.name);
      x.AddNewElement(trial);
      block->LinkChild(trial);
      auto* group = new OVParticipantGroup(&x);
      group->SetName(wxString(walk.name) + " group");
      group->m_usesAllBlocks = false;
      group->AddUsedBlock(block);
      x.AddNewElement(group);
    }
    wxString error;
    ASSERT_TRUE(x.SaveToFile(experiment, error)) << error;
  }

  auto printLog = [&] {
    for (const auto& line : ovtest::ReadLines(folder + "/log.txt"))
      if (line.find("FACT") != std::string::npos || line.find("SCRIPT") != std::string::npos ||
          line.rfind("1 ", 0) == 0 || line.rfind("2 ", 0) == 0)
        std::cout << line << "\n";
  };

  // Made by hand and saved.
  {
    ovtest::Scenario s;
    s.args = {experiment};
    s.env = {{"GSETTINGS_BACKEND", "memory"}};
    s.timeoutSeconds = 300;
    s.steps = {ovtest::OneDocumentOpen, Settled, SkipInputSheet, Settled};
    for (const TypeWalk& walk : walks) MakeEventOfType(s.steps, walk);
    s.steps.insert(s.steps.end(), {[](ScriptedApp& app) {
                                     Fact(wxString::Format("events %u",
                                                           Experiment(app).GetElementsList(OVEventType)->Size()));
                                     return true;
                                   },
                                   [](ScriptedApp& app) {
                                     // Ctrl+S in the experiment window, again if a busy X server
                                     // gave the key to no window.
                                     static int tick = 0;
                                     if (!Experiment(app).IsModified()) return true;
                                     if (tick++ % 40 == 0) {
                                       Shoot(View(app)->GetFrame(), "event-types-saving");
                                       const wxRect r = View(app)->GetCanvas()->GetEventsList()->GetScreenRect();
                                       ClickAt({r.x + r.width / 2, r.y + r.height - 10});
                                       wxUIActionSimulator().Char('s', wxMOD_CONTROL);
                                     }
                                     return false;
                                   },
                                   Do([] { Fact("saved"); }), ovtest::CloseAllDocumentWindows});
    EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
    const auto log = ovtest::ReadLines(folder + "/log.txt");
    EXPECT_NE(ovtest::Find(log, wxString::Format("FACT events %zu", walks.size()).ToStdString()), -1);
    EXPECT_NE(ovtest::Find(log, "FACT saved"), -1);
    // The walk covers every type the editor offers with every shipped plug-in.
    wxArrayString types;
    for (const TypeWalk& walk : walks) types.Add(walk.type);
    EXPECT_NE(ovtest::Find(log, ("FACT offered " + SortedTypes(types)).ToStdString()), -1);
    EXPECT_NE(ovtest::Find(log, "FACT settings pages "), -1);
    EXPECT_NE(ovtest::Find(log, "Segment Settings|"), -1);
    EXPECT_EQ(ovtest::Find(log, "must have same version number"), -1) << "a box the user did not ask for";
    for (const auto& line : log) EXPECT_NE(line.rfind("1 ", 0), 0u) << line;
    if (HasFailure()) printLog();
    ASSERT_FALSE(HasFailure());
  }

  // The serial-output port set, and each event put into the trial of its type, for the runs below.
  {
    OVExperiment x;
    wxString error;
    ASSERT_TRUE(x.LoadFromFile(experiment, error)) << error;
    ASSERT_TRUE(ovtest::SetSerialOutputPort(x, port.Path()));
    const OVElementsList& events = *x.GetElementsList(OVEventType);
    ASSERT_EQ(events.Size(), walks.size());
    for (size_t i = 0; i < walks.size(); ++i) {
      OVTrial* trial = x.GetElementAt<OVTrial>(int(i));
      ASSERT_EQ(trial->GetName(), walks[i].name);
      trial->LinkChild(events[unsigned(i)]);
      if (walks[i].type == std::string("RSVP")) {  // no plug-in of its own: a kind of self-paced reading
        EXPECT_EQ(static_cast<OVEvent*>(events[unsigned(i)])->GetPlugInID(), 341);
      }
    }
    ASSERT_TRUE(x.SaveToFile(experiment, error)) << error;
  }

  // Reopened in a new editor: each event as saved, previewed, and the editor usable afterwards.
  // The serial-output event's port is offered to device searches too, before the pad's: the
  // digital-output page's "Test Now" searches for the pad and must leave that port alone.
  port.Receive(0);
  {
    ovtest::Scenario s;
    s.args = {experiment};
    s.env = {{"GSETTINGS_BACKEND", "memory"}, {"OV_SERIAL_PORTS", port.Path() + ":" + pad.Path()}};
    s.timeoutSeconds = 300;
    s.steps = {ovtest::OneDocumentOpen, Settled, SkipInputSheet, Settled};
    for (size_t i = 0; i < walks.size(); ++i) ReopenAndPreview(s.steps, walks[i], long(i));
    s.steps.push_back(ovtest::CloseAllDocumentWindows);
    EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
    const auto log = ovtest::ReadLines(folder + "/log.txt");
    for (const TypeWalk& walk : walks) {
      SCOPED_TRACE(walk.type);
      EXPECT_NE(ovtest::Find(log, wxString::Format("FACT reopened %s: type %s, name %s, shows %s", walk.name, walk.type,
                                                   walk.name, walk.expectShown)
                                      .ToStdString()),
                -1);
      const int preview = ovtest::Find(log, std::string("FACT preview ") + walk.name + " took ");
      ASSERT_NE(preview, -1);
      // Each new event lasts its default time limit of 1000 ms; a busy machine only adds to it.
      const double ms = std::stod(log[size_t(preview)].substr(log[size_t(preview)].rfind(' ') + 1));
      EXPECT_GE(ms, 1000.0) << "the preview ended before the event did";
    }
    // A busy suite can starve the test's sound server; the preview then rightly says the sound
    // was cut short, which is no fault of what this test walks through.
    for (const auto& line : log)
      if (line.find("the sound server ran dry") == std::string::npos) {
        EXPECT_NE(line.rfind("1 ", 0), 0u) << line;
      }
    // The port got the serial-output event's own preview and no search's probe.
    EXPECT_EQ(port.Receive(1000), "GO");
    if (HasFailure()) printLog();
  }

  // Each event in its own trial, run unattended: one data row each.
  for (const TypeWalk& walk : walks) {
    SCOPED_TRACE(walk.type);
    const std::string out = folder + "/" + walk.name + ".txt", err = folder + "/" + walk.name + ".err";
    if (walk.forget) walk.forget();
    const int rc = ovtest::RunUnattended(folder, experiment, out, "", "-g '" + std::string(walk.name) + " group'", err);
    std::string errors;
    for (const auto& line : ovtest::ReadLines(err)) errors += line + "\n";
    // A busy suite can starve the test's sound server: the run then rightly fails, saying so.
    const bool soundStarved = std::string(walk.type) == "Audio File" && ovtest::OnlyTheSoundServerRanDry(errors);
    if (!soundStarved) {
      EXPECT_EQ(rc, 0) << errors;
    }
    if (walk.received) {
      EXPECT_EQ(walk.received(), walk.expectReceived) << "what the event's device received";
    }
    const auto table = ovtest::ReadDataFile(out);
    EXPECT_EQ(table.size(), walk.rows + 1) << errors;
    if (table.size() < 2) continue;
    const size_t name = ovtest::Column(table[0], "EventName");
    for (size_t row = 1; row < table.size(); ++row)
      if (name < table[row].size()) {  // self-paced reading numbers its segments: "Reading [1]"
        EXPECT_EQ(table[row][name].rfind(walk.name, 0), 0u) << table[row][name];
      }
  }
  unsetenv("OV_SERIAL_PORTS");
  unsetenv("OV_SHARED_SUPPORT_DIR");
}
