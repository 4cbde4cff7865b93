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
#include <memory>
#include <string>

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
    if (m_failed) wxLogError("%s %s", _("Failed to update user configuration file."), why);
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
    OVReplacementFile file;
    bool ok = file.Create(std::string(ConfigFilePath().fn_str()), step);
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
    ok = ok && file.Commit(step);
    if (!ok) {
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

bool MakeFolderTree(const wxString& folder) {
  // The toolkit's own call checks and then makes each folder, so a folder another process made
  // in between fails it; the standard library's takes a folder that is there as made.
  std::error_code error;
  const std::filesystem::path where(std::string(folder.fn_str()));
  std::filesystem::create_directories(where, error);
  if (std::filesystem::is_directory(where)) return true;
  wxLogError(_("The folder \"%s\" could not be created (%s)."), folder,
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
  MakeFolderTree(wxFileName(path).GetPath());
  ValidateConfigFile(path);
  std::unique_ptr<wxLogNull> quiet(g_repeatsLeft ? new wxLogNull : nullptr);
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
