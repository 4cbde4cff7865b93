#include "OVConfigCheck.h"

#include "GuiEssentials.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/stdpaths.h>
#include <wx/textfile.h>
#include <wx/xrc/xmlres.h>

#include <memory>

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

bool StartsGroup(const wxString& line) { return line.Strip(wxString::leading).StartsWith("["); }

// Settings are written at many points of a session; a file that cannot be written is said once,
// not at each of them, until a write succeeds again.
class OVFileConfig : public wxFileConfig {
 public:
  using wxFileConfig::wxFileConfig;
  ~OVFileConfig() override {
    Flush();
    DisableAutoSave();  // the base would write (and complain) once more
  }
  bool Flush(bool currentOnly = false) override {
    std::unique_ptr<wxLogNull> quiet(m_failed ? new wxLogNull : nullptr);
    m_failed = !wxFileConfig::Flush(currentOnly);
    return !m_failed;
  }

 private:
  bool m_failed = false;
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

bool ConfigureTheSingletonWxConfigObject() {
  if (wxTheApp) {
    wxTheApp->SetVendorName(kConfigVendorName);
    wxTheApp->SetAppName(kConfigAppName);
  }
  const wxString path = ConfigFilePath();
  // wxFileConfig writes the file but does not make the folder it lives in.
  wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  ValidateConfigFile(path);
  wxConfigBase::Set(
      new OVFileConfig(kConfigAppName, kConfigVendorName, wxEmptyString, wxEmptyString, kConfigStyle, wxConvAuto()));
  return true;
}

int GateAllowValue() { return wxConfigBase::Get()->ReadLong("/allow_el_cap/allow", -99); }

int GateBypassValue() { return wxConfigBase::Get()->ReadLong("/allow_el_cap/bypass_value", kDefaultGateBypass); }
}  // namespace Orvane
