#pragma once
// List dialogs laid out from "dlg_edit_list": the elements of one type with New, Edit and
// Delete, a description of the selected one and a purpose line. Changes apply at once; "Done"
// closes.
#include "OVDialogBase.h"
#include "OVListEditorEvtHandler.h"
#include "OVCore/OVElementType.h"

#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <functional>

namespace Orvane {

class OVSimpleListView;

// How the list dialogs tell the user something: a message box with an OK button by default;
// tests answer it themselves.
using ListDialogNotice = std::function<void(wxWindow* parent, const wxString& message, const wxString& caption)>;
ListDialogNotice& ListDialogNoticeHook();

class OVBaseElementsListDlg : public OVDialogBase, public IListEditor {
 public:
  OVBaseElementsListDlg(wxWindow* parent, OVExperiment* experiment, const wxString& title, const wxString& purpose,
                        const wxString& layoutName);
  ~OVBaseElementsListDlg() override;

  IOVListCtrl* GetList() override { return &m_list; }
  virtual wxString GetDescription(unsigned) { return wxString(); }
  virtual void ShowHelp() = 0;

  OVSimpleListView* GetListView() const { return m_listView; }

 protected:
  void SetDescriptionText(const wxString& text);

  wxTextCtrl* m_description = nullptr;
  OVSimpleListView* m_listView = nullptr;
  IOVListCtrlImplForListCtrl m_list;
  OVListEditorEvtHandler* m_handler = nullptr;

 private:
  void OnHelp(wxCommandEvent&) { ShowHelp(); }
  void OnUpdateHelp(wxUpdateUIEvent& event) { event.Enable(false); }
  void OnItemSelected(wxListEvent& event);
  void OnItemDeselected(wxListEvent& event);
  wxDECLARE_EVENT_TABLE();
};

class OVElementsListEditDlg : public OVBaseElementsListDlg {
 public:
  OVElementsListEditDlg(wxWindow* parent, OVExperiment* experiment, const wxString& title, const wxString& purpose,
                        OVElementType elementType, const wxString& layoutName);

  static void FillElementsList(OVExperiment* experiment, OVSimpleListView* view, OVElementType elementType);

  wxString GetPersistenceName() const override;
  wxString GetDescription(unsigned index) override;
  bool EditItem(int index) override;
  void DeleteItem(unsigned index) override;
  void FillList() override;

 protected:
  OVElement* ElementAtRow(int row);
  OVElementType m_elementType;
};

}  // namespace Orvane
