// An experiment saved in a scratch folder and a frame to open the options and information
// dialogs on; dialogs are shown modally and driven from inside their own loops.
#pragma once
#include "EmbeddedLayouts.h"
#include "OVCore/OVExperiment.h"
#include "Screenshot.h"
#include "WxTestScratch.h"
#include "wxDialogPersistentPosition.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <iostream>
#include <memory>

namespace ovtest {
using namespace Orvane;

class OptionsDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Nothing logged may reach a message box: the suite's own log keeps it.
    auto* suiteLog = new CaptureLog;
    delete wxLog::SetActiveTarget(suiteLog);
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    Init_ui_db_XRC();
    wxDialogPersistentPosition::UsePersistence(false);
    if (!suiteLog->all.empty()) std::cout << "logged while loading layouts: " << suiteLog->all.utf8_str() << "\n";
  }
  void SetUp() override {
    m_oldLog = wxLog::SetActiveTarget(m_log = new CaptureLog);
    x = std::make_unique<OVExperiment>();
    folder = ScratchDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL);
    x->SetFilename(folder + "/exp.ov5");
    x->SetDocumentSaved(true);
    frame = new wxFrame(nullptr, wxID_ANY, "experiment");
  }
  void TearDown() override {
    frame->Destroy();
    if (!m_log->all.empty()) std::cout << "logged: " << m_log->all.utf8_str() << "\n";
    delete wxLog::SetActiveTarget(m_oldLog);
  }
  static void Idle(wxWindow* window) {
    window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  }
  static void Click(wxWindow* dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
  }
  // Shows the dialog modally, runs act once it is up, and returns how it ended.
  static int RunModal(wxDialog& dialog, const std::function<void()>& act) {
    dialog.CallAfter([&dialog, act] {
      PumpUntil([&] { return dialog.IsShownOnScreen(); }, 2000);
      Idle(&dialog);
      act();
      if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
    });
    return dialog.ShowModal();
  }

  CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
  std::unique_ptr<OVExperiment> x;
  wxString folder;
  wxFrame* frame = nullptr;
};

}  // namespace ovtest
