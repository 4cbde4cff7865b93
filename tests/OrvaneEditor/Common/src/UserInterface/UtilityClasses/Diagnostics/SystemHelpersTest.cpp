/*
 * Checks helpers that query the system or convert text: a cached environment switch, a UTF-8 check
 * on the start of a file, URL encoding, host name matching and operating system version tests.
 * Most run small tables of inputs and expected results. The file check gets real temporary files,
 * while host and version results are compared with what the running system reports.
 */
#include "TavrelSystemHelpers.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// The headless wx environment is set up by LogHelpersTest.cpp in the same executable.

namespace {

// Binary mode and the explicit size write zero bytes and newlines unchanged. The caller has to
// remove the file.
std::string WriteTemp(const std::string& bytes) {
  const std::string path = std::string(wxFileName::CreateTempFileName("ovutf8").mb_str());
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return path;
}

}  // namespace

TEST(PreviewSwitch, EmptyValueSwitchesOnAndIsCachedAtFirstRead) {
  EXPECT_EXIT(
      {
        setenv("TAVREL_BETA_STIMLIST_TESTING", "", 1);
        const bool first = Tavrel::RunningWithOrvaneSixPreviewEnabled();
        unsetenv("TAVREL_BETA_STIMLIST_TESTING");
        _exit(first && Tavrel::RunningWithOrvaneSixPreviewEnabled() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // A fresh child is needed because the answer is fixed at the first read. Here that answer is
  // off, and setting the variable afterwards must not turn it on.
  EXPECT_EXIT(
      {
        unsetenv("TAVREL_BETA_STIMLIST_TESTING");
        const bool first = Tavrel::RunningWithOrvaneSixPreviewEnabled();
        setenv("TAVREL_BETA_STIMLIST_TESTING", "1", 1);
        _exit(!first && !Tavrel::RunningWithOrvaneSixPreviewEnabled() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Utf8Check, ExaminesTheBeginningOfTheFile) {
  const std::string euro = "\xE2\x82\xAC", eAcute = "\xC3\xA9", clef = "\xF0\x9D\x84\x9E";
  struct Case {
    const char* name;
    std::string bytes;
    bool expected;
  };
  // The padding puts a character across byte 1003, counting from 1: after 1002 letters the
  // two-byte one fills bytes 1003 and 1004, so a check that stops at 1003 sees half of it and must
  // not call it invalid. After 999 letters the four-byte one ends exactly at 1003. A zero byte
  // ends the text: "ab" before it is enough for true and the bad bytes behind it are ignored,
  // while a zero byte at the start counts as empty, hence false.
  const std::vector<Case> cases{
      {"plain ASCII", "hello, world\n", true},
      {"short UTF-8", "caf" + eAcute, true},
      {"two-byte character across byte 1003", std::string(1002, 'a') + eAcute + "tail", true},
      {"three-byte character across byte 1003", std::string(1001, 'a') + euro + "tail", true},
      {"four-byte character across byte 1003", std::string(1000, 'a') + clef + "tail", true},
      {"four-byte character ending at byte 1003", std::string(999, 'a') + clef, true},
      {"four-byte character ending at byte 1003, more after", std::string(999, 'a') + clef + "more", true},
      {"invalid byte within the first 1000", "abc\xE9" + std::string(2000, 'a'), false},
      {"lone 0xE9", "\xE9", false},
      {"empty", "", false},
      {"begins with a zero byte", std::string(1, '\0') + "abc", false},
      {"text before a zero byte counts", std::string("ab\0\xFF\xFF", 5), true},
  };
  for (const Case& c : cases) {
    const std::string path = WriteTemp(c.bytes);
    EXPECT_EQ(Tavrel::CheckIfFileIsValidUTF8(wxString(path)), c.expected) << c.name;
    remove(path.c_str());
  }
  EXPECT_FALSE(Tavrel::CheckIfFileIsValidUTF8("/nonexistent-ov/missing.txt"));

  // A file whose own name is not ASCII.
  const std::string plain = WriteTemp("text");
  // The hex escape ends before t because t is not a hex digit.
  const std::string accented = plain + "-\xC3\xA9t\xC3\xA9.txt";
  ASSERT_EQ(rename(plain.c_str(), accented.c_str()), 0);
  EXPECT_TRUE(Tavrel::CheckIfFileIsValidUTF8(wxString::FromUTF8(accented.c_str())));
  remove(accented.c_str());
}

TEST(UrlEncoding, EncodeAllWritesEveryUtf8Byte) {
  EXPECT_EQ(Tavrel::UrlEncodeAll(wxString::FromUTF8("\xC3\xA9")), "%C3%A9");
  EXPECT_EQ(Tavrel::UrlEncodeAll("A"), "%41");
  // Letters and digits are encoded too, with upper-case hex digits: the space becomes %20 and 9
  // becomes %39.
  EXPECT_EQ(Tavrel::UrlEncodeAll("a 9~"), "%61%20%39%7E");
  EXPECT_EQ(Tavrel::UrlEncodeAll(""), "");
}

TEST(UrlEncoding, TableEncodingCoversExactlyItsCharacters) {
  struct Case {
    wxString in;
    wxString out;
  };
  // Input that is already encoded gets encoded again, so "%20" turns into "%2520". A backspace
  // comes out as %25, just like a percent sign. Letters, digits, non-ASCII characters and the tab
  // pass unchanged, but - . _ ~ are converted.
  const std::vector<Case> cases{
      {"%20", "%2520"},
      {"\b", "%25"},
      {"a%b\bc", "a%25b%25c"},
      {wxString::FromUTF8("Az09\xC3\xA9\t"), wxString::FromUTF8("Az09\xC3\xA9\t")},
      {"-._~", "%2D%2E%5F%7E"},
      {"<>~.\"{}|\\-`_^ !*'();:@&=+$,/?#[]",
       "%3C%3E%7E%2E%22%7B%7D%7C%5C%2D%60%5F%5E%20%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D"},
  };
  // Both functions must give the same result for every row.
  for (const Case& c : cases) {
    EXPECT_EQ(Tavrel::UrlEncodeInNonStandardWay_ForMailChimp(c.in), c.out) << c.in;
    EXPECT_EQ(Tavrel::UrlEncode_But_DontConvert_NonReservedChars(c.in), c.out) << c.in;
  }
}

TEST(HostName, PatternMatchesAnywhereIgnoringCase) {
  EXPECT_TRUE(Tavrel::HostNameContainsPattern("Lab-PC-3", "lab"));
  EXPECT_TRUE(Tavrel::HostNameContainsPattern("MYLABHOST", "lab"));
  EXPECT_TRUE(Tavrel::HostNameContainsPattern("pc-lab", "LAB"));
  EXPECT_FALSE(Tavrel::HostNameContainsPattern("office", "lab"));
  // The question mark stands for one character, so "l?b" finds "lab" in "lab7".
  EXPECT_TRUE(Tavrel::HostNameContainsPattern("lab7", "l?b"));

  // The zeroed buffer and the size reduced by one keep the name terminated even if it is cut
  // short.
  char buf[256] = {};
  ASSERT_EQ(gethostname(buf, sizeof buf - 1), 0);
  const wxString host(buf);
  ASSERT_FALSE(host.empty());
  // The second half, in upper case, tests a match away from the start and ignoring case at once.
  // It is never empty, since half the length is less than the length.
  EXPECT_TRUE(Tavrel::CurrSystemMatchesLocalHostName(host.Mid(host.length() / 2).Upper()));
  EXPECT_FALSE(Tavrel::CurrSystemMatchesLocalHostName(host + "-not-this-one"));
}

TEST(OperatingSystem, VersionQueriesAgreeWithTheRunningSystem) {
  int major = 0, minor = 0;
  wxGetOsVersion(&major, &minor);
  EXPECT_EQ(Tavrel::BriefOperatingSystemVersionString(), wxString::Format("mac%d_%d", major, minor));
  EXPECT_TRUE(Tavrel::WeHaveAtLeastThisMinimumMacVersion(major, minor));
  // A lower major version is enough whatever the minor: on 10.15 this asks for 9.65 and must get
  // true.
  EXPECT_TRUE(Tavrel::WeHaveAtLeastThisMinimumMacVersion(major - 1, minor + 50));
  EXPECT_FALSE(Tavrel::WeHaveAtLeastThisMinimumMacVersion(major, minor + 1));
  EXPECT_FALSE(Tavrel::WeHaveAtLeastThisMinimumMacVersion(major + 1, 0));
  EXPECT_FALSE(Tavrel::ModernBuildForElCapitan_HardcodedOnWin32ToTrue());
  EXPECT_FALSE(Tavrel::RunningOnPowerPC("ppc"));
}
