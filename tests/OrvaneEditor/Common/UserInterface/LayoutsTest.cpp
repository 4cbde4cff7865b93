/*
 * Checks the pictures, icons, dialogs and panels that two init functions register with the global
 * XRC registry. The fixture registers them once, and the tests then ask for resources by name, so
 * a renamed or dropped resource fails here instead of when a window of the editor opens. Pictures
 * are also read straight from the in-memory file system to check their formats. Layouts are loaded
 * into real windows that are searched for their controls but not shown. The last test registers
 * everything a second time and loads again.
 */
#include "EmbeddedLayouts.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <vector>

namespace {

class EmbeddedLayouts : public ::testing::Test {
 protected:
  // googletest runs this once before the first test of the suite. The registry is global, so what
  // it adds stays there for the following tests.
  static void SetUpTestSuite() {
    Init_bitmaps_XRC();
    Init_ui_db_XRC();
  }
};

TEST_F(EmbeddedLayouts, BitmapsAndIconsLoadByName) {
  for (const char* name : {"chk_empty", "chk_disabled", "chk_checked", "chk_unchecked", "chk_unknown",
                           "chk_disabled_checked", "chk_disabled_list", "chk_checked_list", "chk_unchecked_list",
                           "chk_unknown_list", "icon_file", "icon_file_duplicate"}) {
    // Adds the name to a failure message, since the assertions below are the same for each pass of
    // the loop.
    SCOPED_TRACE(name);
    const wxBitmap b = wxXmlResource::Get()->LoadBitmap(name);
    ASSERT_TRUE(b.IsOk());
    EXPECT_EQ(b.GetSize(), wxSize(16, 16));
  }
  for (const char* name : {"icon_app", "icon_document"}) {
    SCOPED_TRACE(name);
    const wxIcon icon = wxXmlResource::Get()->LoadIcon(name);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 32);
  }
}

TEST_F(EmbeddedLayouts, PicturesAreRegisteredInTheirOwnFormats) {
  struct Picture {
    const char* file;
    wxBitmapType type;
  };
  const std::vector<Picture> pictures = {
      {"bitmaps_xrc.cpp$chk_disabled_checked.PNG", wxBITMAP_TYPE_PNG},
      {"bitmaps_xrc.cpp$icon_app.ico", wxBITMAP_TYPE_ICO},
      {"ui_db_xrc.cpp$icon_add_normal.gif", wxBITMAP_TYPE_GIF},
      {"ui_db_xrc.cpp$icon_delete_hover.gif", wxBITMAP_TYPE_GIF},
      {"ui_db_xrc.cpp$icon_lb_delete_hover.png", wxBITMAP_TYPE_PNG},
      {"ui_db_xrc.cpp$ov_nav_up.png", wxBITMAP_TYPE_PNG},
  };
  wxFileSystem fs;
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.file);
    // OpenFile hands over a new object, which the unique_ptr frees at the end of each pass. The
    // stream read below belongs to it, so it must live until the image is loaded.
    std::unique_ptr<wxFSFile> f(fs.OpenFile(wxString("memory:XRC_resource/") + p.file));
    ASSERT_TRUE(f);
    wxImage img;
    // The type is passed explicitly rather than left to detection, so a picture stored in another
    // format than its table entry fails to load.
    EXPECT_TRUE(img.LoadFile(*f->GetStream(), p.type));
  }
}

TEST_F(EmbeddedLayouts, EveryLayoutLoadsWithItsNamedControls) {
  // One expected layout. The title is compared for dialogs alone, which is why panels carry
  // nullptr there.
  struct Layout {
    const char* name;
    bool dialog;
    const char* title;
    std::vector<const char*> controls;
  };
  const std::vector<Layout> layouts = {
      {"dlg_edit_event",
       true,
       "Event Editor",
       {"HEADER_PANEL_DESTROYED_IMMEDIATELY",
        "text_name",
        "notebook",
        "ID_MN_EVENT_TYPE",
        "panel_plugins",
        "check_immediately",
        "check_any_response",
        "check_correct_response",
        "check_time_limit",
        "check_delay_fb_actions",
        "check_record",
        "check_reset_timer",
        "choice_time_limit",
        "panel_time_limit",
        "notebook_pane_5",
        "notebook_pane_6",
        "notebook_panel_correct_response",
        "tagset_panel",
        "check_use_tag_values",
        "choice_tagsets",
        "label_tag_value_list",
        "listbox_tag_values",
        "listbox_stim_list_items",
        "choice_correct_response",
        "checklist_responses",
        "ID_EDIT_RESPONSES",
        "tags_hint_linked",
        "tags_hint_unlinked",
        "create_tagsets_btn",
        "ID_OK_PREV",
        "wxID_CANCEL",
        "wxID_OK",
        "ID_OK_NEXT"}},
      {"panel_time_limit_fixed", false, nullptr, {"text_limit_fixed", "label_limit_fixed"}},
      {"panel_time_limit_variable", false, nullptr, {"choice_limit_variable", "ID_EDIT_VARIABLES"}},
      {"dlg_experiment_info",
       true,
       "About This Experiment",
       {"notebook", "edit_pi", "edit_first_author", "edit_contributors", "edit_descr", "edit_paper", "wxID_OK"}},
      {"dlg_edit_meta", true, "Edit Experiment Metadata", {"id_metadata", "wxID_CANCEL", "wxID_OK"}},
      {"dlg_edit_participant_group",
       true,
       "Group Editor",
       {"text_name", "notebook", "ID_RADIO_RUNALLBLOCKS", "ID_RADIO_RUNSOMEBLOCKS", "ID_LISTBLOCKS", "ID_UP", "ID_DOWN",
        "edit_notes", "ID_OK_PREV", "wxID_CANCEL", "wxID_OK", "ID_OK_NEXT"}},
      {"dlg_edit_list",
       true,
       "",
       {"text_purpose", "list", "ID_NEW", "ID_DELETE", "ID_EDIT", "text_description", "wxID_CANCEL", "wxID_HELP"}},
      {"dlg_manage_all_tag_sets",
       true,
       "Tag Sets",
       {"ID_EDIT", "ID_DELETE", "ID_NEW", "text_purpose", "list", "ID_LISTVALS", "text_description", "ID_VAL_EDIT",
        "ID_VAL_DELETE", "ID_VAL_NEW"}},
      {"dlg_edit_one_tag_set",
       true,
       "Edit Tag Set",
       {"text_name", "notebook", "radio_attach_to_trial", "radio_attach_to_event", "edit_notes", "ID_OK_PREV",
        "wxID_CANCEL", "wxID_OK", "ID_OK_NEXT"}},
      {"dlg_participant_input",
       true,
       "Participant Input",
       {"list_available", "panel_switcher_bmp", "panel_switcher_main", "wxID_CANCEL"}},
      {"dlg_delete_preferences", true, "Delete Preferences", {"id_delete_duplicates", "id_move_file", "wxID_OK"}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    wxWindow* window = nullptr;
    if (l.dialog) {
      auto* d = new wxDialog;
      // Two-step creation: the dialog object exists first and the layout then creates its native
      // window, so a missing layout shows as false here.
      ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(d, nullptr, l.name));
      EXPECT_EQ(d->GetTitle(), l.title);
      // Of the dialogs in the table, dlg_delete_preferences alone must have a fixed size; the
      // others must have a resizable border.
      EXPECT_EQ(d->HasFlag(wxRESIZE_BORDER), wxString(l.name) != "dlg_delete_preferences");
      window = d;
    } else {
      // A panel layout needs a parent window, so an empty dialog hosts it.
      auto* host = new wxDialog(nullptr, wxID_ANY, "host");
      ASSERT_NE(wxXmlResource::Get()->LoadPanel(host, l.name), nullptr);
      window = host;
    }
    for (const char* control : l.controls) {
      SCOPED_TRACE(control);
      // XRCID turns the name into the number the layout gave the control, and FindWindow searches
      // nested children too, so controls deep inside notebook pages or the hosted panel are found.
      EXPECT_NE(window->FindWindow(XRCID(control)), nullptr);
    }
    window->Destroy();
  }
  // Destroying a top-level window only queues it for deletion; the pump lets idle processing
  // delete them before the next test.
  OVTest::PumpFor(20);
}

TEST_F(EmbeddedLayouts, ListOfElementsLayoutCreatesItsListControl) {
  auto* d = new wxDialog;
  ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(d, nullptr, "dlg_edit_list"));
  // The cast gives null both for a missing control and for one of another class, so the assertion
  // covers both.
  auto* list = wxDynamicCast(d->FindWindow(XRCID("list")), wxListCtrl);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->HasFlag(wxLC_REPORT));
  EXPECT_TRUE(list->HasFlag(wxLC_NO_HEADER));
  // Once the plug-in library registers the list class, the layout creates exactly that class.
  if (wxClassInfo* info = wxClassInfo::FindClass("Orvane::OVSimpleListView")) {
    EXPECT_TRUE(list->IsKindOf(info));
  }
  d->Destroy();
}

TEST_F(EmbeddedLayouts, AbsentLayoutFailsAndRegisteringAgainKeepsLayoutsUsable) {
  {
    wxLogNull quiet;  // the registry reports the absent object itself
    auto* d = new wxDialog;
    EXPECT_FALSE(wxXmlResource::Get()->LoadDialog(d, nullptr, "dlg_edit_response"));
    // The failed load left the dialog without a native window, so the plain object is deleted
    // directly instead of through the deferred Destroy.
    delete d;
  }
  // The fixture has already registered both sets, so these calls add the same names again; a
  // picture and a dialog must still load afterwards.
  Init_ui_db_XRC();
  Init_bitmaps_XRC();
  EXPECT_TRUE(wxXmlResource::Get()->LoadBitmap("chk_checked").IsOk());
  auto* d = new wxDialog;
  EXPECT_TRUE(wxXmlResource::Get()->LoadDialog(d, nullptr, "dlg_edit_one_tag_set"));
  d->Destroy();
}

}  // namespace
