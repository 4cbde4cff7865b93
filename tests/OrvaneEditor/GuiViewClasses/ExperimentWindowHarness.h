// Experiment windows as the editor makes them, for the window tests: the editor's menu bar and
// document toolbar on every window, a private configuration file in the scratch folder, and
// toolkit assertions failing the test instead of waiting on a dialog.
#pragma once

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/toolbar.h>

#include "DocumentWindowServices.h"
#include "DummyWindowForMainMenuBarCode.h"
#include "OVCore/OVExperiment.h"
#include "OVExperimentView.h"
#include "OVToolBar.h"
#include "Screenshot.h"
#include "WxTestScratch.h"

namespace ovtest {

// The document manager that opens experiment files in their windows; the caller deletes it.
inline wxDocManager* SetUpExperimentWindows() {
  wxInitAllImageHandlers();
  wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
    ADD_FAILURE() << "wx assertion " << cond << " " << msg << " at " << file << ":" << line;
  });
  wxConfigBase::Set(
      new wxFileConfig("Orvane 5", "Tavrel", ScratchDir() + "/config.ini", wxString(), wxCONFIG_USE_LOCAL_FILE));
  auto& services = Orvane::DocumentWindowServices::Get();
  services.createMenuBar = [] { return DummyWindowForMainMenuBarCode::CreateMenuBar(); };
  services.showToolbarAndStatusBar = [](wxFrame* frame) {
    OVToolBar::CreateToolbarItems(frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT));
    frame->CreateStatusBar(1);
  };
  auto* manager = new wxDocManager;
  Orvane::OVExperiment::CreateOneWxDocTemplate(manager, CLASSINFO(Orvane::OVExperimentView));
  return manager;
}

// A test suite of experiment windows: one event loop and one document manager for the suite.
class ExperimentWindowSuite : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    s_loop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(s_loop);
    s_manager = SetUpExperimentWindows();
  }
  static void TearDownTestSuite() {
    delete s_manager;
    s_manager = nullptr;
    delete wxConfigBase::Set(nullptr);
  }

 protected:
  // The window of an experiment file as the editor opens it; null when it cannot be opened.
  static Orvane::OVExperimentView* OpenExperimentWindow(const wxString& path) {
    wxDocument* doc = s_manager->CreateDocument(path, wxDOC_SILENT);
    PumpFor(50);
    return doc ? dynamic_cast<Orvane::OVExperimentView*>(doc->GetFirstView()) : nullptr;
  }
  // Closes every experiment window, dropping unsaved changes.
  static void CloseExperimentWindows() {
    for (wxDocument* doc : s_manager->GetDocumentsVector()) doc->Modify(false);
    s_manager->CloseDocuments(true);
    PumpFor(30);
  }

  inline static wxGUIEventLoop* s_loop = nullptr;
  inline static wxDocManager* s_manager = nullptr;
};

}  // namespace ovtest
