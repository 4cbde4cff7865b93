/*
 * Keeps the remembered row in step with the selection from both sides: SetSelection records rows
 * chosen by code, and the list box event records those chosen by the user. Clearing and refilling
 * the list does not go through either, so SetACommonSelection can restore the row afterwards.
 */
#include "AugmentedListBox.h"

wxIMPLEMENT_DYNAMIC_CLASS(AugmentedListBox, wxSimpleHtmlListBox);

wxBEGIN_EVENT_TABLE(AugmentedListBox, wxSimpleHtmlListBox) EVT_LISTBOX(wxID_ANY, AugmentedListBox::OnItemSelect)
    wxEND_EVENT_TABLE()

        AugmentedListBox::AugmentedListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                           const wxArrayString& choices, long style, const wxValidator& validator) {
  Create(parent, id, pos, size, choices, style, validator);
}

AugmentedListBox::~AugmentedListBox() = default;

bool AugmentedListBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                              const wxArrayString& choices, long style, const wxValidator& validator) {
  return wxSimpleHtmlListBox::Create(parent, id, pos, size, choices, style, validator, wxSimpleHtmlListBoxNameStr);
}

void AugmentedListBox::SetSelection(int row) {
  m_RememberedRow = row;
  wxSimpleHtmlListBox::SetSelection(row);
}

void AugmentedListBox::SetACommonSelection(int mode) {
  const int count = static_cast<int>(GetCount());
  switch (mode) {
    case kRememberedRow:
      // The unsigned comparison also rejects -1, which becomes a huge number. With 5 rows a
      // remembered 7 selects row 4, and 4 is then the remembered row; an empty list gives -1,
      // which clears the selection.
      SetSelection(static_cast<unsigned>(m_RememberedRow) < static_cast<unsigned>(count) ? m_RememberedRow : count - 1);
      break;
    case kFirstRow:
      if (count > 0) SetSelection(0);
      break;
    case kLastRow:
      SetSelection(count - 1);
      break;
    default:
      break;
  }
}

void AugmentedListBox::OnItemSelect(wxCommandEvent& event) {
  m_RememberedRow = event.GetInt();
  // Lets the event go on to the owner's own selection handler.
  event.Skip();
}
