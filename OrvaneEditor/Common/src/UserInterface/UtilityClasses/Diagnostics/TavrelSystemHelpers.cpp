#include "TavrelSystemHelpers.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sys/utsname.h>
#include <unistd.h>

namespace Tavrel {

namespace {
bool g_preview = false;
bool g_previewRead = false;

// Characters the table encoding replaces (besides "%"), each by "%" and its ASCII code.
const std::map<wxUniChar, wxString>& GetBasicMostCommonUrlEncodeMappings() {
  static const std::map<wxUniChar, wxString> table = [] {
    std::map<wxUniChar, wxString> t;
    for (const char c : std::string("<>~.\"{}|\\-`_^ !*'();:@&=+$,/?#[]"))
      t[wxUniChar(c)] = wxString::Format("%%%02X", unsigned(static_cast<unsigned char>(c)));
    return t;
  }();
  return table;
}

const size_t kUtf8ProbeBytes = 1003;
}  // namespace

bool RunningWithOrvaneSixPreviewEnabled() {
  if (!g_previewRead) {
    g_preview = wxGetEnv("TAVREL_BETA_STIMLIST_TESTING", nullptr);
    g_previewRead = true;
  }
  return g_preview;
}

namespace {
// The system's release as the toolkit reads it ("6.1.0-13-amd64" gives 6 and 1), from the kernel
// itself: the toolkit runs "uname" twice through a shell for it, some 50 ms each time, and the
// editor asks at start-up and before every unattended run.
struct SystemVersion {
  int major = 0, minor = 0;
};
const SystemVersion& RunningSystemVersion() {
  static const SystemVersion version = [] {
    SystemVersion v;
    utsname name;
    if (uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &v.major, &v.minor) < 2) v.minor = 0;
    return v;
  }();
  return version;
}
}  // namespace

bool WeHaveAtLeastThisMinimumMacVersion(int major, int minor) {
  const SystemVersion& v = RunningSystemVersion();
  return v.major > major || (v.major == major && v.minor >= minor);
}

wxString BriefOperatingSystemVersionString() {
  const SystemVersion& v = RunningSystemVersion();
  return wxString::Format("mac%d_%d", v.major, v.minor);
}

bool LanguageNameIsDefinitelyNonEnglish(const wxString& canonicalName) {
  return !canonicalName.empty() && !canonicalName.StartsWith("en");
}

bool SystemLanguageIsDefinitelyNonEnglish() {
  if (const wxLanguageInfo* info = wxLocale::GetLanguageInfo(wxLocale::GetSystemLanguage()))
    return LanguageNameIsDefinitelyNonEnglish(info->CanonicalName);
  // The toolkit knows only languages whose locale is installed; the user's choice still
  // stands in the environment ("de_DE.UTF-8").
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    wxString value;
    if (!wxGetEnv(variable, &value) || value.empty()) continue;
    const wxString name = value.BeforeFirst('.').BeforeFirst('@');
    return name != "C" && name != "POSIX" && LanguageNameIsDefinitelyNonEnglish(name);
  }
  return false;
}

bool ModernBuildForElCapitan_HardcodedOnWin32ToTrue() { return false; }

bool RunningOnPowerPC(const wxString&) { return false; }

bool HostNameContainsPattern(const wxString& hostName, const wxString& pattern) {
  return hostName.Upper().Matches("*" + pattern.Upper() + "*");
}

bool CurrSystemMatchesLocalHostName(wxString pattern) {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return false;
  buf[sizeof buf - 1] = '\0';  // a truncated name need not be terminated
  return HostNameContainsPattern(wxString::FromAscii(buf), pattern);
}

wxString AbsolutePath(const wxString& path) {
  if (path.empty()) return path;
  wxFileName name(path);
  name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  return name.GetFullPath();
}

bool CheckIfFileIsValidUTF8(wxString path) {
  FILE* f = std::fopen(static_cast<const char*>(path.fn_str()), "rb");
  if (!f) return false;
  char buf[kUtf8ProbeBytes + 1] = {};
  const size_t got = std::fread(buf, 1, kUtf8ProbeBytes, f);
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) return false;
  // A full read may end inside a character of up to four bytes: try the whole read, then with
  // one, two and three bytes cut off.
  const size_t cuts = got == kUtf8ProbeBytes ? 4 : 1;
  for (size_t cut = 0; cut < cuts; ++cut) {
    const size_t len = strnlen(buf, got - cut);
    if (len > 0 && !wxString::FromUTF8(buf, len).empty()) return true;
  }
  return false;
}

wxString UrlEncodeAll(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  wxString out;
  for (size_t i = 0; i < utf8.length(); ++i)
    out += wxString::Format("%%%02X", unsigned(static_cast<unsigned char>(utf8.data()[i])));
  return out;
}

wxString UrlEncodeInNonStandardWay_ForMailChimp(const wxString& text) {
  const auto& table = GetBasicMostCommonUrlEncodeMappings();
  wxString out;
  for (const wxUniChar c : text) {
    // A backspace stands in for "%" while the table is applied, so it comes out as "%25".
    if (c == '%' || c == '\b') {
      out += "%25";
      continue;
    }
    const auto it = table.find(c);
    if (it != table.end())
      out += it->second;
    else
      out += c;
  }
  return out;
}

wxString UrlEncode_But_DontConvert_NonReservedChars(const wxString& text) {
  return UrlEncodeInNonStandardWay_ForMailChimp(text);
}

void HelperFunctionChangeStaticTextIfNew(wxStaticText* text, wxSizer* sizer, wxSizer* outerSizer, const wxString& label,
                                         int wrapWidth) {
  if (text->GetLabel() == label) return;
  text->SetLabel(label);
  if (wrapWidth != -999) {
    text->SetMaxSize(wxSize(wrapWidth, -1));
    text->Wrap(wrapWidth);
  }
  sizer->Layout();
  if (outerSizer) outerSizer->Layout();
}

}  // namespace Tavrel
