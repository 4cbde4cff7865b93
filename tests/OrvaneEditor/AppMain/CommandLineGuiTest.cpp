// The command line's parts that need the toolkit running: the real warning box, and the queued
// runs' handling of the log in the data-hook test mode.
#include "OVStartupOptions.h"
#include "OVUnattendedQuestions.h"
#include "OVCore/OVExperiment.h"
#include "StartupOptionsParsing.h"
#include "WhenModal.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/cmdline.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <string>

WX_TEST_ENVIRONMENT_GUI();

TEST(CommandLineGui, WarningBoxOnScreenCarriesCaptionTextAndIcon) {
  ovtest::ModalDialogSpy spy;
  spy.Register();
  wxString caption, message;
  std::string title, text;
  int type = -1;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    auto* box = dynamic_cast<wxMessageDialog*>(spy.current);
    auto* widget = box ? static_cast<GtkWidget*>(box->GetHandle()) : nullptr;
    if (!widget || !gtk_widget_get_visible(widget)) return;
    timer.Stop();
    caption = box->GetCaption();
    message = box->GetMessage();
    if (const gchar* t = gtk_window_get_title(GTK_WINDOW(widget))) title = t;
    if (!GTK_IS_MESSAGE_DIALOG(widget)) {
      box->EndModal(wxID_OK);
      return;
    }
    gchar* shown = nullptr;
    GtkMessageType messageType = GTK_MESSAGE_OTHER;
    g_object_get(widget, "text", &shown, "message-type", &messageType, nullptr);
    text = shown ? shown : "";
    g_free(shown);
    type = messageType;
    gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
  });
  timer.Start(20);

  Orvane::OVStartupOptions options;
  EXPECT_FALSE(options.VerifyPath("Output", "/nonexistent/new"));
  timer.Stop();
  spy.Unregister();

  EXPECT_EQ(caption, "Warning");
  EXPECT_EQ(message, "Output folder /nonexistent/new doesn't exist");
  EXPECT_EQ(title, "Warning") << "the window on screen carries the caption";
  EXPECT_EQ(text, "Output folder /nonexistent/new doesn't exist");
  EXPECT_EQ(type, GTK_MESSAGE_WARNING);
}

namespace {
class ErrorCounter : public wxLog {
 public:
  int errors = 0;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
    if (level == wxLOG_Error) ++errors;
  }
};
}  // namespace

// In the data-hook test mode what the runs log is collected and dropped, and the log target
// the program had before is active again afterwards.
TEST(CommandLineGui, DataHookModeKeepsRunMessagesOutOfTheLog) {
  const wxString path = wxFileName::CreateTempFileName("ovhook") + ".ov5";
  wxFFile(path, "wb").Write(wxString("x"));
  const auto realBox = Orvane::OVStartupOptions::ShowMessage();
  Orvane::OVStartupOptions::ShowMessage() = [](const wxString& text, const wxString&, long) {
    ADD_FAILURE() << text;
    return wxOK;
  };
  for (const bool dataHook : {false, true}) {
    SCOPED_TRACE(dataHook ? "data-hook mode" : "normal");
    if (dataHook)
      wxSetEnv("ORVANE_ENABLE_DATA_HOOK_PLUGIN_OPERATION", "1");
    else
      wxUnsetEnv("ORVANE_ENABLE_DATA_HOOK_PLUGIN_OPERATION");

    Orvane::OVStartupOptions options;
    ASSERT_TRUE(ovtest::ParseStartupOptions(options, {"-r", "-e", path}));

    wxDocManager manager;
    // Nothing to run: the run is refused with an error message.
    auto* experiment = new Orvane::OVExperiment;
    manager.AddDocument(experiment);

    ErrorCounter counter;
    wxLog* previous = wxLog::SetActiveTarget(&counter);
    bool closed = false;
    Orvane::RunQueuedExperimentsFromCommandLine(
        options, &manager, {experiment}, [](bool, bool) {}, [&] { closed = true; });
    EXPECT_EQ(wxLog::GetActiveTarget(), &counter);
    wxLog::SetActiveTarget(previous);

    EXPECT_EQ(counter.errors, dataHook ? 0 : 1);
    EXPECT_FALSE(closed);
  }
  wxUnsetEnv("ORVANE_ENABLE_DATA_HOOK_PLUGIN_OPERATION");
  Orvane::OVStartupOptions::ShowMessage() = realBox;
  wxRemoveFile(path);
}

// A window closed before its turn leaves a document the manager no longer has: the queue skips
// it and runs the others.
TEST(CommandLineGui, QueueSkipsADocumentClosedBeforeItsRun) {
  const wxString path = wxFileName::CreateTempFileName("ovqueue") + ".ov5";
  wxFFile(path, "wb").Write(wxString("x"));
  Orvane::OVStartupOptions options;
  ASSERT_TRUE(ovtest::ParseStartupOptions(options, {"-r", "-e", path}));

  wxDocManager manager;
  auto* closed = new Orvane::OVExperiment;
  auto* open = new Orvane::OVExperiment;
  manager.AddDocument(closed);
  manager.AddDocument(open);
  manager.RemoveDocument(closed);  // as closing its window does

  wxLogNull quiet;  // both have nothing to run
  int runs = 0;
  Orvane::RunQueuedExperimentsFromCommandLine(
      options, &manager, {closed, open, closed}, [&](bool allow, bool) { runs += allow ? 0 : 1; }, [] {});
  EXPECT_EQ(runs, 1);
  delete closed;
  wxRemoveFile(path);
}

namespace {
class ErrorLines : public wxLog {
 public:
  std::string text;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
    if (level == wxLOG_Error) text += msg.utf8_string() + "\n";
  }
};
}  // namespace

// In an unattended session every kind of modal window is cancelled before it opens, each named
// in one error line.
TEST(CommandLineGui, QuestionsOfAnUnattendedSessionAreCancelledAndNamed) {
  Orvane::UnattendedQuestions refusal;
  refusal.Register();
  ErrorLines log;
  wxLog* previous = wxLog::SetActiveTarget(&log);
  const std::string prefix = "Nobody can answer in an unattended run (-q), so this question was cancelled: ";

  EXPECT_EQ(wxMessageBox("Delete the file?\nIt is used.", "Delete", wxYES_NO), wxCANCEL);
  wxDialog dialog(nullptr, wxID_ANY, "Run Experiment");
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  wxFileDialog files(nullptr, "Select output file:");
  EXPECT_EQ(files.ShowModal(), wxID_CANCEL);

  wxLog::SetActiveTarget(previous);
  refusal.Unregister();
  EXPECT_EQ(log.text, prefix + "\"Delete: Delete the file? It is used.\".\n" + prefix + "\"Run Experiment\".\n" +
                          prefix + "\"Select output file:\".\n");
}
