/*
 * Holds the vendor's page addresses, works out which server to ask for updates, and builds the
 * query that tells the web site the operating system and program version. The wide-string form of
 * the query wraps the std::string one, so both have the same content.
 */
#include "SimpleWebAnalytics.h"

#include "AboutOrvanePopup.h"
#include "TavrelSystemHelpers.h"

#include <wx/utils.h>

namespace Orvane {
namespace WebPages {
const char* const kManual = "https://orvane.tavrel.org/v5/manual.htm";
const char* const kHome = "https://orvane.tavrel.org/";
const char* const kFeedback = "https://orvane.tavrel.org/v5/feedback.htm";
const char* const kExperiments = "https://orvane.tavrel.org/v5/experiments.htm";
const char* const kUpgrade = "https://orvane.tavrel.org/orvane/update/v5";
const char* const kDownload = "https://orvane.tavrel.org/v5/download.htm";
const char* const kChanges = "https://orvane.tavrel.org/v5/changes.htm";

std::string UpdateServer() {
  wxString server;
  // Trim works in place, so the lines below see the text without outer blanks; an unset or blank
  // variable gives the default host.
  if (!wxGetEnv("ORVANE_UPDATE_SERVER", &server) || server.Trim(true).Trim(false).empty()) return "orvane.tavrel.org";
  server.StartsWith("http://", &server);
  if (server.EndsWith("/")) server.RemoveLast();
  return std::string(server.utf8_str());
}
}  // namespace WebPages

std::string SimpleWebAnalytics::ComputeThe_GET_StringStd(bool encode) {
  wxString os = Tavrel::BriefOperatingSystemVersionString();
  wxString version = kProgramVersion;
  if (encode) {
    // Encodes the values alone, so the "?", "&" and "=" joining them keep their meaning.
    os = Tavrel::UrlEncode_But_DontConvert_NonReservedChars(os);
    version = Tavrel::UrlEncode_But_DontConvert_NonReservedChars(version);
  }
  return std::string(("?ovapp_os=" + os + "&ovapp_ov=" + version).utf8_str());
}

wxString SimpleWebAnalytics::ComputeThe_GET_StringWx(bool encode) {
  return wxString::FromUTF8(ComputeThe_GET_StringStd(encode));
}

void SimpleWebAnalytics::LaunchWebFeedback() {
  wxLaunchDefaultBrowser(wxString(WebPages::kFeedback) + ComputeThe_GET_StringWx(false));
}
}  // namespace Orvane
