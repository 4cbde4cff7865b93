// The per-experiment event log: which user-debug lines reach its file, and that a closed or
// forgotten log never receives a later run's lines.
#include "OrvaneSDK/OVLog.h"
#include "TestScratch.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <cstdlib>

using OrvaneSDK::OVLog;

namespace {
wxString TempFolder() {
  return ovtest::NewScratchFolder("ov-eventlog");
}
// A file that cannot be opened reads as empty text, so a missing log shows up in the caller's
// content checks.
wxString Read(const wxString& path) {
  wxString text;
  wxFFile f(path, "r");
  if (f.IsOpened()) f.ReadAll(&text);
  return text;
}
}  // namespace

TEST(EventLog, OnlyAnOpenLogWithUserDetailsTakesLinesAndForgettingClosesIt) {
  const wxString dir = TempFolder();
  const wxString path = dir + "/Data.log";
  // Only the address of this variable matters: it is the key under which the log is kept and found
  // again.
  int key = 0;
  OVLog::OVExpLog& log = OVLog::GetLog().GetLogForExperiment(&key);
  EXPECT_EQ(&log, &OVLog::GetLog().GetLogForExperiment(&key));

  ASSERT_TRUE(log.SetPathForLog(OVLog::OVMessageUserDetails, wxFileName(path)));
  EXPECT_EQ(log.GetPathForLog(OVLog::OVMessageUserDetails), path);
  EXPECT_FALSE(OrvaneSDK::IsUserDebugLogOn());  // a file alone does not switch the lines on
  OVLogUserDebug("not wanted");
  log.SetShouldLogUserDetails(true);
  EXPECT_TRUE(OrvaneSDK::IsUserDebugLogOn());
  OVLogUserDebug("Block 1: Practice");
  log.Flush();
  // The variable log is not used after this call. The second half asks for the key's log again and
  // gets one with its switch off.
  OVLog::GetLog().ForgetExperiment(&key);
  EXPECT_FALSE(OrvaneSDK::IsUserDebugLogOn());
  // No log is open at this point, so this text must be missing when the file is read below.
  OVLogUserDebug("after the run");

  const wxString first = Read(path);
  EXPECT_TRUE(first.StartsWith("Log opened ")) << first;
  EXPECT_TRUE(first.Contains("\tBlock 1: Practice\n"));
  EXPECT_FALSE(first.Contains("not wanted"));
  EXPECT_FALSE(first.Contains("after the run"));

  // The same key later is a fresh log; reopening the file keeps what is there.
  OVLog::OVExpLog& again = OVLog::GetLog().GetLogForExperiment(&key);
  EXPECT_FALSE(again.ShouldLogUserDetails());
  ASSERT_TRUE(again.SetPathForLog(OVLog::OVMessageUserDetails, wxFileName(path)));
  again.SetShouldLogUserDetails(true);
  OVLogUserDebug("second run");
  OVLog::GetLog().ForgetExperiment(&key);
  const wxString both = Read(path);
  // Finding the whole first text at the start shows that reopening appended to the file and did
  // not truncate it.
  EXPECT_TRUE(both.StartsWith(first));
  EXPECT_TRUE(both.Contains("\tsecond run\n"));
  wxRemoveFile(path);
  wxRmdir(dir);
}

TEST(EventLog, AFileThatCannotBeOpenedIsAnErrorAndLeavesTheLinesOff) {
  // The buffer takes the error message in place of the normal log target, so the test can check
  // that it names the file.
  wxLogBuffer* buffer = new wxLogBuffer;
  wxLog* old = wxLog::SetActiveTarget(buffer);
  int key = 0;
  OVLog::OVExpLog& log = OVLog::GetLog().GetLogForExperiment(&key);
  // The switch is turned on before the path fails, so only the missing file can be what keeps the
  // lines off.
  log.SetShouldLogUserDetails(true);
  EXPECT_FALSE(log.SetPathForLog(OVLog::OVMessageUserDetails, wxFileName("/nonexistent-folder/x.log")));
  EXPECT_TRUE(log.GetPathForLog(OVLog::OVMessageUserDetails).empty());
  EXPECT_FALSE(OrvaneSDK::IsUserDebugLogOn());
  EXPECT_TRUE(buffer->GetBuffer().Contains("/nonexistent-folder/x.log"));
  OVLog::GetLog().ForgetExperiment(&key);
  // The old target goes back before the buffer is deleted; otherwise wxLog would keep a pointer to
  // a freed object.
  wxLog::SetActiveTarget(old);
  delete buffer;
}
