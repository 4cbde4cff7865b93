#pragma once
#include <wx/docmdi.h>
#include <wx/stattext.h>

#include <boost/shared_ptr.hpp>

#include "SimpleWebAnalytics.h"

namespace Orvane {
class OVApp;
class OVVersionCheckHelper;

// The editor's one main frame. It owns the main menu bar, answers the application-level
// commands, keeps experiment commands disabled while no experiment is open, gives document
// frames their toolbar and status bar, and closes the editing windows in order.
class OVMainFrame : public wxDocMDIParentFrame {
  wxDECLARE_EVENT_TABLE();

 public:
  explicit OVMainFrame(wxDocManager* manager);
  ~OVMainFrame() override;

  void SetOwnerApp(OVApp* app) { m_ownerApp = app; }

  // Enables or disables the top-level "&Edit" and "E&xperiment" menus as wholes.
  void ToggleExperimentSpecificMenus(bool enable);

  // Give a frame the document toolbar / a one-field status bar, or take it away.
  static void ShowToolbarHere(wxFrame* frame, bool show);
  static void ShowStatusBarHere(wxFrame* frame, bool show);

  // false detaches the menu bar for a run; true puts it back.
  void SetMenuEnablednessForExperimentRun_EmptyCallOnMSWindows(bool enable);

  // The menu bar built by the first main frame of the process (null before).
  static wxMenuBar* GetMainMenuBar();

  // Completion of the About box's version check: the box's update label gets the result.
  void VersionCheckCallback(bool ok, wxString message);
  // True while the About box's version check waits for its answer.
  bool VersionCheckPending() const { return bool(m_versionChecker); }

  void OnAbout(wxCommandEvent& event);
  void OnHelp(wxCommandEvent& event);
  void OnGoToWeb(wxCommandEvent& event);
  void OnSendFeedback(wxCommandEvent& event);
  void OnExperimentsOnWeb(wxCommandEvent& event);
  void OnUpdateRun(wxUpdateUIEvent& event);
  void OnUpdateExperimentControlledButtons(wxUpdateUIEvent& event);
  void OnShowToolbar(wxCommandEvent& event);
  void OnShowStatusbar(wxCommandEvent& event);
  void OnUpdateCheckboxToolbar(wxUpdateUIEvent& event);
  void OnUpdateCheckboxStatusbar(wxUpdateUIEvent& event);
  void OnClose(wxCloseEvent& event);

 private:
  bool AnyExperimentOpen() const;

  wxStaticText* m_versionResultLabel = nullptr;
  boost::shared_ptr<OVVersionCheckHelper> m_versionChecker;
  OVApp* m_ownerApp = nullptr;
  wxMenuBar* m_setAsideMenuBar = nullptr;
};

}  // namespace Orvane
