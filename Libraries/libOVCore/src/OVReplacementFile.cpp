/*
 * Replaces a file in one step: Create opens a temporary file beside the target, the caller writes
 * to it, and Commit flushes it and renames it over the target. Until that rename the old content
 * stays in place. Discard drops an unfinished attempt and may be called repeatedly. On failure
 * errno still describes the failed step.
 */
#include "OVCore/OVReplacementFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvane {

namespace {
constexpr size_t kRandomPart = 6;  // the XXXXXX of mkostemp

// ".name." before the random part, its name part cut so that the whole fits the file system's
// 255 bytes: any name that can be written gets a temporary name.
std::string TemporaryPrefix(const std::string& fileName) {
  constexpr size_t kLongestName = 255;
  // Leaves 247 bytes: a 250-byte name is cut to 247, and with two dots and the random part it
  // makes 255.
  const size_t room = kLongestName - kRandomPart - 2;
  return "." + fileName.substr(0, std::min(room, fileName.size())) + ".";
}

void RemoveStaleTemporaryFiles(const std::string& dir, const std::string& fileName) {
  constexpr time_t kStaleAfter = 24 * 60 * 60;
  const std::string prefix = TemporaryPrefix(fileName);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    // The exact length keeps out longer names that merely share the prefix.
    if (name.size() != prefix.size() + kRandomPart || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string full = dir + "/" + name;
    struct stat st;
    if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        now - st.st_mtime > kStaleAfter)
      ::unlink(full.c_str());
  }
  ::closedir(d);
}

// Replace the file a symbolic link points at, not the link.
std::string LinkTarget(const std::string& path) {
  // Fails for a target that does not exist yet, in which case the path is used as given.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  const std::string target = real;
  std::free(real);
  return target;
}

// The permissions of the file being replaced; a new file gets the usual ones.
mode_t ModeFor(const std::string& target) {
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  // The mask can be read only by setting it, so it is put straight back. A mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}
}  // namespace

bool OVReplacementFile::Create(const std::string& target, const char*& failedStep) {
  Discard();
  m_target = LinkTarget(target);
  const size_t slash = m_target.find_last_of('/');
  m_folder = slash == std::string::npos ? "." : slash == 0 ? "/" : m_target.substr(0, slash);
  const std::string fileName = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
  RemoveStaleTemporaryFiles(m_folder, fileName);
  m_temporary = m_folder + (m_folder == "/" ? "" : "/") + TemporaryPrefix(fileName) + std::string(kRandomPart, 'X');
  // Fills in the X characters in place; the target's own folder is used because a rename cannot
  // cross file systems.
  m_fd = ::mkostemp(&m_temporary[0], O_CLOEXEC);
  if (m_fd < 0) {
    failedStep = "cannot create a temporary file in its folder";
    m_temporary.clear();
    return false;
  }
  if (::fchmod(m_fd, ModeFor(m_target)) != 0) {
    failedStep = "cannot set the permissions of the temporary file";
    // Discard's system calls may overwrite errno.
    const int err = errno;
    Discard();
    errno = err;
    return false;
  }
  return true;
}

bool OVReplacementFile::Commit(const char*& failedStep) {
  const auto fail = [&](const char* step) {
    const int err = errno;
    Discard();
    errno = err;
    failedStep = step;
    return false;
  };
  // The data must reach the disk before the rename makes it the target's content.
  if (::fsync(m_fd) != 0) return fail("flushing to disk failed");
  const int fd = m_fd;
  // Cleared before closing, so that Discard cannot close the descriptor twice.
  m_fd = -1;
  if (::close(fd) != 0) return fail("writing failed");
  if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) return fail("cannot replace the file");
  m_temporary.clear();
  // Make the rename itself durable.
  const int dfd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void OVReplacementFile::Discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  m_temporary.clear();
}

}  // namespace Orvane
