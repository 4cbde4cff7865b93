#pragma once
// An HTML list box that remembers the row selected last (by the user or by code), so that after
// its owner clears and refills it the selection can be put back in one call.
#include <wx/htmllbox.h>

class AugmentedListBox : public wxSimpleHtmlListBox {
  wxDECLARE_DYNAMIC_CLASS(AugmentedListBox);
  wxDECLARE_EVENT_TABLE();

 public:
  enum CommonSelection { kRememberedRow = 0, kFirstRow = 1, kLastRow = 2 };

  AugmentedListBox() = default;
  AugmentedListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, const wxArrayString& choices = wxArrayString(), long style = 0,
                   const wxValidator& validator = wxDefaultValidator);
  ~AugmentedListBox() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxArrayString& choices,
              long style, const wxValidator& validator);
  void Init() {}
  void CreateControls() {}

  // Remembers the row, then selects it (-1 clears the selection).
  void SetSelection(int row) override;
  // 0: the remembered row, or the last row when it lies past the end; 1: the first row (if any);
  // 2: the last row; anything else: nothing.
  void SetACommonSelection(int mode);

  int GetRememberedRow() const { return m_RememberedRow; }

 private:
  void OnItemSelect(wxCommandEvent& event);

  int m_RememberedRow = -1;  // before any selection, mode 0 goes to the last row
};
