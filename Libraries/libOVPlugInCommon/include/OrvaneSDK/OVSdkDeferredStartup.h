#pragma once
// Work a plug-in leaves until the host's first window is on the screen (a slow device probe, say),
// so that it never delays that window.
#include "OrvaneSDK/OVSdkExport.h"

#include <boost/function.hpp>

namespace OrvaneSDK {

// Runs at once when the window was drawn already. Never runs where no window is drawn (tests,
// unattended runs): whatever needs the work done must do it itself then.
typedef boost::function<void()> DeferredStartupWork;
OV_SDK_API void OVSdkAfterFirstWindowDrawn(DeferredStartupWork work);
// The host: its first window has been drawn.
OV_SDK_API void OVSdkFirstWindowDrawn();

}  // namespace OrvaneSDK
