#include "ShellInterim.h"

#include "OVPlaceholderView.h"

#include "OVCore/OVExperiment.h"
#include "OrvaneSDK/OVPresenter.h"

bool Orvane::LocateAllPlugIns(IPlugInLoadProgressDisplay*)
{
    return true;
}

void Orvane::InstallActivePresenter()
{
    OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
}

void Orvane::ReleaseAllPlugIns() {}
void Orvane::EndStreaming() {}

void Orvane::RegisterExperimentTemplate(wxDocManager* manager)
{
    OVExperiment::CreateOneWxDocTemplate(manager, CLASSINFO(OVPlaceholderView));
}
