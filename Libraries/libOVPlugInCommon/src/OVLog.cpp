#include "OrvaneSDK/OVLog.h"

#include "OrvaneSDK/OVTimer.h"

#include <wx/utils.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace OrvaneSDK {
namespace {

struct UserDebugLog {
  std::mutex mutex;
  FILE* file = nullptr;
  bool ownsFile = false;
  boost::function<void(const wxString&)> sink;
  std::atomic<bool> on{false};

  UserDebugLog() {
    wxString path;
    if (wxGetEnv("OV_USER_DEBUG_LOG", &path) && !path.empty()) OpenLocked(path);
  }
  ~UserDebugLog() { CloseLocked(); }

  void CloseLocked() {
    if (file && ownsFile) fclose(file);
    file = nullptr;
    ownsFile = false;
  }
  bool OpenLocked(const wxString& path) {
    CloseLocked();
    if (path == "-") {
      file = stderr;
    } else if (!path.empty()) {
      file = fopen(path.fn_str(), "a");
      ownsFile = file != nullptr;
    }
    on = file != nullptr || !sink.empty();
    return path.empty() || file != nullptr;
  }
};

UserDebugLog& TheLog() {
  static UserDebugLog log;
  return log;
}

}  // namespace

bool SetUserDebugLogFile(const wxString& path) {
  UserDebugLog& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  return log.OpenLocked(path);
}

void SetUserDebugLogSink(boost::function<void(const wxString&)> sink) {
  UserDebugLog& log = TheLog();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.sink = sink;
  log.on = log.file != nullptr || !log.sink.empty();
}

bool IsUserDebugLogOn() { return TheLog().on.load(); }

}  // namespace OrvaneSDK

void OVLogUserDebug(const wxString& text) {
  using namespace OrvaneSDK;
  UserDebugLog& log = TheLog();
  if (!log.on.load(std::memory_order_relaxed)) return;  // cheap when off: called while timing
  wxString line = wxString::Format("%.3f\t%s", Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(), text);
  std::lock_guard<std::mutex> lock(log.mutex);
  if (log.sink) log.sink(line);
  if (log.file) {
    wxScopedCharBuffer utf8 = line.utf8_str();
    fwrite(utf8.data(), 1, utf8.length(), log.file);
    fputc('\n', log.file);
    fflush(log.file);
  }
}
