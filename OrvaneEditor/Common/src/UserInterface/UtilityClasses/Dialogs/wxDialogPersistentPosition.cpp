#include "wxDialogPersistentPosition.h"

#include "OrvaneSDK/OVException.h"
#include "WindowModalSheet.h"

#include <algorithm>

#include <wx/config.h>
#include <wx/toplevel.h>
#include <wx/display.h>
#include <wx/log.h>

namespace Orvane {

bool wxDialogPersistentPosition::ms_UsePersistence = true;

void wxDialogPersistentPosition::UsePersistence(bool use) { ms_UsePersistence = use; }

namespace {

bool LiesOnMainDisplay(const wxRect& r) { return wxGetClientDisplayRect().Intersect(r) == r; }

// Switches the configuration path for a scope, restoring the caller's path afterwards.
class ConfigPathScope {
 public:
  ConfigPathScope(wxConfigBase* config, const wxString& path) : m_Config(config), m_Old(config->GetPath()) {
    m_Config->SetPath(path);
  }
  ~ConfigPathScope() { m_Config->SetPath(m_Old); }

 private:
  wxConfigBase* m_Config;
  wxString m_Old;
};

}  // namespace

void wxDialogPersistentPosition::RestoreGeometry() {
  wxConfigBase* config = wxConfigBase::Get();
  if (!config) return;
  const wxString name = GetPersistenceName();
  if (!config->HasGroup("/" + name)) return;
  long x = -1, y = -1, w = -1, h = -1;
  {
    ConfigPathScope scope(config, "/" + name + "/");
    config->Read("window_x", &x);
    config->Read("window_y", &y);
    config->Read("window_width", &w);
    config->Read("window_height", &h);
  }
  // A missing entry leaves -1, which no display area contains wholly.
  const wxRect stored(x, y, w, h);
  if (w > 0 && h > 0 && LiesOnMainDisplay(stored)) {
    Tavrel::KeepPlaceAskedBeforeShowing(this);
    SetSize(x, y, w, h, wxSIZE_AUTO);
  }
  KeepOverTheWindowInUse();
}

void wxDialogPersistentPosition::KeepOverTheWindowInUse() {
  // A place remembered while the window in use was elsewhere would open the dialog away from
  // it: the dialog then opens centred on that window, kept on the display.
  wxWindow* parent = GetParent() ? wxGetTopLevelParent(GetParent()) : nullptr;
  if (!parent || !parent->IsShown()) return;
  const wxRect over = parent->GetScreenRect();
  const wxRect mine = GetRect();
  if (over.Contains(wxPoint(mine.x + mine.width / 2, mine.y + mine.height / 2))) return;
  const wxRect area = wxGetClientDisplayRect();
  const int left = std::max(area.x, std::min(over.x + (over.width - mine.width) / 2, area.GetRight() + 1 - mine.width));
  const int top = std::max(area.y, std::min(over.y + (over.height - mine.height) / 2, area.GetBottom() + 1 - mine.height));
  Tavrel::KeepPlaceAskedBeforeShowing(this);
  Move(left, top);
}

void wxDialogPersistentPosition::SaveGeometry() {
  const wxRect r = GetRect();
  if (!LiesOnMainDisplay(r)) return;
  wxConfigBase* config = wxConfigBase::Get();
  if (!config) return;
  ConfigPathScope scope(config, "/" + GetPersistenceName() + "/");
  config->Write("window_x", static_cast<long>(r.x));
  config->Write("window_y", static_cast<long>(r.y));
  config->Write("window_width", static_cast<long>(r.width));
  config->Write("window_height", static_cast<long>(r.height));
}

bool wxDialogPersistentPosition::Show(bool show) {
  try {
    if (ms_UsePersistence) {
      if (show)
        RestoreGeometry();
      else
        SaveGeometry();
    }
    return wxDialog::Show(show);
  } catch (const OrvaneSDK::OVException& e) {
    e.DisplayErrorMessage();
    return false;
  } catch (...) {
    wxLogError(_("An error occurred.  No further details are available."));
    if (wxLog* log = wxLog::GetActiveTarget()) log->Flush();
    throw;
  }
}

}  // namespace Orvane
