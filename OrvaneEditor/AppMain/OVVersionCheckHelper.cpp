/*
 * Fetches a text from the update server, splits it at a separator into the latest version and a
 * change log, and compares that version with the program's own. GetVersionInfo stores the caller's
 * callback and starts the download; the completion handler fills in the fields before it calls
 * back, so IsCurrentAppOutOfDate is worth asking from then on. Until a version has been stored it
 * returns false and empties the notice.
 */
#include "OVVersionCheckHelper.h"

#include "AboutOrvanePopup.h"
#include "SimpleWebAnalytics.h"
#include "TavrelLogHelpers.h"
#include "TavrelNetworking/OVSdkNetConnectionInfo.h"

#include <wx/tokenzr.h>

#include <vector>

namespace Orvane {
namespace {
const wxString kSeparator = "||pro_file_separator||";

// A version part as its number and the text after it ("10b" gives 10 and "b").
struct VersionPart {
  unsigned long long number = 0;
  wxString rest;
};

// Splits at the dots, so "5.0.10b" gives 5, 0 and 10 with "b". A part that does not start with a
// digit, as in "5..1", makes the whole text invalid.
bool ParseVersion(const wxString& text, std::vector<VersionPart>& parts) {
  parts.clear();
  for (const wxString& piece : wxSplit(text, '.', '\0')) {
    VersionPart part;
    size_t digits = 0;
    while (digits < piece.size() && piece[digits] >= '0' && piece[digits] <= '9') ++digits;
    // Eighteen digits always fit in 64 bits, so the conversion below cannot overflow.
    if (digits == 0 || digits > 18) return false;
    piece.Left(digits).ToULongLong(&part.number);
    part.rest = piece.Mid(digits).Lower();
    parts.push_back(part);
  }
  return !parts.empty();
}
}  // namespace

wxString OVVersionCheckHelper::ThisProgramsVersion() {
  static const wxString version = wxString(kProgramVersion).Trim(true).Trim(false);
  return version;
}

// Compares part by part, numbers before suffixes: "5.10" beats "5.9", and "5.1b" beats "5.1". Text
// that cannot be parsed on either side counts as not newer.
bool OVVersionCheckHelper::IsNewerVersion(const wxString& candidate, const wxString& current) {
  std::vector<VersionPart> a, b;
  if (!ParseVersion(candidate, a) || !ParseVersion(current, b)) return false;
  const size_t n = std::max(a.size(), b.size());
  // Padding the shorter list with zero parts makes "5.1" and "5.1.0" equal.
  a.resize(n);
  b.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (a[i].number != b[i].number) return a[i].number > b[i].number;
    if (a[i].rest != b[i].rest) return a[i].rest > b[i].rest;
  }
  return false;
}

// The download's handler holds a bare this, so its callback has to be cancelled before the object
// goes away.
OVVersionCheckHelper::~OVVersionCheckHelper() { DisposeOfVersionTesterObj(); }

void OVVersionCheckHelper::GetVersionInfo(Callback callback) {
  m_callback = std::move(callback);
  const std::string path = "/orvane/update/ov5ver" + SimpleWebAnalytics::ComputeThe_GET_StringStd(true);
  DisposeOfVersionTesterObj();
  m_download = TavrelSDK::OVSdkNetConnectionInfo::AsyncSimpleFileDownload(
      WebPages::UpdateServer(), path,
      [this](bool ok, wxString message, wxString content) {
        DestroySustainingPointerAndDelegateToRealCallback(ok, message, content);
      },
      9000, 10000, 2);
}

bool OVVersionCheckHelper::IsCurrentAppOutOfDate(wxString* notice) const {
  const bool outOfDate = !m_latestVersion.empty() && IsNewerVersion(m_latestVersion, ThisProgramsVersion());
  if (notice) {
    if (outOfDate)
      *notice = wxString::Format(_("Version %s is now available."), m_latestVersion);
    else if (!m_latestVersion.empty())
      *notice = _("You are using the most recent version.");
    else
      notice->clear();
  }
  return outOfDate;
}

void OVVersionCheckHelper::DisposeOfVersionTesterObj() {
  if (!m_download) return;
  m_download->AbandonConnectionAndCancelCallback();
  m_download.reset();
}

void OVVersionCheckHelper::DestroySustainingPointerAndDelegateToRealCallback(bool ok, wxString message,
                                                                             wxString content) {
  // The owner usually releases this checker from its callback: keep it alive until the
  // callback has returned, and call a copy so releasing the checker cannot pull the running
  // function away.
  const boost::shared_ptr<OVVersionCheckHelper> keepAlive = weak_from_this().lock();
  m_download.reset();
  const int at = content.Find(kSeparator);
  if (at == wxNOT_FOUND) {
    // Without the separator, the version and change log keep their earlier values, and the
    // callback still runs with the download's own result.
    Tavrel::EitherLogVerboseOrLogErrorBasedOnEnvironment("Web version-update file is missing expected flag content.");
  } else {
    m_latestVersion = content.Left(at).Trim(true).Trim(false);
    m_changeLog = content.Mid(at + kSeparator.size()).Trim(true).Trim(false);
  }
  const Callback callback = m_callback;
  if (callback) callback(ok, message);
}
}  // namespace Orvane
