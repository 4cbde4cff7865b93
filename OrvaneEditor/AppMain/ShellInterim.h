#pragma once
// How start-up and shut-down reach the plug-in registry and the experiment window.
#include "IPlugInLoadProgressDisplay.h"

class wxDocManager;

namespace Orvane {
bool LocateAllPlugIns(IPlugInLoadProgressDisplay* display);
// Keeps the settings a plug-in dialog changes with the experiment in use.
void KeepPlugInSettingsWithExperiments(wxDocManager* manager);
// Makes the Core Graphics presenter the active presenter (null when it is not loaded).
void InstallActivePresenter();
void ReleaseAllPlugIns();
void EndStreaming();
// Registers the experiment document with its view and gives the view what it needs of the
// application (menus, toolbar, splash, version texts).
void RegisterExperimentTemplate(wxDocManager* manager);
}  // namespace Orvane
