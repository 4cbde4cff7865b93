// The editor's dealings with the outside: the version checker against a server on 127.0.0.1,
// the web query, the assertion filter and the companion program's safe start.
#include "LocalHttpServer.h"
#include "PolledCompletionLayer.h"
#include "OVStartupDiagnostics.h"
#include "OVVersionCheckHelper.h"
#include "SimpleWebAnalytics.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include "ConnectionViaShmem.h"
#include "TavrelThreads/AsynchronousServicesLayer.h"
#include "TestScratch.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

// Checks version comparison, the update download, the web query, assertion filtering and the start
// of a companion program, mostly through tables of cases. Version tests that go through the
// checker point it at a server by setting ORVANE_UPDATE_SERVER before GetVersionInfo, and the
// fixture clears the variable afterwards. Answers reach a callback while PumpUntil runs, except in
// the splitting test, which hands the content straight to the checker. The companion test writes
// small scripts and reads the outcome from a marker file and the captured log.
WX_TEST_ENVIRONMENT_GUI();

using Orvane::OVVersionCheckHelper;
using ovtest::LocalServer;

namespace {
// No Content-Length is sent, so under HTTP/1.0 the body ends where the connection closes.
std::string Reply(const std::string& body) { return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body; }

// Completions arrive through a polled layer, as the document manager delivers them.
class VersionChecker : public ovtest::PolledCompletionLayerTest {
 protected:
  void TearDown() override {
    PolledCompletionLayerTest::TearDown();
    // The environment belongs to the whole process, so a server address left behind would reach
    // the tests that run later.
    wxUnsetEnv("ORVANE_UPDATE_SERVER");
  }
};
}  // namespace

TEST(VersionCompare, NumbersComparePartByPart) {
  struct Case {
    const char* candidate;
    const char* current;
    bool newer;
  };
  // Parts count as numbers: 10 beats 9 in 5.0.10, though as text "10" sorts before "9". A lacking
  // part equals zero (5.0 is not newer than 5.0.0), a letter suffix beats none, and its case is
  // ignored. Text that is no version is not newer; 5..6 would win over 5.0.5 if its empty part
  // were read as zero.
  const Case cases[] = {
      {"5.0.10", "5.0.9", true}, {"5.0.9", "5.0.10", false},  {"4.0", "5.0.5", false},    {"5.0.6", "5.0.5", true},
      {"5.0.5", "5.0.5", false}, {"5.0", "5.0.0", false},     {"5.1", "5.0.5", true},     {"6", "5.0.5", true},
      {"5.0.5a", "5.0.5", true}, {"5.0.5A", "5.0.5a", false}, {"<html>", "5.0.5", false}, {"", "5.0.5", false},
      {"5..6", "5.0.5", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OVVersionCheckHelper::IsNewerVersion(c.candidate, c.current), c.newer)
        << c.candidate << " against " << c.current;
}

TEST_F(VersionChecker, TheUpdateFileIsSplitAtItsFirstSeparator) {
  // Nothing listens on port 1: the download the checker starts never reaches a network.
  wxSetEnv("ORVANE_UPDATE_SERVER", "127.0.0.1:1");
  struct Case {
    const char* content;
    const char* latest;
    const char* changeLog;
    bool outOfDate;
    const char* notice;
  };
  // The verdicts assume a running version of 5.0.5, so a version bump means changing these rows.
  // Blanks and line ends around both halves are trimmed, and a second separator stays in the
  // change log. Without a separator nothing is taken over, not even the leading 5.0.6.
  const Case cases[] = {
      {"5.0.6||pro_file_separator||Fixes", "5.0.6", "Fixes", true, "Version 5.0.6 is now available."},
      {"  5.0.5 \n||pro_file_separator||  x \n", "5.0.5", "x", false, "You are using the most recent version."},
      {"5.0.7||pro_file_separator||a||pro_file_separator||b", "5.0.7", "a||pro_file_separator||b", true,
       "Version 5.0.7 is now available."},
      {"4.0||pro_file_separator||old", "4.0", "old", false, "You are using the most recent version."},
      {"5.0.6 Fixes", "", "", false, ""},
      {"", "", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    OVVersionCheckHelper checker;
    int calls = 0;
    bool gotOk = false;
    checker.GetVersionInfo([&](bool ok, wxString) { ++calls, gotOk = ok; });
    // Gives up the real download, so that the one call counted below comes from the content handed
    // over next.
    checker.DisposeOfVersionTesterObj();
    checker.DestroySustainingPointerAndDelegateToRealCallback(true, wxString(), wxString::FromUTF8(c.content));
    EXPECT_EQ(calls, 1);
    // True even for content without a separator: the flag reports the transfer, not whether a
    // version was found.
    EXPECT_TRUE(gotOk);
    EXPECT_EQ(checker.GetLatestVersionString(), c.latest);
    EXPECT_EQ(checker.GetChangeLogString(), c.changeLog);
    // A value that must be overwritten, also by the empty notice of the last two rows.
    wxString notice = "stale";
    EXPECT_EQ(checker.IsCurrentAppOutOfDate(&notice), c.outOfDate);
    EXPECT_EQ(notice, c.notice);
  }
}

TEST_F(VersionChecker, AsksTheConfiguredServerAndMayBeReleasedFromItsCallback) {
  LocalServer server([](const std::string&) { return Reply("5.0.6||pro_file_separator||Fixes"); });
  // Scheme and trailing slash are given here, while the abandoned check passes the bare host. The
  // request expected below still begins with a single slash.
  wxSetEnv("ORVANE_UPDATE_SERVER", "http://" + server.Host() + "/");
  auto checker = boost::make_shared<OVVersionCheckHelper>();
  wxString latest;
  int calls = 0;
  checker->GetVersionInfo([&](bool ok, wxString message) {
    ++calls;
    EXPECT_TRUE(ok) << message;
    // Copied out now, because the checker can no longer be asked once the callback has reset it.
    latest = checker->GetLatestVersionString();
    // The owner lets go of the checker inside its callback, as the application does.
    checker->DisposeOfVersionTesterObj();
    checker.reset();
  });
  PumpUntil([&] { return calls > 0; }, 5000);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(latest, "5.0.6");
  EXPECT_FALSE(checker);
  const std::string request = server.LastRequest();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the request may vary.
  EXPECT_EQ(
      request.rfind(
          "GET /orvane/update/ov5ver" + Orvane::SimpleWebAnalytics::ComputeThe_GET_StringStd(true) + " HTTP/1.0", 0),
      0u)
      << request;
}

TEST_F(VersionChecker, AnAbandonedCheckNeverCallsBack) {
  LocalServer silent([](const std::string&) { return std::string(); });
  wxSetEnv("ORVANE_UPDATE_SERVER", silent.Host());
  // Declared outside both blocks, so a late callback would still find a live counter after its
  // checker is gone.
  int calls = 0;
  {
    OVVersionCheckHelper checker;
    checker.GetVersionInfo([&](bool, wxString) { ++calls; });
    // Waits for the connection, so that the check is dropped while under way and not before it
    // began.
    PumpUntil([&] { return silent.Connections() > 0; }, 2000);
    checker.DisposeOfVersionTesterObj();
  }
  // Released while a download is pending: the destructor abandons it too.
  {
    OVVersionCheckHelper checker;
    checker.GetVersionInfo([&](bool, wxString) { ++calls; });
  }
  // The condition never holds, so the pump runs for its full limit and gives a stray callback time
  // to show up.
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(calls, 0);
}

TEST(WebQuery, BothFormsGiveTheSameCharacters) {
  using Orvane::SimpleWebAnalytics::ComputeThe_GET_StringStd;
  using Orvane::SimpleWebAnalytics::ComputeThe_GET_StringWx;
  EXPECT_TRUE(ComputeThe_GET_StringStd(false).find("&ovapp_ov=5.0.5") != std::string::npos);
  for (bool encode : {false, true}) {
    // The variable does not hide the namespace: a name before :: is looked up only among
    // namespaces and types, so std::string below still compiles.
    const std::string std = ComputeThe_GET_StringStd(encode);
    EXPECT_EQ(ComputeThe_GET_StringWx(encode), wxString::FromUTF8(std));
    EXPECT_EQ(std.rfind("?ovapp_os=", 0), 0u) << std;
    EXPECT_NE(std.find("&ovapp_ov="), std::string::npos) << std;
  }
}

TEST(AssertionFilter, FourKnownAssertionsAreDroppedAndTheRestReported) {
  struct Case {
    const char* file;
    int line;
    const char* message;
    bool dropped;
  };
  const Case cases[] = {
      {"../src/osx/carbon/font.cpp", 463, "Point size should not be zero.", true},
      {"../src/osx/carbon/font.cpp", 464, "Point size should not be zero.", false},
      {"/build/wx/src/osx/carbon/font.cpp", 453, "Point size should not be zero.", true},
      {"/build/wx/src/osx/carbon/font.cpp", 463, "Point size should not be zero.", false},
      {"../src/mac/carbon/font.cpp", 488, "couldn't modify ATSU style", true},
      {"../src/mac/carbon/graphics.cpp", 779, "couldn't modify ATSU style", true},
      {"../src/mac/carbon/graphics.cpp", 779, "another message", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Orvane::IsDroppedToolkitAssertion(c.file, c.line, c.message), c.dropped) << c.file << ":" << c.line;
  EXPECT_EQ(Orvane::FormatAssertionReport("../src/osx/carbon/font.cpp", 464, "SetPointSize", "size > 0",
                                          "Point size should not be zero."),
            "../src/osx/carbon/font.cpp - line 464 - func SetPointSize - cond [[ size > 0 ]] - msg: Point size should "
            "not be zero.");
}

TEST(CompanionProgram, StartsOnlyASafeProgramAndNeverThroughAShell) {
  wxLog::SetVerbose(true);
  auto* log = new ovtest::CaptureLog;
  wxLog* old = wxLog::SetActiveTarget(log);
  // A private folder; the program's name would split into two commands in a shell.
  const wxString folder = ovtest::NewScratchFolder("ov-companion");
  const wxString marker = folder + "/started";
  struct Case {
    const char* name;
    mode_t mode;  // 0: no file
    bool starts;
  };
  // Mode 0770 differs from the accepted 0700 only in the group's rights, and that is enough for
  // refusal although the owner may execute the file.
  const Case cases[] = {
      {"good program;touch pwned", 0700, true},
      {"group-writable", 0770, false},
      {"missing", 0, false},
      {"not executable", 0600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path = folder + "/" + c.name;
    if (c.mode) {
      wxFFile f(path, "w");
      f.Write("#!/bin/sh\necho started > \"" + marker + "\"\n");
      // Closed before the start: the text must be on disk, and Linux refuses to execute a file
      // still open for writing.
      f.Close();
      // Unlike the mode at creation, chmod is not cut by the umask, so 0770 keeps its group write
      // bit.
      chmod(path.fn_str(), c.mode);
    }
    log->all.clear();
    // A marker from the previous case would otherwise pass for a start of this one.
    if (wxFileExists(marker)) wxRemoveFile(marker);
    const auto connection = Orvane::CreateQtProcess(path);
    EXPECT_EQ(bool(connection), c.starts);
    // An accepted program gets up to 5 s and the loop ends as soon as the marker appears; a
    // refused one is watched for the full 300 ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.starts ? 5000 : 300);
    while (!wxFileExists(marker) && std::chrono::steady_clock::now() < end) wxMilliSleep(10);
    EXPECT_EQ(wxFileExists(marker), c.starts);
    EXPECT_EQ(log->Has("Skipping creation of OVIPC connection."), !c.starts) << log->all;
    if (connection) {
      // The script only writes its marker and exits, so no child is there to be shown.
      EXPECT_FALSE(connection->PeriodicCheckinToVerifyChildIsShownAndInteractive());
    }
  }
  EXPECT_FALSE(wxFileExists(folder + "/pwned"));
  EXPECT_FALSE(Orvane::CreateQtProcess(wxString()));
  wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
  // SetActiveTarget returns the target it replaces, here the capturing log, which is deleted only
  // once the old one is back in place.
  delete wxLog::SetActiveTarget(old);
  wxLog::SetVerbose(false);
}
