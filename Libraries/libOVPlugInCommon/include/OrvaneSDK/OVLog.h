#pragma once
// The user-debug timing log: one line per call, stamped with the run timer. Off unless the
// host sets a file (or the environment variable OV_USER_DEBUG_LOG names one; "-" is stderr), or
// an experiment's event log is open.
#include "OrvaneSDK/OVSdkExport.h"

#include <boost/function.hpp>
#include <wx/filename.h>
#include <wx/string.h>

#include <memory>

OV_SDK_API void OVLogUserDebug(const wxString& text);

namespace OrvaneSDK {
// Empty path: off. "-": standard error. False when the file cannot be opened.
OV_SDK_API bool SetUserDebugLogFile(const wxString& path);
// Receives every line instead of a file (tests, the editor's log window); empty to remove.
OV_SDK_API void SetUserDebugLogSink(boost::function<void(const wxString&)> sink);
OV_SDK_API bool IsUserDebugLogOn();
// While a run holds lines back, they reach the files at each FlushUserDebugLines (the engine's
// trial ends) instead of line by line: no write to disk between a trial's stimuli.
OV_SDK_API void HoldUserDebugLines(bool hold);
OV_SDK_API void FlushUserDebugLines();

// The process log and, per experiment, the event log a run may keep beside its data file.
class OV_SDK_API OVLog {
 public:
  enum OVMessageType {
    OVMessageError = 0,
    OVMessageWarning = 1,
    OVMessageInfo = 2,
    OVMessageUserDetails = 3,  // the event log: every user-debug line of a run
  };

  class OV_SDK_API OVExpLog {
   public:
    OVExpLog();
    ~OVExpLog();
    OVExpLog(const OVExpLog&) = delete;
    OVExpLog& operator=(const OVExpLog&) = delete;

    // Whether user-debug lines reach this experiment's event log.
    void SetShouldLogUserDetails(bool on);
    bool ShouldLogUserDetails() const;
    // Appends to the file (an earlier run's lines are kept); an empty path closes it. False,
    // with the reason logged as an error, when the file cannot be opened.
    bool SetPathForLog(OVMessageType type, const wxFileName& path);
    wxString GetPathForLog(OVMessageType type) const;
    void Flush();

    struct Impl;  // the library's own

   private:
    friend class OVLog;
    friend void ::OVLogUserDebug(const wxString&);
    std::unique_ptr<Impl> m_impl;
  };

  static OVLog& GetLog();
  // The key is the runnable experiment; the same key gives the same log until it is forgotten.
  OVExpLog& GetLogForExperiment(const void* experiment);
  // Closes the experiment's files; a later run of the same experiment starts afresh.
  void ForgetExperiment(const void* experiment);
  // The process log: the active wx log target and the user-debug file.
  void Flush();
};
}  // namespace OrvaneSDK
