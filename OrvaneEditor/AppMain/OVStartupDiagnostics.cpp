/*
 * Filters and formats toolkit assertions, decides whether the companion program may be started,
 * and prepares the debug report's folder. CreateQtProcess relies on CompanionProgramRefusal: any
 * reason it returns is logged and ends the attempt with a null connection, which callers must
 * expect.
 */
#include "OVStartupDiagnostics.h"

#include "AboutOrvanePopup.h"
#include "OVConfigCheck.h"
#include "ConnectionViaShmem.h"
#include "TavrelLogHelpers.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Orvane {
namespace {
struct DroppedAssertion {
  const char* file;
  bool matchEnd;  // the path only has to end with the file
  int line;
  const char* message;
};

// Line numbers and texts must equal those of the toolkit's own sources, so an entry stops matching
// when its source line moves.
const DroppedAssertion kDroppedAssertions[] = {
    {"../src/mac/carbon/font.cpp", false, 488, "couldn't modify ATSU style"},
    {"../src/mac/carbon/graphics.cpp", false, 779, "couldn't modify ATSU style"},
    {"../src/osx/carbon/font.cpp", false, 463, "Point size should not be zero."},
    {"src/osx/carbon/font.cpp", true, 453, "Point size should not be zero."},
};

// Looks at the group and world write bits: mode 0755 gives false, 0775 gives true.
bool WritableByOthers(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

bool OwnedByRootOrMe(const struct stat& st) { return st.st_uid == 0 || st.st_uid == geteuid(); }
}  // namespace

bool IsDroppedToolkitAssertion(const wxString& file, int line, const wxString& message) {
  for (const DroppedAssertion& d : kDroppedAssertions) {
    const bool fileMatches = d.matchEnd ? file.EndsWith(d.file) : file == d.file;
    if (fileMatches && line == d.line && message == d.message) return true;
  }
  return false;
}

wxString FormatAssertionReport(const wxString& file, int line, const wxString& func, const wxString& cond,
                               const wxString& message) {
  return wxString::Format("%s - line %d - func %s - cond [[ %s ]] - msg: %s", file, line, func, cond, message);
}

void EmitErrorIfGarbageCollectorIsFound() {
  // Only the Cocoa runtime had an optional garbage collector; a process here never has one.
}

wxString CompanionProgramPath() {
  wxString path;
  wxGetEnv("ORVANE_COMPANION_PROGRAM", &path);
  return path;
}

// Tests run from cheap to specific and the first failure supplies the reason, so an empty result
// means every test passed.
wxString CompanionProgramRefusal(const wxString& path) {
  if (path.empty()) return "no companion program is set";
  if (!wxFileName(path).IsAbsolute()) return "the companion program's path is not absolute";
  const wxScopedCharBuffer bytes = path.fn_str();
  struct stat file {};
  // lstat does not follow a link in the last path component, so a symbolic link is refused below
  // as not being a regular file.
  if (lstat(bytes.data(), &file) != 0) return "the companion program does not exist";
  if (!S_ISREG(file.st_mode)) return "the companion program is not a regular file";
  if (!(file.st_mode & S_IXUSR) || access(bytes.data(), X_OK) != 0) return "the companion program is not executable";
  if (!OwnedByRootOrMe(file) || WritableByOthers(file)) return "the companion program may be changed by other users";
  struct stat folder {};
  const wxString folderPath = wxFileName(path).GetPath();
  const wxScopedCharBuffer folderBytes = folderPath.fn_str();
  if (stat(folderBytes.data(), &folder) != 0 || !OwnedByRootOrMe(folder) || WritableByOthers(folder))
    return "the companion program's folder may be changed by other users";
  return wxString();
}

boost::shared_ptr<Tavrel::ConnectionViaShmem> CreateQtProcess(const wxString& path) {
  const wxString refusal = CompanionProgramRefusal(path);
  if (!refusal.empty()) {
    Tavrel::EitherLogVerboseOrLogErrorBasedOnEnvironment("Skipping creation of OVIPC connection.");
    wxLogVerbose("Companion program \"%s\": %s.", path, refusal);
    return {};
  }
  // Started from its path alone: no shell ever reads it, so nothing in it is interpreted.
  const wxString program = path;
  // The list must end with a null pointer. As the path is one entry, spaces in it do not split it
  // into arguments.
  const wchar_t* argv[] = {program.wc_str(), nullptr};
  auto* process = new SimpleProcess;
  // A result of zero or less means nothing was started, so no termination call will come to free
  // the object and it is deleted here.
  if (wxExecute(argv, wxEXEC_ASYNC, process) <= 0)
    delete process;
  else
    process->Detach();
  return Tavrel::ConnectionViaShmem::CreateProcessFromAbsolutePath(std::string(path.utf8_str()));
}

OVDebugReport::OVDebugReport() {
  const wxString folder = wxStandardPaths::Get().GetUserDataDir();
  // The folder is created first so that the compressed report has a place to be written.
  MakeFolderTree(folder);
  SetCompressedFileDirectory(folder);
}

OVDebugReport::~OVDebugReport() = default;

bool OVDebugReport::DoProcess() {
  static const wxString kReportTitle = wxString(" crash report OV") + kProgramVersion;
  wxLogVerbose("%s", kReportTitle);
  return wxDebugReportCompress::DoProcess();
}
}  // namespace Orvane
