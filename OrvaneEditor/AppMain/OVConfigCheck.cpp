#include "OVConfigCheck.h"

#include "GuiEssentials.h"
#include "TavrelLogHelpers.h"
#include "OVCore/OVReplacementFile.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/radiobut.h>
#include <wx/stdpaths.h>
#include <wx/textfile.h>
#include <wx/xrc/xmlres.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvane {
const char* const kConfigAppName = "Orvane 5";
const char* const kConfigVendorName = "Tavrel";

namespace {
constexpr long kConfigStyle = wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE;

// The configuration lives in the user's configuration folder ($XDG_CONFIG_HOME or ~/.config).
void UseConfigurationFolder() { wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG); }

// The value that opens the gate unless the configuration names another.
constexpr int kDefaultGateBypass = 1011;

DuplicatePreferencesChoice AskWithEmbeddedDialog() {
  EnsureGuiDisplayEssentials();
  wxDialog dialog;
  if (!wxXmlResource::Get()->LoadDialog(&dialog, nullptr, "dlg_delete_preferences"))
    return DuplicatePreferencesChoice::Unavailable;
  const int answer = dialog.ShowModal();
  bool remove = false;
  if (auto* radio = wxDynamicCast(dialog.FindWindow("id_delete_duplicates"), wxRadioButton)) remove = radio->GetValue();
  dialog.Destroy();
  if (answer != wxID_OK) return DuplicatePreferencesChoice::Cancel;
  return remove ? DuplicatePreferencesChoice::DeleteDuplicates : DuplicatePreferencesChoice::MoveFile;
}

// Set when the check left repeated entries in the file; the toolkit would complain of each once
// more while reading it.
bool g_repeatsLeft = false;

// Nobody is there to answer in an unattended run: the repeated entries stay, which loses
// nothing, and the next session with a person in front of it asks.
void LeaveForAPerson(const wxString& path) {
  g_repeatsLeft = true;
  wxLogWarning(_("The preferences file \"%s\" has duplicate entries, which an unattended run leaves in "
                 "place. Start Orvane without -q to choose what to do with them."),
               path);
}

bool StartsGroup(const wxString& line) { return line.Strip(wxString::leading).StartsWith("["); }

// Writes `text` as the whole of the file at `path`, replacing it by a rename.
bool ReplaceFileWith(const std::string& path, const std::string& text, const char*& step) {
  OVReplacementFile file;
  bool ok = file.Create(path, step);
  for (size_t at = 0; ok && at < text.size();) {
    const ssize_t n = ::write(file.Fd(), text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      step = "cannot write the temporary file";
      ok = false;
    } else {
      at += size_t(n);
    }
  }
  return ok && file.Commit(step);
}

// The keys met so far, by group. A key given again in its group is complained of in every
// session; the first stays. Repeated file-history entries are left to ValidateConfigFile, which
// asks what to do with them.
class SettingsEntries {
 public:
  // Whether the (readable) line gives a key its group had already.
  bool Repeats(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t\v\f");
    if (start == std::string::npos || line[start] == ';' || line[start] == '#') return false;
    const size_t end = EndOf(line, start + (line[start] == '[' ? 1 : 0), line[start] == '[' ? ']' : '=');
    if (line[start] == '[') {
      m_group = line.substr(start + 1, end - start - 1);
      return false;
    }
    std::string key = line.substr(start, end - start);
    key.erase(key.find_last_not_of(" \t\v\f") + 1);
    if (m_group.empty() && key.size() == 5 && key.compare(0, 4, "file") == 0 && key[4] >= '1' && key[4] <= '9')
      return false;
    return !m_seen.insert(m_group + '\0' + key).second;
  }
  // Where `end` is from `at` on, a backslash quoting the character after it.
  static size_t EndOf(const std::string& line, size_t at, char end) {
    for (; at < line.size() && line[at] != end; ++at)
      if (line[at] == '\\') ++at;
    return std::min(at, line.size());
  }

 private:
  std::string m_group;
  std::set<std::string> m_seen;
};

// A value may be in quotes, and then none but the last may go unquoted; a backslash quotes the
// next character, so it is never the last one.
bool IsReadableSettingsValue(const std::string& value) {
  const size_t start = value.find_first_not_of(" \t\v\f");
  if (start == std::string::npos) return true;
  const bool quoted = value[start] == '"';
  for (size_t at = start + (quoted ? 1 : 0); at < value.size(); ++at) {
    if (value[at] == '\\') {
      if (++at == value.size()) return false;
    } else if (value[at] == '"' && quoted && at + 1 != value.size()) {
      return false;
    }
  }
  return true;
}

// No setting the editor writes comes near this; the toolkit's reader takes seconds over a line of
// megabytes, in every session.
constexpr size_t kLongestSettingsLine = 64 * 1024;

// Whether the toolkit's reader takes the line as it stands: blank, a comment, "[group]" with
// nothing but a comment after it, or "key=value" (a backslash quotes the next character). What
// it cannot take it would complain of in every session, and an unattended run would fail on it.
bool IsReadableSettingsLine(const std::string& line) {
  if (line.size() > kLongestSettingsLine || line.find('\0') != std::string::npos) return false;
  if (!line.empty() && wxString::FromUTF8(line.data(), line.size()).empty()) return false;  // not UTF-8
  const size_t start = line.find_first_not_of(" \t\v\f");
  if (start == std::string::npos || line[start] == ';' || line[start] == '#') return true;
  const bool group = line[start] == '[';
  const char end = group ? ']' : '=';
  const size_t at = SettingsEntries::EndOf(line, start + (group ? 1 : 0), end);
  if (at >= line.size()) return false;
  if (!group) return at > start && IsReadableSettingsValue(line.substr(at + 1));
  const size_t after = line.find_first_not_of(" \t", at + 1);
  return after == std::string::npos || line[after] == ';' || line[after] == '#';
}

// "line 4", "lines 1-3, 7": the numbers (from 1, in order) as ranges, the first few of them.
wxString LineRanges(const std::vector<size_t>& numbers) {
  constexpr size_t kShown = 10;
  wxString text;
  size_t ranges = 0;
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (++ranges <= kShown) {
      text += (i ? ", " : "") + wxString::Format("%zu", numbers[i]);
      if (j > i) text += wxString::Format("-%zu", numbers[j]);
    }
    i = j + 1;
  }
  if (ranges > kShown) text += wxString::FromUTF8(", \xE2\x80\xA6");
  return (numbers.size() == 1 ? _("line ") : _("lines ")) + text;
}

// A name beside `path` that nothing has, made at once so that a session starting at the same
// moment takes another: "<path>.damaged", then "<path>.damaged 2", ...
int CreateFreeCopyBeside(const std::string& path, std::string& made) {
  for (unsigned n = 1; n < 1000; ++n) {
    made = path + ".damaged" + (n > 1 ? " " + std::to_string(n) : std::string());
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAllTo(int fd, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += size_t(n);
  }
  return true;
}

// Settings are written at many points of a session; a file that cannot be written is said once,
// not at each of them, until a write succeeds again. The file is replaced whole by a rename, so
// sessions and unattended runs that end at the same moment never find it half written or gone
// (the toolkit's own write removes the file before it renames its copy into place).
class OVFileConfig : public wxFileConfig {
 public:
  using wxFileConfig::wxFileConfig;
  ~OVFileConfig() override {
    Flush();
    DisableAutoSave();  // the base would write (and complain) once more
  }
  bool Flush(bool = false) override {
    std::unique_ptr<wxLogNull> quiet(m_failed ? new wxLogNull : nullptr);
    wxString why;
    m_failed = !WriteWhole(why);
    // The settings are not the experiment: a run whose data are whole still did its work.
    if (m_failed) wxLogWarning("%s %s", _("Failed to update user configuration file."), why);
    return !m_failed;
  }
  // What was read counts as written: a session that changes nothing writes nothing.
  void TakeAsWritten() { m_written = SaveToText(m_lastWritten); }

 private:
  bool SaveToText(std::string& text) {
    wxMemoryOutputStream memory;
    if (!Save(memory, wxConvUTF8)) return false;
    text.assign(size_t(memory.GetLength()), '\0');
    if (!text.empty()) memory.CopyTo(&text[0], text.size());
    return true;
  }
  bool WriteWhole(wxString& why) {
    std::string text;
    if (!SaveToText(text)) return false;
    if (m_written && text == m_lastWritten) return true;
    const char* step = "";
    if (!ReplaceFileWith(std::string(ConfigFilePath().fn_str()), text, step)) {
      why = wxString::Format("(\"%s\": %s: %s)", ConfigFilePath(), step, wxString::FromUTF8(std::strerror(errno)));
      return false;
    }
    m_written = true;
    m_lastWritten = std::move(text);
    return true;
  }

  bool m_failed = false, m_written = false;
  std::string m_lastWritten;
};
}  // namespace

wxString ConfigFilePath() {
  UseConfigurationFolder();
  return wxFileConfig::GetLocalFileName(kConfigAppName, kConfigStyle);
}

std::function<DuplicatePreferencesChoice()>& DuplicatePreferencesQuestion() {
  static std::function<DuplicatePreferencesChoice()> ask = AskWithEmbeddedDialog;
  return ask;
}

bool ValidateConfigFile(const wxString& path) {
  if (!wxFileName::FileExists(path)) return true;

  wxTextFile file;
  if (!file.Open(path, wxConvAuto())) return true;

  g_repeatsLeft = false;
  bool remove = false;
  bool asked = false;
  for (unsigned n = 1; n <= 9; ++n) {
    const wxString key = wxString::Format("file%u=", n);
    unsigned count = 0;
    // The file history lives in the root group, before the first "[group]" line; keys of
    // the same name inside other groups belong to someone else and stay untouched.
    for (size_t i = 0; i < file.GetLineCount() && !StartsGroup(file[i]);) {
      if (!file[i].StartsWith(key)) {
        ++i;
        continue;
      }
      ++count;
      if (count >= 2 && !asked) {
        asked = true;
        if (Tavrel::IsUnattendedSession()) {
          LeaveForAPerson(path);
          return true;
        }
        switch (DuplicatePreferencesQuestion()()) {
          case DuplicatePreferencesChoice::Unavailable:
          case DuplicatePreferencesChoice::Cancel:
            return true;
          case DuplicatePreferencesChoice::MoveFile:
            file.Close();
            wxRenameFile(path, path + " (old)", true);
            return true;
          case DuplicatePreferencesChoice::DeleteDuplicates:
            remove = true;
            break;
        }
      }
      if (remove && count >= 2)
        file.RemoveLine(i);
      else
        ++i;
    }
  }
  if (remove) file.Write(wxTextFileType_None, wxConvAuto());
  return true;
}

bool SetAsideUnreadableSettingsLines(const wxString& path) {
  const std::string file(path.fn_str());
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Lines end as the toolkit's reader ends them: at "\n", "\r\n" or a lone "\r".
  std::string clean;
  std::vector<size_t> setAside;
  SettingsEntries entries;
  size_t number = 0;
  const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;  // the toolkit's reader skips it as well
  for (size_t at = bom ? 3 : 0; at < bytes.size();) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    ++number;
    if (IsReadableSettingsLine(line) && !entries.Repeats(line))
      clean += line + "\n";
    else
      setAside.push_back(number);
    at = end + (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
  }
  if (setAside.empty()) return true;

  // The damaged file is kept as it was, beside the clean one, never over an earlier copy.
  std::string copy;
  const int fd = CreateFreeCopyBeside(file, copy);
  bool kept = fd >= 0 && WriteAllTo(fd, bytes);
  int error = errno;
  if (fd >= 0 && ::close(fd) != 0 && kept) kept = false, error = errno;
  if (fd >= 0 && !kept) ::unlink(copy.c_str());
  const char* step = "";
  if (kept && !ReplaceFileWith(file, clean, step)) kept = false, error = errno;
  if (!kept) {
    wxLogWarning(_("The preferences file \"%s\" has %s that cannot be read and could not be mended (%s); they are "
                   "left out of this session."),
                 path, LineRanges(setAside), wxString::FromUTF8(std::strerror(error)));
    return false;
  }
  wxLogWarning(_("The preferences file \"%s\" had %s that could not be read; they were set aside and the file written "
                 "anew without them (the damaged file is kept as \"%s\")."),
               path, LineRanges(setAside), wxString(copy.c_str(), wxConvFile));
  return true;
}

bool MakeFolderTree(const wxString& folder, wxLogLevel level) {
  // The toolkit's own call checks and then makes each folder, so a folder another process made
  // in between fails it; the standard library's takes a folder that is there as made.
  std::error_code error;
  const std::filesystem::path where(std::string(folder.fn_str()));
  std::filesystem::create_directories(where, error);
  if (std::filesystem::is_directory(where)) return true;
  wxLogGeneric(level, _("The folder \"%s\" could not be created (%s)."), folder,
               wxString::FromUTF8(error ? error.message() : std::string("a file is in the way")));
  return false;
}

bool ConfigureTheSingletonWxConfigObject() {
  if (wxTheApp) {
    wxTheApp->SetVendorName(kConfigVendorName);
    wxTheApp->SetAppName(kConfigAppName);
  }
  const wxString path = ConfigFilePath();
  // wxFileConfig writes the file but does not make the folder it lives in.
  MakeFolderTree(wxFileName(path).GetPath(), wxLOG_Warning);
  const bool readable = SetAsideUnreadableSettingsLines(path);
  ValidateConfigFile(path);
  // What the toolkit would say of the lines is said already.
  std::unique_ptr<wxLogNull> quiet(g_repeatsLeft || !readable ? new wxLogNull : nullptr);
  auto* config =
      new OVFileConfig(kConfigAppName, kConfigVendorName, wxEmptyString, wxEmptyString, kConfigStyle, wxConvAuto());
  quiet.reset();
  config->TakeAsWritten();
  wxConfigBase::Set(config);
  return true;
}

int GateAllowValue() { return wxConfigBase::Get()->ReadLong("/allow_el_cap/allow", -99); }

int GateBypassValue() { return wxConfigBase::Get()->ReadLong("/allow_el_cap/bypass_value", kDefaultGateBypass); }
}  // namespace Orvane
