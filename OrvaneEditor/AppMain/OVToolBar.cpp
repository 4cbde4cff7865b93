/*
 * Fills a toolbar owned by someone else from one constant table, turning its rows into tools and
 * separators in table order. Captions and help texts stay untranslated in the table and are looked
 * up as the tools are added, while the images are fetched by file name from the shared artwork
 * helper. The class wrapped around this adds nothing to a plain wxToolBar when it is created,
 * because its Init and CreateControls are empty.
 */
#include "OVToolBar.h"

#include "MainMenuCommandIds.h"

#include "TavrelImagesArtworkEtc.h"

wxIMPLEMENT_DYNAMIC_CLASS(OVToolBar, wxToolBar);

OVToolBar::OVToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  Init();
  Create(parent, id, pos, size, style);
}

bool OVToolBar::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxToolBar::Create(parent, id, pos, size, style)) return false;
  CreateControls();
  return true;
}

namespace {
struct ToolSpec {
  int id;  // 0 marks a separator
  const char* label;
  const char* shortHelp;
  const char* longHelp;
  const char* bitmap;
  const char* disabledBitmap;
};

// Row order is the order on screen. Separator rows hold null strings, so id has to be tested
// before any other field is used.
const ToolSpec kTools[] = {
    {wxID_OPEN, "Open", "Open Experiment", "Open Experiment", "icon_open.png", "icon_open_disabled.png"},
    {wxID_SAVE, "Save", "Save Experiment", "Save Experiment", "icon_save.png", "icon_save_disabled.png"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {wxID_CUT, "Cut", "Cut", "Cut the selection and put it on the clipboard", "icon_cut.png", "icon_cut_disabled.png"},
    {wxID_COPY, "Copy", "Copy", "Copy the selection and put it on the clipboard", "icon_copy.png",
     "icon_copy_disabled.png"},
    {wxID_PASTE, "Paste", "Paste", "Insert Clipboard contents", "icon_paste.png", "icon_paste_disabled.png"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ID_TOOL_NEW_ITEM, "New Item", "New Item", "New Item", "ov_add.png", "ov_add_disabled.png"},
    {ID_TOOL_EDIT_ITEM, "Edit Item", "Edit Item", "Edit selected item", "ov_edit.png", "ov_edit_disabled.png"},
    {ID_TOOL_DELETE_ITEM, "Delete Item", "Delete Item", "Delete selected item(s)", "ov_delete.png",
     "ov_delete_disabled.png"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ID_TOOL_MOVE_DOWN, "Move Down", "Move Down", "Move selected item(s) down", "ov_nav_down.png",
     "ov_nav_down_disabled.png"},
    {ID_TOOL_MOVE_UP, "Move Up", "Move Up", "Move selected item(s) up", "ov_nav_up.png", "ov_nav_up_disabled.png"},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {ID_TOOL_RUN, "Run", "Run", "Run experiment", "icon_run.png", "icon_run_disabled.png"},
};

}  // namespace

wxBitmap OVToolBar::GetBitmapResource(const wxString& name) {
  return Tavrel::TavrelImagesArtworkEtc::GetIcon_ToolBarIcon(name);
}

void OVToolBar::CreateToolbarItems(wxToolBar* toolbar) {
  // The layout settings come before the tools, so that the toolbar already knows the 32 by 32
  // image size when it lays them out.
  toolbar->SetToolPacking(0);
  toolbar->SetToolBitmapSize(wxSize(32, 32));
  for (const ToolSpec& tool : kTools) {
    if (tool.id == 0) {
      toolbar->AddSeparator();
      continue;
    }
    // Translating here rather than in the table means the lookup happens when a toolbar is filled,
    // not during static initialization, when no language could be loaded yet.
    toolbar->AddTool(tool.id, wxGetTranslation(tool.label),
                     Tavrel::TavrelImagesArtworkEtc::GetIcon_ToolBarIcon(tool.bitmap),
                     Tavrel::TavrelImagesArtworkEtc::GetIcon_ToolBarIcon(tool.disabledBitmap), wxITEM_NORMAL,
                     wxGetTranslation(tool.shortHelp), wxGetTranslation(tool.longHelp));
  }
  // wxWidgets needs this call after the last tool has been added; without it the new tools may not
  // be shown.
  toolbar->Realize();
}
