#pragma once
// Files for file-based stimulus lists found by walking a folder.
#include <vector>

#include <wx/string.h>

namespace Orvane {

class FileStimlistItem {
 public:
  // Every file below the folder (sub-folders included), as absolute paths sorted by path. Hidden
  // files and folders (".name", Mac "._name" companions among them) are left out, and symbolic
  // links to folders are not followed, so a link loop cannot walk forever.
  static std::vector<wxString> GetFileNamesTraversingDirectory(const wxString& folder);
};

}  // namespace Orvane
