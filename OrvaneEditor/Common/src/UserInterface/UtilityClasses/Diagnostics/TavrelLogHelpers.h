// Logging helpers over wxLog: the obtrusive diagnostic mode, level-switching helpers, a capture
// target and scoped redirection/suspension of the active log target.
#pragma once

#include <wx/log.h>
#include <wx/string.h>

#include <functional>
#include <list>

namespace Tavrel {

// True when TAVREL_OBTRUSIVE_DIAGNOSTIC_LOGGING exists (any value). Read once, then cached.
bool RunningInObtrusiveDiagnosticMode();

// Obtrusive mode: an error record "[OBTRUSIVE] " + text; otherwise a verbose record.
void EitherLogVerboseOrLogErrorBasedOnEnvironment(const wxString& text);
// Obtrusive mode: a message record "[OBTRUSIVE] " + text; otherwise a verbose record.
void EitherLogVerboseOrLogNormalPopupMessageBasedOnEnvironment(const wxString& text);
void EitherLogErrorPopup_ElseForAutoTestsFailFatally(const wxString& text);
// Logs the text as an error, flushes so a GUI target shows it, then ends the program.
[[noreturn]] void FatalErrorWithMaximumAttemptAtOnScreenDisplay(const wxString& text);
// One "TIMING DATA: ..." line on standard error.
void StdoutTimingMessageWithMilliseconds(const wxString& text);
// Appends one line to a text file (optionally emptying it first). The last argument is unused.
void WriteOneStringToSimpleFileThenClose(bool clearFirst, const wxString& path, const wxString& line,
                                         bool unused = false);
// The environment variable as a base-10 int when its whole value is one; otherwise the default.
int GetIntegerSettingFromUserEnvironment_ElseReturn(int defaultValue, const wxString& name, bool unused = false);

// A log target that keeps every record as plain "prefix + message" text.
class EasyRedirectMinimalErrorLog : public wxLog {
 public:
  EasyRedirectMinimalErrorLog();
  // Records whose stored text (prefix included) begins with the filter are dropped.
  explicit EasyRedirectMinimalErrorLog(const wxString& filter);
  ~EasyRedirectMinimalErrorLog() override;

  bool ObservedOneOrMoreErrors() const;
  wxString GetAllMessagesConcatenatedTogetherAndClearQueue(const wxString& separator);
  std::list<wxString> GetUnreadMessagesAndClearQueue();

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

 private:
  struct PrivateImpl;
  PrivateImpl* m_impl;
  bool m_observedError = false;

  EasyRedirectMinimalErrorLog(const EasyRedirectMinimalErrorLog&) = delete;
  EasyRedirectMinimalErrorLog& operator=(const EasyRedirectMinimalErrorLog&) = delete;
};

// Captures everything logged during its scope. Without a handler, what was captured is logged
// again as one record (verbose, or error in obtrusive mode) when the scope ends.
class RAII_LogRedirection {
 public:
  using Handler = std::function<void(EasyRedirectMinimalErrorLog&)>;

  RAII_LogRedirection();
  // Replace mode: records reach only the capture target.
  RAII_LogRedirection(const wxString& filter, Handler handler);
  // Chain mode: records reach both the capture target and the previous target.
  explicit RAII_LogRedirection(Handler handler);
  ~RAII_LogRedirection();

 private:
  struct PrivateRecord;
  PrivateRecord* m_rec;
  bool m_chainMode;

  RAII_LogRedirection(const RAII_LogRedirection&) = delete;
  RAII_LogRedirection& operator=(const RAII_LogRedirection&) = delete;
};

// Holds back the flushing of queued log messages during its scope.
class RAII_LogSuspension {
 public:
  RAII_LogSuspension() { wxLog::Suspend(); }
  ~RAII_LogSuspension() { wxLog::Resume(); }
  RAII_LogSuspension(const RAII_LogSuspension&) = delete;
  RAII_LogSuspension& operator=(const RAII_LogSuspension&) = delete;
};

// Unattended sessions (-q): nobody is there to read or close a window, so message boxes and
// alerts become log records and the log goes to standard error.
bool IsUnattendedSession();
void SetUnattendedSession(bool unattended);

// "Level: text" as one line: line breaks and tabs inside the text become single spaces.
wxString OneLineForStandardError(const wxString& level, const wxString& text);
// Writes that line to standard error as UTF-8 and flushes it.
void WriteLineToStandardError(const wxString& level, const wxString& text);

// The log target of unattended sessions: every error, warning and message on standard error,
// one line each with its level; verbose records only when verbose logging is on. Never opens
// a window. Counts the errors it has written.
class UnattendedStandardErrorLog : public wxLog {
 public:
  static unsigned ErrorCount();

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;
};

}  // namespace Tavrel
