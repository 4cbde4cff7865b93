/*
 * Checks logging helpers by making a capture log the active wxLog target, logging through wx or
 * the helpers, and comparing the stored texts with an expected list. ActiveCapture installs that
 * target and puts the previous one back, and the redirection tests open the helpers' own scopes
 * inside it. Behaviour that is cached for the process, or that ends it, runs in a child process.
 * Other tests cover an integer read from the environment, a timing line caught by redirecting
 * descriptor 2, and a one-line file writer.
 */
#include "TavrelLogHelpers.h"
#include "WxTestEnvironment.h"

#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/regex.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

WX_TEST_ENVIRONMENT_BASE();

using Tavrel::EasyRedirectMinimalErrorLog;

namespace {

// Makes a capture target active for the scope and enables every level, verbose included.
struct ActiveCapture {
  EasyRedirectMinimalErrorLog log;
  wxLog* previous;
  // The verbose flag and log level are process-wide and stay as set here when the scope ends; only
  // the target is put back.
  explicit ActiveCapture(const wxString& filter = wxString()) : log(filter) {
    previous = wxLog::SetActiveTarget(&log);
    wxLog::SetVerbose(true);
    wxLog::SetLogLevel(wxLOG_Max);
  }
  // The destructor body runs before the member log is destroyed, so wx is never left with a
  // pointer to a dead target.
  ~ActiveCapture() { wxLog::SetActiveTarget(previous); }
  std::list<wxString> Read() { return log.GetUnreadMessagesAndClearQueue(); }
};

// The obtrusive switch is cached for the life of the process, so each setting is tried in a
// child process of its own.
void ExpectInChild(const std::function<bool()>& body) {
  // The result travels as the exit code, so a false from body shows up only as a code other than
  // 0. _exit skips atexit handlers and static destructors, which belong to the parent's copy of
  // the test environment.
  EXPECT_EXIT({ _exit(body() ? 0 : 1); }, ::testing::ExitedWithCode(0), "");
}

// Records of the level helpers are told apart by level through the capture prefixes.
const wxString kErrorPrefix = "Error: ";

}  // namespace

TEST(ObtrusiveMode, EmptyValueSwitchesOnAndIsCachedAtFirstRead) {
  ExpectInChild([] {
    setenv("TAVREL_OBTRUSIVE_DIAGNOSTIC_LOGGING", "", 1);
    if (!Tavrel::RunningInObtrusiveDiagnosticMode()) return false;
    // Removing the variable after the first read must change nothing, which tells a cached answer
    // from a fresh lookup.
    unsetenv("TAVREL_OBTRUSIVE_DIAGNOSTIC_LOGGING");
    if (!Tavrel::RunningInObtrusiveDiagnosticMode()) return false;
    ActiveCapture cap;
    Tavrel::EitherLogVerboseOrLogErrorBasedOnEnvironment("disk %d full");
    Tavrel::EitherLogVerboseOrLogNormalPopupMessageBasedOnEnvironment("note");
    // The capture's level prefix comes before the tag. The popup message has a level without a
    // prefix, so its text begins with the tag itself.
    const std::list<wxString> want{"Error: [OBTRUSIVE] disk %d full", "[OBTRUSIVE] note"};
    return cap.Read() == want && cap.log.ObservedOneOrMoreErrors();
  });
}

TEST(ObtrusiveMode, OffGivesVerboseRecordsAndStaysOff) {
  ExpectInChild([] {
    unsetenv("TAVREL_OBTRUSIVE_DIAGNOSTIC_LOGGING");
    if (Tavrel::RunningInObtrusiveDiagnosticMode()) return false;
    setenv("TAVREL_OBTRUSIVE_DIAGNOSTIC_LOGGING", "1", 1);
    if (Tavrel::RunningInObtrusiveDiagnosticMode()) return false;
    ActiveCapture cap;
    Tavrel::EitherLogVerboseOrLogErrorBasedOnEnvironment("a");
    Tavrel::EitherLogVerboseOrLogNormalPopupMessageBasedOnEnvironment("b");
    wxLog::SetVerbose(false);  // verbose records vanish when verbose logging is off
    Tavrel::EitherLogVerboseOrLogErrorBasedOnEnvironment("c");
    // With the switch off, both helpers log bare text: no tag, and no prefix because verbose
    // records get none.
    const std::list<wxString> want{"a", "b"};
    return cap.Read() == want && !cap.log.ObservedOneOrMoreErrors();
  });
}

TEST(LogHelpers, ErrorHelperLogsPercentSignsLiterally) {
  ActiveCapture cap;
  // With no arguments to match, using this text as a format string would make %s and %d read
  // values that were never passed.
  Tavrel::EitherLogErrorPopup_ElseForAutoTestsFailFatally("100%s done %d");
  EXPECT_EQ(cap.Read(), std::list<wxString>{kErrorPrefix + "100%s done %d"});
  EXPECT_TRUE(cap.log.ObservedOneOrMoreErrors());
}

TEST(LogHelpers, FatalHelperLogsErrorThenEndsTheProgram) {
  // The pattern is matched against what the child writes to standard error, so the child first
  // installs a target that prints there.
  EXPECT_DEATH(
      {
        wxLog::SetActiveTarget(new wxLogStderr(stderr));
        Tavrel::FatalErrorWithMaximumAttemptAtOnScreenDisplay("cannot go on");
      },
      "cannot go on");
}

TEST(CaptureTarget, PrefixesByLevel) {
  struct Case {
    wxLogLevel level;
    wxString stored;
  };
  const std::vector<Case> cases{
      {wxLOG_Error, "Error: m"}, {wxLOG_Warning, "Warning: m"}, {wxLOG_Debug, "Debug: m"},
      {wxLOG_Trace, "Trace: m"}, {wxLOG_Message, "m"},          {wxLOG_Info, "m"},
      {wxLOG_Status, "m"},       {wxLOG_Progress, "m"},         {wxLOG_User + 3, "m"},
  };
  ActiveCapture cap;
  for (const Case& c : cases) {
    // Calling OnLog directly lets one loop cover every level in the table, including a
    // user-defined one that has no logging macro of its own.
    wxLog::OnLog(c.level, "m", wxLogRecordInfo(__FILE__, __LINE__, "f", "test"));
    EXPECT_EQ(cap.Read(), std::list<wxString>{c.stored}) << "level " << c.level;
    // Reading leaves the error flag alone, so it is still set here for the Error row. The Warning
    // row then finds it cleared, because the first record stored after a read starts afresh.
    EXPECT_EQ(cap.log.ObservedOneOrMoreErrors(), c.level == wxLOG_Error) << "level " << c.level;
  }
}

TEST(CaptureTarget, FilterComparesTheStoredTextPrefixIncluded) {
  ActiveCapture cap("Warning: x");
  wxLogWarning("xylophone");       // "Warning: xylophone": dropped
  wxLogMessage("Warning: xenon");  // a message that itself begins with the filter: dropped
  wxLogWarning("yes");             // kept
  wxLogMessage("x");               // kept
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(cap.Read(), (std::list<wxString>{"Warning: yes", "x"}));
}

TEST(CaptureTarget, ReadsRepeatUntilTheNextStoredRecordStartsAFreshQueue) {
  ActiveCapture cap("drop");
  wxLogError("e1");
  wxLogMessage("m1");
  EXPECT_EQ(cap.log.GetAllMessagesConcatenatedTogetherAndClearQueue("\r\n"), "Error: e1\r\nm1");
  // A read marks the queue as read but does not empty it, so a second read gives the same text.
  EXPECT_EQ(cap.log.GetAllMessagesConcatenatedTogetherAndClearQueue("\r\n"), "Error: e1\r\nm1");
  EXPECT_TRUE(cap.log.ObservedOneOrMoreErrors());

  wxLogMessage("drop me");  // filtered: the read queue stays as it was
  EXPECT_EQ(cap.Read(), (std::list<wxString>{"Error: e1", "m1"}));

  wxLogMessage("m2");  // first stored record after a read
  // Storing m2 discarded e1 and m1 together with the error flag. No read comes between m2 and e2,
  // so those two pile up in one queue.
  EXPECT_FALSE(cap.log.ObservedOneOrMoreErrors());
  wxLogError("e2");
  EXPECT_TRUE(cap.log.ObservedOneOrMoreErrors());
  EXPECT_EQ(cap.Read(), (std::list<wxString>{"m2", "Error: e2"}));

  EasyRedirectMinimalErrorLog empty;
  EXPECT_EQ(empty.GetAllMessagesConcatenatedTogetherAndClearQueue(", "), "");
}

TEST(LogRedirection, ScopeWithoutHandlerRelogsCapturedRecordsAsOneVerboseRecord) {
  ActiveCapture outer;
  { Tavrel::RAII_LogRedirection quiet; }
  EXPECT_TRUE(outer.Read().empty()) << "an empty scope logs nothing";

  {
    Tavrel::RAII_LogRedirection redirect;
    wxLogError("bad marker in %s", "a.jpg");
    wxLogError("truncated");
    EXPECT_TRUE(outer.Read().empty()) << "replace mode keeps records from the previous target";
  }
  // The single verbose record expected below depends on the switch being off, so the test stops
  // here if the environment has it on.
  ASSERT_FALSE(Tavrel::RunningInObtrusiveDiagnosticMode());
  // The two captured texts are joined by a blank line. "Error: " is now only part of the text of a
  // verbose record, which is why the outer error flag stays clear.
  EXPECT_EQ(outer.Read(), std::list<wxString>{"Error: bad marker in a.jpg\n\nError: truncated"});
  EXPECT_FALSE(outer.log.ObservedOneOrMoreErrors());
  EXPECT_EQ(wxLog::GetActiveTarget(), &outer.log);
}

TEST(LogRedirection, HandlerSeesCaptureAfterThePreviousTargetIsBack) {
  ActiveCapture outer;
  wxString seen;
  bool previousActiveInHandler = false;
  {
    // The filter "Warning: " equals the whole level prefix, so it drops each warning whatever its
    // text.
    Tavrel::RAII_LogRedirection redirect("Warning: ", [&](EasyRedirectMinimalErrorLog& log) {
      previousActiveInHandler = wxLog::GetActiveTarget() == &outer.log;
      seen = log.GetAllMessagesConcatenatedTogetherAndClearQueue("|");
    });
    wxLogWarning("filtered");
    wxLogMessage("one");
    {
      // Its handler ignores the capture, so "inner only" is lost. When this scope ends, the outer
      // redirection must be active again to receive "two".
      Tavrel::RAII_LogRedirection inner("", [](EasyRedirectMinimalErrorLog&) {});
      wxLogMessage("inner only");
    }
    wxLogMessage("two");
  }
  EXPECT_TRUE(previousActiveInHandler);
  EXPECT_EQ(seen, "one|two");
  // A handler takes the place of relogging: nothing reaches the previous target unless the handler
  // logs it.
  EXPECT_TRUE(outer.Read().empty());
}

TEST(LogRedirection, ChainModeFeedsBothTargets) {
  ActiveCapture outer;
  std::list<wxString> captured;
  {
    // Given a handler but no filter string, the redirection passes records on to the previous
    // target as well as capturing them.
    Tavrel::RAII_LogRedirection chain(
        [&](EasyRedirectMinimalErrorLog& log) { captured = log.GetUnreadMessagesAndClearQueue(); });
    wxLogError("seen twice");
  }
  EXPECT_EQ(captured, std::list<wxString>{"Error: seen twice"});
  EXPECT_EQ(outer.Read(), std::list<wxString>{"Error: seen twice"});
  EXPECT_EQ(wxLog::GetActiveTarget(), &outer.log);
}

TEST(LogSuspension, HoldsBackFlushingForTheScope) {
  struct FlushCounter : wxLog {
    int flushes = 0;
    void Flush() override { ++flushes; }
  } counter;
  wxLog* previous = wxLog::SetActiveTarget(&counter);
  {
    // Suspensions nest: the end of b must not resume logging while a still lives.
    Tavrel::RAII_LogSuspension a;
    { Tavrel::RAII_LogSuspension b; }
    wxLog::FlushActive();
    EXPECT_EQ(counter.flushes, 0);
  }
  wxLog::FlushActive();
  EXPECT_EQ(counter.flushes, 1);
  // counter is a local object, so it has to be uninstalled before the test returns.
  wxLog::SetActiveTarget(previous);
}

TEST(IntegerSetting, WholeDecimalValueElseDefault) {
  struct Case {
    const char* value;
    int expected;
  };
  // A null value stands for an unset variable. Text that is only partly a number is rejected
  // whole: "12abc" gives the default 5, not 12. No valid row expects 5, so a fallback cannot pass
  // for a parsed value.
  const std::vector<Case> cases{
      {nullptr, 5}, {"", 5},    {"12abc", 5},       {"0x10", 5},
      {"abc", 5},   {"1.5", 5}, {"99999999999", 5},  // does not fit an int
      {"42", 42},   {"-7", -7}, {"+8", 8},          {"0", 0},
  };
  for (const Case& c : cases) {
    if (c.value)
      setenv("OV_TEST_INT_SETTING", c.value, 1);
    else
      unsetenv("OV_TEST_INT_SETTING");
    EXPECT_EQ(Tavrel::GetIntegerSettingFromUserEnvironment_ElseReturn(5, "OV_TEST_INT_SETTING", true), c.expected)
        << (c.value ? c.value : "(missing)");
  }
  unsetenv("OV_TEST_INT_SETTING");
}

TEST(TimingLine, GoesToStandardErrorWithSecondAndMillisecond) {
  ActiveCapture cap;
  wxString path = wxFileName::CreateTempFileName("ovtiming");
  // Flushing before each dup2 keeps the output apart: earlier text goes to the real standard
  // error, and the helper's line reaches the file before descriptor 2 is restored.
  fflush(stderr);
  const int saved = dup(2);
  FILE* f = fopen(path.mb_str(), "w");
  ASSERT_NE(f, nullptr);
  dup2(fileno(f), 2);
  Tavrel::StdoutTimingMessageWithMilliseconds("onset 50%");
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(f);

  wxString out;
  wxFFile(path).ReadAll(&out);
  wxRemoveFile(path);
  EXPECT_TRUE(wxRegEx("TIMING DATA: second [0-9]{1,2},\t milli [0-9]{1,3}\\.\t onset 50%\n").Matches(out)) << out;
  EXPECT_TRUE(cap.Read().empty()) << "the previous target gets nothing";
  EXPECT_EQ(wxLog::GetActiveTarget(), &cap.log);
}

TEST(OneStringFile, AppendsClearsAndReportsAnUnusablePath) {
  // The temporary file already exists and is empty, so the first call below appends to an existing
  // file.
  const wxString path = wxFileName::CreateTempFileName("ovline");
  Tavrel::WriteOneStringToSimpleFileThenClose(false, path, "first", false);
  Tavrel::WriteOneStringToSimpleFileThenClose(false, path, wxString::FromUTF8("zweite Zeile \xC3\xA4"), false);
  wxString content;
  wxFFile(path).ReadAll(&content, wxConvUTF8);
  EXPECT_EQ(content, wxString::FromUTF8("first\nzweite Zeile \xC3\xA4\n"));

  Tavrel::WriteOneStringToSimpleFileThenClose(true, path, "only", false);
  wxFFile(path).ReadAll(&content, wxConvUTF8);
  EXPECT_EQ(content, "only\n");
  wxRemoveFile(path);

  const wxString fresh = path + ".new";
  Tavrel::WriteOneStringToSimpleFileThenClose(true, fresh, "created", false);
  wxFFile(fresh).ReadAll(&content);
  EXPECT_EQ(content, "created\n");
  wxRemoveFile(fresh);

  ActiveCapture cap;
  const wxString bad = "/nonexistent-dir-ov/x.txt";
  Tavrel::WriteOneStringToSimpleFileThenClose(false, bad, "lost", false);
  EXPECT_EQ(cap.Read(), std::list<wxString>{"Error: We could neither open nor create \"" + bad + "\"."});
  // Logging must be on when the helper returns from a failed open; left off, it would silence the
  // captures of later tests.
  EXPECT_TRUE(wxLog::IsEnabled());
}
