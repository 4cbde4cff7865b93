// Running the event editor modally in window tests as the launcher does.
#pragma once

#include "ControlEvents.h"
#include "EmbeddedLayouts.h"
#include "OVEditEventDlg.h"
#include "OVPlugIn.h"
#include "OrvaneSDK/OVPresenter.h"
#include "Screenshot.h"
#include "wxDialogPersistentPosition.h"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>
#include <cstdlib>
#include <functional>
#include <string>

namespace ovtest {

// The editor's layouts and every installed plug-in, with the picture presenter active: once per
// test program, undone by UnloadInstalledPlugIns.
inline void LoadInstalledPlugInsForEditor() {
  wxInitAllImageHandlers();
  wxXmlResource::Get()->InitAllHandlers();
  Init_ui_db_XRC();
  Orvane::wxDialogPersistentPosition::UsePersistence(false);
  // The device models (the digital-output page lists them), where the built program finds them.
  setenv("OV_SHARED_SUPPORT_DIR", (std::string(std::getenv("OV_TEST_BUILD_DIR")) + "/bin/SharedSupport").c_str(), 0);
  Orvane::OVPlugIn::LocateAll(nullptr);
  OrvaneSDK::OVPresenterBase::SetActivePresenter(dynamic_cast<OrvaneSDK::OVPresenterBase*>(
      Orvane::OVPlugIn::GetSdkBasePtr(OrvaneSDK::kPlugInIdPresenterCoreGraphics, OrvaneSDK::kPlugInKindPresenter)));
}
inline void UnloadInstalledPlugIns() {
  OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
  Orvane::OVPlugIn::DeleteAllObjects();
}

// The experiment window an editor opens over: a frame holding the events list.
inline wxFrame* NewExperimentFrame(Orvane::OVSimpleListView*& events) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "experiment");
  events = new Orvane::OVSimpleListView(frame, wxID_ANY);
  events->InitColumns();
  return frame;
}

// Whether the picture page's thumbnail, as the screen shows it, turns to a colour `wanted` holds of
// in its middle (within 5 s).
inline bool ThumbnailMiddleIs(wxWindow* dialog, const std::function<bool(int r, int g, int b)>& wanted) {
  wxWindow* thumbnail = wxWindow::FindWindowByName("ID_THUMBNAIL", dialog);
  if (!thumbnail) return false;
  return PumpUntil(
      [&] {
        if (!thumbnail->IsShownOnScreen()) return false;
        thumbnail->Refresh();
        thumbnail->Update();
        const wxRect r = thumbnail->GetScreenRect();
        GdkPixbuf* shot =
            gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x + r.width / 2, r.y + r.height / 2, 1, 1);
        if (!shot) return false;
        const guchar* p = gdk_pixbuf_get_pixels(shot);
        const bool ok = wanted(p[0], p[1], p[2]);
        g_object_unref(shot);
        return ok;
      },
      5000);
}

// Runs an editor modally on `experiment` and acts once it is up; answers how it ended.
inline int RunEventEditor(wxWindow* parent, Orvane::OVExperiment& experiment, wxWindow* list, bool create,
                          bool keepAdding, const std::function<void(Orvane::OVEditEventDlg&)>& act) {
  auto* dialog = new Orvane::OVEditEventDlg(parent, &experiment, list, create, keepAdding);
  dialog->InitDialog();
  dialog->CallAfter([dialog, act] {
    PumpUntil([&] { return dialog->IsShownOnScreen(); }, 2000);
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    act(*dialog);
    if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
  });
  const int result = dialog->ShowModal();
  dialog->Destroy();
  return result;
}

}  // namespace ovtest
