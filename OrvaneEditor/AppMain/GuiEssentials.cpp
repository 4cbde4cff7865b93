#include "GuiEssentials.h"

#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "EmbeddedLayouts.h"

void Orvane::EnsureGuiDisplayEssentials() {
  static bool done = false;
  if (done) return;
  done = true;
  wxInitAllImageHandlers();
  wxXmlResource::Get()->InitAllHandlers();
  // The dialog and bitmap layouts are compiled in; dialogs load them by name.
  Init_bitmaps_XRC();
  Init_ui_db_XRC();
}
