#pragma once
// "Tag Sets": the experiment's tag sets on the left and the tags of the selected set on the
// right, each with New, Edit and Delete; and the editor of one tag set (name, what its tags
// label, note).
#include "FriendToElementDialogs.h"
#include "OVEditElementBaseDlgT.h"
#include "OVElementsListEditDlg.h"

#include <wx/radiobut.h>

namespace Orvane {

class OVManageAllTagSetsDlg : public OVElementsListEditDlg {
 public:
  OVManageAllTagSetsDlg(wxWindow* parent, OVExperiment* experiment);

  void ShowHelp() override {}
  bool EditItem(int index) override;
  void DeleteItem(unsigned index) override;

  void FillValueList();
  OVTagSet* GetTagsetSelection();
  bool DoEditElement(OVElement* element, const wxString& message, const wxString& caption);
  void DoEditTagsetValue();
  void OnNewMandatoryValue();

  OVSimpleListView* GetValuesList() const { return m_values; }

 private:
  void OnUpdateValueEditDelete(wxUpdateUIEvent& event);
  void OnUpdateValueNew(wxUpdateUIEvent& event);
  void OnEditValue(wxCommandEvent&) { DoEditTagsetValue(); }
  void OnNewValue(wxCommandEvent& event);
  void OnDeleteValue(wxCommandEvent& event);
  void OnTagSetSelected(wxListEvent& event);
  void OnTagSetDeselected(wxListEvent& event);
  void OnValueActivated(wxListEvent&) { DoEditTagsetValue(); }
  OVTag* SelectedTag();

  OVSimpleListView* m_values = nullptr;
};

class OVEditTagSetDlg : public OVEditElementBaseDlgT<OVTagSet> {
 public:
  OVEditTagSetDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding);

  bool GetDialogValues(OVTagSet& set) override;
  void SetDialogValues(OVTagSet& set) override;
  bool VerifyTagsetContextChange();

 private:
  wxRadioButton* m_attachToTrial = nullptr;
  wxRadioButton* m_attachToEvent = nullptr;
};

template <>
bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditTagSetDlg>(
    wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create, bool keepAdding, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> helper);

}  // namespace Orvane
