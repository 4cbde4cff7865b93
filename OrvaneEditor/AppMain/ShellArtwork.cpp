/*
 * Draws the About box pictures in code instead of loading image files: the name picks a size, and
 * a gradient with the program's name is painted at that size.
 */
#include "ShellArtwork.h"

#include <wx/graphics.h>
#include <wx/image.h>

#include <memory>

wxBitmap Orvane::ShellBitmap(const wxString& name)
{
    wxSize size;
    if (name == "ov4_about.gif")
        size = wxSize(313, 384);
    else if (name == "ov5_logo.png")
        size = wxSize(126, 32);
    else
        return wxNullBitmap;

    wxImage image(size);
    {
        // Lives in its own block because the context writes its drawing back to the image when
        // destroyed, which must happen before the bitmap is made.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, size.y, wxColour(28, 58, 110),
                                                   wxColour(92, 146, 204)));
        gc->DrawRectangle(0, 0, size.x, size.y);
        gc->SetFont(wxFontInfo(size.y > 100 ? 36 : 16).Bold(), *wxWHITE);
        gc->DrawText("Orvane 5", 8, size.y > 100 ? size.y / 3 : 4);
    }
    return wxBitmap(image);
}
