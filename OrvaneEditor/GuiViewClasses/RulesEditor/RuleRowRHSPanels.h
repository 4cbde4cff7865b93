#pragma once
// The value pages of a rule row's right-hand book. Each panel only builds its
// controls, hands the lockable ones to the book and refills its drop-downs from
// the experiment; their events travel up to the row.
#include <wx/bitmap.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/hyperlink.h>
#include <wx/icon.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class RuleRowRHSChoiceBookWithHiddenCtrl;
namespace Orvane {
class OVExperiment;
}

// What every value panel has: both constructors, two-step creation, the refill
// and the resources.
#define OV_RULE_RHS_PANEL_COMMON(Name)                                                                            \
 public:                                                                                                          \
  Name() { Init(); }                                                                                              \
  Name(Orvane::OVExperiment* experiment, wxWindow* parent, wxWindowID id = wxID_ANY,                              \
       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,                                \
       long style = wxTAB_TRAVERSAL | wxNO_BORDER);                                                               \
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,                 \
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);                    \
  void Init();                                                                                                    \
  void CreateControls();                                                                                          \
  void RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl* book, Orvane::OVExperiment* experiment); \
  static bool ShowToolTips() { return true; }                                                                     \
  wxBitmap GetBitmapResource(const wxString& name);                                                               \
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }                                                  \
                                                                                                                  \
 private:                                                                                                         \
  wxDECLARE_DYNAMIC_CLASS(Name);                                                                                  \
  wxDECLARE_EVENT_TABLE();                                                                                        \
                                                                                                                  \
 public:

// Page 0: a parameter compared with another parameter of its type.
class RuleRowRHSPanel01 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel01)
  wxChoice* m_operatorChoice;
  wxChoice* m_secondParameterChoice;
};

// Page 1: no right-hand value.
class RuleRowRHSPanel02 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel02)
  wxHyperlinkCtrl* m_link;
};

// Page 2: a whole number.
class RuleRowRHSPanel03 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel03)
  wxHyperlinkCtrl* m_link;
  wxChoice* m_operatorChoice;
  wxTextCtrl* m_numberField;
};

// Page 3: a time, in milliseconds or, for clocks that run long, in chosen
// units.
class RuleRowRHSPanel04 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel04)
  void SetVisibilityForSecondsMinutesOptions(bool showUnitsChoice);
  wxHyperlinkCtrl* m_link;
  wxChoice* m_operatorChoice;
  wxTextCtrl* m_numberField;
  wxChoice* m_unitsChoice;
  wxStaticText* m_unitsLabel;
};

// Page 4: a percentage.
class RuleRowRHSPanel05 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel05)
  wxHyperlinkCtrl* m_link;
  wxChoice* m_operatorChoice;
  wxTextCtrl* m_numberField;
  wxStaticText* m_percentLabel;
};

// Page 5: a text.
class RuleRowRHSPanel06 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel06)
  wxChoice* m_operatorChoice;
  wxTextCtrl* m_textField;
};

// Page 6: the trial's tag within a tag set.
class RuleRowRHSPanel07 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel07)
  wxChoice* m_operatorChoice;
  wxChoice* m_tagChoice;
};

// Page 7: a trial variable's level; the book fills the levels through this
// pointer.
class RuleRowRHSPanel08 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel08)
  wxChoice* m_operatorChoice;
  wxChoice* m_levelChoice;
};

// Page 8: the parameter to reset (any kind but a trial collection).
class RuleRowRHSPanel09 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel09)
  wxChoice* m_parameterChoice;
};

// Pages 9 and 10: the parameter that takes the participant's response or typed text.
class RuleRowRHSPanel10 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel10)
  wxChoice* m_parameterChoice;
};

class RuleRowRHSPanel11 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel11)
  wxChoice* m_parameterChoice;
};

// Pages 11 and 12: a text parameter and the fixed text it is set to or extended by.
class RuleRowRHSPanel12 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel12)
  wxChoice* m_parameterChoice;
  wxTextCtrl* m_valueField;
};

class RuleRowRHSPanel13 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel13)
  wxChoice* m_parameterChoice;
  wxTextCtrl* m_valueField;
};

// Pages 13 to 15: a counter and the number it is set to, increased or decreased by.
class RuleRowRHSPanel14 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel14)
  wxChoice* m_parameterChoice;
  wxTextCtrl* m_valueField;
};

class RuleRowRHSPanel15 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel15)
  wxChoice* m_parameterChoice;
  wxTextCtrl* m_valueField;
};

class RuleRowRHSPanel16 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel16)
  wxChoice* m_parameterChoice;
  wxTextCtrl* m_valueField;
};

// Page 16: a random number, between the counter's limits, into a counter that has both.
class RuleRowRHSPanel18 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel18)
  bool AtLeastOneCounterIsUsable() const { return m_usableCounters > 0; }
  wxChoice* m_parameterChoice;
  wxBoxSizer* m_rangeSizer;
  wxStaticText* m_minimumLabel;
  wxStaticText* m_maximumLabel;
  int m_usableCounters = 0;
};

// Pages 17 and 18: the trial collection to clear or to add the trial to.
class RuleRowRHSPanel19 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel19)
  wxChoice* m_parameterChoice;
};

class RuleRowRHSPanel20 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel20)
  wxChoice* m_parameterChoice;
};

// Page 19: only says what leaving the block does.
class RuleRowRHSPanel21 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel21)
};

// Pages 20 to 23: one element of the experiment (a block, a non-list event, a trial variable).
class RuleRowRHSPanel22 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel22)
  wxChoice* m_elementChoice;
};

class RuleRowRHSPanel23 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel23)
  wxChoice* m_elementChoice;
};

class RuleRowRHSPanel25 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel25)
  wxChoice* m_elementChoice;
};

class RuleRowRHSPanel26 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel26)
  wxChoice* m_elementChoice;
};

// Page 24: a trial variable and the level to set it to; the book fills the levels.
class RuleRowRHSPanel27 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel27)
  wxChoice* m_variableChoice;
  wxChoice* m_levelChoice;
};

// Page 25: the new background colour.
class RuleRowRHSPanel28 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel28)
  wxColourPickerCtrl* m_colourPicker;
};

// Pages 26 and 27: a tag set and the tag to set; the book fills the tags.
class RuleRowRHSPanel29 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel29)
  wxChoice* m_tagSetChoice;
  wxChoice* m_tagChoice;
};

class RuleRowRHSPanel30 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel30)
  wxChoice* m_tagSetChoice;
  wxChoice* m_tagChoice;
};

// Page 28: one help or error text in place of a value; the book sets the text.
class RuleRowRHSPanel31 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel31)
  wxStaticText* m_messageLabel;
};

// Page 29: a response, or the unset response.
class RuleRowRHSPanel38 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel38)
  wxChoice* m_operatorChoice;
  wxChoice* m_responseChoice;
};

// Page 30: a function of a trial collection, compared with a number where it is
// numeric.
class RuleRowRHSPanel39 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel39)
  wxHyperlinkCtrl* m_link;
  wxChoice* m_operatorChoice;
  wxTextCtrl* m_numberField;
  wxStaticText* m_unitsLabel;
};

// Pages 31 to 35: a text parameter or counter changed by the value of another one of its kind.
#define OV_RULE_RHS_TWO_PARAMETER_PANEL(Name) \
  class Name : public wxPanel {               \
    OV_RULE_RHS_PANEL_COMMON(Name)            \
    wxChoice* m_parameterChoice;              \
    wxChoice* m_sourceParameterChoice;        \
  };

OV_RULE_RHS_TWO_PARAMETER_PANEL(RuleRowRHSPanel40)
OV_RULE_RHS_TWO_PARAMETER_PANEL(RuleRowRHSPanel41)
OV_RULE_RHS_TWO_PARAMETER_PANEL(RuleRowRHSPanel42)
OV_RULE_RHS_TWO_PARAMETER_PANEL(RuleRowRHSPanel43)
OV_RULE_RHS_TWO_PARAMETER_PANEL(RuleRowRHSPanel44)

// Page 36: the timer to start or pause.
class RuleRowRHSPanel45 : public wxPanel {
  OV_RULE_RHS_PANEL_COMMON(RuleRowRHSPanel45)
  wxChoice* m_timerChoice;
};
