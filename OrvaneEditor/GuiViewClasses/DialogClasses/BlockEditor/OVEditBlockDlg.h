#pragma once
// The "Block Editor": when the block is presented, how its trials are randomised, looping, the
// time limit, trial limit and pause, and the rules it uses. One hidden instance serves every edit.
#include "OVEditBlockTrialDlgT.h"

#include <vector>

class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;

namespace Orvane {

class OVEditBlockDlg : public OVEditBlockTrialDlgT<OVBlock> {
  wxDECLARE_DYNAMIC_CLASS(OVEditBlockDlg);

 public:
  enum {
    ID_DIALOG = 10007,
    ID_HEADING = 10008,
    ID_NOTEBOOK = 10045,
    ID_RANDOMIZE = 10054,
    ID_JUMBLE_LISTS = 10055,
    ID_ONCE_PER_RUN = 10056,
    ID_EVERY_TIME = 10057,
    ID_PER_GROUP = 10059,
    ID_GROUPS = 10061,
    ID_MESSAGE_BOOK = 10081,
    ID_NO_LOOPING = 10063,
    ID_LOOP_N_TIMES = 10064,
    ID_LOOP_COUNT = 10065,
    ID_LOOP_FOREVER = 10068,
    ID_TIME_LIMIT = 10070,
    ID_TIME_LIMIT_VALUE = 10071,
    ID_TIME_LIMIT_UNIT = 10072,
    ID_TRIAL_LIMIT = 10073,
    ID_TRIAL_LIMIT_VALUE = 10074,
    ID_PAUSE = 10075,
    ID_PAUSE_EVERY = 10076,
    ID_PAUSE_MESSAGE = 10077
  };
  // Largest values the number fields take; a time limit in seconds still fits once in milliseconds.
  static constexpr unsigned long kMaxCount = 2147483647UL;
  static constexpr unsigned long kMaxSeconds = kMaxCount / 1000;

  OVEditBlockDlg();
  OVEditBlockDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding,
                 bool preBuildOnly);
  ~OVEditBlockDlg() override;

  static OVEditElementBaseDlgNoXRCT<OVBlock>* GetSingletonBlockEditor(OVExperiment* experiment, wxWindow* listWindow,
                                                                      bool isNew, bool keepAdding, bool preBuildOnly);
  // Makes the experiment window open blocks in this editor, build it when a window opens and
  // destroy it when the main frame closes.
  static void Register();

  wxString GetPersistenceName() const override { return "BlockEditDialog"; }
  void SetDialogValues(OVBlock& block) override;
  bool GetDialogValues(OVBlock& block) override;
  void OnPseudoDestroy() override;
  void ClearDialog() {}

  void SetEnablednessLowerRandOptions(bool randomizeOn);
  void SetVisibilityForRandomizationConflictsMessage();
  bool SetHasRandomFunctor_BLK_TRL() const;
  bool SetHasLoopingFunctor() const;

  void OnChangeExtraActionTimeLimitUnit(wxCommandEvent& event);
  void OnUpdateRandomizePerGroup(wxUpdateUIEvent& event);
  void OnEditGroups(wxCommandEvent& event);
  void OnCheckboxChangeRandomizeOnOff(wxCommandEvent& event);
  void OnCheckboxSubRandomizeOnOff(wxCommandEvent& event);
  void SelectLoopXTimes(wxSpinEvent& event);

  int RememberedTimeUnit() const { return m_rememberedTimeUnit; }
  const std::vector<wxString>& ConflictingTrials() const { return m_conflictingTrials; }

 private:
  bool Create(wxWindow* parent);
  void CreateControls();
  void BuildRandomizePage();
  void BuildLoopingPage();
  void BuildExtraActionsPage();
  wxTextCtrl* NumberField(wxWindow* parent, int id, const wxString& value, int width);

  wxCheckBox* m_randomize = nullptr;
  wxCheckBox* m_jumbleLists = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_messageBook = nullptr;
  std::vector<wxStaticText*> m_messageLabels;
  wxRadioButton* m_oncePerRun = nullptr;
  wxRadioButton* m_everyTime = nullptr;
  wxRadioButton* m_perGroup = nullptr;
  wxButton* m_groups = nullptr;
  wxRadioButton* m_noLooping = nullptr;
  wxRadioButton* m_loopNTimes = nullptr;
  wxSpinCtrl* m_loopCount = nullptr;
  wxRadioButton* m_loopForever = nullptr;
  wxCheckBox* m_timeLimit = nullptr;
  wxTextCtrl* m_timeLimitValue = nullptr;
  wxChoice* m_timeLimitUnit = nullptr;
  wxCheckBox* m_trialLimit = nullptr;
  wxTextCtrl* m_trialLimitValue = nullptr;
  wxCheckBox* m_pause = nullptr;
  wxTextCtrl* m_pauseEvery = nullptr;
  wxTextCtrl* m_pauseMessage = nullptr;

  CodedRadioButtons m_whenToRandomize;
  CodedRadioButtons m_looping;
  int m_rememberedTimeUnit = 0;
  std::vector<wxString> m_conflictingTrials;
  static OVEditBlockDlg* s_instance;
};

}  // namespace Orvane
