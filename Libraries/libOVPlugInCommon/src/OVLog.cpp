/*
 * Sends user-debug lines to up to three kinds of places: one log file or stderr, a callback, and
 * the logs of the experiments that asked for them. OVLogUserDebug stamps each line and hands it
 * out. The shared state sits in one UserDebugLog behind a recursive mutex, with an atomic flag
 * beside it so that logging costs little when nobody listens. Whatever adds or removes a receiver
 * must bring that flag up to date under the lock.
 */
#include "OrvaneSDK/OVLog.h"

#include "OrvaneSDK/OVTimer.h"

#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace OrvaneSDK {
namespace {

// Does not flush; the callers decide when the text must reach the file.
void WriteLine(FILE* file, const wxString& line) {
  wxScopedCharBuffer utf8 = line.utf8_str();
  fwrite(utf8.data(), 1, utf8.length(), file);
  fputc('\n', file);
}

constexpr int kMessageTypes = 4;

}  // namespace

// The message type is the index into both arrays. The open files belong to this object and are
// closed with it.
struct OVLog::OVExpLog::Impl {
  bool userDetails = false;
  FILE* files[kMessageTypes] = {};
  wxString paths[kMessageTypes];

  ~Impl() {
    for (FILE* f : files)
      if (f) fclose(f);
  }
  // Both conditions matter: a file without the switch, or the switch without a file, receives
  // nothing.
  bool Receives() const { return userDetails && files[OVMessageUserDetails]; }
};

namespace {

// Methods ending in Locked expect the caller to hold the mutex. The constructor may do without it,
// because the static in TheLog is not visible to other threads until it is built.
struct UserDebugLog {
  // Recursive: a failing open reports through wxLog, whose target may log user-debug lines.
  std::recursive_mutex mutex;
  FILE* file = nullptr;
  // False for stderr, which must not be closed here.
  bool ownsFile = false;
  boost::function<void(const wxString&)> sink;
  std::map<const void*, std::unique_ptr<OVLog::OVExpLog>> experiments;
  int receivingExperiments = 0;
  bool hold = false;
  std::atomic<bool> on{false};

  UserDebugLog() {
    wxString path;
    if (wxGetEnv("OV_USER_DEBUG_LOG", &path) && !path.empty()) OpenLocked(path);
  }
  ~UserDebugLog() { CloseLocked(); }

  void FlushLocked() {
    if (file) fflush(file);
    // Flush takes the mutex again, which works because it is recursive.
    for (auto& entry : experiments) entry.second->Flush();
  }
  void UpdateOnLocked() { on = file != nullptr || !sink.empty() || receivingExperiments > 0; }
  void CloseLocked() {
    if (file && ownsFile) fclose(file);
    file = nullptr;
    ownsFile = false;
  }
  // "-" means stderr, an empty path just closes the current log and succeeds, and anything else is
  // opened for appending. The old file is closed first, so after a failed open there is none.
  bool OpenLocked(const wxString& path) {
    CloseLocked();
    if (path == "-") {
      file = stderr;
    } else if (!path.empty()) {
      file = fopen(path.fn_str(), "a");
      ownsFile = file != nullptr;
    }
    UpdateOnLocked();
    return path.empty() || file != nullptr;
  }
};

UserDebugLog& TheLog() {
  static UserDebugLog log;
  return log;
}

// Keeps the count of experiment logs that take user-debug lines in step with a change to one.
template <class Change>
void ChangeExperimentLog(const OVLog::OVExpLog::Impl& impl, Change change) {
  UserDebugLog& log = TheLog();
  std::lock_guard<std::recursive_mutex> lock(log.mutex);
  // Comparing before and after makes the count move by +1, 0 or -1. Replacing one open
  // user-details file by another gives 1 - 1 = 0.
  const bool before = impl.Receives();
  change();
  const bool after = impl.Receives();
  log.receivingExperiments += int(after) - int(before);
  log.UpdateOnLocked();
}

}  // namespace

OVLog::OVExpLog::OVExpLog() : m_impl(new Impl) {}

OVLog::OVExpLog::~OVExpLog() {
  // Takes this log out of the count while its files are still there; Impl closes them afterwards.
  ChangeExperimentLog(*m_impl, [this] { m_impl->userDetails = false; });
}

void OVLog::OVExpLog::SetShouldLogUserDetails(bool on) {
  ChangeExperimentLog(*m_impl, [&] { m_impl->userDetails = on; });
}

bool OVLog::OVExpLog::ShouldLogUserDetails() const {
  std::lock_guard<std::recursive_mutex> lock(TheLog().mutex);
  return m_impl->userDetails;
}

// Closes the old file of this type and appends to the new one. An empty path only closes and
// returns true; after a failed open the type has neither file nor path.
bool OVLog::OVExpLog::SetPathForLog(OVMessageType type, const wxFileName& path) {
  if (int(type) < 0 || int(type) >= kMessageTypes) return false;
  bool ok = true;
  wxString failure;
  // The whole exchange runs as one change, so the count of receiving logs stays right even when
  // the open fails.
  ChangeExperimentLog(*m_impl, [&] {
    FILE*& file = m_impl->files[type];
    if (file) fclose(file);
    file = nullptr;
    m_impl->paths[type].clear();
    const wxString full = path.GetFullPath();
    if (full.empty()) return;
    file = fopen(full.fn_str(), "a");
    if (!file) {
      ok = false;
      failure = wxString::Format("Cannot write the event log \"%s\": %s", full, strerror(errno));
      return;
    }
    m_impl->paths[type] = full;
    WriteLine(file, "Log opened " + wxDateTime::Now().FormatISOCombined(' '));
    fflush(file);
  });
  // Reported after the lock is released, so the log target does not run under it.
  if (!ok) wxLogError("%s", failure);
  return ok;
}

wxString OVLog::OVExpLog::GetPathForLog(OVMessageType type) const {
  if (int(type) < 0 || int(type) >= kMessageTypes) return wxString();
  std::lock_guard<std::recursive_mutex> lock(TheLog().mutex);
  return m_impl->paths[type];
}

void OVLog::OVExpLog::Flush() {
  std::lock_guard<std::recursive_mutex> lock(TheLog().mutex);
  for (FILE* f : m_impl->files)
    if (f) fflush(f);
}

OVLog& OVLog::GetLog() {
  static OVLog log;
  return log;
}

// Creates the log on first request. The reference holds until ForgetExperiment is called for the
// same key.
OVLog::OVExpLog& OVLog::GetLogForExperiment(const void* experiment) {
  UserDebugLog& log = TheLog();
  std::lock_guard<std::recursive_mutex> lock(log.mutex);
  std::unique_ptr<OVExpLog>& slot = log.experiments[experiment];
  if (!slot) slot.reset(new OVExpLog);
  return *slot;
}

void OVLog::ForgetExperiment(const void* experiment) {
  UserDebugLog& log = TheLog();
  std::unique_ptr<OVExpLog> gone;
  {
    std::lock_guard<std::recursive_mutex> lock(log.mutex);
    auto it = log.experiments.find(experiment);
    if (it == log.experiments.end()) return;
    gone = std::move(it->second);
    log.experiments.erase(it);
  }
  // Closed outside the map lock; the destructor takes the lock itself.
}

// The active wxLog target is flushed before the lock is taken. Experiment logs are not included;
// FlushUserDebugLines covers them.
void OVLog::Flush() {
  wxLog::FlushActive();
  UserDebugLog& log = TheLog();
  std::lock_guard<std::recursive_mutex> lock(log.mutex);
  if (log.file) fflush(log.file);
}

bool SetUserDebugLogFile(const wxString& path) {
  UserDebugLog& log = TheLog();
  std::lock_guard<std::recursive_mutex> lock(log.mutex);
  return log.OpenLocked(path);
}

// An empty function removes the sink. The sink runs with the mutex held, so a slow one holds up
// other threads that log.
void SetUserDebugLogSink(boost::function<void(const wxString&)> sink) {
  UserDebugLog& log = TheLog();
  std::lock_guard<std::recursive_mutex> lock(log.mutex);
  log.sink = sink;
  log.UpdateOnLocked();
}

bool IsUserDebugLogOn() { return TheLog().on.load(); }

// Holding delays only the flush: lines still go to the sink and the file buffers at once. Ending
// the hold flushes what has gathered.
void HoldUserDebugLines(bool hold) {
  UserDebugLog& log = TheLog();
  std::lock_guard<std::recursive_mutex> lock(log.mutex);
  log.hold = hold;
  if (!hold) log.FlushLocked();
}

void FlushUserDebugLines() {
  UserDebugLog& log = TheLog();
  std::lock_guard<std::recursive_mutex> lock(log.mutex);
  log.FlushLocked();
}

}  // namespace OrvaneSDK

void OVLogUserDebug(const wxString& text) {
  using namespace OrvaneSDK;
  UserDebugLog& log = TheLog();
  if (!log.on.load(std::memory_order_relaxed)) return;  // cheap when off: called while timing
  // The time is taken before waiting for the lock, so the wait does not shift it. A time of 2.5
  // with text "go" gives "2.500", a tab and "go".
  wxString line = wxString::Format("%.3f\t%s", Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(), text);
  std::lock_guard<std::recursive_mutex> lock(log.mutex);
  if (log.sink) log.sink(line);
  if (log.file) WriteLine(log.file, line);
  for (auto& entry : log.experiments) {
    const OVLog::OVExpLog::Impl& impl = *entry.second->m_impl;
    if (impl.Receives()) WriteLine(impl.files[OVLog::OVMessageUserDetails], line);
  }
  if (!log.hold) log.FlushLocked();
}
