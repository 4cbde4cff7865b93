#pragma once
// Command ids shared by the main menu bar, the document toolbar, the main frame and the
// experiment view. Ids below 10000 are wx's standard ids and keep their wx names.
#include <wx/defs.h>

enum MainMenuCommandIds {
  ID_TOOL_NEW_ITEM = 10117,
  ID_TOOL_EDIT_ITEM = 10118,
  ID_TOOL_DELETE_ITEM = 10119,
  ID_TOOL_MOVE_DOWN = 10144,
  ID_TOOL_MOVE_UP = 10145,
  ID_TOOL_RUN = 10146,
  ID_CREATE_PACKAGE = 12907,
  ID_NEW_ONE_ITEM = 12927,
  ID_NEW_MANY_ITEMS = 12928,
  ID_EDIT_ITEM = 12930,
  ID_SELECT_SUBMENU = 12931,
  ID_SELECT_ALL = 12932,
  ID_SELECT_NONE = 12933,
  ID_TAG_SETS = 12934,
  ID_PARTICIPANT_INPUT = 12935,
  ID_PARTICIPANT_GROUPS = 12936,
  ID_PARAMETERS = 12937,
  ID_TRIAL_LEVELS = 12938,
  ID_STIMULUS_LISTS = 12939,
  ID_EXPAND_EVENTS = 12940,
  ID_EXPERIMENT_OPTIONS = 12941,
  ID_ABOUT_EXPERIMENT = 12942,
  ID_LOCK_EXPERIMENT = 12943,
  ID_RUN_EXPERIMENT = 12944,
  ID_SHOW_TOOLBAR = 12945,
  ID_SHOW_STATUSBAR = 12946,
  ID_SEND_FEEDBACK = 12947,
  ID_EXPERIMENTS_ON_WEB = 12948
};

// The wx standard ids the menu bar relies on, pinned so a toolkit change shows up at build time.
static_assert(wxID_OPEN == 5000 && wxID_CLOSE == 5001 && wxID_NEW == 5002 && wxID_SAVE == 5003 && wxID_SAVEAS == 5004 &&
                  wxID_EXIT == 5006 && wxID_UNDO == 5007 && wxID_ABOUT == 5014 && wxID_HELP_CONTENTS == 5015 &&
                  wxID_CUT == 5031 && wxID_COPY == 5032 && wxID_PASTE == 5033 && wxID_CLEAR == 5034 && wxID_OK == 5100,
              "wx standard ids moved");
