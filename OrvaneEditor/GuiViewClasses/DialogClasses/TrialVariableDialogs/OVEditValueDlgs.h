/*
 * Declares two modal editors whose public members are their interface. A caller passes the names
 * already in use, sets m_name and the coordinate texts or calls SetColor, shows the dialog, and
 * reads the values back after OK. Validators do the copying, so the members do not follow the
 * typing while the dialog is open.
 */
#pragma once
// The dialogs in which one level of a colour or location trial variable is named and given its
// value. They refuse OK for a name that another level of the variable has.
#include <wx/dialog.h>
#include <wx/list.h>

class OVColorSelector;
class wxTextCtrl;

namespace Orvane {

class OVEditColorValueDlg : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(OVEditColorValueDlg);
  wxDECLARE_EVENT_TABLE();

 public:
  // Needed by the dynamic class macro; the control pointers stay null until Create is called.
  OVEditColorValueDlg() = default;
  // Gives only the name field and buttons: no selector, no validator, and no other names to
  // compare with.
  OVEditColorValueDlg(wxWindow* parent, wxWindowID id = 10096, const wxString& title = _("Dialog"),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                      long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  OVEditColorValueDlg(wxWindow* parent, const wxStringList& otherNames, wxWindowID id = 10096,
                      const wxString& title = _("Dialog"), const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxSize(400, 300),
                      long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
              long style);

  void SetColor(const wxColour& colour);
  wxColour GetColor() const;
  static bool ShowToolTips() { return true; }

  wxTextCtrl* m_nameField = nullptr;
  wxString m_name;
  // Must not contain the edited level's own name, or OK would be disabled until that name is
  // changed.
  wxStringList m_otherNames;
  // Set only by the constructor that takes other names; as a child window it is destroyed with the
  // dialog.
  OVColorSelector* m_selector = nullptr;

 private:
  void CreateControls();
  void OnUpdateOK(wxUpdateUIEvent& event);
};

class OVEditLocationValueDlg : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(OVEditLocationValueDlg);
  wxDECLARE_EVENT_TABLE();

 public:
  OVEditLocationValueDlg() = default;
  OVEditLocationValueDlg(wxWindow* parent, wxWindowID id = 10114, const wxString& title = _("Enter New Location"),
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  OVEditLocationValueDlg(wxWindow* parent, const wxStringList& otherNames, wxWindowID id = 10114,
                         const wxString& title = _("Enter New Location"), const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize,
                         long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
              long style);
  static bool ShowToolTips() { return true; }

  wxTextCtrl* m_nameField = nullptr;
  wxTextCtrl* m_xField = nullptr;
  wxTextCtrl* m_yField = nullptr;
  // X and Y as typed, in pixels from the screen centre; converting them is up to the caller.
  wxString m_xText;
  wxString m_yText;
  wxString m_name;
  wxStringList m_otherNames;

 private:
  void CreateControls();
  void OnUpdateOK(wxUpdateUIEvent& event);
};

// True when the text is one of the names (exact comparison).
bool NameIsTaken(const wxStringList& names, const wxString& text);

}  // namespace Orvane
