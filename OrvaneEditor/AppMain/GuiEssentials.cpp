#include "GuiEssentials.h"

#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "EmbeddedLayouts.h"
#include "OrvaneSDK/PanelWithVisibilityTracking.h"

void Orvane::EnsureGuiDisplayEssentials() {
  static bool done = false;
  if (done) return;
  done = true;
  wxInitAllImageHandlers();
  wxXmlResource::Get()->InitAllHandlers();
  wxXmlResource::Get()->AddHandler(new Tavrel::PanelWithVisibilityTrackingXmlHandler);
  // The dialog and bitmap layouts are compiled in; dialogs load them by name.
  Init_bitmaps_XRC();
  Init_ui_db_XRC();
}
