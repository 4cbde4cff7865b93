#pragma once
// Links one rule to several blocks or trials at once: every block (or trial) of the experiment
// with a check box showing whether it uses the rule. OK links the checked ones and unlinks the
// unchecked ones directly on the experiment's elements, then calls the completion; Cancel changes
// nothing. Created for each use and shown as a sheet that never blocks; remembers its geometry.
#include <boost/function.hpp>

#include "WindowModalSheet.h"
#include "wxDialogPersistentPosition.h"

class wxButton;
class wxCheckListBox;
class wxStaticText;
namespace Orvane {
class OVElementsList;
class OVRule;
}  // namespace Orvane

class MultipleParentRuleLinkDlg : public Tavrel::NonBlockingSheetT<Orvane::wxDialogPersistentPosition> {
 public:
  enum { ID_DIALOG = 10188, ID_PARENT_LIST = 10189, ID_SELECT_ALL = 10190 };

  MultipleParentRuleLinkDlg() = default;
  MultipleParentRuleLinkDlg(Orvane::OVElementsList* parents, Orvane::OVRule* rule, boost::function<void()> completion,
                            wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize,
                            long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size, long style);
  wxString GetPersistenceName() const override { return "AttachRuleToMultipleParentsDialog"; }

  wxCheckListBox* GetParentList() const { return m_parentList; }
  wxStaticText* GetInstructionText() const { return m_instructionText; }

  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

 private:
  void CreateControls();
  void CheckMultipleBoxesAccordingToSelection(wxCommandEvent& event);
  void OnSelectAll(wxCommandEvent& event);
  void OnCommitLinks(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  wxStaticText* m_instructionText = nullptr;
  wxCheckListBox* m_parentList = nullptr;
  wxButton* m_selectAllButton = nullptr;
  wxButton* m_cancelButton = nullptr;
  wxButton* m_okButton = nullptr;
  Orvane::OVElementsList* m_parents = nullptr;
  Orvane::OVRule* m_rule = nullptr;
  boost::function<void()> m_completion;

  wxDECLARE_DYNAMIC_CLASS(MultipleParentRuleLinkDlg);
  wxDECLARE_EVENT_TABLE();
};
