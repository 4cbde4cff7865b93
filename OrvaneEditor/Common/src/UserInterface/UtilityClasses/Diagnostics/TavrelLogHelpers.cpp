/*
 * Routes the program's diagnostics through wxLog and swaps the active log target where records
 * must go elsewhere. Simple helpers choose a record's level from a cached environment flag.
 * RAII_LogRedirection installs an EasyRedirectMinimalErrorLog for a scope, then restores the
 * former target and passes the captured text to a handler or logs it again. For unattended
 * sessions, UnattendedStandardErrorLog names each record's level and hands it to
 * WriteLineToStandardError, which counts errors and writes one cleaned line.
 */
#include "TavrelLogHelpers.h"

#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/textfile.h>
#include <wx/utils.h>

#include <atomic>
#include <climits>
#include <cstdio>

namespace Tavrel {

namespace {
bool g_obtrusive = false;
bool g_obtrusiveRead = false;
const char kObtrusivePrefix[] = "[OBTRUSIVE] ";
}  // namespace

bool RunningInObtrusiveDiagnosticMode() {
  if (!g_obtrusiveRead) {
    // The null pointer asks only whether the variable exists, so even a value of "0" turns the
    // mode on.
    g_obtrusive = wxGetEnv("TAVREL_OBTRUSIVE_DIAGNOSTIC_LOGGING", nullptr);
    g_obtrusiveRead = true;
  }
  return g_obtrusive;
}

void EitherLogVerboseOrLogErrorBasedOnEnvironment(const wxString& text) {
  if (RunningInObtrusiveDiagnosticMode())
    wxLogError("%s", kObtrusivePrefix + text);
  else
    wxLogVerbose("%s", text);
}

void EitherLogVerboseOrLogNormalPopupMessageBasedOnEnvironment(const wxString& text) {
  if (RunningInObtrusiveDiagnosticMode())
    wxLogMessage("%s", kObtrusivePrefix + text);
  else
    wxLogVerbose("%s", text);
}

// Logs and returns, so callers carry on after it. Passing the text as an argument to "%s" keeps a
// percent sign in it from being read as a format.
void EitherLogErrorPopup_ElseForAutoTestsFailFatally(const wxString& text) { wxLogError("%s", text); }

void FatalErrorWithMaximumAttemptAtOnScreenDisplay(const wxString& text) {
  wxLogError("%s", text);
  // A GUI target queues records and shows them on a flush, which must happen before the next call
  // ends the program.
  wxLog::FlushActive();
  wxLogFatalError("%s", text);
  abort();  // not reached: the fatal level ends the program
}

void StdoutTimingMessageWithMilliseconds(const wxString& text) {
  // The second is the one within the minute: 59 s 900 ms followed by 0 s 100 ms means 200 ms have
  // passed.
  const wxDateTime now = wxDateTime::UNow();
  const wxString line =
      wxString::Format("TIMING DATA: second %d,\t milli %d.\t ", int(now.GetSecond()), int(now.GetMillisecond())) +
      text;
  wxLogStderr* target = new wxLogStderr(stderr);
  wxLog* previous = wxLog::SetActiveTarget(target);
  wxLogMessage("%s", line);
  // Restore the old target before the delete, or wxLog would be left pointing at a destroyed
  // object.
  wxLog::SetActiveTarget(previous);
  delete target;
}

void WriteOneStringToSimpleFileThenClose(bool clearFirst, const wxString& path, const wxString& line, bool) {
  wxTextFile file;
  // Open logs an error of its own for a missing file, which is normal here. Logging must be back
  // on before the message below, or that would be lost too.
  const bool wasLogging = wxLog::EnableLogging(false);
  const bool opened = file.Open(path) || file.Create(path);
  wxLog::EnableLogging(wasLogging);
  if (!opened) {
    wxLogError("We could neither open nor create \"%s\".", path);
    return;
  }
  if (clearFirst) file.Clear();
  file.AddLine(line);
  // wxTextFile works in memory, so the change reaches the disk only here; this type keeps the
  // existing line endings.
  file.Write(wxTextFileType_None);
  file.Close();
}

// "12" gives 12, while "12abc" and "0x10" give the default because ToLong must consume the whole
// text. "3000000000" fits a 64-bit long but not an int, so it gives the default as well.
int GetIntegerSettingFromUserEnvironment_ElseReturn(int defaultValue, const wxString& name, bool) {
  wxString value;
  long parsed = 0;
  if (!wxGetEnv(name, &value) || value.empty() || !value.ToLong(&parsed, 10)) return defaultValue;
  // A value an int cannot hold would silently become another number: keep the default.
  if (parsed < INT_MIN || parsed > INT_MAX) return defaultValue;
  return int(parsed);
}

// ---- capture target

struct EasyRedirectMinimalErrorLog::PrivateImpl {
  std::list<wxString> queue;
  // Set by both reading methods. The queue is really emptied by the next stored record, so reading
  // twice in a row returns the same messages.
  bool queueWasRead = false;
  wxString filter;
};

EasyRedirectMinimalErrorLog::EasyRedirectMinimalErrorLog() : m_impl(new PrivateImpl) {}

EasyRedirectMinimalErrorLog::EasyRedirectMinimalErrorLog(const wxString& filter) : m_impl(new PrivateImpl) {
  m_impl->filter = filter;
}

EasyRedirectMinimalErrorLog::~EasyRedirectMinimalErrorLog() { delete m_impl; }

void EasyRedirectMinimalErrorLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) {
  wxString prefix;
  switch (level) {
    case wxLOG_Error:
      prefix = _("Error: ");
      break;
    case wxLOG_Warning:
      prefix = _("Warning: ");
      break;
    case wxLOG_Debug:
      prefix = "Debug: ";
      break;
    case wxLOG_Trace:
      prefix = "Trace: ";
      break;
    default:
      break;
  }
  const wxString text = prefix + msg;
  // The filter sees the prefix in the user's language. A dropped record returns before the reset
  // below, so it neither clears messages already read nor changes the error flag.
  if (!m_impl->filter.empty() && text.StartsWith(m_impl->filter)) return;
  if (m_impl->queueWasRead) {
    m_impl->queue.clear();
    // The flag covers the same records as the queue: after an error is read and a warning follows,
    // it is false again.
    m_observedError = false;
    m_impl->queueWasRead = false;
  }
  m_impl->queue.push_back(text);
  if (level == wxLOG_Error) m_observedError = true;
}

bool EasyRedirectMinimalErrorLog::ObservedOneOrMoreErrors() const { return m_observedError; }

wxString EasyRedirectMinimalErrorLog::GetAllMessagesConcatenatedTogetherAndClearQueue(const wxString& separator) {
  wxString all;
  bool first = true;
  for (const wxString& s : m_impl->queue) {
    // A flag and not all.empty(), because the first message may itself be empty and still needs a
    // separator after it.
    if (!first) all += separator;
    all += s;
    first = false;
  }
  m_impl->queueWasRead = true;
  return all;
}

std::list<wxString> EasyRedirectMinimalErrorLog::GetUnreadMessagesAndClearQueue() {
  m_impl->queueWasRead = true;
  return m_impl->queue;
}

// ---- scoped redirection

struct RAII_LogRedirection::PrivateRecord {
  Handler handler;
  wxLog* previous = nullptr;
  EasyRedirectMinimalErrorLog* capture = nullptr;
  wxLogChain* chain = nullptr;
};

RAII_LogRedirection::RAII_LogRedirection() : RAII_LogRedirection(wxString(), Handler()) {}

RAII_LogRedirection::RAII_LogRedirection(const wxString& filter, Handler handler)
    : m_rec(new PrivateRecord), m_chainMode(false) {
  m_rec->handler = std::move(handler);
  m_rec->capture = new EasyRedirectMinimalErrorLog(filter);
  m_rec->previous = wxLog::SetActiveTarget(m_rec->capture);
}

RAII_LogRedirection::RAII_LogRedirection(Handler handler) : m_rec(new PrivateRecord), m_chainMode(true) {
  m_rec->handler = std::move(handler);
  // Taken before the chain exists, since afterwards the active target would be the chain itself.
  m_rec->previous = wxLog::GetActiveTarget();
  m_rec->capture = new EasyRedirectMinimalErrorLog();
  m_rec->chain = new wxLogChain(m_rec->capture);  // becomes the active target
}

RAII_LogRedirection::~RAII_LogRedirection() {
  // Must come first, so that whatever the handler or the code below logs reaches the former target
  // and not the capture about to be deleted. Nested redirections must end in reverse order.
  wxLog::SetActiveTarget(m_rec->previous);
  if (m_rec->handler) {
    // Runs inside a destructor, so an exception leaving the handler would end the program. The
    // handler must not keep the reference, as the target is deleted below.
    m_rec->handler(*m_rec->capture);
  } else {
    const wxString all = m_rec->capture->GetAllMessagesConcatenatedTogetherAndClearQueue("\n\n");
    if (!all.empty()) EitherLogVerboseOrLogErrorBasedOnEnvironment(all);
  }
  if (m_chainMode)
    delete m_rec->chain;  // deletes the capture target too
  else
    delete m_rec->capture;
  delete m_rec;
}

}  // namespace Tavrel

namespace Tavrel {
namespace {
bool g_unattended = false;
// Atomic, so the count stays right when several threads write lines.
std::atomic<unsigned> g_unattendedErrors{0};
}  // namespace

bool IsUnattendedSession() { return g_unattended; }

void SetUnattendedSession(bool unattended) { g_unattended = unattended; }

// With level "Error", "Disk\r\n\tfull\n" becomes "Error: Disk full". Leading blanks are dropped,
// but two blanks between words both stay.
wxString OneLineForStandardError(const wxString& level, const wxString& text) {
  wxString line;
  line.reserve(level.size() + text.size() + 2);
  bool space = true;  // no blank at the start
  for (wxUniChar c : text) {
    // A run of line breaks and tabs becomes one blank; the text's own blanks stay.
    if (c == '\n' || c == '\r' || c == '\t') {
      if (!space) line += ' ';
      space = true;
      continue;
    }
    if (c == ' ') {
      if (!line.empty()) line += ' ';
      space = true;
      continue;
    }
    // Other control characters from files or devices must not reach the terminal.
    line += (c < 0x20 || (c >= 0x7f && c < 0xa0)) ? wxUniChar('?') : c;
    space = false;
  }
  // A line break at the end of the text has left one blank behind.
  line.Trim(true);
  return level.empty() ? line : level + ": " + line;
}

void WriteLineToStandardError(const wxString& level, const wxString& text) {
  // Every error line counts, whether the log wrote it or not: the exit status depends on it.
  if (level == "Error" || level == _("Error")) ++g_unattendedErrors;
  const wxString line = OneLineForStandardError(level, text) + "\n";
  const wxScopedCharBuffer bytes = line.utf8_str();
  // Text and newline go out in one call, so another thread's output cannot split the line.
  fwrite(bytes.data(), 1, bytes.length(), stderr);
  fflush(stderr);
}

unsigned UnattendedStandardErrorLog::ErrorCount() { return g_unattendedErrors.load(); }

void UnattendedStandardErrorLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) {
  wxString name;
  switch (level) {
    case wxLOG_FatalError:
    case wxLOG_Error:
      // Left untranslated, and the exact word WriteLineToStandardError counts; fatal errors are
      // counted with it.
      name = "Error";
      break;
    case wxLOG_Warning:
      name = "Warning";
      break;
    case wxLOG_Message:
    case wxLOG_Status:
      name = "Message";
      break;
    case wxLOG_Debug:
    case wxLOG_Trace:
      // Only records whose trace mask was switched on get this far.
      name = "Trace";
      break;
    default:
      if (!GetVerbose()) return;
      name = "Verbose";
      break;
  }
  WriteLineToStandardError(name, msg);
}
}  // namespace Tavrel
