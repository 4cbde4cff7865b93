// Environment, operating-system, UTF-8 and URL-encoding helpers.
#pragma once

#include <wx/string.h>

class wxStaticText;
class wxSizer;

namespace Tavrel {

// True when TAVREL_BETA_STIMLIST_TESTING exists (any value). Read once, then cached.
bool RunningWithOrvaneSixPreviewEnabled();

bool WeHaveAtLeastThisMinimumMacVersion(int major, int minor);
// "mac<major>_<minor>" of the running system's version.
wxString BriefOperatingSystemVersionString();
bool ModernBuildForElCapitan_HardcodedOnWin32ToTrue();
bool RunningOnPowerPC(const wxString& unused = wxString());
// Whether the pattern occurs anywhere in this machine's host name, ignoring case.
bool CurrSystemMatchesLocalHostName(wxString pattern);
// The matching rule above applied to a given host name.
bool HostNameContainsPattern(const wxString& hostName, const wxString& pattern);

// True when the canonical language name is known and not English ("de_DE"; not "en_GB", not "").
bool LanguageNameIsDefinitelyNonEnglish(const wxString& canonicalName);
// The same for the system's default language.
bool SystemLanguageIsDefinitelyNonEnglish();

// Whether the file begins with non-empty valid UTF-8 text (its first 1003 bytes are examined).
bool CheckIfFileIsValidUTF8(wxString path);

// The path in full: a relative one is taken from the working folder, "." and ".." are resolved
// by name. Empty stays empty.
wxString AbsolutePath(const wxString& path);

// Every byte of the UTF-8 form as %XX, letters and digits included.
wxString UrlEncodeAll(const wxString& text);
// Percent-encodes "%" and a fixed set of ASCII punctuation; everything else passes unchanged.
wxString UrlEncodeInNonStandardWay_ForMailChimp(const wxString& text);
wxString UrlEncode_But_DontConvert_NonReservedChars(const wxString& text);

// Relabels the text and lays out its sizers only when the label changes. A wrap width of -999
// means no wrapping. outerSizer may be null.
void HelperFunctionChangeStaticTextIfNew(wxStaticText* text, wxSizer* sizer, wxSizer* outerSizer, const wxString& label,
                                         int wrapWidth);

}  // namespace Tavrel
