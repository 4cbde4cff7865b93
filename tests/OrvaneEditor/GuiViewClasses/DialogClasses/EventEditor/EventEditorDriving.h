// Running the event editor modally in window tests as the launcher does.
#pragma once

#include "ControlEvents.h"
#include "EmbeddedLayouts.h"
#include "OVEditEventDlg.h"
#include "OVPlugIn.h"
#include "OrvaneSDK/OVPresenter.h"
#include "Screenshot.h"
#include "wxDialogPersistentPosition.h"
#include <functional>
#include <wx/xrc/xmlres.h>

namespace ovtest {

// The event editor with every installed plug-in and the drawing presenter, as the editor has them.
inline void SetUpEventEditorWithInstalledPlugIns() {
  wxInitAllImageHandlers();
  wxXmlResource::Get()->InitAllHandlers();
  Init_ui_db_XRC();
  Orvane::wxDialogPersistentPosition::UsePersistence(false);
  Orvane::OVPlugIn::LocateAll(nullptr);
  OrvaneSDK::OVPresenterBase::SetActivePresenter(dynamic_cast<OrvaneSDK::OVPresenterBase*>(
      Orvane::OVPlugIn::GetSdkBasePtr(OrvaneSDK::kPlugInIdPresenterCoreGraphics, OrvaneSDK::kPlugInKindPresenter)));
  Orvane::OVEditEventDlg::Register();
}
inline void TearDownInstalledPlugIns() {
  OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
  Orvane::OVPlugIn::DeleteAllObjects();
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
