/*
 * Places a dialog as it is shown and records its place as it is hidden, both driven by Show. On
 * showing, any remembered geometry is applied first, the result is then fitted to the display's
 * work area, and last it is checked against the parent window, so each step corrects what the one
 * before left. On hiding, the geometry is written before the base class takes the window down.
 */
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

// Switches the configuration path for a scope, restoring the caller's path afterwards.
class ConfigPathScope {
 public:
  // m_Old is filled before the body changes the path, so the destructor has the caller's path to
  // put back.
  ConfigPathScope(wxConfigBase* config, const wxString& path) : m_Config(config), m_Old(config->GetPath()) {
    m_Config->SetPath(path);
  }
  ~ConfigPathScope() { m_Config->SetPath(m_Old); }

 private:
  wxConfigBase* m_Config;
  wxString m_Old;
};

// Falls back to the first display when the window lies on none.
wxRect WorkAreaOf(const wxWindow* window) {
  const int display = wxDisplay::GetFromWindow(window);
  return wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
}

}  // namespace

void wxDialogPersistentPosition::RestoreGeometry() {
  wxConfigBase* config = wxConfigBase::Get();
  const wxString name = GetPersistenceName();
  if (config && config->HasGroup("/" + name)) {
    long x = -1, y = -1, w = -1, h = -1;
    {
      ConfigPathScope scope(config, "/" + name + "/");
      config->Read("window_x", &x);
      config->Read("window_y", &y);
      config->Read("client_width", &w);
      config->Read("client_height", &h);
    }
    // The sizes start at -1, so a group lacking either one leaves the dialog's own geometry alone.
    if (w > 0 && h > 0) {
      Tavrel::KeepPlaceAskedBeforeShowing(this);
      SetClientSize(w, h);
      Move(x, y);
    }
  }
  KeepInsideWorkArea();
  KeepOverTheWindowInUse();
}

void wxDialogPersistentPosition::KeepInsideWorkArea() {
  const wxRect area = WorkAreaOf(this);
  // The window manager's frame as far as the toolkit knows it before the dialog is shown.
  const wxSize frame = GetSize() - GetClientSize();
  // The largest client size whose outer size still fits: a 1920x1040 area and a 10x40 frame leave
  // 1910x1000.
  wxSize most = area.GetSize() - frame;
  wxSize least = GetMinSize();
  // A minimum size above the work area would keep the dialog from shrinking to fit, so it is
  // lowered first.
  if (least.IsFullySpecified() && (least.x > area.width || least.y > area.height)) {
    least.DecTo(area.GetSize());
    SetMinSize(least);
  }
  wxSize inside = GetClientSize();
  inside.DecTo(most);
  if (inside != GetClientSize()) SetClientSize(inside);
  const wxRect r = GetRect();
  // GetRight is the last column inside, hence the + 1: for columns 0 to 1919 and a width of 400
  // the largest left is 1520. The outer max wins when the dialog is still too wide, which keeps
  // its left edge in view.
  const int left = std::max(area.x, std::min(r.x, area.GetRight() + 1 - r.width));
  const int top = std::max(area.y, std::min(r.y, area.GetBottom() + 1 - r.height));
  if (left == r.x && top == r.y) return;
  Tavrel::KeepPlaceAskedBeforeShowing(this);
  Move(left, top);
}

void wxDialogPersistentPosition::KeepOverTheWindowInUse() {
  // A place remembered while the window in use was elsewhere would open the dialog away from
  // it: the dialog then opens centred on that window, kept on the display.
  wxWindow* parent = GetParent() ? wxGetTopLevelParent(GetParent()) : nullptr;
  if (!parent || !parent->IsShown()) return;
  const wxRect over = parent->GetScreenRect();
  const wxRect mine = GetRect();
  // The dialog's centre must lie over the parent; a mere overlap at the edges does not count.
  if (over.Contains(wxPoint(mine.x + mine.width / 2, mine.y + mine.height / 2))) return;
  const wxRect area = WorkAreaOf(this);
  // Centred, then held to the work area: a parent at 100 and 800 wide puts a 400 wide dialog at
  // 300.
  const int left = std::max(area.x, std::min(over.x + (over.width - mine.width) / 2, area.GetRight() + 1 - mine.width));
  const int top = std::max(area.y, std::min(over.y + (over.height - mine.height) / 2, area.GetBottom() + 1 - mine.height));
  Tavrel::KeepPlaceAskedBeforeShowing(this);
  Move(left, top);
}

void wxDialogPersistentPosition::SaveGeometry() {
  wxConfigBase* config = wxConfigBase::Get();
  if (!config) return;
  const wxPoint place = GetPosition();
  const wxSize inside = GetClientSize();
  ConfigPathScope scope(config, "/" + GetPersistenceName() + "/");
  config->Write("window_x", static_cast<long>(place.x));
  config->Write("window_y", static_cast<long>(place.y));
  config->Write("client_width", static_cast<long>(inside.x));
  config->Write("client_height", static_cast<long>(inside.y));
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
    // Brings the message out before the exception travels on to the caller.
    if (wxLog* log = wxLog::GetActiveTarget()) log->Flush();
    throw;
  }
}

}  // namespace Orvane
