/*
 * Declares a panel that edits one stimulus list, held by pointer, together with the index of the
 * sublist on show. The list starts as null, the index as -1 and the control pointers as null, so a
 * default-constructed panel has nothing to edit until Create and then InitializeSelfWithOVStimList
 * have been called. Filling, refreshing and committing are separate public calls, so the window
 * that owns the panel can time them.
 */
#pragma once
// The "Sublists" page of the stimulus-list editor: divides the edited list into named shares,
// optionally tagging the items each takes, or follows the sublists of another list.
#include <wx/panel.h>

class wxCheckBox;
class wxChoice;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

namespace Orvane {
class OVExperiment;
class OVSimpleListView;
class OVStimList;
}  // namespace Orvane

class SublistPanel : public wxPanel {
  // Lets wxWidgets make the panel by class name, which needs the default constructor below to
  // stay.
  wxDECLARE_DYNAMIC_CLASS(SublistPanel);

 public:
  // wxWidgets routes events by these numbers, so two controls of the panel must not share one.
  enum {
    ID_SYNC_CHECK = 10205,
    ID_SYNC_CHOICE = 10206,
    ID_DIVISION_PANEL = 10207,
    ID_DIVIDE_CHECK = 10208,
    ID_COUNT_CHOICE = 10209,
    ID_RANDOMIZATION = 10210,
    ID_MESSAGES = 10211,
    ID_EXCESS_LABEL = 10215,
    ID_UNUSED_LABEL = 10217,
    ID_SUBLISTS = 10220,
    ID_NAME = 10221,
    ID_ITEM_COUNT = 10222,
    ID_SHARE = 10223,
    ID_TAG_CHECK = 10224,
    ID_TAG_CHOICE = 10225
  };
  // Makes only the C++ object; the native window comes with Create.
  SublistPanel() = default;
  SublistPanel(wxWindow* parent, wxWindowID id = 10204, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id = 10204, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

  void InitializeSelfWithOVStimList(Orvane::OVStimList* list);
  void UpdateWithListItemAndTagChanges();
  void CommitAllSublistRelatedChanges();

  // -1 until a sublist has been shown, so check it before using it as an index.
  int GetShownSublistIndex() const { return m_shownSublistIndex; }
  Orvane::OVSimpleListView* GetSublistsList() const { return m_sublists; }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetMessageBook() const { return m_messages; }

  void OnSelectSublist(wxListEvent& event);
  void CreateSublists(wxCommandEvent& event);
  void CopySublistsFromSyncParent(wxCommandEvent& event);
  void OnTagSelection(wxCommandEvent& event);
  void UpdateGuiPostSublistEdit(wxCommandEvent& event);

 private:
  void CreateControls();
  void InitializeSyncControls();
  void PopulateTagChoice();
  void PopulateListOfSublists();
  void UpdateRightHandSideEnableState(bool enable);
  void PopulateRightSideWithSubList(int index);
  void CommitChangesToSublist();
  void UpdateSublistWarnings();
  // Selects the followed list's entry; false when the list follows one the choice lacks.
  bool SelectSyncEntryOfWarden();
  Orvane::OVExperiment* ListsExperiment() const;
  // Asks before sublists that other lists follow are removed; false keeps them.
  bool FollowersMayStopFollowing();

 public:
  wxCheckBox* m_syncCheck = nullptr;
  wxChoice* m_syncChoice = nullptr;
  wxPanel* m_divisionPanel = nullptr;
  wxCheckBox* m_divideCheck = nullptr;
  wxChoice* m_countChoice = nullptr;
  wxChoice* m_randomization = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_messages = nullptr;
  wxStaticText* m_excessLabel = nullptr;
  wxStaticText* m_unusedLabel = nullptr;
  Orvane::OVSimpleListView* m_sublists = nullptr;
  wxTextCtrl* m_name = nullptr;
  wxStaticText* m_itemCount = nullptr;
  wxTextCtrl* m_share = nullptr;
  wxCheckBox* m_tagCheck = nullptr;
  wxChoice* m_tagChoice = nullptr;

 private:
  // A raw pointer, and the class declares no destructor, so the list is not freed with the panel.
  Orvane::OVStimList* m_stimList = nullptr;
  int m_shownSublistIndex = -1;
  // Needs exactly one matching event table in a source file.
  wxDECLARE_EVENT_TABLE();
};
