#pragma once
// The vendor's web addresses and the usage query sent with web requests.
#include <wx/string.h>

#include <string>

namespace Orvane {
namespace WebPages {
extern const char* const kManual;
extern const char* const kHome;
extern const char* const kFeedback;
extern const char* const kExperiments;
extern const char* const kUpgrade;
extern const char* const kDownload;
extern const char* const kChanges;
// The server asked for the version update file: host or host:port, from the environment
// variable ORVANE_UPDATE_SERVER (an optional "http://" in front is ignored), else the host of
// the pages above.
std::string UpdateServer();
}  // namespace WebPages

// "?ovapp_os=<system>&ovapp_ov=<version>".
namespace SimpleWebAnalytics {
std::string ComputeThe_GET_StringStd(bool encode);
wxString ComputeThe_GET_StringWx(bool encode);
void LaunchWebFeedback();
}  // namespace SimpleWebAnalytics
}  // namespace Orvane
