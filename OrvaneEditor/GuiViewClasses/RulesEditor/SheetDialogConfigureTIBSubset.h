#pragma once
// "Subset of Trials": which of a block's presented trials a block-statistics criterion counts (all
// of them or the last N, optionally only those with one tag). Edits a working copy; OK hands it
// back through the completion function, Cancel drops it. Shown as a sheet that never blocks.
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

#include "OVCore/RulesOrderForms.h"
#include "WindowModalSheet.h"

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSpinCtrl;
class wxSpinEvent;

namespace Orvane {
class OVExperiment;
// Limits the subset to the tag when the experiment has a tag of that id, else to no tag (-1).
void InlineHelper_UseTagsToLimitSubset(TrialSubsetDescription& subset, OVExperiment* experiment, int tagId);
}  // namespace Orvane

class SheetDialogConfigureTIBSubset : public Tavrel::NonBlockingSheetT<wxDialog> {
 public:
  enum {
    ID_ALL_TRIALS = 10000,
    ID_LAST_TRIALS = 10130,
    ID_LAST_COUNT = 10131,
    ID_LIMIT_BY_TAG = 10133,
    ID_TAG = 10116,
    ID_SHEET = 10048
  };

  SheetDialogConfigureTIBSubset() { Init(); }
  SheetDialogConfigureTIBSubset(wxWindow* parent, int id, const wxString& caption,
                                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                             wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize,
              long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  void Init();
  void CreateControls();

  void ReinitializeWithData(Orvane::OVExperiment* experiment, const Orvane::TrialSubsetDescription& subset,
                            boost::function<void()> completion);
  const Orvane::TrialSubsetDescription& ConstRefToTrialSubsetDescription() const { return *m_subset; }
  void ProcessTagRelatedSettings(bool useTag);

  wxRadioButton* GetAllTrialsRadio() const { return m_allTrialsRadio; }
  wxRadioButton* GetLastTrialsRadio() const { return m_lastTrialsRadio; }
  wxSpinCtrl* GetLastTrialsSpin() const { return m_lastTrialsSpin; }
  wxCheckBox* GetLimitByTagCheck() const { return m_limitByTagCheck; }
  wxChoice* GetTagChoice() const { return m_tagChoice; }

  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

 private:
  void OnRangeRadioButton(wxCommandEvent& event);
  void OnSpinValueMaxTrials(wxSpinEvent& event);
  void OnCheckLimitByTag(wxCommandEvent& event);
  void OnTagChoice(wxCommandEvent& event);
  void OnOkButton(wxCommandEvent& event);
  void OnCancelButton(wxCommandEvent& event);
  void ReadRangeRadios();

  wxRadioButton* m_allTrialsRadio;
  wxRadioButton* m_lastTrialsRadio;
  wxSpinCtrl* m_lastTrialsSpin;
  wxCheckBox* m_limitByTagCheck;
  wxChoice* m_tagChoice;
  boost::function<void()> m_onOk;
  boost::shared_ptr<Orvane::TrialSubsetDescription> m_subset;
  Orvane::OVExperiment* m_experiment;

  wxDECLARE_DYNAMIC_CLASS(SheetDialogConfigureTIBSubset);
  wxDECLARE_EVENT_TABLE();
};
