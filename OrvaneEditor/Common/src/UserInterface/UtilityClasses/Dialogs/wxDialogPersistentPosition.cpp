#include "wxDialogPersistentPosition.h"

#include "OrvaneSDK/OVException.h"
#include "WindowModalSheet.h"

#include <wx/config.h>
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
