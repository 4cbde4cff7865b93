/*
 * Turns resource file names into bitmaps that the program draws itself, so no image file is opened
 * here. A constant table pairs names with static getters of the artwork class, and the lookup
 * walks it from the top and calls the getter of the first row that matches. That getter draws its
 * picture on the first request and hands back the kept one afterwards, so this code needs no cache
 * of its own. The artwork class calls back into this lookup for layout images; this does not loop,
 * because the getters in the table do not use the lookup themselves.
 */
#include "GetBitmapRsrc.h"

#include "TavrelImagesArtworkEtc.h"

namespace Orvane {

namespace {

using Getter = const wxBitmap& (*)();
using Art = Tavrel::TavrelImagesArtworkEtc;

// One row of the lookup table. Both members are plain pointers to things that live as long as the
// program, a string literal and a function, so a row owns nothing and needs no cleanup.
struct Entry {
  // Compared as a whole string, so a folder part such as "stimlist_list_access/" and the extension
  // belong to the key. It is not used as a path, and the extension says nothing about how the
  // picture is made.
  const char* name;
  // Holds the function, not its bitmap, so building the table draws nothing. It fits static
  // members without parameters that return a reference; GetIcon_ToolBarIcon takes a name and
  // therefore cannot be listed here.
  Getter getter;
};

// Names must be unique, since a later row with the same name would not be reached. Getters may
// repeat: "icon_plus_std.png", "icon_plus_disabled.png", "icon_plus_hover.png" and "ov_nav_up.png"
// share one up arrow, so a change to that drawing shows under each of these names. Some names,
// such as "icon_copy.png" and "ov_nav_up.png", are also known to GetIcon_ToolBarIcon, which draws
// them at 32 x 32, while the getters listed here give 16 x 16. Which function a caller asks
// therefore decides the size.
const Entry kTable[] = {
    {"icon_popup_menu_clicked.png", &Art::GetGearsArrowButton_Clicked},
    {"icon_popup_menu_disabled.png", &Art::GetGearsArrowButton_Disabled},
    {"icon_popup_menu_hover.png", &Art::GetGearsArrowButton_Hover},
    {"icon_popup_menu_std.png", &Art::GetGearsArrowButton_Standard},
    {"ov_nav_up.png", &Art::GetIcon_BlueArrowUp},
    {"ov_nav_down.png", &Art::GetIcon_BlueArrowDown},
    {"icon_add_normal.gif", &Art::GetIcon_GreenPlusNotRoundAddNormal},
    {"icon_add_hover.gif", &Art::GetIcon_GreenPlusNotRoundAddNormal},
    {"icon_add_disabled.gif", &Art::GetIcon_GreenPlusNotRoundAddDisabled},
    {"icon_edit_normal.gif", &Art::GetIcon_NotePadNotRoundEditNormal},
    {"icon_edit_disabled.gif", &Art::GetIcon_NotePadNotRoundEditDisabled},
    {"icon_edit_hover.gif", &Art::GetIcon_NotePadNotRoundEditHover},
    {"icon_delete_normal.gif", &Art::GetIcon_RedXNotRoundDeleteNormal},
    {"icon_delete_disabled.gif", &Art::GetIcon_RedXNotRoundDeleteDisabled},
    {"icon_delete_hover.gif", &Art::GetIcon_RedXNotRoundDeleteHover},
    {"icon_plus_std.png", &Art::GetIcon_BlueArrowUp},
    {"icon_plus_disabled.png", &Art::GetIcon_BlueArrowUp},
    {"icon_plus_hover.png", &Art::GetIcon_BlueArrowUp},
    {"icon_minus_std.png", &Art::GetIcon_BlueArrowDown},
    {"icon_minus_disabled.png", &Art::GetIcon_BlueArrowDown},
    {"icon_minus_hover.png", &Art::GetIcon_BlueArrowDown},
    {"icon_mru1_std.png", &Art::GetIcon_CircleNumberButton_1},
    {"icon_mru2_std.png", &Art::GetIcon_CircleNumberButton_2},
    {"icon_mru3_std.png", &Art::GetIcon_CircleNumberButton_3},
    {"icon_mru4_std.png", &Art::GetIcon_CircleNumberButton_4},
    {"icon_mru1_hover.png", &Art::GetIcon_CircleNumberButton_1_Hover},
    {"icon_mru2_hover.png", &Art::GetIcon_CircleNumberButton_2_Hover},
    {"icon_mru3_hover.png", &Art::GetIcon_CircleNumberButton_3_Hover},
    {"icon_mru4_hover.png", &Art::GetIcon_CircleNumberButton_4_Hover},
    {"icon_open_file_std.png", &Art::GetIcon_CircleButton_OpenFile},
    {"icon_open_file_hover.png", &Art::GetIcon_CircleButton_OpenFile_Hover},
    {"icon_question_mark_std.png", &Art::GetIcon_CircleButton_QuestionLink},
    {"icon_question_mark_hover.png", &Art::GetIcon_CircleButton_QuestionLink_Hover},
    {"icon_warning_std.png", &Art::GetIcon_YellowTriangleExclamationWarning},
    {"icon_warning_h12_std.png", &Art::GetIcon_YellowTriangleExclamationWarningTiny},
    {"icon_warning_h12_blank.png", &Art::GetIcon_YellowTriangleExclamationWarningTiny_Blank},
    {"icon_stimulus_lists_w100.png", &Art::LargeStimlistsIcon},
    {"icon_rules.png", &Art::LargeRulesIcon},
    {"icon_looping.png", &Art::GetIcon_LoopingBig},
    {"icon_looping_on.png", &Art::GetIcon_AaGLoopingOn},
    {"icon_looping_off.png", &Art::GetIcon_AaGLoopingOff},
    {"icon_randomize.png", &Art::GetIcon_RandomizeBig},
    {"icon_randomize_on.png", &Art::GetIcon_AaGRandomizeOn},
    {"icon_randomize_off.png", &Art::GetIcon_AaGRandomizeOff},
    {"icon_tags_on.png", &Art::GetIcon_AaGTagsOn},
    {"icon_tags_off.png", &Art::GetIcon_AaGTagsOff},
    {"btn_select_color_normal.png", &Art::GetIcon_TransparentColorSquare},
    {"btn_select_color_sel.png", &Art::GetIcon_TransparentColorSquareSelected},
    {"icon_tags_w100.png", &Art::GetIcon_MediumSizeTagImage},
    {"icon_feedback.png", &Art::GetIcon_FeedbackGraphic},
    {"icon_move_listitem_up_std.png", &Art::GetIcon_SmallArrowListMovementUp_Std},
    {"icon_move_listitem_up_clicked.png", &Art::GetIcon_SmallArrowListMovementUp_Clicked},
    {"icon_move_listitem_up_disabled.png", &Art::GetIcon_SmallArrowListMovementUp_Disabled},
    {"icon_move_listitem_up_hovered.png", &Art::GetIcon_SmallArrowListMovementUp_Hover},
    {"icon_move_listitem_down_std.png", &Art::GetIcon_SmallArrowListMovementDown_Std},
    {"icon_move_listitem_down_clicked.png", &Art::GetIcon_SmallArrowListMovementDown_Clicked},
    {"icon_move_listitem_down_disabled.png", &Art::GetIcon_SmallArrowListMovementDown_Disabled},
    {"icon_move_listitem_down_hovered.png", &Art::GetIcon_SmallArrowListMovementDown_Hover},
    {"icon_send_pulse.png", &Art::GetIconDigitalIO_SendPulse},
    {"icon_send_pulse_sel.png", &Art::GetIconDigitalIO_SendPulseSelected},
    {"icon_raise_lines.png", &Art::GetIconDigitalIO_RaiseLines},
    {"icon_raise_lines_sel.png", &Art::GetIconDigitalIO_RaiseLinesSelected},
    {"icon_lower_lines.png", &Art::GetIconDigitalIO_LowerLines},
    {"icon_lower_lines_sel.png", &Art::GetIconDigitalIO_LowerLinesSelected},
    {"stimlist_list_access/crossed_no_shuffle.png", &Art::GetIconListAccess_CrossedNoShuffle},
    {"stimlist_list_access/crossed_with_shuffle.png", &Art::GetIconListAccess_CrossedWithShuffle},
    {"stimlist_list_access/paired_no_shuffle.png", &Art::GetIconListAccess_PairedNoShuffle},
    {"stimlist_list_access/paired_with_shuffle.png", &Art::GetIconListAccess_PairedWithShuffle},
    {"stimlist_list_access/unpaired_no_shuffle.png", &Art::GetIconListAccess_UnpairedNoShuffle},
    {"stimlist_list_access/unpaired_with_shuffle.png", &Art::GetIconListAccess_UnpairedWithShuffle},
    {"icon_no_stimulus_list_w60.png", &Art::MediumStimlistsIcon_NoLists},
    {"icon_stimulus_lists_w60.png", &Art::MediumStimlistsIcon},
    {"pic_condition_moved.png", &Art::GetSmallBlueArrowPointingLeftward},
    {"icon_lb_delete_disabled.png", &Art::GetListboxSupportIcon_Delete_Disabled},
    {"icon_lb_delete_hover.png", &Art::GetListboxSupportIcon_Delete_Hover},
    {"icon_lb_delete_std.png", &Art::GetListboxSupportIcon_Delete_Basic},
    {"icon_lb_edit_disabled.png", &Art::GetListboxSupportIcon_Edit_Disabled},
    {"icon_lb_edit_std.png", &Art::GetListboxSupportIcon_Edit_Basic},
    {"icon_lb_gears_disabled.png", &Art::GetListboxSupportIcon_Gears_Disabled},
    {"icon_lb_gears_std.png", &Art::GetListboxSupportIcon_Gears_Basic},
    {"icon_lb_new_disabled.png", &Art::GetListboxSupportIcon_New_NoDrop_Disabled},
    {"icon_lb_new_std.png", &Art::GetListboxSupportIcon_New_NoDrop_Basic},
    {"icon_lb_new_dropdown_disabled.png", &Art::GetListboxSupportIcon_New_DropDown_Disabled},
    {"icon_lb_new_dropdown_std.png", &Art::GetListboxSupportIcon_New_DropDown_Basic},
    {"icon_delete_bw.gif", &Art::GetIcon_MinusButton},
    {"standin_gears_edit.png", &Art::GetIcon_RoughDraft_Standin_EditGears},
    {"icon_trial_level_color.png", &Art::GetIcon_TrialLvlColor},
    {"icon_trial_level_location.png", &Art::GetIcon_TrialLvlLocation},
    {"icon_trial_level_time_limit.png", &Art::GetIcon_TrialLvlTimeLimit},
    {"icon_edit.png", &Art::GetListboxSupportIcon_Edit_Basic},
    {"pic_leftward_arrow.png", &Art::GetLeftwardBlueArrow},
    {"pic_rightward_arrow.png", &Art::GetRightwardBlueArrow},
    {"icon_lb_move_dn_disabled.png", &Art::GetListboxSupportIcon_MoveDownDisabled},
    {"icon_lb_move_dn_std.png", &Art::GetListboxSupportIcon_MoveDownBasic},
    {"icon_lb_move_up_disabled.png", &Art::GetListboxSupportIcon_MoveUpDisabled},
    {"icon_lb_move_up_std.png", &Art::GetListboxSupportIcon_MoveUpBasic},
    {"icon_file.png", &Art::GetListboxSupportIcon_FileIcon},
    {"icon_file_duplicate.png", &Art::GetListboxSupportIcon_DuplicateFileIcon},
    {"icon_copy.png", &Art::GetIcon_ToolCopy},
    {"icon_copy_disabled.png", &Art::GetIcon_ToolCopyDisabled},
    {"icon_paste.png", &Art::GetIcon_ToolPaste},
    {"icon_paste_disabled.png", &Art::GetIcon_ToolPasteDisabled},
    {"keyboardkey.jpg", &Art::GetInputIcon_KeyboardSingleKey},
    {"in-Standard Mouse/touchscreen.jpg", &Art::GetInputIcon_StandardMouse},
    {"ov4_about.gif", &Art::GetAboutPopupBigImage},
    {"ov5_logo.png", &Art::GetOV5AboutLogo},
};

}  // namespace

// Returns by value although the getters return references, because the null result and the artwork
// then reach the caller in the same form. wxBitmap is reference counted, so the copy is cheap. The
// caller should test IsOk() before drawing with the result if the name may be unknown.
wxBitmap GetBitmapRsrc(const wxString& name) {
  // A linear search is enough for a table of this size, and the order of rows matters only if a
  // name were repeated. Just the matching getter runs, so asking for "icon_rules.png" draws that
  // picture and leaves the others undrawn.
  for (const Entry& e : kTable)
    if (name == e.name) return e.getter();
  // An unknown name is reported through this value alone, with no log message or assertion.
  // GetLayoutImage relies on that: it tries names here and turns a null bitmap into an invalid
  // image.
  return wxNullBitmap;
}

}  // namespace Orvane
