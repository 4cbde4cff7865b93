// The demo experiment in a scripted editor: a copy of it in a test's own folder, its view,
// document and window, and Participant Input opened from its menu by keys.
#pragma once
#include "AppScenario.h"
#include "ExperimentCanvas.h"
#include "OVExperimentView.h"
#include "OVParticipantInputDlg.h"
#include "ScenarioInput.h"

#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ovtest {

inline std::string CopyOfTheDemo(const std::string& name) {
  const std::string folder = TestFolder(name);
  for (const auto& entry : std::filesystem::directory_iterator(std::string(std::getenv("OV_SOURCE_DIR")) + "/examples/demo"))
    std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
  return folder;
}

inline Orvane::OVExperimentView* TheView(ScriptedApp& app) {
  const wxDocVector docs = app.GetDocManager()->GetDocumentsVector();
  return docs.empty() ? nullptr : dynamic_cast<Orvane::OVExperimentView*>(docs.front()->GetFirstView());
}

inline Orvane::OVExperiment* TheExperiment(ScriptedApp& app) {
  Orvane::OVExperimentView* view = TheView(app);
  return view ? view->GetExperimentPtr() : nullptr;
}

inline wxTopLevelWindow* TheFrame(ScriptedApp& app) {
  Orvane::OVExperimentView* view = TheView(app);
  return view ? dynamic_cast<wxTopLevelWindow*>(view->GetFrame()) : nullptr;
}

// Experiment > Participant Input... by the menu's keys (Alt+X, then I) with the pointer resting
// on the experiment window, which then takes the keys. A busy X server may lose a key: the menu
// is closed and the keys sent again until the dialog is up.
inline bool ParticipantInputOpenedByKeys(ScriptedApp& app) {
  static int tick = 0;
  if (ModalOfType<Orvane::OVParticipantInputDlg>()) {
    tick = 0;
    return true;
  }
  wxUIActionSimulator sim;
  switch (tick++ % 60) {
    case 0:
      sim.MouseMove(CentreOf(TheView(app)->GetCanvas()));
      break;
    case 4:
      sim.Char('x', wxMOD_ALT);
      break;
    case 14:
      sim.Char('i');
      break;
    case 50:
      if (!ModalOfType<wxDialog>()) sim.Char(WXK_ESCAPE);
      break;
  }
  return false;
}

}  // namespace ovtest
