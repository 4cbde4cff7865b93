#pragma once
// The editor's dealings with the world outside its windows: toolkit assertions, the companion
// program and the debug report.
#include <boost/shared_ptr.hpp>
#include <wx/debugrpt.h>
#include <wx/process.h>
#include <wx/string.h>

namespace Tavrel {
class ConnectionViaShmem;
}

namespace Orvane {
// Toolkit assertions that are known to be harmless and are dropped.
bool IsDroppedToolkitAssertion(const wxString& file, int line, const wxString& message);
// "%s - line %d - func %s - cond [[ %s ]] - msg: %s".
wxString FormatAssertionReport(const wxString& file, int line, const wxString& func, const wxString& cond,
                               const wxString& message);

// The garbage-collector test of the Cocoa build; no such collector exists here, so it never
// reports anything.
void EmitErrorIfGarbageCollectorIsFound();

// A detached companion process deletes its own process object when it ends.
class SimpleProcess : public wxProcess {
 public:
  SimpleProcess() : wxProcess(nullptr, wxID_ANY) {}
  void OnTerminate(int pid, int status) override { wxProcess::OnTerminate(pid, status); }
};

// The companion program named by the environment variable ORVANE_COMPANION_PROGRAM; empty when
// none is set.
wxString CompanionProgramPath();
// Why the program at the path must not be started (empty when it may): it must be an absolute
// path to a regular executable file, owned by root or this user, that nobody else may write to,
// in a folder nobody else may write to.
wxString CompanionProgramRefusal(const wxString& path);
// Starts the companion program without a shell and returns its connection; otherwise logs
// "Skipping creation of OVIPC connection." and returns null.
boost::shared_ptr<Tavrel::ConnectionViaShmem> CreateQtProcess(const wxString& path);

// The debug report: the toolkit's compressed report, saved in the user's data folder.
class OVDebugReport : public wxDebugReportCompress {
 public:
  OVDebugReport();
  ~OVDebugReport() override;

 protected:
  bool DoProcess() override;
};
}  // namespace Orvane
