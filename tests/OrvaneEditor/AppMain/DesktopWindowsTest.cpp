// The editor as a desktop user meets it, under a window manager: files named on the command
// line open in their windows, the main frame never shows, the newest window is in front with
// the focus, dialogs take the experiment window as parent, every window carries the Window
// menu, and the run dialog opens ready for typing with its warning clear of the buttons.
#include "AppScenario.h"
#include "InputSelectLaunchDialog.h"
#include "OVExperimentView.h"
#include "OVMainFrame.h"
#include "OVRunDlg.h"
#include "OVRunOptions.h"
#include "OVCore/OVExperiment.h"
#include "WindowManagerForTest.h"
#include "TestScratch.h"

#include <chrono>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

using ovtest::Fact;
using ovtest::Find;
using ovtest::ScriptedApp;

namespace {
const auto* const g_wm = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

wxFrame* FrameOf(wxDocument* doc) {
  wxView* view = doc ? doc->GetFirstView() : nullptr;
  return view ? dynamic_cast<wxFrame*>(view->GetFrame()) : nullptr;
}

// What is on the screen around the window, window-manager frame included.
void SaveScreenArea(wxWindow* window, const std::string& name) {
  const wxRect r = window->GetScreenRect().Inflate(8, 40);
  GdkWindow* root = gdk_get_default_root_window();
  const int x = std::max(0, r.x), y = std::max(0, r.y);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, x, y, r.GetRight() - x, r.GetBottom() - y);
  if (!shot) return;
  gdk_pixbuf_save(shot, ovtest::ScreenshotPath(name + ".png").c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
}

wxTextCtrl* ParticipantField(wxWindow* dialog) {
  for (wxWindow* child : dialog->GetChildren())
    if (auto* text = dynamic_cast<wxTextCtrl*>(child); text && text->GetId() == Orvane::OVRunDlg::ID_PARTICIPANT)
      return text;
  return nullptr;
}

// Settles the window manager's work (mapping, focus) before the next look.
bool Settled(ScriptedApp&) {
  static int ticks = 0;
  return ++ticks % 6 == 0;
}

Orvane::OVRunDlg* g_runDialog = nullptr;
wxDocument* g_newDocument = nullptr;

void ReportRunDialog(const char* when) {
  wxTextCtrl* participant = ParticipantField(g_runDialog);
  wxWindow* warning = g_runDialog->FindWindow(Orvane::OVRunDlg::ID_NO_INPUT_WARNING);
  wxWindow* run = g_runDialog->FindWindow(Orvane::OVRunDlg::ID_RUN);
  Fact(wxString::Format("%s: warning shown %d", when, warning && warning->IsShown()));
  if (warning && run)
    Fact(wxString::Format("%s: warning clear of the buttons %d", when,
                          warning->GetRect().GetBottom() < run->GetRect().GetTop()));
  Fact(wxString::Format("%s: participant focused %d", when, participant && wxWindow::FindFocus() == participant));
}
}  // namespace

TEST(DesktopWindows, CommandLineFilesOpenInFrontOfAHiddenMainFrameAndDialogsFollowTheUser) {
  const std::string folder = ovtest::TestFolder("desktop_windows");
  const char* source = std::getenv("OV_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  for (const char* name : {"First.ov5", "Second.ov5"})
    std::filesystem::copy_file(std::string(source) + "/examples/demo/Demo.ov5", folder + "/" + name);

  ovtest::Scenario s;
  s.timeoutSeconds = 60;  // a busy window manager is slow to hand out the focus
  s.args = {folder + "/First.ov5", folder + "/Second.ov5"};
  s.steps = {
      [](ScriptedApp& app) { return app.GetDocManager()->GetDocumentsVector().size() == 2; },
      Settled,
      [](ScriptedApp& app) {
        const auto docs = app.GetDocManager()->GetDocumentsVector();
        Fact(wxString::Format("documents %zu", docs.size()));
        Fact(wxString::Format("main frame shown %d", app.GetMainFrame()->IsShown()));
        // The last file named has the focus, never the hidden main frame.
        wxFrame* active = nullptr;
        for (wxDocument* doc : docs)
          if (FrameOf(doc)->IsActive()) active = FrameOf(doc);
        Fact(wxString::Format("an experiment window active %d", active != nullptr));
        Fact(wxString::Format("last named file in front %d", active && active->GetTitle().Contains("Second")));
        for (wxDocument* doc : docs)
          if (wxMenuBar* bar = FrameOf(doc)->GetMenuBar())
            Fact(wxString::Format("window menu at %d, help at %d", bar->FindMenu("Window"), bar->FindMenu(_("&Help"))));
        // The parent a message box or dialog without one gets: the window in use.
        wxMessageDialog box(nullptr, "text");
        Fact(wxString::Format("dialog parent is the active window %d",
                              active && box.GetParentForModalDialog() == active));
        SaveScreenArea(FrameOf(docs[1]), "desktop_experiment_window");
        g_newDocument = app.GetDocManager()->CreateDocument(wxEmptyString, wxDOC_NEW);
        return true;
      },
      Settled,
      [](ScriptedApp&) {
        wxFrame* created = FrameOf(g_newDocument);
        // The new experiment has no input, so its window asks for one in a sheet of its own. The
        // window manager hands out the focus in its own time: a busy one takes a while.
        InputSelectLaunchDialog* sheet = ovtest::InputSheetOf(created);
        const bool active = created->IsActive() || (sheet && sheet->IsActive());
        static const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        if (!active && std::chrono::steady_clock::now() < giveUp) return false;
        Fact(wxString::Format("new window active %d", active));
        if (sheet) Tavrel::EndSheetOrModal(sheet, wxID_CANCEL);
        return true;
      },
      // The window manager hands the focus back to the window once its sheet is hidden; a dialog shown before
      // that would lose it.
      [](ScriptedApp&) {
        static int waits = 0;
        InputSelectLaunchDialog* sheet = ovtest::InputSheetOf(FrameOf(g_newDocument));
        return ((!sheet || !sheet->IsShown()) && FrameOf(g_newDocument)->IsActive() && ++waits > 2) || ++waits > 200;
      },
      [](ScriptedApp&) {
        wxFrame* created = FrameOf(g_newDocument);
        auto* experiment = dynamic_cast<Orvane::OVExperiment*>(g_newDocument);
        experiment->GetRunOptions().SetSubjectName("P7");
        experiment->GetRunOptions().SetSessionID("S2");
        g_runDialog =
            new Orvane::OVRunDlg(created, experiment, experiment->GetRunOptions(), experiment->GetLabStreamOptions(),
                                 Orvane::OVRunDlg::ID_RUN_DIALOG, "Run Experiment");
        g_runDialog->InitDialog();
        g_runDialog->Show();
        return true;
      },
      // The window manager activates the dialog in its own time; a loaded machine can take seconds.
      [](ScriptedApp&) {
        static int waits = 0;
        return (g_runDialog->IsActive() && ++waits > 2) || ++waits > 200;
      },
      [](ScriptedApp&) {
        ReportRunDialog("opened");
        wxTextCtrl* participant = ParticipantField(g_runDialog);
        Fact(wxString::Format(
            "remembered %s/%s", participant->GetValue(),
            dynamic_cast<wxTextCtrl*>(g_runDialog->FindWindow(Orvane::OVRunDlg::ID_SESSION))->GetValue()));
        SaveScreenArea(g_runDialog, "desktop_run_dialog");
        g_runDialog->SetSize(wxSize(100, 100));  // as small as a user could drag it
        g_runDialog->Layout();
        return true;
      },
      Settled,
      [](ScriptedApp& app) {
        ReportRunDialog("shrunk");
        g_runDialog->Destroy();
        for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
        for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) FrameOf(doc)->Close();
        return true;
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const char* fact :
       {"FACT documents 2", "FACT main frame shown 0", "FACT an experiment window active 1",
        "FACT dialog parent is the active window 1", "FACT new window active 1", "FACT opened: warning shown 1",
        "FACT opened: warning clear of the buttons 1", "FACT opened: participant focused 1", "FACT remembered P7/S2",
        "FACT shrunk: warning clear of the buttons 1"})
    EXPECT_NE(Find(log, fact), -1) << "missing: " << fact;
  EXPECT_EQ(ovtest::Count(log, "FACT window menu at 3, help at 4"), 2) << "the Window menu precedes Help";
  EXPECT_EQ(Find(log, "Running"), -1) << "files named without -e are opened, not run";
}

TEST(DesktopWindows, NamedFilesThatDoNotOpenLeaveANewExperimentNotAnEmptyProgram) {
  const std::string folder = ovtest::TestFolder("desktop_missing_file");
  std::ofstream(folder + "/Damaged.ov5") << "not an experiment";
  ovtest::Scenario s;
  s.args = {folder + "/Missing.ov5", folder + "/Damaged.ov5"};
  s.steps = {
      [](ScriptedApp& app) { return !app.GetDocManager()->GetDocumentsVector().empty(); },
      [](ScriptedApp& app) {
        const auto docs = app.GetDocManager()->GetDocumentsVector();
        Fact(wxString::Format("documents %zu, new %d", docs.size(), !docs[0]->GetDocumentSaved()));
        docs[0]->Modify(false);
        FrameOf(docs[0])->Close();
        return true;
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT documents 1, new 1"), -1);
  EXPECT_NE(Find(log, "Missing.ov5"), -1) << "the missing file is named";
  EXPECT_NE(Find(log, "Damaged.ov5"), -1) << "the damaged file is named";
}
