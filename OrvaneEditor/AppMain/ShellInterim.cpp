/*
 * Connects start-up and shut-down to the plug-in registry and the document manager. The plug-in
 * functions forward to OVPlugIn, while the experiment window gets its access to the application as
 * a set of callbacks in the shared DocumentWindowServices object. Those callbacks look up the
 * application when they are called, not when they are registered.
 */
#include "ShellInterim.h"

#include "DocumentWindowServices.h"
#include "DummyWindowForMainMenuBarCode.h"
#include "OVApp.h"
#include "OVExperimentView.h"
#include "OVMainFrame.h"
#include "OVPlugIn.h"
#include "OVPlugInSettingsStore.h"

#include "OVCore/OVExperiment.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkAbi.h"
#include "OrvaneSDK/OVSdkSettings.h"

bool Orvane::LocateAllPlugIns(IPlugInLoadProgressDisplay* display) { return OVPlugIn::LocateAll(display); }

void Orvane::KeepPlugInSettingsWithExperiments(wxDocManager* manager) {
  // A confirmed setup dialog changes the experiment in use: saved with it, applied to its runs.
  OrvaneSDK::OVSdkSetSettingsChangedHandler([manager](OrvaneSDK::OVSdkBase& plugin) {
    // The current document is looked up at each change; when there is none, or it is not an
    // OVExperiment, the cast gives null and nothing is kept. The handler holds the bare manager
    // pointer, so the manager must outlive its use.
    if (auto* experiment = dynamic_cast<OVExperiment*>(manager->GetCurrentDocument()))
      KeepChangedPlugInSettings(*experiment, plugin);
  });
}

void Orvane::InstallActivePresenter() {
  OrvaneSDK::OVPresenterBase::SetActivePresenter(dynamic_cast<OrvaneSDK::OVPresenterBase*>(
      OVPlugIn::GetSdkBasePtr(OrvaneSDK::kPlugInIdPresenterCoreGraphics, OrvaneSDK::kPlugInKindPresenter)));
}

void Orvane::ReleaseAllPlugIns() { OVPlugIn::DeleteAllObjects(); }

void Orvane::EndStreaming() {}

void Orvane::RegisterExperimentTemplate(wxDocManager* manager) {
  DocumentWindowServices& services = DocumentWindowServices::Get();
  services.showToolbarAndStatusBar = [](wxFrame* frame) {
    OVMainFrame::ShowToolbarHere(frame, true);
    OVMainFrame::ShowStatusBarHere(frame, true);
  };
  services.createMenuBar = [] { return DummyWindowForMainMenuBarCode::CreateMenuBar(); };
  services.toggleExperimentMenus = [](bool enable) {
    // The main frame can be absent when a view toggles its menus; the call then does nothing.
    if (OVMainFrame* frame = wxGetApp().GetMainFrame()) frame->ToggleExperimentSpecificMenus(enable);
  };
  services.destroySplash = [] { wxGetApp().MakeSureSplashscreenIsDestroyedNow(); };
  services.updateNotice = [] { return wxGetApp().GetUpdateStringOrEmptyStringMeansNoUpdates(); };
  services.versionString = [] { return wxGetApp().GetVersionString(); };
  services.changeLog = [] { return wxGetApp().GetChangelogString(); };
  services.launchWebFeedback = [] { SimpleWebAnalytics::LaunchWebFeedback(); };
  // Comes after the services are filled in, so a view created through this template finds them
  // set.
  OVExperiment::CreateOneWxDocTemplate(manager, CLASSINFO(OVExperimentView));
}
