/*
 * Declares the pages as one small hierarchy. The public pair of methods loads a page from a
 * variable and commits it back; each concrete page implements the pair by calling the shared Load
 * or Commit with its own policy code. Those in turn call the virtual ShowState and ReadState,
 * which know the page's controls. A caller can therefore treat every page as a TLSPBase, provided
 * the page has been created first.
 */
#pragma once
// The pages of the level-selection policies: each explains its policy, shows the restart point
// (or the scope of random choices) and the policy flag, and writes them with its policy code.
#include <wx/panel.h>

#include "OVCore/TrialVariables.h"

class wxCheckBox;
class wxChoice;
class wxRadioButton;

// A new page has to supply four things: the two public methods with its policy code, and ShowState
// and ReadState for its controls. A page with the run and group buttons gets the last two from
// TLSPRadioPage.
class TLSPBase : public wxPanel {
 public:
  virtual void SetGuiBasedOnVariable(Tavrel::Var::Variable* variable) = 0;
  virtual void CommitGuiStateToVariable(Tavrel::Var::Variable* variable) = 0;

 protected:
  // The page's controls to and from the model's page state, which knows each policy's rules.
  virtual void ShowState(const Tavrel::Var::PolicyPageState& state) = 0;
  // Builds a fresh state from the controls on each call, and fields without a control keep their
  // defaults. The page stores no copy, so the controls are the only record of edits not yet
  // committed.
  virtual Tavrel::Var::PolicyPageState ReadState() const = 0;
  void Load(int policy, Tavrel::Var::Variable* variable);
  void Commit(int policy, Tavrel::Var::Variable* variable);
  // The grey explanation every page starts with.
  void AddExplanation(wxSizer* sizer, wxWindowID id, const wxString& text);
  wxWindow* Grey(wxWindow* text);
};

class TLSPSequential : public TLSPBase {
  wxDECLARE_DYNAMIC_CLASS(TLSPSequential);

 public:
  // Leaves the control pointers null. Create has to succeed before a variable is loaded or
  // committed, because ShowState and ReadState use the pointers unchecked.
  TLSPSequential() = default;
  TLSPSequential(wxWindow* parent, wxWindowID id = 10172, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  bool Create(wxWindow* parent, wxWindowID id = 10172, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  // Load and Commit must be given the same policy code, or the page would be read by one policy's
  // rules and written by another's.
  void SetGuiBasedOnVariable(Tavrel::Var::Variable* v) override { Load(Tavrel::Var::TLSP_Sequential, v); }
  void CommitGuiStateToVariable(Tavrel::Var::Variable* v) override { Commit(Tavrel::Var::TLSP_Sequential, v); }

  wxChoice* m_restart = nullptr;
  wxCheckBox* m_flag = nullptr;

 protected:
  void ShowState(const Tavrel::Var::PolicyPageState& s) override;
  Tavrel::Var::PolicyPageState ReadState() const override;
};

// The one page with an event table: whether m_feedback can be used depends on the selection in
// m_restart, so it has to follow changes as they are made.
class TLSPRandNoRepl : public TLSPBase {
  wxDECLARE_DYNAMIC_CLASS(TLSPRandNoRepl);
  wxDECLARE_EVENT_TABLE();

 public:
  TLSPRandNoRepl() = default;
  TLSPRandNoRepl(wxWindow* parent, wxWindowID id = 10009, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  bool Create(wxWindow* parent, wxWindowID id = 10009, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  void SetGuiBasedOnVariable(Tavrel::Var::Variable* v) override { Load(Tavrel::Var::TLSP_RandNoRepl, v); }
  void CommitGuiStateToVariable(Tavrel::Var::Variable* v) override { Commit(Tavrel::Var::TLSP_RandNoRepl, v); }
  void OnUpdateReRandomize(wxCommandEvent& event);

  wxChoice* m_restart = nullptr;
  // Enabled or disabled according to m_restart, both when a state is shown and when the user picks
  // another restart point.
  wxChoice* m_feedback = nullptr;
  wxCheckBox* m_flag = nullptr;

 protected:
  void ShowState(const Tavrel::Var::PolicyPageState& s) override;
  Tavrel::Var::PolicyPageState ReadState() const override;
};

// Random with replacement and manual: two radio buttons, run or group (and for manual the flag).
class TLSPRadioPage : public TLSPBase {
 public:
  // The two buttons form one radio group. m_group alone decides the state that is read, and m_run
  // stands for its opposite.
  wxRadioButton* m_run = nullptr;
  wxRadioButton* m_group = nullptr;
  wxCheckBox* m_flag = nullptr;  // manual only

 protected:
  // Call this once from Create, after the panel exists, because the controls are made as its
  // children. It sets m_run and m_group, which ShowState and ReadState need, but leaves m_flag to
  // the page.
  void BuildRadios(wxSizer* top, const wxString& boxLabel, wxWindowID runId, wxWindowID groupId, wxWindowID noteId);
  void ShowState(const Tavrel::Var::PolicyPageState& s) override;
  Tavrel::Var::PolicyPageState ReadState() const override;
};

// Adds only its layout and its policy code to TLSPRadioPage. It has no policy flag, so the state
// it commits carries false there.
class TLSPRandWithRepl : public TLSPRadioPage {
  wxDECLARE_DYNAMIC_CLASS(TLSPRandWithRepl);

 public:
  TLSPRandWithRepl() = default;
  TLSPRandWithRepl(wxWindow* parent, wxWindowID id = 10013, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  bool Create(wxWindow* parent, wxWindowID id = 10013, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  void SetGuiBasedOnVariable(Tavrel::Var::Variable* v) override { Load(Tavrel::Var::TLSP_RandWithRepl, v); }
  void CommitGuiStateToVariable(Tavrel::Var::Variable* v) override { Commit(Tavrel::Var::TLSP_RandWithRepl, v); }
};

// Differs from the other radio page in creating m_flag, shown as the Wraparound box, so here the
// flag is loaded and committed too.
class TLSPManual : public TLSPRadioPage {
  wxDECLARE_DYNAMIC_CLASS(TLSPManual);

 public:
  TLSPManual() = default;
  TLSPManual(wxWindow* parent, wxWindowID id = 10001, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  bool Create(wxWindow* parent, wxWindowID id = 10001, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  void SetGuiBasedOnVariable(Tavrel::Var::Variable* v) override { Load(Tavrel::Var::TLSP_Manual, v); }
  void CommitGuiStateToVariable(Tavrel::Var::Variable* v) override { Commit(Tavrel::Var::TLSP_Manual, v); }
};
