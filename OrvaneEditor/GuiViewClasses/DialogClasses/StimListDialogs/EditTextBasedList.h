#pragma once
// Base of the list panels whose items are typed in one text area: one item per line, or one per
// passage when lone-dot lines separate passages; also imports text files.
#include <vector>

#include <wx/panel.h>
#include <wx/valtext.h>

#include "Interface_StimlistDisplayingPanel.h"

class wxTextCtrl;
class wxBoxSizer;
class wxStaticText;

class EditTextBasedList : public wxPanel, public Orvane::Interface_StimlistDisplayingPanel {
 public:
  enum { ID_IMPORT = 10155 };
  EditTextBasedList() = default;
  ~EditTextBasedList() override = default;

  virtual void OnImportText(wxCommandEvent& event);
  bool PutItemsInProvidedList(Orvane::OVStimList* list, bool silent) override;
  void PopulateSelfWithThisList(Orvane::OVStimList* list) override;
  wxTextCtrl* GetListItemEntryTextArea_OrElseNull() override { return m_textArea; }

  // The text area's content in normal form, and whether it has a lone-dot line.
  bool PreprocessText_TellMeIfLineWithLoneDotExists(bool silent, wxString& out);
  // Appends the lines of the files (sorted by path) to the text; the import button's work.
  void AppendTextFiles(std::vector<wxString> paths);
  static int RunSanityCheckOnEachPanelButtonID(int id);
  wxStaticText* GetItemCountLabel() const { return m_itemCount; }
  wxBoxSizer* GetButtonBar() const { return m_buttonBar; }

 protected:
  // The layout all three text panels share.
  bool CreateTextPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& heading, int textAreaId, const wxString& help);

  wxTextCtrl* m_textArea = nullptr;
  wxBoxSizer* m_buttonBar = nullptr;
  wxStaticText* m_itemCount = nullptr;

 private:
  wxDECLARE_EVENT_TABLE();
};

class EditTextStimlist : public EditTextBasedList {
 public:
  EditTextStimlist() = default;
  EditTextStimlist(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

 private:
  wxDECLARE_DYNAMIC_CLASS(EditTextStimlist);
};

class EditSPRStimlist : public EditTextBasedList {
 public:
  EditSPRStimlist() = default;
  EditSPRStimlist(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

 private:
  wxDECLARE_DYNAMIC_CLASS(EditSPRStimlist);
};

class EditDigOutStimlist : public EditTextBasedList {
 public:
  EditDigOutStimlist() = default;
  EditDigOutStimlist(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

  // Every code must be digits only; an empty one becomes "0". A refusal restores the list.
  bool PutItemsInProvidedList(Orvane::OVStimList* list, bool silent) override;
  static bool ContainsCharsInvalidForDigOut(const wxString& text);

  class CodeKeystrokeFilter : public wxTextValidator {
   public:
    CodeKeystrokeFilter();
    wxObject* Clone() const override { return new CodeKeystrokeFilter(*this); }
    bool Validate(wxWindow*) override { return true; }
  };

 private:
  wxDECLARE_DYNAMIC_CLASS(EditDigOutStimlist);
};
