#pragma once
// Interfaces of neighbouring components that the shell needs before those components exist in
// the tree; each is replaced by the real header as soon as it lands.
#include <wx/string.h>

class wxDocManager;

namespace Orvane
{
class IPlugInLoadProgressDisplay
{
public:
    virtual void ShowText(const wxString& text) = 0;
    virtual ~IPlugInLoadProgressDisplay() = default;
};
} // namespace Orvane

namespace Orvane
{
// The plug-in registry as start-up and shut-down reach it.
bool LocateAllPlugIns(IPlugInLoadProgressDisplay* display);
void InstallActivePresenter();
void ReleaseAllPlugIns();
void EndStreaming();
void RegisterExperimentTemplate(wxDocManager* manager);
} // namespace Orvane
