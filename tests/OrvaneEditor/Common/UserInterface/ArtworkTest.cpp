/*
 * Checks two picture lookups: GetBitmapRsrc, which takes the resource names used by dialogs, and
 * GetIcon_ToolBarIcon, which takes toolbar names. A table of names and sizes drives the largest
 * test, which loads each entry, checks its size and visibility, and draws it on a contact sheet
 * saved as a PNG for viewing. The remaining tests cover names that must share one bitmap, names
 * that must give an invalid bitmap, and the normal and disabled forms of the toolbar pictures.
 */
#include "GetBitmapRsrc.h"
#include "GuiTestSupport.h"
#include "TavrelImagesArtworkEtc.h"
#include "TestScratch.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/filename.h>

#include <algorithm>
#include <vector>

namespace {

// Every resource name the editor's dialogs use; a size where the layouts fix one.
struct Named {
  // Passed to the lookup exactly as written, with extension, folder part and spaces.
  const char* name;
  // wxDefaultSize is (-1, -1), which no valid bitmap can have, so it can stand for "not fixed"
  // without hiding a real size.
  wxSize size;  // wxDefaultSize: any non-empty size
};

// A row's position also decides its cell on the contact sheet. Adding or removing a row means
// changing the count asserted at the start of the test below.
const std::vector<Named> kNames = {
    {"icon_popup_menu_clicked.png", wxDefaultSize},
    {"icon_popup_menu_disabled.png", wxDefaultSize},
    {"icon_popup_menu_hover.png", wxDefaultSize},
    {"icon_popup_menu_std.png", wxDefaultSize},
    {"ov_nav_up.png", wxDefaultSize},
    {"ov_nav_down.png", wxDefaultSize},
    {"icon_add_normal.gif", wxDefaultSize},
    {"icon_add_hover.gif", wxDefaultSize},
    {"icon_add_disabled.gif", wxDefaultSize},
    {"icon_edit_normal.gif", wxDefaultSize},
    {"icon_edit_disabled.gif", wxDefaultSize},
    {"icon_edit_hover.gif", wxDefaultSize},
    {"icon_delete_normal.gif", wxDefaultSize},
    {"icon_delete_disabled.gif", wxDefaultSize},
    {"icon_delete_hover.gif", wxDefaultSize},
    {"icon_plus_std.png", wxDefaultSize},
    {"icon_plus_disabled.png", wxDefaultSize},
    {"icon_plus_hover.png", wxDefaultSize},
    {"icon_minus_std.png", wxDefaultSize},
    {"icon_minus_disabled.png", wxDefaultSize},
    {"icon_minus_hover.png", wxDefaultSize},
    {"icon_mru1_std.png", wxDefaultSize},
    {"icon_mru2_std.png", wxDefaultSize},
    {"icon_mru3_std.png", wxDefaultSize},
    {"icon_mru4_std.png", wxDefaultSize},
    {"icon_mru1_hover.png", wxDefaultSize},
    {"icon_mru2_hover.png", wxDefaultSize},
    {"icon_mru3_hover.png", wxDefaultSize},
    {"icon_mru4_hover.png", wxDefaultSize},
    {"icon_open_file_std.png", wxDefaultSize},
    {"icon_open_file_hover.png", wxDefaultSize},
    {"icon_question_mark_std.png", wxDefaultSize},
    {"icon_question_mark_hover.png", wxDefaultSize},
    {"icon_warning_std.png", wxSize(20, 18)},
    {"icon_warning_h12_std.png", wxSize(12, 12)},
    {"icon_warning_h12_blank.png", wxSize(12, 12)},
    {"icon_stimulus_lists_w100.png", wxSize(100, 89)},
    {"icon_rules.png", wxSize(68, 50)},
    {"icon_looping.png", wxSize(80, 64)},
    {"icon_looping_on.png", wxSize(18, 14)},
    {"icon_looping_off.png", wxSize(18, 14)},
    {"icon_randomize.png", wxSize(80, 64)},
    {"icon_randomize_on.png", wxSize(18, 14)},
    {"icon_randomize_off.png", wxSize(18, 14)},
    {"icon_tags_on.png", wxSize(20, 13)},
    {"icon_tags_off.png", wxSize(20, 13)},
    {"btn_select_color_normal.png", wxDefaultSize},
    {"btn_select_color_sel.png", wxDefaultSize},
    {"icon_tags_w100.png", wxSize(100, 100)},
    {"icon_feedback.png", wxDefaultSize},
    {"icon_move_listitem_up_std.png", wxDefaultSize},
    {"icon_move_listitem_up_clicked.png", wxDefaultSize},
    {"icon_move_listitem_up_disabled.png", wxDefaultSize},
    {"icon_move_listitem_up_hovered.png", wxDefaultSize},
    {"icon_move_listitem_down_std.png", wxDefaultSize},
    {"icon_move_listitem_down_clicked.png", wxDefaultSize},
    {"icon_move_listitem_down_disabled.png", wxDefaultSize},
    {"icon_move_listitem_down_hovered.png", wxDefaultSize},
    {"icon_send_pulse.png", wxDefaultSize},
    {"icon_send_pulse_sel.png", wxDefaultSize},
    {"icon_raise_lines.png", wxDefaultSize},
    {"icon_raise_lines_sel.png", wxDefaultSize},
    {"icon_lower_lines.png", wxDefaultSize},
    {"icon_lower_lines_sel.png", wxDefaultSize},
    {"stimlist_list_access/crossed_no_shuffle.png", wxDefaultSize},
    {"stimlist_list_access/crossed_with_shuffle.png", wxDefaultSize},
    {"stimlist_list_access/paired_no_shuffle.png", wxDefaultSize},
    {"stimlist_list_access/paired_with_shuffle.png", wxDefaultSize},
    {"stimlist_list_access/unpaired_no_shuffle.png", wxDefaultSize},
    {"stimlist_list_access/unpaired_with_shuffle.png", wxDefaultSize},
    {"icon_no_stimulus_list_w60.png", wxSize(60, 54)},
    {"icon_stimulus_lists_w60.png", wxSize(60, 54)},
    {"pic_condition_moved.png", wxDefaultSize},
    {"icon_lb_delete_disabled.png", wxSize(10, 10)},
    {"icon_lb_delete_hover.png", wxSize(10, 10)},
    {"icon_lb_delete_std.png", wxSize(10, 10)},
    {"icon_lb_edit_disabled.png", wxSize(10, 10)},
    {"icon_lb_edit_std.png", wxSize(10, 10)},
    {"icon_lb_gears_disabled.png", wxDefaultSize},
    {"icon_lb_gears_std.png", wxDefaultSize},
    {"icon_lb_new_disabled.png", wxSize(10, 10)},
    {"icon_lb_new_std.png", wxSize(10, 10)},
    {"icon_lb_new_dropdown_disabled.png", wxDefaultSize},
    {"icon_lb_new_dropdown_std.png", wxDefaultSize},
    {"icon_delete_bw.gif", wxDefaultSize},
    {"standin_gears_edit.png", wxDefaultSize},
    {"icon_trial_level_color.png", wxDefaultSize},
    {"icon_trial_level_location.png", wxDefaultSize},
    {"icon_trial_level_time_limit.png", wxDefaultSize},
    {"icon_edit.png", wxSize(10, 10)},
    {"pic_leftward_arrow.png", wxSize(13, 14)},
    {"pic_rightward_arrow.png", wxSize(13, 14)},
    {"icon_lb_move_dn_disabled.png", wxSize(10, 10)},
    {"icon_lb_move_dn_std.png", wxSize(10, 10)},
    {"icon_lb_move_up_disabled.png", wxSize(10, 10)},
    {"icon_lb_move_up_std.png", wxSize(10, 10)},
    {"icon_file.png", wxSize(16, 16)},
    {"icon_file_duplicate.png", wxSize(16, 16)},
    {"icon_copy.png", wxDefaultSize},
    {"icon_copy_disabled.png", wxDefaultSize},
    {"icon_paste.png", wxDefaultSize},
    {"icon_paste_disabled.png", wxDefaultSize},
    {"keyboardkey.jpg", wxDefaultSize},
    {"in-Standard Mouse/touchscreen.jpg", wxDefaultSize},
    {"ov4_about.gif", wxSize(313, 384)},
    {"ov5_logo.png", wxSize(126, 32)},
};

TEST(BitmapLookup, EveryResourceNameGivesAPictureOfItsSize) {
  // Catches a row lost or added by accident. The sheet below has 16 by 8 cells, room for 128
  // pictures; with more rows than that, the extra ones would be drawn below its bottom edge and
  // the sheet would have to grow.
  ASSERT_EQ(kNames.size(), 106u);
  // A contact sheet of all pictures, for a reviewer's eye.
  wxBitmap sheet(16 * 110, 8 * 110);
  wxMemoryDC dc(sheet);
  // A new bitmap has no defined content, so it is filled with white before pictures with
  // transparent parts are drawn over it.
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  int i = 0;
  for (const Named& n : kNames) {
    SCOPED_TRACE(n.name);
    const wxBitmap b = Orvane::GetBitmapRsrc(n.name);
    // Ends the whole test at the first missing picture, because converting and drawing need a
    // valid bitmap. The contact sheet is not saved in that case.
    ASSERT_TRUE(b.IsOk());
    if (n.size != wxDefaultSize)
      EXPECT_EQ(b.GetSize(), n.size);
    else
      EXPECT_GT(b.GetWidth() * b.GetHeight(), 0);
    // Drawn pictures are not blank: some pixel is visible.
    const wxImage img = b.ConvertToImage();
    // The scan stops at the first pixel whose alpha is above 0. An image without an alpha channel
    // counts as visible at its first pixel, whatever its colour; a mask is not looked at.
    bool visible = false;
    for (int p = 0; p < img.GetWidth() * img.GetHeight() && !visible; ++p)
      visible = !img.HasAlpha() || img.GetAlpha()[p] > 0;
    // This one picture is meant to be empty, so it is exempt from the visibility check. It must
    // still load and measure 12 by 12.
    if (wxString(n.name) != "icon_warning_h12_blank.png") {
      EXPECT_TRUE(visible);
    }
    // Shrinks a picture so that its longer side is at most 106 pixels, which leaves 2 pixels free
    // on both sides of a 110 pixel cell. For ov4_about.gif, 313 by 384, k is 106 / 384, about
    // 0.276, and the drawn size about 86 by 106. The cap of 1.0 keeps small pictures at their own
    // size.
    const double k = std::min(1.0, 106.0 / std::max(b.GetWidth(), b.GetHeight()));
    // Cells fill row by row, 16 to a row. Picture 17, for example, is in column 1 of row 1 and
    // starts at (112, 112).
    dc.DrawBitmap(k < 1 ? wxBitmap(img.Scale(b.GetWidth() * k, b.GetHeight() * k, wxIMAGE_QUALITY_HIGH)) : b,
                  (i % 16) * 110 + 2, (i / 16) * 110 + 2, true);
    ++i;
  }
  // The bitmap must be released from the device context before it is used elsewhere, here for
  // saving.
  dc.SelectObject(wxNullBitmap);
  sheet.SaveFile(wxString::FromUTF8(ovtest::ScreenshotPath("artwork_by_resource_name.png")), wxBITMAP_TYPE_PNG);
}

// IsSameAs compares the shared data behind two bitmaps, not their pixels. Loading the same image
// separately for each name would therefore fail here, even if the results looked identical.
TEST(BitmapLookup, AliasesShareOnePicture) {
  const std::vector<std::pair<const char*, const char*>> same = {
      {"icon_add_hover.gif", "icon_add_normal.gif"}, {"icon_plus_std.png", "ov_nav_up.png"},
      {"icon_plus_disabled.png", "ov_nav_up.png"},   {"icon_plus_hover.png", "ov_nav_up.png"},
      {"icon_minus_std.png", "ov_nav_down.png"},     {"icon_minus_hover.png", "ov_nav_down.png"},
      {"icon_edit.png", "icon_lb_edit_std.png"},
  };
  for (const auto& p : same) {
    SCOPED_TRACE(p.first);
    EXPECT_TRUE(Orvane::GetBitmapRsrc(p.first).IsSameAs(Orvane::GetBitmapRsrc(p.second)));
  }
  // Guards the checks above against a lookup that hands out one bitmap for every name.
  EXPECT_FALSE(Orvane::GetBitmapRsrc("icon_plus_std.png").IsSameAs(Orvane::GetBitmapRsrc("icon_minus_std.png")));
}

TEST(BitmapLookup, NamesOutsideTheTableGiveNullBitmap) {
  // The match is exact. Different case, an added folder, a trailing space or a left-out folder
  // (crossed_no_shuffle.png is listed under stimlist_list_access/) must each miss. The last name,
  // icon_open.png, is known to the toolbar lookup tested below but not to this one, so the two
  // sets of names differ.
  for (const char* name : {"", "ICON_EDIT.png", "Icon_edit.png", "rc/icon_edit.png", "icon_edit.png ",
                           "crossed_no_shuffle.png", "icon_open.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Orvane::GetBitmapRsrc(name).IsOk());
  }
}

TEST(Artwork, ToolbarPicturesAndSelfTest) {
  for (const char* tool : {"icon_open", "icon_save", "icon_cut", "icon_copy", "icon_paste", "ov_add", "ov_edit",
                           "ov_delete", "ov_nav_down", "ov_nav_up", "icon_run"}) {
    // Each tool needs both a normal and a disabled picture: "icon_cut" stands for icon_cut.png and
    // icon_cut_disabled.png. With 11 tools this makes 22 lookups, all of one fixed size.
    for (const wxString& name : {wxString(tool) + ".png", wxString(tool) + "_disabled.png"}) {
      SCOPED_TRACE(name);
      const wxBitmap& b = Tavrel::TavrelImagesArtworkEtc::GetIcon_ToolBarIcon(name);
      ASSERT_TRUE(b.IsOk());
      EXPECT_EQ(b.GetSize(), wxSize(32, 32));
    }
  }
  // An unknown toolbar name must give an invalid bitmap, not a substitute picture that would hide
  // a misspelt name.
  EXPECT_FALSE(Tavrel::TavrelImagesArtworkEtc::GetIcon_ToolBarIcon("icon_nothing.png").IsOk());
  EXPECT_TRUE(Tavrel::TavrelImagesArtworkEtc::TestAllImages());
}

}  // namespace
