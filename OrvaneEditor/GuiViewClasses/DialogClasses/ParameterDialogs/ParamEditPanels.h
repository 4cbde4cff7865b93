#pragma once
// The pages of the parameters dialog: one panel per parameter type over a common base that keeps
// the panel's copy of the parameter record and the shared name handling.
#include <wx/panel.h>
#include <wx/string.h>

#include "OVCore/OVParameterRecord.h"

class wxCheckBox;
class wxTextCtrl;

// Reads a whole number as C atoi does (leading blanks, a sign, the digits up to the first other
// character; no number reads 0), but refuses one outside the signed 32-bit range.
bool ReadParamNumberField(const wxString& text, int32_t& value);
// The check of a number box of a parameter page: false, with an error naming the field, when
// its number does not fit.
bool ReadParamNumberBox(const wxTextCtrl* box, const wxString& fieldName, int32_t& value);

class ParamEditPanelBase : public wxPanel {
 public:
  ParamEditPanelBase() = default;

  virtual void SetParamOrderFormBeingEdited(Orvane::OrderFormForParameterCreation record);
  virtual void SetGuiBasedOnOrderForm() = 0;
  virtual wxString RetrieveParamNameFromForm();
  virtual wxString GetParamNameFromNameField();
  virtual void OverrideParamNameInForm(wxString name);
  virtual Orvane::OrderFormForParameterCreation CommitGuiStateToOrderForm(bool* ok) = 0;

  void SetNameFieldPointerAndApplyValidator(wxTextCtrl* nameBox);
  bool TrimAndCheckIfParamNameIsReserved();
  void SelectParamName();
  wxTextCtrl* GetNameField() const { return m_nameBox; }

 protected:
  // The controls every typed page shares: name label and box, save check box with its note,
  // description; added to `sizer` in that order (the page puts its own controls between).
  void AddNameRow(wxWindow* inner, wxSizer* sizer, const wxString& label, wxWindowID nameId, const wxString& initial);
  void AddSaveRow(wxWindow* inner, wxSizer* sizer, wxWindowID checkId);
  void AddDescription(wxWindow* inner, wxSizer* sizer, wxWindowID id, int height = -1);
  // Name (when it passed the check), save flag and description into the record.
  void CommitCommonFields(bool nameOk);
  // The name check, then CommitCommonFields; sets *ok (when given) and answers the check.
  bool CommitNameAndCommonFields(bool* ok);
  void ShowCommonFields();
  // The panel's inner panel in a margin of 5 pixels left and right; the page's controls go in it.
  wxPanel* MakeInnerPanel(wxWindowID id, int border = wxLEFT | wxRIGHT);
  void FinishCreation(wxTextCtrl* nameBox);

  Orvane::OrderFormForParameterCreation m_record;
  wxTextCtrl* m_nameBox = nullptr;
  wxCheckBox* m_saveCheck = nullptr;
  wxTextCtrl* m_descriptionBox = nullptr;
};

class NoParamInfoPanel : public ParamEditPanelBase {
  wxDECLARE_DYNAMIC_CLASS(NoParamInfoPanel);

 public:
  NoParamInfoPanel() = default;
  NoParamInfoPanel(wxWindow* parent, wxWindowID id = 10055, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id = 10055, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  void SetGuiBasedOnOrderForm() override {}
  Orvane::OrderFormForParameterCreation CommitGuiStateToOrderForm(bool* ok) override;
};

class TextParamEditPanel : public ParamEditPanelBase {
  wxDECLARE_DYNAMIC_CLASS(TextParamEditPanel);

 public:
  TextParamEditPanel() = default;
  TextParamEditPanel(wxWindow* parent, wxWindowID id = 10057, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id = 10057, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  void SetGuiBasedOnOrderForm() override;
  Orvane::OrderFormForParameterCreation CommitGuiStateToOrderForm(bool* ok) override;
  wxTextCtrl* GetInitialTextField() const { return m_initialText; }

 private:
  wxTextCtrl* m_initialText = nullptr;
};

class CounterParamEditPanel : public ParamEditPanelBase {
  wxDECLARE_DYNAMIC_CLASS(CounterParamEditPanel);

 public:
  CounterParamEditPanel() = default;
  CounterParamEditPanel(wxWindow* parent, wxWindowID id = 10058, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id = 10058, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  void SetGuiBasedOnOrderForm() override;
  Orvane::OrderFormForParameterCreation CommitGuiStateToOrderForm(bool* ok) override;

  wxTextCtrl* m_initialBox = nullptr;
  wxCheckBox* m_minCheck = nullptr;
  wxTextCtrl* m_minBox = nullptr;
  wxCheckBox* m_maxCheck = nullptr;
  wxTextCtrl* m_maxBox = nullptr;
};

// Response and timer pages: a name, the save flag and a description.
class ResponseParamEditPanel : public ParamEditPanelBase {
  wxDECLARE_DYNAMIC_CLASS(ResponseParamEditPanel);

 public:
  ResponseParamEditPanel() = default;
  ResponseParamEditPanel(wxWindow* parent, wxWindowID id = 10061, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id = 10061, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  void SetGuiBasedOnOrderForm() override { ShowCommonFields(); }
  Orvane::OrderFormForParameterCreation CommitGuiStateToOrderForm(bool* ok) override;
};

class TimerParamEditPanel : public ParamEditPanelBase {
  wxDECLARE_DYNAMIC_CLASS(TimerParamEditPanel);

 public:
  TimerParamEditPanel() = default;
  TimerParamEditPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  void SetGuiBasedOnOrderForm() override { ShowCommonFields(); }
  Orvane::OrderFormForParameterCreation CommitGuiStateToOrderForm(bool* ok) override;
};

// Runs keep every trial of a collection whose stored limit is negative, not only at -1.
inline bool HasCollectionSizeLimit(const Orvane::OrderFormForParameterCreation& record) {
  return record.m_collectionSizeLimit >= 0;
}

class CollOfTrialsEditPanel : public ParamEditPanelBase {
  wxDECLARE_DYNAMIC_CLASS(CollOfTrialsEditPanel);

 public:
  CollOfTrialsEditPanel() = default;
  CollOfTrialsEditPanel(wxWindow* parent, wxWindowID id = 10062, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id = 10062, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  void SetGuiBasedOnOrderForm() override;
  Orvane::OrderFormForParameterCreation CommitGuiStateToOrderForm(bool* ok) override;

  wxCheckBox* m_limitCheck = nullptr;
  wxTextCtrl* m_limitBox = nullptr;
};
