/*
 * Names what a path is when it is not a regular file, and gives an empty string when it is.
 */
#include "OrvaneSDK/OVFileKind.h"

#include <wx/translation.h>

#include <sys/stat.h>

namespace OrvaneSDK {

wxString NonRegularFileKind(unsigned mode) {
  if (S_ISREG(mode)) return wxString();
  if (S_ISDIR(mode)) return _("a folder");
  if (S_ISFIFO(mode)) return _("a named pipe (FIFO)");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return _("a device");
  if (S_ISSOCK(mode)) return _("a socket");
  return _("something other than a file");
}

wxString NonRegularFileKind(const wxString& path) {
  struct stat st {};
  // A failed stat gives an empty string too, so an empty result does not prove that the file
  // exists.
  if (::stat(path.fn_str(), &st) != 0) return wxString();
  return NonRegularFileKind(static_cast<unsigned>(st.st_mode));
}

}  // namespace OrvaneSDK
