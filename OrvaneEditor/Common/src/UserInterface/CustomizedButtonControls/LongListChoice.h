#pragma once
// Drop-downs that list an experiment's elements, which may be tens of thousands of events. The
// toolkit's drop-down measures and lays out every item whenever its list changes or opens (minutes
// at 20,000 events), so element lists use LongListChoice: a button showing the chosen item that
// opens a list drawing only its visible rows. Other drop-downs are filled in one batch.
#include <vector>

#include <wx/arrstr.h>
#include <wx/choice.h>

namespace Tavrel {

class LongListChoicePopup;

// A drop-down whose cost does not grow with its items: it keeps them itself, shows the chosen one
// on a button and opens LongListChoicePopup to choose. It answers as a wxChoice does and sends
// wxEVT_CHOICE when the user chooses another item; the closed control takes the keys of
// ClosedDropDownKey.
class LongListChoice : public wxChoice {
 public:
  LongListChoice(wxWindow* parent, wxWindowID id, const wxArrayString& items, const wxString& name);
  ~LongListChoice() override;

  // Replaces all items by the texts, item i carrying data[i] as its untyped client data.
  void Fill(const wxArrayString& texts, void* const* data);
  int FindData(const void* data) const;

  // Opens the list under the control (above it where the screen has no room below).
  void OpenList();
  LongListChoicePopup* GetOpenList() const { return m_popup; }
  // The list's answer: the item chosen, or wxNOT_FOUND when it was closed without a choice.
  void ListClosed(int chosen);

  unsigned int GetCount() const override { return unsigned(m_texts.size()); }
  wxString GetString(unsigned int n) const override;
  void SetString(unsigned int n, const wxString& text) override;
  int FindString(const wxString& text, bool caseSensitive = false) const override;
  void SetSelection(int n) override;
  int GetSelection() const override { return m_selection; }
  void SetColumns(int) override {}
  int GetColumns() const override { return 1; }
  void GTKDisableEvents() override {}
  void GTKEnableEvents() override {}

 protected:
  wxSize DoGetBestSize() const override;
  wxSize DoGetSizeFromTextSize(int xlen, int ylen = -1) const override;
  int DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                    wxClientDataType type) override;
  void DoSetItemClientData(unsigned int n, void* clientData) override;
  void* DoGetItemClientData(unsigned int n) const override;
  void DoClear() override;
  void DoDeleteOneItem(unsigned int n) override;
  bool GTKHandleFocusOut() override;
  GdkWindow* GTKGetWindow(wxArrayGdkWindows& windows) const override;
  void DoApplyWidgetStyle(GtkRcStyle* style) override;

 private:
  void ShowChosenText();
  void ItemsChanged();
  int WidestTextWidth() const;
  void OnKeyDown(wxKeyEvent& event);
  void ChooseByUser(int item);

  std::vector<wxString> m_texts;
  std::vector<void*> m_data;
  int m_selection = wxNOT_FOUND;
  void* m_label = nullptr;  // the button's GtkLabel
  mutable int m_widestWidth = -1;  // -1: not measured since the items changed
  LongListChoicePopup* m_popup = nullptr;
};

// Replaces all items by the texts, item i carrying data[i] as its client data.
void FillChoiceInOneBatch(wxChoice* choice, const wxArrayString& texts, void* const* data);

// The first item whose client data is the given pointer, or wxNOT_FOUND; linear, where a loop of
// GetClientData is quadratic (each call counts the toolkit drop-down's items).
int FindClientData(const wxChoice* choice, const void* data);

}  // namespace Tavrel
