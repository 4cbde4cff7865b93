#pragma once
// Asks the vendor's server which version is current and what changed in it.
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/string.h>

namespace TavrelSDK {
class Interface_StrategyForConnectingLocalSocketToRemoteEndpoint;
}

namespace Orvane {
// One download of the version update file ("<version>||pro_file_separator||<change log>").
// Owners hold it in a boost::shared_ptr and release it after the callback or after
// DisposeOfVersionTesterObj.
class OVVersionCheckHelper : public boost::enable_shared_from_this<OVVersionCheckHelper> {
 public:
  using Callback = boost::function<void(bool, wxString)>;

  OVVersionCheckHelper() = default;
  ~OVVersionCheckHelper();
  OVVersionCheckHelper(const OVVersionCheckHelper&) = delete;
  OVVersionCheckHelper& operator=(const OVVersionCheckHelper&) = delete;

  // Starts the download and returns at once; the callback gets the download's success and
  // its message (the failure's description) on the GUI thread.
  void GetVersionInfo(Callback callback);
  // True when the server names a version newer than this program's. The notice gets
  // "Version %s is now available.", "You are using the most recent version." or nothing.
  bool IsCurrentAppOutOfDate(wxString* notice) const;
  wxString GetLatestVersionString() const { return m_latestVersion; }
  wxString GetChangeLogString() const { return m_changeLog; }
  // Abandons a pending download: its callback will not come.
  void DisposeOfVersionTesterObj();
  void DestroySustainingPointerAndDelegateToRealCallback(bool ok, wxString message, wxString content);

  // Numeric, part by part: "5.0.10" is newer than "5.0.9", "5.0" equals "5.0.0"; a part's
  // letters after its number count after the number ("5.0.5a" is newer than "5.0.5"). A
  // text without a leading number is never newer.
  static bool IsNewerVersion(const wxString& candidate, const wxString& current);
  static wxString ThisProgramsVersion();

 private:
  boost::shared_ptr<TavrelSDK::Interface_StrategyForConnectingLocalSocketToRemoteEndpoint> m_download;
  Callback m_callback;
  wxString m_latestVersion;
  wxString m_changeLog;
};
}  // namespace Orvane
