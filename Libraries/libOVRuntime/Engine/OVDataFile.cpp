#include "OVDataFile.h"

#include "EngineText.h"

#include <cmath>
#include "OVCore/OVExperiment.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvane {

using EngineText::Ms;

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

void SplitExt(const std::string& path, std::string& stem, std::string& ext) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
    stem = path.substr(0, dot);
    ext = path.substr(dot);
  } else {
    stem = path;
    ext.clear();
  }
}

// Names and texts must not break the table: the same characters as in element names.
std::string Field(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (Orvane::OVExperiment::IsLineBreakingChar(static_cast<unsigned char>(c))) c = ' ';
  return out;
}

std::string SysError(const char* what, const std::string& path) {
  return std::string(what) + " " + OVDataFile::Quoted(path) + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Runs fdatasync on request, away from the run's thread. Rows are written (and safe from a
// crash of the program) before a sync is asked for; the sync only makes them safe from a
// crash of the system.
class OVDataFile::DiskSync {
 public:
  explicit DiskSync(int fd) : m_fd(fd), m_thread([this] { Loop(); }) {}
  ~DiskSync() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
  }
  void Request() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_wanted = true;
    }
    m_wake.notify_one();
  }
  // The errno of the first failed sync so far, 0 when none failed.
  int Failure() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
  }
  // Waits until every requested sync is done; answers as Failure.
  int Drain() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return !m_wanted && !m_busy; });
    return m_error;
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_wanted || m_stop; });
      if (!m_wanted) return;  // stopping with nothing left to sync
      m_wanted = false;
      m_busy = true;
      lock.unlock();
      const int r = ::fdatasync(m_fd) == 0 ? 0 : errno;
      lock.lock();
      m_busy = false;
      if (r && !m_error) m_error = r;
      m_done.notify_all();
    }
  }
  const int m_fd;
  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  bool m_wanted = false, m_busy = false, m_stop = false;
  int m_error = 0;
  std::thread m_thread;  // last: starts once the members above exist
};

OVDataFile::OVDataFile() = default;

OVDataFile::~OVDataFile() {
  std::string ignored;
  if (m_fd >= 0) Finish(false, ignored);
}

std::string OVDataFile::FreeName(const std::string& wanted) {
  if (!Exists(wanted)) return wanted;
  std::string stem, ext;
  SplitExt(wanted, stem, ext);
  for (int n = 1;; ++n) {
    std::string candidate = stem + " " + std::to_string(n) + ext;
    if (!Exists(candidate)) return candidate;
  }
}

std::string OVDataFile::IncompleteName(const std::string& path) {
  static const std::string kMark = " (incomplete)";
  std::string stem, ext;
  SplitExt(path, stem, ext);
  // Any name the file system takes must work: the temporary name is shortened, never the
  // user's. Room is kept for a number should that name be taken too.
  const size_t slash = stem.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t fixed = kMark.size() + ext.size() + kRoomForNumber;
  if (stem.size() - nameStart + fixed > kLongestFileName) {
    size_t keep = kLongestFileName > fixed ? kLongestFileName - fixed : 1;
    size_t cut = nameStart + std::min(keep, stem.size() - nameStart);
    // Never in the middle of a UTF-8 character.
    while (cut > nameStart + 1 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + kMark + ext;
}

namespace {
// The length of the well-formed UTF-8 character at text[i], 0 when there is none.
size_t Utf8CharAt(const std::string& text, size_t i) {
  const auto at = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  const unsigned c = at(i);
  if (c < 0x80) return 1;
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
  const unsigned lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
  const unsigned hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
  if (n && (at(i + 1) < lo || at(i + 1) > hi)) return 0;
  for (size_t k = 2; k < n; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return n;
}
}  // namespace

std::string OVDataFile::Quoted(const std::string& path) {
  std::string out = "\"";
  for (size_t i = 0; i < path.size();) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    const size_t n = Utf8CharAt(path, i);
    if (n > 1) {
      out.append(path, i, n);
      i += n;
      continue;
    }
    ++i;
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        // Control characters and bytes that are not UTF-8 (the text stays valid UTF-8).
        if (c < 0x20 || c >= 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

bool OVDataFile::CheckChosenName(const std::string& chosenPath, std::string& error) {
  struct stat st;
  // A device, pipe or folder under the chosen name would make the run write numbered files
  // beside it, in a folder nobody asked for.
  if (::stat(chosenPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = "The data file " + Quoted(chosenPath) + " is not a regular file.";
    return false;
  }
  // Found now rather than when the whole run has been done: a name the folder cannot hold.
  const std::string finalPath = FreeName(chosenPath);
  const std::string folder = FolderOf(finalPath);
  long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (most <= 0) most = long(kLongestFileName);
  const size_t length = finalPath.size() - (finalPath.find_last_of('/') + 1);
  if (length > size_t(most)) {
    error = "The data file " + Quoted(finalPath) + " cannot be created: its name has " + std::to_string(length) +
            " bytes, its folder allows " + std::to_string(most) + ".";
    return false;
  }
  return true;
}

std::vector<std::string> OVDataFile::FixedHeaderColumns(const bool (&opt)[kSaveOptionCount]) {
  std::vector<std::string> h;
  if (opt[kSaveParticipantName]) h.push_back("Participant");
  if (opt[kSaveParticipantGroup]) h.push_back("Group");
  if (opt[kSaveSessionId]) h.push_back("Session");
  if (opt[kSaveBlockName]) h.push_back("BlockName");
  if (opt[kSaveBlockNumber]) h.push_back("BlockNumber");
  if (opt[kSaveTrialName]) h.push_back("TrialName");
  if (opt[kSaveTrialNumber]) h.push_back("TrialNumber");
  if (opt[kSaveEventName]) h.push_back("EventName");
  if (opt[kSaveEventNumber]) h.push_back("EventNumber");
  h.push_back("Response");
  h.push_back("RT");
  h.push_back("Correctness");
  if (opt[kSaveCorrectResponses]) h.push_back("CorrectResponses");
  if (opt[kSaveCumulativeTime]) h.push_back("CumulativeTime");
  return h;
}

// A name met before gets the first free " 2", " 3", ...: an experiment stored with a trial
// variable or parameter named like another column still gives every column a name of its own.
std::vector<std::string> OVDataFile::HeaderColumns() const {
  std::vector<std::string> h = FixedHeaderColumns(m_opt);
  if (HasCutShortColumn()) h.push_back(kCutShortHeader);
  std::set<std::string> taken(h.begin(), h.end());
  for (const std::string& x : m_extraHeaders) {
    std::string name = Field(x);
    for (int n = 2; taken.count(name); ++n) name = Field(x + " " + std::to_string(n));
    taken.insert(name);
    h.push_back(name);
  }
  return h;
}

std::string OVDataFile::FormatRow(const OVDataRow& r) const {
  std::vector<std::string> f;
  if (m_opt[kSaveParticipantName]) f.push_back(Field(r.participant));
  if (m_opt[kSaveParticipantGroup]) f.push_back(Field(r.group));
  if (m_opt[kSaveSessionId]) f.push_back(Field(r.session));
  if (m_opt[kSaveBlockName]) f.push_back(Field(r.blockName));
  if (m_opt[kSaveBlockNumber]) f.push_back(std::to_string(r.blockNumber));
  if (m_opt[kSaveTrialName]) f.push_back(Field(r.trialName));
  if (m_opt[kSaveTrialNumber]) f.push_back(std::to_string(r.trialNumber));
  if (m_opt[kSaveEventName]) f.push_back(Field(r.eventName));
  if (m_opt[kSaveEventNumber]) f.push_back(std::to_string(r.eventNumber));
  f.push_back(Field(r.response));
  f.push_back(r.rt < 0 ? std::string() : Ms(r.rt));
  f.push_back(Field(r.correctness));
  if (m_opt[kSaveCorrectResponses]) f.push_back(Field(r.correctResponses));
  // An event never heard or seen has no onset; one heard only in part says so in a column of its
  // own, so that the onsets stay numbers for whatever reads the file.
  if (m_opt[kSaveCumulativeTime]) f.push_back(std::isnan(r.cumulativeMs) ? std::string() : Ms(r.cumulativeMs));
  if (HasCutShortColumn()) f.push_back(r.cutShort && !std::isnan(r.cumulativeMs) ? kCutShortMark : "");
  for (size_t i = 0; i < m_extraHeaders.size(); ++i)
    f.push_back(i < r.extra.size() ? Field(r.extra[i]) : std::string());
  std::string line;
  for (size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
  return line + "\n";
}

bool OVDataFile::Open(const std::string& chosenPath, const bool (&options)[kSaveOptionCount], std::string& error) {
  for (int i = 0; i < kSaveOptionCount; ++i) m_opt[i] = options[i];
  if (!CheckChosenName(chosenPath, error)) return false;
  m_chosenPath = chosenPath;
  m_finalPath = FreeName(chosenPath);
  // Runs started together beside one another can find the same name free; the one that creates
  // it second looks again.
  for (int attempt = 0;; ++attempt) {
    m_currentPath = FreeName(IncompleteName(m_finalPath));
    m_fd = ::open(m_currentPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (m_fd >= 0 || errno != EEXIST || attempt == 1000) break;
  }
  if (m_fd < 0) {
    error = SysError("Unable to create the data file", m_currentPath);
    return false;
  }
  m_pending.clear();
  m_whole = 0;
  m_rows = 0;
  if (m_opt[kSaveHeader]) {
    auto h = HeaderColumns();
    for (size_t i = 0; i < h.size(); ++i) m_pending += (i ? "\t" : "") + h[i];
    m_pending += "\n";
  }
  if (!WritePending(m_opt[kSaveEveryTrial], error)) {
    // Not even the header fits: nothing of the run is left behind.
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_currentPath.c_str());
    m_currentPath.clear();
    return false;
  }
  // Started before the run raises its own priority, so syncing never competes with it.
  if (m_opt[kSaveEveryTrial]) m_sync.reset(new DiskSync(m_fd));
  return true;
}

void OVDataFile::AddRow(const OVDataRow& row) {
  if (m_fd < 0) return;
  m_pending += FormatRow(row);
  ++m_rows;
}

// Each write goes at the end of the whole rows, so a row cut short by a full disk is
// overwritten by the next attempt rather than left torn.
bool OVDataFile::WritePending(bool sync, std::string& error) {
  size_t done = 0;
  while (done < m_pending.size()) {
    const ssize_t n = ::pwrite(m_fd, m_pending.data() + done, m_pending.size() - done, m_whole + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int failed = n < 0 ? errno : ENOSPC;
      KeepWholeRows(done);
      errno = failed;
      error = SysError("Unable to write the data file", m_currentPath);
      return false;
    }
    done += size_t(n);
  }
  m_whole += off_t(done);
  m_pending.clear();
  if (sync && ::fdatasync(m_fd) != 0) {
    error = SysError("Unable to write the data file", m_currentPath);
    return false;
  }
  return true;
}

void OVDataFile::KeepWholeRows(size_t writtenNow) {
  const size_t lastEnd = writtenNow ? m_pending.rfind('\n', writtenNow - 1) : std::string::npos;
  const size_t keep = lastEnd == std::string::npos ? 0 : lastEnd + 1;
  m_whole += off_t(keep);
  m_pending.erase(0, keep);
  if (::ftruncate(m_fd, m_whole) != 0) {
    // The torn tail stays; the error the caller reports says the file is not whole.
  }
}

// The open file's current name: the kernel follows renames of the file and its folders.
std::string OVDataFile::NameOfOpenFile() const {
  char link[PATH_MAX + 1];
  const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
  const ssize_t n = ::readlink(self.c_str(), link, sizeof link - 1);
  if (n <= 0) return std::string();
  const std::string name(link, size_t(n));
  struct stat open, named;
  if (::fstat(m_fd, &open) != 0 || ::stat(name.c_str(), &named) != 0 || open.st_dev != named.st_dev ||
      open.st_ino != named.st_ino)
    return std::string();
  return name;
}

bool OVDataFile::StillWhereItWas(std::string& error) {
  struct stat open, named;
  if (::fstat(m_fd, &open) != 0) return true;  // nothing to compare; a write will say what is wrong
  if (::stat(m_currentPath.c_str(), &named) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino)
    return true;
  const std::string was = m_currentPath;
  // Removed, or moved where it cannot be found: no later message may name a file that is not there.
  m_currentPath = open.st_nlink > 0 ? NameOfOpenFile() : std::string();
  if (open.st_nlink == 0)
    error = "The data file " + Quoted(was) + " was deleted during the run (or its folder was removed); the rows "
            "collected before that are lost.";
  else if (m_currentPath.empty())
    error = "The data file " + Quoted(was) + " was moved during the run (or its folder was renamed) to a place "
            "that cannot be found.";
  else
    error = "The data file " + Quoted(was) + " was moved during the run (or its folder was renamed).";
  return false;
}

bool OVDataFile::StillInPlace(std::string& error) {
  return m_fd < 0 || m_currentPath.empty() || StillWhereItWas(error);
}

bool OVDataFile::EndTrial(std::string& error) {
  if (!StillInPlace(error)) return false;
  if (m_fd < 0) return true;
  if (!m_opt[kSaveEveryTrial]) return true;
  if (!WritePending(false, error)) return false;
  if (!m_sync) m_sync.reset(new DiskSync(m_fd));
  if (const int failed = m_sync->Failure()) {
    errno = failed;
    error = SysError("Unable to write the data file", m_currentPath);
    return false;
  }
  m_sync->Request();
  return true;
}

bool OVDataFile::Finish(bool complete, std::string& error) {
  if (m_fd < 0) return true;
  int failed = m_sync ? m_sync->Drain() : 0;
  m_sync.reset();
  std::string moved;
  const bool inPlace = m_currentPath.empty() || StillWhereItWas(moved);
  bool ok = WritePending(true, error);
  if (!inPlace) {
    error = moved;
    ok = false;
  }
  if (ok && failed) {
    errno = failed;
    error = SysError("Unable to write the data file", m_currentPath);
    ok = false;
  }
  if (::close(m_fd) != 0 && ok) {
    error = SysError("Unable to write the data file", m_currentPath);
    ok = false;
  }
  m_fd = -1;
  if (!complete && m_rows == 0) {
    // Nothing ran that the file could hold: a run refused at its start leaves nothing.
    ::unlink(m_currentPath.c_str());
    m_currentPath.clear();
    return ok;
  }
  if (ok && complete) {
    // link + unlink never replaces a file that appeared under the final name meanwhile.
    // Where hard links are not supported, a checked rename is the best left.
    for (;;) {
      std::string target = FreeName(m_chosenPath);
      if (::link(m_currentPath.c_str(), target.c_str()) == 0) {
        ::unlink(m_currentPath.c_str());
      } else if (errno == EEXIST) {
        continue;
      } else if (::rename(m_currentPath.c_str(), target.c_str()) != 0) {
        error = SysError("Unable to name the data file", target);
        return false;
      }
      m_finalPath = m_currentPath = target;
      return true;
    }
  }
  return ok;
}

}  // namespace Orvane
