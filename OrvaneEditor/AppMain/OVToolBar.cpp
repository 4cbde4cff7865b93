#include "OVToolBar.h"

#include "MainMenuCommandIds.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <map>

wxIMPLEMENT_DYNAMIC_CLASS(OVToolBar, wxToolBar);

OVToolBar::OVToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

bool OVToolBar::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style)
{
    if (!wxToolBar::Create(parent, id, pos, size, style))
        return false;
    CreateControls();
    return true;
}

namespace
{
struct ToolSpec
{
    int id; // 0 marks a separator
    const char* label;
    const char* shortHelp;
    const char* longHelp;
    const char* bitmap;
    const char* disabledBitmap;
};

const ToolSpec kTools[] = {
    {wxID_OPEN, "Open", "Open Experiment", "Open Experiment", "icon_open.png",
     "icon_open_disabled.png"},
    {wxID_SAVE, "Save", "Save Experiment", "Save Experiment", "icon_save.png",
     "icon_save_disabled.png"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {wxID_CUT, "Cut", "Cut", "Cut the selection and put it on the clipboard", "icon_cut.png",
     "icon_cut_disabled.png"},
    {wxID_COPY, "Copy", "Copy", "Copy the selection and put it on the clipboard", "icon_copy.png",
     "icon_copy_disabled.png"},
    {wxID_PASTE, "Paste", "Paste", "Insert Clipboard contents", "icon_paste.png",
     "icon_paste_disabled.png"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ID_TOOL_NEW_ITEM, "New Item", "New Item", "New Item", "ov_add.png", "ov_add_disabled.png"},
    {ID_TOOL_EDIT_ITEM, "Edit Item", "Edit Item", "Edit selected item", "ov_edit.png",
     "ov_edit_disabled.png"},
    {ID_TOOL_DELETE_ITEM, "Delete Item", "Delete Item", "Delete selected item(s)", "ov_delete.png",
     "ov_delete_disabled.png"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ID_TOOL_MOVE_DOWN, "Move Down", "Move Down", "Move selected item(s) down", "ov_nav_down.png",
     "ov_nav_down_disabled.png"},
    {ID_TOOL_MOVE_UP, "Move Up", "Move Up", "Move selected item(s) up", "ov_nav_up.png",
     "ov_nav_up_disabled.png"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ID_TOOL_RUN, "Run", "Run", "Run experiment", "icon_run.png", "icon_run_disabled.png"},
};

// The drawings behind the toolbar names: a simple glyph in one colour on a transparent square.
enum class Glyph { Open, Save, Cut, Copy, Paste, Add, Edit, Delete, Down, Up, Run, New, Help };

const std::map<wxString, Glyph>& GlyphNames()
{
    static const std::map<wxString, Glyph> names = {
        {"icon_open", Glyph::Open},   {"icon_save", Glyph::Save},   {"icon_cut", Glyph::Cut},
        {"icon_copy", Glyph::Copy},   {"icon_paste", Glyph::Paste}, {"ov_add", Glyph::Add},
        {"ov_edit", Glyph::Edit},     {"ov_delete", Glyph::Delete}, {"ov_nav_down", Glyph::Down},
        {"ov_nav_up", Glyph::Up},     {"icon_run", Glyph::Run},     {"icon_new", Glyph::New},
        {"icon_help", Glyph::Help}};
    return names;
}

void DrawGlyph(wxGraphicsContext& gc, Glyph glyph)
{
    auto poly = [&gc](std::initializer_list<wxPoint2DDouble> pts) {
        wxGraphicsPath p = gc.CreatePath();
        bool first = true;
        for (const auto& pt : pts)
        {
            if (first)
                p.MoveToPoint(pt);
            else
                p.AddLineToPoint(pt);
            first = false;
        }
        p.CloseSubpath();
        gc.DrawPath(p);
    };
    auto page = [&gc](double x, double y, double w, double h) { gc.DrawRectangle(x, y, w, h); };

    switch (glyph)
    {
    case Glyph::Open:
        gc.SetBrush(wxBrush(wxColour(230, 180, 60)));
        poly({{3, 9}, {12, 9}, {15, 12}, {28, 12}, {28, 27}, {3, 27}});
        break;
    case Glyph::Save:
        gc.SetBrush(wxBrush(wxColour(60, 90, 170)));
        page(4, 4, 24, 24);
        gc.SetBrush(*wxWHITE_BRUSH);
        page(9, 5, 14, 8);
        break;
    case Glyph::Cut:
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        gc.DrawEllipse(6, 19, 8, 8);
        gc.DrawEllipse(18, 19, 8, 8);
        gc.StrokeLine(12, 20, 23, 4);
        gc.StrokeLine(20, 20, 9, 4);
        break;
    case Glyph::Copy:
        gc.SetBrush(*wxWHITE_BRUSH);
        page(5, 4, 15, 19);
        page(12, 10, 15, 19);
        break;
    case Glyph::Paste:
        gc.SetBrush(wxBrush(wxColour(190, 140, 80)));
        page(6, 6, 20, 23);
        gc.SetBrush(*wxWHITE_BRUSH);
        page(11, 3, 10, 6);
        page(10, 12, 12, 13);
        break;
    case Glyph::Add:
    case Glyph::New:
        gc.SetBrush(wxBrush(wxColour(40, 160, 60)));
        poly({{13, 4}, {19, 4}, {19, 13}, {28, 13}, {28, 19}, {19, 19}, {19, 28}, {13, 28},
              {13, 19}, {4, 19}, {4, 13}, {13, 13}});
        break;
    case Glyph::Edit:
        gc.SetBrush(wxBrush(wxColour(240, 200, 60)));
        poly({{6, 22}, {21, 7}, {25, 11}, {10, 26}, {5, 27}});
        break;
    case Glyph::Delete:
        gc.SetBrush(wxBrush(wxColour(200, 40, 40)));
        poly({{6, 10}, {10, 6}, {16, 12}, {22, 6}, {26, 10}, {20, 16}, {26, 22}, {22, 26},
              {16, 20}, {10, 26}, {6, 22}, {12, 16}});
        break;
    case Glyph::Down:
        gc.SetBrush(wxBrush(wxColour(50, 110, 210)));
        poly({{12, 4}, {20, 4}, {20, 16}, {27, 16}, {16, 28}, {5, 16}, {12, 16}});
        break;
    case Glyph::Up:
        gc.SetBrush(wxBrush(wxColour(50, 110, 210)));
        poly({{12, 28}, {20, 28}, {20, 16}, {27, 16}, {16, 4}, {5, 16}, {12, 16}});
        break;
    case Glyph::Run:
        gc.SetBrush(wxBrush(wxColour(40, 160, 60)));
        poly({{8, 4}, {27, 16}, {8, 28}});
        break;
    case Glyph::Help:
        gc.SetBrush(wxBrush(wxColour(50, 110, 210)));
        gc.DrawEllipse(4, 4, 24, 24);
        gc.SetFont(wxFontInfo(14).Bold(), *wxWHITE);
        gc.DrawText("?", 12, 7);
        break;
    }
}

wxBitmap DrawToolBarIcon(Glyph glyph, bool disabled)
{
    wxImage image(32, 32);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), 32 * 32, 0);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc->SetPen(wxPen(wxColour(40, 40, 40), 2));
        DrawGlyph(*gc, glyph);
    }
    if (disabled)
        image = image.ConvertToDisabled();
    return wxBitmap(image);
}
} // namespace

wxBitmap Orvane::GetToolBarIcon(const wxString& name)
{
    static std::map<wxString, wxBitmap> cache;
    auto hit = cache.find(name);
    if (hit != cache.end())
        return hit->second;

    wxString stem;
    if (!name.EndsWith(".png", &stem))
        return wxNullBitmap;
    bool disabled = false;
    wxString base = stem;
    if (stem.EndsWith("_disabled", &base))
        disabled = true;
    auto glyph = GlyphNames().find(base);
    if (glyph == GlyphNames().end())
        return wxNullBitmap;
    wxBitmap bitmap = DrawToolBarIcon(glyph->second, disabled);
    cache[name] = bitmap;
    return bitmap;
}

wxBitmap OVToolBar::GetBitmapResource(const wxString& name)
{
    return Orvane::GetToolBarIcon(name);
}

void OVToolBar::CreateToolbarItems(wxToolBar* toolbar)
{
    toolbar->SetToolPacking(0);
    toolbar->SetToolBitmapSize(wxSize(32, 32));
    for (const ToolSpec& tool : kTools)
    {
        if (tool.id == 0)
        {
            toolbar->AddSeparator();
            continue;
        }
        toolbar->AddTool(tool.id, wxGetTranslation(tool.label), Orvane::GetToolBarIcon(tool.bitmap),
                         Orvane::GetToolBarIcon(tool.disabledBitmap), wxITEM_NORMAL,
                         wxGetTranslation(tool.shortHelp), wxGetTranslation(tool.longHelp));
    }
    toolbar->Realize();
}
