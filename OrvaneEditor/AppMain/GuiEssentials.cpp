#include "GuiEssentials.h"

#include <wx/image.h>
#include <wx/xrc/xmlres.h>

void Orvane::EnsureGuiDisplayEssentials()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
}
