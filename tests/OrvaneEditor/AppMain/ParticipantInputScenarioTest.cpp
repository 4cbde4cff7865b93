// Every shipped response input set up as a user sets it up: in the whole editor, Experiment >
// Participant Input (opened with the menu's keys), the input ticked, its page showing its
// settings and responses, one setting and one response's name changed there with real clicks and
// keys, Done, saved. A second editor shows the same values and leaves the experiment unmodified.
// Then the saved experiment, whose one event accepts the renamed response, runs unattended with
// the device simulated (keys through XTest, the serial boxes on pseudo-terminals, the pad on the
// simulated KVD device): the data file names the renamed response, and the setting took effect.
#include "AppScenario.h"
#include "ScenarioInput.h"
#include "ExperimentCanvas.h"
#include "OVEditResponseDlg.h"
#include "OVListCtrlCheckableSimple.h"
#include "OVExperimentView.h"
#include "OVParticipantInputDlg.h"
#include "DemoScenario.h"
#include "OVPlugIn.h"
#include "OVSimpleListView.h"
#include "PictureExperiment.h"
#include "KvdSimulator.h"
#include "SerialPty.h"
#include "WindowModalSheet.h"

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OrvaneSDK/OVPanelSwitcher.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// X11 last: its macros clash with names above.
#include "ScreenParticipant.h"
#include "ScreenSize.h"

#include <X11/keysym.h>

using ovtest::CentreOf;
using ovtest::ClickControl;
using ovtest::Fact;
using ovtest::ScriptedApp;
using ovtest::Settled;
using ovtest::Shoot;
using ovtest::Gone;
using ovtest::ModalOfType;
using namespace Orvane;

namespace {
using Steps = std::vector<ScriptedApp::Step>;

wxWeakRef<OVParticipantInputDlg> g_input;
int g_plugInId = 0;  // the input of the case the steps work on

void ClickAt(const wxPoint& at) {
  wxUIActionSimulator sim;
  sim.MouseMove(at);
  sim.MouseClick();
}

ScriptedApp::Step Do(std::function<void()> act) {
  return [act](ScriptedApp&) {
    act();
    return true;
  };
}


OVExperimentView* View(ScriptedApp& app) {
  return dynamic_cast<OVExperimentView*>(app.GetDocManager()->GetDocumentsVector().front()->GetFirstView());
}
OVExperiment& Experiment(ScriptedApp& app) {
  return *dynamic_cast<OVExperiment*>(app.GetDocManager()->GetDocumentsVector().front());
}

// The window asks for an input first: the user answers it later in Participant Input.
bool SkipInputSheet(ScriptedApp& app) { return ovtest::InputSheetSkipped(View(app)->GetFrame()); }

bool OpenParticipantInput(ScriptedApp& app) {
  if (!ovtest::ParticipantInputOpenedByKeys(app)) return false;
  g_input = ModalOfType<OVParticipantInputDlg>();
  return true;
}

int RowOf(int plugInId) {
  const auto& plugIns = g_input->GetInputPlugIns();
  for (size_t i = 0; i < plugIns.size(); ++i)
    if (plugIns[i]->GetPlugInID() == plugInId) return int(i);
  return -1;
}
wxWindow* Page() { return g_input ? g_input->GetSettingsSwitcher()->GetPanel(RowOf(g_plugInId)) : nullptr; }
template <class W>
W* OnPage(const char* name) {
  W* w = Page() ? dynamic_cast<W*>(Page()->FindWindow(XRCID(name))) : nullptr;
  if (!w) wxLogError("SCRIPT no control %s on the page", name);
  return w;
}

// A list row's text, where a click selects it; a row's check box at its start.
wxPoint RowPoint(wxListCtrl* list, long row, bool checkBox) {
  wxRect r;
  list->GetItemRect(row, r, wxLIST_RECT_BOUNDS);
  return list->ClientToScreen(wxPoint(checkBox ? r.x + 9 : r.x + 40, r.y + r.height / 2));
}

// Steps typing `text` into a field: a click gives it the focus (awaited: a busy X server hands
// it over late and keys sent before land elsewhere), the whole text replaced, the text awaited.
void TypeText(Steps& s, std::function<wxWindow*()> field, const std::string& text) {
  s.push_back([field](ScriptedApp&) {
    const wxRect r = field()->GetScreenRect();
    ClickAt({r.x + 12, r.y + r.height / 2});  // spin buttons keep their arrows at the right
    return true;
  });
  s.push_back([field](ScriptedApp&) {
    for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
      if (f == field()) return true;
    return false;
  });
  s.push_back(Do([text] {
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    sim.Text(text.c_str());
  }));
  s.push_back([field, text](ScriptedApp&) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(field())) return t->GetValue() == wxString::FromUTF8(text);
    wxUIActionSimulator().Char(WXK_TAB);  // a spin takes its text on leaving
    return true;
  });
  s.push_back(Settled);
}

// A check box or radio button clicked until it is on.
void TurnOn(Steps& s, const char* name) {
  s.push_back([name](ScriptedApp&) {
    static int tick = 0;
    wxWindow* w = OnPage<wxWindow>(name);
    if (!w) return false;
    const bool on = dynamic_cast<wxCheckBox*>(w) ? static_cast<wxCheckBox*>(w)->GetValue()
                                                 : static_cast<wxRadioButton*>(w)->GetValue();
    if (on) {
      tick = 0;
      return true;
    }
    if (tick++ % 20 == 0) ClickControl(w);
    return false;
  });
}

// A choice's row whose text contains `text`, chosen by a click that opens its menu, the arrow
// keys and Return; tried again from what the choice shows until it shows the row.
void Choose(Steps& s, const char* name, std::function<wxString()> text) {
  s.push_back([name, text](ScriptedApp&) {
    static int tick = 0;
    auto* choice = OnPage<wxChoice>(name);
    if (!choice) return false;
    int row = -1;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
      if (choice->GetString(i).Contains(text())) row = int(i);
    if (row < 0) {
      wxLogError("SCRIPT no row '%s' in %s", text(), name);
      return false;
    }
    if (choice->GetSelection() == row) {
      tick = 0;
      return true;
    }
    wxUIActionSimulator sim;
    const int phase = tick++ % 30;
    if (phase == 0) {
      ClickAt(CentreOf(choice));
    } else if (phase == 10) {
      int at = choice->GetSelection();
      if (at < 0) {
        sim.Char(WXK_DOWN);
        at = 0;
      }
      for (; at < row; ++at) sim.Char(WXK_DOWN);
      for (; at > row; --at) sim.Char(WXK_UP);
      sim.Char(WXK_RETURN);
    }
    return false;
  });
}

// The page's response editor opened by a button (for `row` selected first, -1: none), its name
// field (and `field`, when given) typed, OK.
void EditResponse(Steps& s, long row, const char* button, const std::string& name, const char* field = nullptr,
                  const std::string& value = "") {
  if (row >= 0) {
    s.push_back([row](ScriptedApp&) {
      ClickAt(RowPoint(OnPage<wxListCtrl>("list"), row, false));
      return true;
    });
    s.push_back([row](ScriptedApp&) { return OnPage<wxListCtrl>("list")->GetItemState(row, wxLIST_STATE_SELECTED); });
  }
  s.push_back([button](ScriptedApp&) {
    ClickAt(CentreOf(OnPage<wxWindow>(button)));
    return true;
  });
  s.push_back([](ScriptedApp&) { return ModalOfType<OVEditResponseDlg>() != nullptr; });
  s.push_back(Settled);
  auto in = [](const char* control) {
    return [control]() -> wxWindow* {
      OVEditResponseDlg* d = ModalOfType<OVEditResponseDlg>();
      return d ? d->FindWindow(XRCID(control)) : nullptr;
    };
  };
  TypeText(s, in("text_name"), name);
  if (field) TypeText(s, in(field), value);
  s.push_back([](ScriptedApp&) {
    OVEditResponseDlg* d = ModalOfType<OVEditResponseDlg>();
    Shoot(d, (std::string("input-scenario-response-") + std::to_string(g_plugInId)).c_str());
    ClickAt(CentreOf(d->FindWindow(wxID_OK)));
    return true;
  });
  s.push_back(Gone<OVEditResponseDlg>);
  s.push_back(Settled);
}

// What the page shows: each named check box or radio button as 0 or 1, each named choice's text,
// each named spin's value, then the responses listed.
wxString Shown(const std::vector<const char*>& controls) {
  wxString shown;
  for (const char* name : controls) {
    wxWindow* w = OnPage<wxWindow>(name);
    if (auto* c = dynamic_cast<wxCheckBox*>(w)) shown << name << "=" << int(c->GetValue()) << " ";
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) shown << name << "=" << int(r->GetValue()) << " ";
    if (auto* c = dynamic_cast<wxChoice*>(w)) shown << name << "=" << c->GetStringSelection() << " ";
    if (auto* n = dynamic_cast<wxSpinCtrl*>(w)) shown << name << "=" << n->GetValue() << " ";
  }
  shown << "responses";
  if (auto* list = OnPage<wxListCtrl>("list"))
    for (long i = 0; i < list->GetItemCount(); ++i) shown << (i ? ", " : " ") << list->GetItemText(i);
  return shown;
}

// The participant's side of a run: what it does once the picture shows.
struct Devices {
  serialpty::Pty* box = nullptr;
  std::unique_ptr<kvdsim::KvdSimulator> pad;
};

// One input as the user sets it up and the participant answers with it.
struct InputCase {
  int id;
  const char* listed;  // its name in Participant Input's list
  std::function<void(Steps&)> setUp;  // the setting and the renamed response, by real input
  std::vector<const char*> shownControls;
  std::string expectShown;     // Shown() after the set-up and after reopening
  const char* renamed;         // the response's new name, accepted by the run's event
  std::function<void(ovtest::ScreenParticipant&, Devices&)> respond;
  bool serialBox = false;  // a PST box or mouse on a pseudo-terminal, chosen in the page's port menu
};

std::string g_boxPort;  // the pseudo-terminal the serial boxes' port menus offer

std::vector<InputCase> Cases() {
  auto serialBytes = [](std::initializer_list<int> bytes) {
    return [bytes = std::vector<int>(bytes)](ovtest::ScreenParticipant&, Devices& d) {
      for (int b : bytes) {
        d.box->Send(std::string(1, char(b)));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
      }
    };
  };
  return {
      {2001, "Keyboard-Single Keys",
       [](Steps& s) {
         TurnOn(s, "check_defined_responses_only");
         EditResponse(s, -1, "ID_NEW", "Left", "text_response_keys", "f");
         EditResponse(s, 0, "ID_EDIT", "Go");
       },
       {"check_defined_responses_only", "check_wait_for_release"},
       "check_defined_responses_only=1 check_wait_for_release=0 responses Go",
       "Go",
       // j is no response of the event and must not count; f is.
       [](ovtest::ScreenParticipant& me, Devices&) {
         me.Tap(XK_j);
         std::this_thread::sleep_for(std::chrono::milliseconds(200));
         me.Tap(XK_f);
       }},
      {2270, "Keyboard-String Input",
       [](Steps& s) {
         TurnOn(s, "check_limit_charcount");
         TypeText(s, [] { return OnPage<wxWindow>("spin_max_chars"); }, "3");
         TurnOn(s, "check_done_ifmaxchar");
         EditResponse(s, -1, "ID_NEW", "Word", "response_text", "cat");
         EditResponse(s, 0, "ID_EDIT", "Animal");
       },
       {"spinWidth", "spinHeight", "check_limit_charcount", "spin_max_chars", "check_done_ifmaxchar"},
       "spinWidth=200 spinHeight=50 check_limit_charcount=1 spin_max_chars=3 check_done_ifmaxchar=1 responses Animal",
       "Animal",
       // Typing ends at the third character: the answer is "cat", not "catfish".
       [](ovtest::ScreenParticipant& me, Devices&) {
         for (KeySym k : {XK_c, XK_a, XK_t, XK_f, XK_i, XK_s, XK_h}) me.Tap(k);
       }},
      {2011, "QP-x60 Series Response Pad",
       [](Steps& s) {
         Choose(s, "choice_model", [] { return wxString("4-Button"); });
         s.push_back([](ScriptedApp&) { return OnPage<wxListCtrl>("list")->GetItemCount() > 1; });
         TurnOn(s, "check_defined_responses_only");
         EditResponse(s, 0, "ID_EDIT", "Left");
       },
       {"choice_model", "check_defined_responses_only"},
       "choice_model=QP-x60 Pad 4-Button check_defined_responses_only=1 responses Left, Button 2, Button 3, Button 4",
       "Left",
       // Button 2 is no response of the event and must not count; button 1 is.
       [](ovtest::ScreenParticipant&, Devices& d) {
         for (int key : {2, 1}) {
           d.pad->Send(kvdsim::KvdSimulator::KeyPacket(0, key, true, 0));
           std::this_thread::sleep_for(std::chrono::milliseconds(100));
           d.pad->Send(kvdsim::KvdSimulator::KeyPacket(0, key, false, 0));
           std::this_thread::sleep_for(std::chrono::milliseconds(150));
         }
       }},
      {2230, "PST Serial Response Box",
       [](Steps& s) {
         Choose(s, "choice_port", [] { return wxString::FromUTF8(g_boxPort); });
         TurnOn(s, "check_defined_responses_only");
         EditResponse(s, 0, "ID_EDIT", "Left");
       },
       {"choice_port", "check_defined_responses_only"},
       "",  // filled in with the port
       "Left", serialBytes({0x02, 0x00, 0x01, 0x00}), true},
      {2240, "Microsoft Serial Mouse",
       [](Steps& s) {
         Choose(s, "choice_port", [] { return wxString::FromUTF8(g_boxPort); });
         TurnOn(s, "check_defined_responses_only");
         EditResponse(s, 0, "ID_EDIT", "Left");
       },
       {"choice_port", "check_defined_responses_only"},
       "",
       // The right button is no response of the event; the left is.
       "Left", serialBytes({0x50, 0x40, 0x60, 0x40}), true},
  };
}

// After Participant Input: one picture event, in the experiment's one trial, that ends on the
// renamed response (the only one it accepts) or after 8 s and records it.
void AddAnsweredPicture(OVExperiment& x, const wxString& picture, const wxString& renamed) {
  auto* image = dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(OVPlugIn::GetSdkBasePtr(300, OrvaneSDK::kPlugInKindEvent));
  if (!image) {
    wxLogError("SCRIPT no picture plug-in");
    return;
  }
  std::unique_ptr<OrvaneSDK::OVSdkEventInstance> object(image->CreateNewEventObject());
  auto* ev = ovdemo::AddElement<OVEvent>(x, "Answer");
  ev->SetPlugInID(300);
  ev->SetPlugInData(ovdemo::StoredForm([&](wxDataOutputStream& o) { object->OnSaveToFile(nullptr, o); }));
  image->DeleteEventObject(object.release());
  wxFileName file(picture);
  auto* stim = ovdemo::AddElement<OVStimFile>(x, file.GetFullName());
  stim->Set(file.GetPath(), file.GetFullName(), 300);
  ev->GetUsedStimFiles().AddChildElement(stim, 0);
  ev->m_endOnAnyResponse = ev->m_endOnTimeLimit = ev->m_recordResponse = true;
  ev->m_timeLimitMs = 8000;
  auto* response = static_cast<OVResponse*>(x.GetElementsList(OVResponseType)->FindElement(renamed, nullptr));
  if (!response) {
    wxLogError("SCRIPT no response %s", renamed);
    return;
  }
  ev->GetAcceptedResponses().AddChildElement(response, 0);
  x.GetElementAt<OVTrial>(0)->LinkChild(ev);
}

// Saved with Ctrl+S in the experiment window, again if a busy X server gave the key to no window.
bool Save(ScriptedApp& app) {
  static int tick = 0;
  if (!Experiment(app).IsModified()) {
    tick = 0;
    return true;
  }
  if (tick++ % 40 == 0) {
    wxUIActionSimulator sim;
    sim.MouseMove(CentreOf(View(app)->GetCanvas()));
    sim.Char('s', wxMOD_CONTROL);
  }
  return false;
}

void ClickDone(Steps& s) {
  s.push_back(Do([] { ClickAt(CentreOf(g_input->FindWindow(wxID_CANCEL))); }));
  s.push_back(Gone<OVParticipantInputDlg>);
  s.push_back(Settled);
}

// The editor's first session: the input ticked, its page set up, Done, the event, saved.
Steps MakeSteps(const InputCase& c, const std::string& picture) {
  Steps s = {ovtest::OneDocumentOpen, Settled, SkipInputSheet, Settled, OpenParticipantInput, Settled};
  s.push_back([](ScriptedApp&) {
    wxString listed;
    for (long i = 0; i < g_input->GetDevicesList()->GetItemCount(); ++i)
      listed << (i ? "|" : "") << g_input->GetDevicesList()->GetItemText(i);
    Fact("listed " + listed);
    ClickAt(RowPoint(g_input->GetDevicesList(), RowOf(g_plugInId), true));
    return true;
  });
  s.push_back([](ScriptedApp& app) {
    const auto ids = Experiment(app).GetUsedInputPlugInIDs();
    return ids.size() == 1 && ids[0] == g_plugInId && Page() && Page()->IsShownOnScreen();
  });
  s.push_back(Settled);
  s.push_back(Do([] {
    Fact("ticked shows " + Shown({}));
    Shoot(g_input, ("input-scenario-ticked-" + std::to_string(g_plugInId)).c_str());
  }));
  c.setUp(s);
  s.push_back(Do([c] {
    Fact("set shows " + Shown(c.shownControls));
    Shoot(g_input, ("input-scenario-set-" + std::to_string(g_plugInId)).c_str());
  }));
  ClickDone(s);
  s.push_back([c, picture](ScriptedApp& app) {
    AddAnsweredPicture(Experiment(app), picture, c.renamed);
    return true;
  });
  s.push_back(Save);
  s.push_back(Do([] { Fact("saved"); }));
  s.push_back(ovtest::CloseAllDocumentWindows);
  return s;
}

// The second session: the dialog opened again shows what was set, and closing it changes nothing.
Steps ReopenSteps(const InputCase& c) {
  Steps s = {ovtest::OneDocumentOpen, Settled, Settled, OpenParticipantInput, Settled};
  s.push_back([](ScriptedApp&) { return Page() && Page()->IsShownOnScreen(); });
  s.push_back(Settled);
  s.push_back(Do([c] {
    Fact("reopened shows " + Shown(c.shownControls));
    Shoot(g_input, ("input-scenario-reopened-" + std::to_string(g_plugInId)).c_str());
  }));
  ClickDone(s);
  s.push_back([](ScriptedApp& app) {
    Fact(wxString::Format("modified %d", int(Experiment(app).IsModified())));
    Experiment(app).Modify(false);  // noted: closing must not stop to ask about saving
    return true;
  });
  s.push_back(ovtest::CloseAllDocumentWindows);
  return s;
}


// Waits (at most 60 s, and not after the run is over) until the blue picture (320 x 200 at the
// screen's centre) shows.
bool PictureShows(ovtest::ScreenParticipant& me, const std::atomic<bool>& over) {
  if (!me.display()) return false;  // no connection to the display: nothing seen
  const ovtest::ScreenSize screen = ovtest::SizeOfScreen(me.display());
  // Near the picture's top left corner, where no entry box for typing covers it.
  return me.WaitForPixel(screen.CentreX() - 150, screen.CentreY() - 90,
                         [](int r, int, int b) { return r < 60 && b > 160; }, over);
}


// Answers the message box shown now, if any, with OK; its text is noted as "FACT message ...".
bool MessageAnswered(ScriptedApp&) {
  bool answered = false;
  GList* all = gtk_window_list_toplevels();
  for (GList* w = all; w; w = w->next)
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      gchar *text = nullptr, *more = nullptr;
      g_object_get(w->data, "text", &text, "secondary-text", &more, nullptr);
      Fact(wxString::Format("message %s %s", text ? text : "", more ? more : ""));
      g_free(text);
      g_free(more);
      gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
      answered = true;
    }
  g_list_free(all);
  return answered;
}

}  // namespace

TEST(ParticipantInputScenario, EveryInputIsSetUpInItsPageSavedReopenedAndRunWithItsDevice) {
  const std::string folder = ovtest::TestFolder("participant_input_scenario");
  const std::string picture = folder + "/blue.png";
  ovtest::WriteBluePicture(picture);
  // The serial boxes' port: a pseudo-terminal, the only port the editor and the runs are offered.
  serialpty::Pty box;
  g_boxPort = box.Path();
  std::vector<std::string> summary;

  for (InputCase c : Cases()) {
    SCOPED_TRACE(c.listed);
    g_plugInId = c.id;
    if (c.serialBox)
      c.expectShown = "choice_port=" + g_boxPort + " check_defined_responses_only=1 responses Left, " +
                      (c.id == 2230 ? "Button 2, Button 3, Button 4, Button 5, Voice Key" : "Serial Mouse - Right Button");
    const std::string tag = std::to_string(c.id);
    // One block, trial and group, no input yet.
    const std::string experiment = folder + "/Input" + tag + ".ov5";
    {
      OVExperiment x;
      auto* block = ovdemo::AddElement<OVBlock>(x, "Block");
      auto* trial = ovdemo::AddElement<OVTrial>(x, "Trial");
      block->LinkChild(trial);
      wxString error;
      ASSERT_TRUE(x.SaveToFile(experiment, error)) << error;
    }
    // The editor runs inside this test program: the pad's models are where the program keeps them.
    const std::vector<std::pair<std::string, std::string>> env = {
        {"GSETTINGS_BACKEND", "memory"},
        {"OV_SERIAL_PORTS", g_boxPort},
        {"OV_SHARED_SUPPORT_DIR", std::string(std::getenv("OV_TEST_BUILD_DIR")) + "/bin/SharedSupport"}};
    auto printLog = [&] {
      for (const auto& line : ovtest::ReadLines(folder + "/log.txt"))
        if (line.find("FACT") != std::string::npos || line.find("SCRIPT") != std::string::npos ||
            line.rfind("1 ", 0) == 0 || line.rfind("2 ", 0) == 0)
          std::cout << line << "\n";
    };
    auto factShown = [&](const std::vector<std::string>& log, const std::string& fact) {
      const int at = ovtest::Find(log, "FACT " + fact);
      return at < 0 ? std::string("(none)") : log[size_t(at)].substr(log[size_t(at)].find(fact) + fact.size());
    };

    // Set up by hand and saved.
    {
      ovtest::Scenario s;
      s.args = {experiment};
      s.env = env;
      s.timeoutSeconds = 120;
      s.steps = MakeSteps(c, picture);
      EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
      const auto log = ovtest::ReadLines(folder + "/log.txt");
      EXPECT_NE(factShown(log, "listed ").find(c.listed), std::string::npos) << factShown(log, "listed ");
      EXPECT_EQ(factShown(log, "set shows "), c.expectShown);
      EXPECT_NE(ovtest::Find(log, "FACT saved"), -1);
      for (const auto& line : log) EXPECT_NE(line.rfind("1 ", 0), 0u) << line;
      if (HasFailure()) printLog();
      summary.push_back(std::string(c.listed) + ": ticked shows" + factShown(log, "ticked shows"));
    }
    // Reopened in a new editor: the same values, the experiment left unmodified.
    {
      ovtest::Scenario s;
      s.args = {experiment};
      s.env = env;
      s.timeoutSeconds = 60;
      s.steps = ReopenSteps(c);
      EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
      const auto log = ovtest::ReadLines(folder + "/log.txt");
      EXPECT_EQ(factShown(log, "reopened shows "), c.expectShown);
      EXPECT_NE(ovtest::Find(log, "FACT modified 0"), -1);
      for (const auto& line : log) EXPECT_NE(line.rfind("1 ", 0), 0u) << line;
      if (HasFailure()) printLog();
    }

    // Run unattended with the device simulated: the renamed response is recorded.
    Devices devices;
    devices.box = &box;
    std::string ports = g_boxPort;
    if (c.id == 2011) {
      devices.pad = std::make_unique<kvdsim::KvdSimulator>();
      ports = devices.pad->Path();
    }
    const std::string out = folder + "/out" + tag + ".txt", err = folder + "/err" + tag + ".txt";
    std::atomic<bool> over{false}, seen{false};
    std::thread participant([&] {
      ovtest::ScreenParticipant me;
      if (!PictureShows(me, over)) return;
      seen = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      c.respond(me, devices);
    });
    const int rc = ovtest::RunUnattended(folder, experiment, out, "OV_SERIAL_PORTS='" + ports + "'", "", err);
    over = true;
    participant.join();
    std::string errors;
    for (const auto& line : ovtest::ReadLines(err)) errors += line + "\n";
    EXPECT_EQ(rc, 0) << errors;
    EXPECT_TRUE(seen) << "the picture never showed";
    const auto table = ovtest::ReadDataFile(out);
    EXPECT_EQ(table.size(), 2u) << errors;
    if (table.size() < 2) continue;
    std::string row;
    for (size_t i = 0; i < table[0].size() && i < table[1].size(); ++i) row += table[0][i] + "=" + table[1][i] + " ";
    EXPECT_EQ(table[1][ovtest::Column(table[0], "Response")], c.renamed) << row;
    summary.push_back(std::string(c.listed) + " run: " + row);
    summary.push_back(std::string(c.listed) + ": " + (HasFailure() ? "failed" : "passed"));
  }
  for (const auto& line : summary) std::cout << line << "\n";
}

// The pad's Auto-Detect in Participant Input searches the offered ports but the one the
// experiment's serial-output events write to: that port gets no probe, and the pad is found.
TEST(ParticipantInputScenario, AutoDetectLeavesTheSerialOutputPortAlone) {
  const std::string folder = ovtest::TestFolder("participant_input_autodetect");
  serialpty::Pty port;
  kvdsim::KvdSimulator pad;
  const std::string experiment = folder + "/Ports.ov5";
  {
    OVExperiment x;
    auto* block = ovdemo::AddElement<OVBlock>(x, "Block");
    auto* trial = ovdemo::AddElement<OVTrial>(x, "Trial");
    block->LinkChild(trial);
    auto* trigger = ovdemo::AddElement<OVEvent>(x, "Trigger");
    trigger->SetPlugInID(1020);  // serial output, with its stored defaults
    trial->LinkChild(trigger);
    ASSERT_TRUE(ovtest::SetSerialOutputPort(x, port.Path()));
    wxString error;
    ASSERT_TRUE(x.SaveToFile(experiment, error)) << error;
  }
  g_plugInId = 2011;
  ovtest::Scenario s;
  s.args = {experiment};
  // The serial-output port is offered first, so a search that took it would probe it first.
  s.env = {{"GSETTINGS_BACKEND", "memory"},
           {"OV_SERIAL_PORTS", port.Path() + ":" + pad.Path()},
           {"OV_SHARED_SUPPORT_DIR", std::string(std::getenv("OV_TEST_BUILD_DIR")) + "/bin/SharedSupport"}};
  s.timeoutSeconds = 120;
  s.steps = {ovtest::OneDocumentOpen, Settled, SkipInputSheet, Settled, OpenParticipantInput, Settled,
             Do([] { ClickAt(RowPoint(g_input->GetDevicesList(), RowOf(g_plugInId), true)); }),
             [](ScriptedApp&) { return Page() && Page()->IsShownOnScreen(); }, Settled,
             Do([] { ClickAt(CentreOf(OnPage<wxWindow>("btn_auto_detect"))); }), MessageAnswered, Settled};
  ClickDone(s.steps);
  s.steps.push_back([](ScriptedApp& app) {
    Experiment(app).Modify(false);  // nothing to save
    return true;
  });
  s.steps.push_back(ovtest::CloseAllDocumentWindows);
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  const int message = ovtest::Find(log, "FACT message ");
  ASSERT_NE(message, -1);
  // Found: either as the chosen model or as another one the user is asked to take.
  EXPECT_TRUE(log[size_t(message)].find("was detected") != std::string::npos ||
              log[size_t(message)].find("instead of") != std::string::npos)
      << log[size_t(message)];
  for (const auto& line : log) EXPECT_NE(line.rfind("1 ", 0), 0u) << line;
  EXPECT_EQ(port.Receive(500), "") << "a probe reached the serial-output port";
}
