/*
 * Offers the editor's pictures as static functions of one class, so that callers fetch a picture
 * by function name and hold no object. Most of those functions come from one macro list:
 * OV_ARTWORK_GETTERS names the pictures, and a second macro handed to it turns each name into a
 * declaration. Pictures chosen at run time by file name go through two lookups written out by
 * hand, one for the toolbar's bitmaps and one for the layouts' images. A further function checks
 * the drawings as a whole and reports by return value and log.
 */
#pragma once
// The editor's built-in artwork: every picture is drawn in code once, on first use, and kept for
// the life of the process (the getters return references to it). Nothing is read from disk.
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

namespace Tavrel {

// Has only static members and declares no data, so it serves as a named group of functions and
// needs no instance. The bitmap functions return const references, so a caller may keep the
// reference or copy the bitmap cheaply, since wxBitmap shares its pixel data by reference
// counting. GetLayoutImage differs: it returns a wxImage by value, which the caller then holds as
// its own object. Test the result of either lookup by file name with IsOk() before using it.
// Bitmaps need a running GUI toolkit, so do not call the getters from static initialisers, which
// run before the application object exists.
class TavrelImagesArtworkEtc {
 public:
// The list of getter names, written once as an X macro: X is the name of another macro, and the
// list applies it to each name in turn. Nothing stands between the entries, so X itself must
// supply any semicolon or comma it needs. To add a picture, add one X(name) entry and define the
// function of that name, or its first use fails to link. A name entered twice breaks the build,
// because a class cannot declare the same member function twice. The odd indentation has no
// meaning. Each line but the last must end in a backslash with nothing after it, and a // comment
// inside would swallow the entries that follow.
#define OV_ARTWORK_GETTERS(X)                                                                                                                          \
  X(GetGearsArrowButton_Standard)                                                                                                                      \
  X(GetGearsArrowButton_Hover) X(GetGearsArrowButton_Clicked) X(GetGearsArrowButton_Disabled) X(GetIcon_BlueArrowUp) X(                                \
      GetIcon_BlueArrowDown) X(GetIcon_GreenPlusNotRoundAddNormal) X(GetIcon_GreenPlusNotRoundAddDisabled) X(GetIcon_NotePadNotRoundEditNormal)        \
      X(GetIcon_NotePadNotRoundEditDisabled) X(GetIcon_NotePadNotRoundEditHover) X(GetIcon_RedXNotRoundDeleteNormal) X(                                \
          GetIcon_RedXNotRoundDeleteDisabled) X(GetIcon_RedXNotRoundDeleteHover) X(GetIcon_CircleNumberButton_1)                                       \
          X(GetIcon_CircleNumberButton_2) X(GetIcon_CircleNumberButton_3) X(GetIcon_CircleNumberButton_4) X(                                           \
              GetIcon_CircleNumberButton_1_Hover) X(GetIcon_CircleNumberButton_2_Hover) X(GetIcon_CircleNumberButton_3_Hover)                          \
              X(GetIcon_CircleNumberButton_4_Hover) X(GetIcon_CircleButton_OpenFile) X(GetIcon_CircleButton_OpenFile_Hover) X(                         \
                  GetIcon_CircleButton_QuestionLink) X(GetIcon_CircleButton_QuestionLink_Hover) X(GetIcon_YellowTriangleExclamationWarning)            \
                  X(GetIcon_YellowTriangleExclamationWarningTiny) X(GetIcon_YellowTriangleExclamationWarningTiny_Blank) X(                             \
                      LargeStimlistsIcon) X(LargeRulesIcon) X(GetIcon_LoopingBig) X(GetIcon_AaGLoopingOn) X(GetIcon_AaGLoopingOff)                     \
                      X(GetIcon_RandomizeBig) X(GetIcon_AaGRandomizeOn) X(GetIcon_AaGRandomizeOff) X(GetIcon_AaGTagsOn) X(                             \
                          GetIcon_AaGTagsOff) X(GetIcon_TransparentColorSquare) X(GetIcon_TransparentColorSquareSelected)                              \
                          X(GetIcon_MediumSizeTagImage) X(GetIcon_FeedbackGraphic) X(GetIcon_SmallArrowListMovementUp_Std) X(                          \
                              GetIcon_SmallArrowListMovementUp_Clicked) X(GetIcon_SmallArrowListMovementUp_Disabled)                                   \
                              X(GetIcon_SmallArrowListMovementUp_Hover) X(GetIcon_SmallArrowListMovementDown_Std) X(                                   \
                                  GetIcon_SmallArrowListMovementDown_Clicked) X(GetIcon_SmallArrowListMovementDown_Disabled)                           \
                                  X(GetIcon_SmallArrowListMovementDown_Hover) X(GetIconDigitalIO_SendPulse) X(                                         \
                                      GetIconDigitalIO_SendPulseSelected) X(GetIconDigitalIO_RaiseLines)                                               \
                                      X(GetIconDigitalIO_RaiseLinesSelected) X(GetIconDigitalIO_LowerLines) X(                                         \
                                          GetIconDigitalIO_LowerLinesSelected) X(GetIconListAccess_CrossedNoShuffle)                                   \
                                          X(GetIconListAccess_CrossedWithShuffle) X(GetIconListAccess_PairedNoShuffle) X(                              \
                                              GetIconListAccess_PairedWithShuffle) X(GetIconListAccess_UnpairedNoShuffle)                              \
                                              X(GetIconListAccess_UnpairedWithShuffle) X(MediumStimlistsIcon_NoLists) X(                               \
                                                  MediumStimlistsIcon) X(GetSmallBlueArrowPointingLeftward) X(GetListboxSupportIcon_Delete_Disabled)   \
                                                  X(GetListboxSupportIcon_Delete_Hover) X(GetListboxSupportIcon_Delete_Basic) X(                       \
                                                      GetListboxSupportIcon_Edit_Disabled) X(GetListboxSupportIcon_Edit_Basic)                         \
                                                      X(GetListboxSupportIcon_Gears_Disabled) X(                                                       \
                                                          GetListboxSupportIcon_Gears_Basic) X(GetListboxSupportIcon_New_NoDrop_Disabled)              \
                                                          X(GetListboxSupportIcon_New_NoDrop_Basic) X(                                                 \
                                                              GetListboxSupportIcon_New_DropDown_Disabled) X(GetListboxSupportIcon_New_DropDown_Basic) \
                                                              X(GetIcon_MinusButton) X(GetIcon_RoughDraft_Standin_EditGears) X(                        \
                                                                  GetIcon_TrialLvlColor) X(GetIcon_TrialLvlLocation)                                   \
                                                                  X(GetIcon_TrialLvlTimeLimit) X(GetLeftwardBlueArrow) X(                              \
                                                                      GetRightwardBlueArrow) X(GetListboxSupportIcon_MoveDownDisabled)                 \
                                                                      X(GetListboxSupportIcon_MoveDownBasic) X(                                        \
                                                                          GetListboxSupportIcon_MoveUpDisabled)                                        \
                                                                          X(GetListboxSupportIcon_MoveUpBasic) X(                                      \
                                                                              GetListboxSupportIcon_FileIcon)                                          \
                                                                              X(GetListboxSupportIcon_DuplicateFileIcon) X(                            \
                                                                                  GetIcon_ToolCopy) X(GetIcon_ToolCopyDisabled)                        \
                                                                                  X(GetIcon_ToolPaste) X(                                              \
                                                                                      GetIcon_ToolPasteDisabled)                                       \
                                                                                      X(GetInputIcon_KeyboardSingleKey) X(                             \
                                                                                          GetInputIcon_StandardMouse)                                  \
                                                                                          X(GetAboutPopupBigImage) X(                                  \
                                                                                              GetOV5AboutLogo) X(GetOrvaneLogoForExpFrameInfoPanel)    \
                                                                                              X(GetIcon_AaGChildrenLeft) X(                            \
                                                                                                  GetIcon_AaGChildrenMid)                              \
                                                                                                  X(GetIcon_AaGChildrenRight) X(                       \
                                                                                                      GetIcon_AaGChildrenZero)                         \
                                                                                                      X(GetIcon_AaGRulesLeft) X(                       \
                                                                                                          GetIcon_AaGRulesMid)                         \
                                                                                                          X(GetIcon_AaGRulesRight)                     \
                                                                                                              X(GetIcon_AaGRulesZero)

// Turns one name of the list into one declaration: X(GetIcon_MinusButton) becomes "static const
// wxBitmap& GetIcon_MinusButton();". The semicolon belongs to the macro because the list puts
// nothing between its entries. All the listed getters therefore share one signature, without
// arguments; a picture that needs a parameter has to be declared by hand, as GetIcon_ToolBarIcon
// is. The helper is undefined again right after its use, while OV_ARTWORK_GETTERS stays defined,
// so code that includes this header can expand the same list with a macro of its own, for instance
// to visit each picture.
#define OV_ARTWORK_DECLARE(name) static const wxBitmap& name();
  // Expands to the declarations, in the public part of the class. The preprocessor looks up
  // OV_ARTWORK_DECLARE only here, when the list is expanded, so its definition must come before
  // this line and its #undef after it. No semicolon follows, since each declaration brings its
  // own. The whole expansion counts as this single source line, so a compiler message about any
  // listed getter may point here and not at its entry in the list.
  OV_ARTWORK_GETTERS(OV_ARTWORK_DECLARE)
#undef OV_ARTWORK_DECLARE

  // The document toolbar's 32 x 32 pictures by file name ("icon_open.png",
  // "icon_open_disabled.png", ...); the null bitmap for any other name.
  static const wxBitmap& GetIcon_ToolBarIcon(const wxString& name);

  // The pictures of the embedded bitmap layouts by file name ("chk_empty.png", "icon_app.ico",
  // ...), as images to be encoded into the memory file system; an invalid image for other names.
  static wxImage GetLayoutImage(const wxString& fileName);

  // Draws every picture once and logs an error for any that failed; true when all are valid.
  static bool TestAllImages();
};

}  // namespace Tavrel
