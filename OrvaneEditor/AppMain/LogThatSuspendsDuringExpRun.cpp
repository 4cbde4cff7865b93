/*
 * Puts a log target in front of the active one and switches it between forwarding records and
 * holding them. SetRunInProgress sets the switch, and turning it off releases the held records to
 * the previous target. Being static, it reaches the instance through s_instance, which names the
 * one built last.
 */
#include "LogThatSuspendsDuringExpRun.h"

#include <wx/msgdlg.h>

LogThatSuspendsDuringExpRun* LogThatSuspendsDuringExpRun::s_instance = nullptr;
bool LogThatSuspendsDuringExpRun::s_running = false;

LogThatSuspendsDuringExpRun::LogThatSuspendsDuringExpRun() : m_previous(wxLog::GetActiveTarget()) {
  wxLog::SetActiveTarget(this);
  s_instance = this;
}

// Held records are delivered while m_previous still exists. It is then made active again, or
// deleted if some other target has taken over.
LogThatSuspendsDuringExpRun::~LogThatSuspendsDuringExpRun() {
  Release();
  if (s_instance == this) s_instance = nullptr;
  if (wxLog::GetActiveTarget() == this)
    wxLog::SetActiveTarget(m_previous);
  else
    delete m_previous;
}

void LogThatSuspendsDuringExpRun::SetRunInProgress(bool running) {
  s_running = running;
  if (!running && s_instance) s_instance->Release();
}

void LogThatSuspendsDuringExpRun::Flush() {
  // wxLogGui shows its collected messages when flushed, so a flush during a run must not reach it.
  if (!s_running && m_previous) m_previous->Flush();
}

void LogThatSuspendsDuringExpRun::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) {
  if (s_running)
    m_held.push_back({level, msg, info});
  else if (m_previous)
    m_previous->LogRecord(level, msg, info);
}

void LogThatSuspendsDuringExpRun::Release() {
  std::vector<Held> held;
  // Emptying m_held first means that a record arriving during the loop cannot alter the vector
  // being walked.
  held.swap(m_held);
  if (m_previous)
    for (const Held& h : held) m_previous->LogRecord(h.level, h.msg, h.info);
}

void OrvaneLogGui::DoShowSingleLogMessage(const wxString& message, const wxString&, int style) {
  wxMessageBox(message, "Orvane", wxOK | style);
}

void OrvaneLogGui::DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt&, const wxArrayLong&,
                                             const wxString&, int style) {
  wxString all;
  // The line break goes before every message but the first: "a" and "b" become "a\nb".
  for (const wxString& m : messages) all += (all.empty() ? "" : "\n") + m;
  wxMessageBox(all, "Orvane", wxOK | style);
}
