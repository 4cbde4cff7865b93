#pragma once
// What an experiment window needs of the application around it (main frame, splash, version
// check). The application installs these at start-up; without them a window still works, with
// no toolbar, no menu bar and no update notice (as in tests of the window alone).
#include <functional>

#include <wx/string.h>

class wxFrame;
class wxMenuBar;

namespace Orvane {
struct DocumentWindowServices {
  // Gives a new document frame the document toolbar and a status bar.
  std::function<void(wxFrame*)> showToolbarAndStatusBar;
  // A new menu bar for a document frame (every experiment window is a top-level window of
  // its own here, so each carries the editor's menus).
  std::function<wxMenuBar*()> createMenuBar;
  // Enables the Edit and Experiment menus of the main frame (true while an experiment is open).
  std::function<void(bool)> toggleExperimentMenus;
  std::function<void()> destroySplash;
  std::function<wxString()> updateNotice;
  std::function<wxString()> versionString;
  std::function<wxString()> changeLog;
  std::function<void()> launchWebFeedback;

  static DocumentWindowServices& Get();
};
}  // namespace Orvane
