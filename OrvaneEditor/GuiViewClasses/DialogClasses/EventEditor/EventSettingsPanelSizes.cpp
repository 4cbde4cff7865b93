#include "EventSettingsPanelSizes.h"

#include <gtk/gtk.h>

#include <wx/config.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <map>

namespace Orvane::EventSettingsPanelSizes {

namespace {
const char* const kGroup = "/EventEditorPanelSizes";

std::map<int, wxSize>& ThisRun() {
  static std::map<int, wxSize> sizes;
  return sizes;
}

wxString EntryOf(int typeId) { return wxString::Format("%s/%d", kGroup, typeId); }
const char* const kFeedbackEntry = "/EventEditorPanelSizes/Feedback";

// A file as built: its name, length and the moment it was last written.
wxString StampOf(const wxFileName& name) {
  if (!name.FileExists()) return name.GetFullName() + ":-";
  const wxDateTime written = name.GetModificationTime();
  return wxString::Format("%s:%llu:%lld", name.GetFullName(), static_cast<unsigned long long>(name.GetSize().GetValue()),
                          written.IsValid() ? static_cast<long long>(written.GetValue().GetValue()) : 0LL);
}

// Every file of the plug-in folder: a panel may list what other plug-ins offer (the devices of
// a digital output). Read once per run.
wxString FolderStamp(const wxString& folder) {
  static std::map<wxString, wxString> stamps;
  const auto known = stamps.find(folder);
  if (known != stamps.end()) return known->second;
  wxArrayString files;
  if (!folder.empty() && wxDir::Exists(folder)) wxDir::GetAllFiles(folder, &files);
  files.Sort();
  wxString stamp;
  for (const wxString& file : files) stamp += StampOf(wxFileName(file)) + ";";
  return stamps[folder] = stamp;
}

// FNV-1a: a short, stable digest of the conditions for the settings file.
wxString Digest(const wxString& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : std::string(text.utf8_str())) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return wxString::Format("%016llx", static_cast<unsigned long long>(hash));
}

wxString ThemeName() {
  wxString theme;
  if (wxGetEnv("GTK_THEME", &theme)) return theme;
  gchar* name = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-theme-name", &name, nullptr);
  theme = name ? wxString::FromUTF8(name) : wxString();
  g_free(name);
  return theme;
}

wxString ScreenScale() {
  if (wxDisplay::GetCount() == 0) return "-";
  const wxDisplay display(0u);
  return wxString::Format("%g@%d", display.GetScaleFactor(), display.GetPPI().y);
}

wxString Language() {
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  return messages ? wxString::FromUTF8(messages) : wxString();
}

// "width height conditions" as stored; none when the entry is missing, damaged or measured
// under other conditions.
std::optional<wxSize> Stored(const wxString& key, const wxString& conditions) {
  wxConfigBase* config = wxConfigBase::Get(true);
  wxString entry;
  if (!config || !config->Read(key, &entry)) return std::nullopt;
  long width = 0, height = 0;
  const wxString rest = entry.AfterFirst(' ').AfterFirst(' ');
  if (!entry.BeforeFirst(' ').ToLong(&width) || !entry.AfterFirst(' ').BeforeFirst(' ').ToLong(&height) ||
      width <= 0 || height <= 0 || width > 10000 || height > 10000 || rest != conditions)
    return std::nullopt;
  return wxSize(int(width), int(height));
}

void Store(const wxString& key, const wxString& conditions, const wxSize& size) {
  wxConfigBase* config = wxConfigBase::Get(true);
  if (!config) return;
  const wxString entry = wxString::Format("%d %d %s", size.x, size.y, conditions);
  wxString before;
  if (config->Read(key, &before) && before == entry) return;
  config->Write(key, entry);
  // On disk now: a session that ends by a crash would otherwise measure again next time.
  config->Flush();
}
}  // namespace

wxString ConditionsOf(const wxString& modulePath, const wxString& texts) {
  // What the whole run shares is read once: every opening asks for it.
  static const wxString run = wxString::Format(
      "%s|%s|%s|%s|%s", StampOf(wxFileName(wxStandardPaths::Get().GetExecutablePath())), ThemeName(),
      wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetNativeFontInfoDesc(), ScreenScale(), Language());
  const wxString folder = modulePath.empty() ? wxString() : wxFileName(modulePath).GetPath();
  return Digest(run + "|" + FolderStamp(folder) + "|" + texts);
}

std::optional<wxSize> Find(int typeId, const wxString& modulePath) {
  const auto known = ThisRun().find(typeId);
  if (known != ThisRun().end()) return known->second;
  const std::optional<wxSize> stored = Stored(EntryOf(typeId), ConditionsOf(modulePath));
  if (stored) ThisRun()[typeId] = *stored;
  return stored;
}

bool Measured(int typeId, const wxString& modulePath, const wxSize& size) {
  if (size.x <= 0 || size.y <= 0) return false;
  Store(EntryOf(typeId), ConditionsOf(modulePath), size);
  wxSize& room = ThisRun()[typeId];
  const bool grows = size.x > room.x || size.y > room.y;
  room.IncTo(size);
  return grows;
}

void ForgetThisRun() { ThisRun().clear(); }

std::optional<wxSize> FindFeedbackPage(const wxString& texts) { return Stored(kFeedbackEntry, ConditionsOf("", texts)); }

void MeasuredFeedbackPage(const wxString& texts, const wxSize& size) {
  if (size.x > 0 && size.y > 0) Store(kFeedbackEntry, ConditionsOf("", texts), size);
}

}  // namespace Orvane::EventSettingsPanelSizes
