#pragma once
// The sheet that asks for the name of a new rule or a rule's new name. OK stays disabled while
// the name is blank; the completion runs on OK before the sheet hides.
#include <boost/function.hpp>

#include <wx/dialog.h>

#include "WindowModalSheet.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

class SheetDialogObjectNameOrRename : public Tavrel::NonBlockingSheetT<wxDialog> {
 public:
  SheetDialogObjectNameOrRename(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxEmptyString,
                                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                             wxTAB_TRAVERSAL);
  void ReinitializeForNextUse(const wxString& name, const wxString& description, boost::function<void()> completion);
  // The name as typed, without blanks at either end.
  wxString GetNameText() const;
  bool DidTheTextChangeAtAll() const;

  wxTextCtrl* GetNameField() const { return m_nameField; }
  wxButton* GetOkButton() const { return m_okButton; }

 private:
  void OnText(wxCommandEvent& event);
  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  wxTextCtrl* m_nameField = nullptr;
  wxStaticText* m_description = nullptr;
  wxButton* m_okButton = nullptr;
  wxString m_originalName;
  boost::function<void()> m_completion;
};
