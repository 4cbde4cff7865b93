// A file written whole or not at all: under a hidden temporary name in its target's folder
// (".name.XXXXXX"), flushed to disk and renamed over the target at the end. A crash or a kill
// leaves neither a partial file under the target's name nor a visible one beside it; a temporary
// of the same name older than a day belongs to no write still going on, and the next write of
// that name removes it.
#pragma once

#include <string>

namespace Orvane {

class OVReplacementFile {
 public:
  OVReplacementFile() = default;
  ~OVReplacementFile() { Discard(); }
  OVReplacementFile(const OVReplacementFile&) = delete;
  OVReplacementFile& operator=(const OVReplacementFile&) = delete;

  // Creates the temporary for target (the file a symbolic link points at, whose permissions it
  // takes when it exists). False with errno set and failedStep naming what failed.
  bool Create(const std::string& target, const char*& failedStep);
  int Fd() const { return m_fd; }
  // Flushes and closes the temporary and renames it over the target; the same on failure,
  // after which the temporary is gone.
  bool Commit(const char*& failedStep);
  // Closes and removes the temporary, unless it was committed.
  void Discard();

 private:
  int m_fd = -1;
  std::string m_target, m_temporary, m_folder;
};

}  // namespace Orvane
