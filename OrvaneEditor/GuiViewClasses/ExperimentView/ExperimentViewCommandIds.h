#pragma once
// The command ids an experiment window answers: the editor's menu and toolbar ids, and the
// controls of its canvas.
namespace Orvane
{
namespace ViewCommandIds
{
enum
{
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
    ID_CANVAS_CHANGELOG_LINK = 10201,
    ID_CANVAS_FEEDBACK_BUTTON = 10202
};
} // namespace ViewCommandIds
} // namespace Orvane
