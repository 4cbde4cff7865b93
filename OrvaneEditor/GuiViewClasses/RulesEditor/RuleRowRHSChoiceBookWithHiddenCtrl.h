#pragma once
// The right-hand side of a rule row: a book of value pages addressed by page
// number (0 to 36), made on first use, all books of the process reporting one
// common size, that of the largest pages.
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <vector>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "GUIDataNeededByRulesHelper.h"
#include "OVCore/RulesOrderForms.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"

class SheetDialogCollectionExpression;
class SheetDialogConfigureTIBSubset;
class wxConfigBase;
class wxHyperlinkEvent;
class wxHyperlinkCtrl;

namespace Orvane {
class OVExperiment;
}

class RuleRowRHSChoiceBookWithHiddenCtrl : public Tavrel::TavrelChoiceBookWithHiddenCtrl {
 public:
  enum {
    kPageCount = 37,
    kCriterionLevelPage = 7,
    kSetTrialLevelPage = 24,
    kSetTrialTagPage = 26,
    kSetBlockTagsPage = 27,
    kCollectionPage = 30,
    kLinkId = 10120
  };
  // How long after the collection page appears by a user's pick its sheet opens
  // by itself.
  static constexpr int kCollectionSheetDelayMs = 250;

  RuleRowRHSChoiceBookWithHiddenCtrl();
  RuleRowRHSChoiceBookWithHiddenCtrl(int rulesContext, wxWindow* parent, wxWindowID id,
                                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                     long style = 0);
  ~RuleRowRHSChoiceBookWithHiddenCtrl() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
  void Init();

  // Creates the page's panel when missing; returns its position (0 for a page
  // the book cannot make).
  size_t EnsureChoicePanelExistence(unsigned long page);
  // Both take page numbers, not positions.
  int SetSelection(size_t page) override;
  int ChangeSelection(size_t page) override;
  // The panel of a page number with the experiment's latest content, null until it has been made.
  wxWindow* GetPagePanel(unsigned long page);
  int GetLastRequestedPage() const { return m_lastRequestedPage; }

  void PlayDead(bool dead);
  void RepopulateAllShownDropDowns(Orvane::OVExperiment* experiment);
  void SetNotificationFunctor(boost::function<void()> functor) { m_notificationFunctor = functor; }
  void NotifyRealHumanClick() { m_realHumanClick = true; }
  void SetEnablednessForAutomaticForcedEvents(bool enabled) { m_automaticForcedEventsEnabled = enabled; }
  // Value panels hand over the controls that a locked experiment switches off.
  void RegisterControl(wxWindow* control) { m_registeredControls.push_back(control); }

  // Second drop-downs that follow the first: the tags of a tag set (pages 26 and 27, each when
  // current or forced) and the levels of a trial variable (page 24, when current).
  void RespondToTagSetSelection(int tagSetId) { RespondToTagSetSelection_Private(tagSetId, false, false); }
  void RespondToTagSetSelection_Private(int tagSetId, bool forceSetTag, bool forceTagOnAll);
  void RespondToTrialVariableSelection(int variableId) { RespondToTrialVariableSelection_Private(variableId); }
  void RespondToTrialVariableSelection_Private(int variableId);
  void PopulateTrialLevelDropdownForActions(int variableId);

  // True while the book re-sends page values itself, so the row can tell those events from the
  // user's edits and commit only the latter.
  bool SendingForcedEvents() const { return m_sendingForcedEvents; }
  void RefreshCurrentPage();
  wxChoice* ForceEventFromSecondDropDownChoice() { return ForceEventFromSecondDropDownChoiceOnSpecificPanel(-1); }
  wxChoice* ForceEventFromSecondDropDownChoiceOnSpecificPanel(int page);

  // Answers to left-hand and first-drop-down choices.
  void AdjustParamRHS(int paramType, const wxString& excludedName);
  void PopulateParticularFineGrainedTagsForGivenTagSet(int tagSetId);
  void RespondToSelectionForTagBasedCriteria(int tagSetId, Orvane::GUIDataNeededByRulesHelper& state);
  void PopulateTrialLevelDropdownForExpressions(int variableId);
  void RespondToSelectionForLevelBasedCriteria(int variableId, Orvane::GUIDataNeededByRulesHelper& state);
  void RespondToSelectionForLevelBasedActions(int variableId, Orvane::GUIDataNeededByRulesHelper& state);
  void SetHelpTextById(int leftId);
  void PossiblyHideTheCounterMinMaxText_ShowHelpTextInstead();
  void SetVisibilityForSecondsMinutesChoiceDropdown(bool show);
  void AdjustRandomCounterMinMaxText(const wxString& counterName, bool force);
  void AdjustHyperlinkForPage(int leftId, int page, int submenuId);
  void AdjustTIBLink(wxHyperlinkCtrl* link, wxWindow* page);
  void SetHelpText(const wxString& text);
  // Puts a row's stored values into the current page. A stored name or id that the page no
  // longer lists is shown as missing rather than replaced by the first item listed.
  void PutLatestStringsIntoFieldsAndChoices(const Orvane::GUIDataNeededByRulesHelper& state);
  // True while the current page shows a stored name or id that the experiment no longer has.
  bool CurrentPageShowsMissingReference() const;
  static wxString MissingItemText(const wxString& what);

  wxSize GetMinSize() const override;
  wxSize GetMaxSize() const override;
  wxSize GetBestSize() const;

  const Orvane::TrialSubsetDescription& ConstRefToSubset() const { return *m_trialSubset; }
  void AcceptNewSubsetSettings(const Orvane::TrialSubsetDescription& subset);
  const Orvane::CollectionFunctionInfo& ConstRefToCollFunc() const { return *m_collectionFunction; }
  void AcceptNewCollFuncSettings(const Orvane::CollectionFunctionInfo& info);
  bool NowShowingCollectionFunction() const;

  // The page link: a block-statistics page opens "Subset of Trials", a collection page "Select
  // Trial Collection Option". Both sheets are made on first use, kept and never block; OK hands
  // their value to the book and reports the row changed, Cancel changes nothing.
  void OnClickSubsetHyperlink(wxHyperlinkEvent& event);
  void OnVarSubsetLink(wxHyperlinkEvent& event);
  void OnCollFunctionLink(wxHyperlinkEvent& event);
  void OnOkTibSubsetSheet();
  void OnOkCollFuncSheet();
  SheetDialogConfigureTIBSubset* GetSubsetSheet() const;
  SheetDialogCollectionExpression* GetCollectionSheet() const;

  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

  // The common size and its configuration cache, shared by every book of the
  // process.
  static void GetConfigSavedSizeIfPossible();
  static void SaveLatestSizeToConfig(const wxSize& size);
  // The cached size counts only in its own version, fresh (under 56 days old)
  // and plausible.
  static bool CachedSizeIsUsable(long version, long refresh, long height, long width, long now);
  static bool HasConfigSavedSize() { return bool(m_foundSizingInfoFromConfig); }
  // Forgets what this process measured or read, as if no book had been made
  // yet.
  static void ForgetCommonSize();

 protected:
  wxSize DoGetBestSize() const override;

 private:
  wxSize MeasureLargestPages() const;
  wxWindow* MakePagePanel(unsigned long page, Orvane::OVExperiment* experiment);
  void AddPagePanel(wxWindow* panel, const wxString& text);
  void CalculateOurSize() const;
  wxSize SizeShowingCurrentPage() const;
  void ShowCurrentPageWhole();
  wxWindow* CurrentPagePanel() const;
  wxWindow* FindInCurrentPage(const wxString& name) const;
  wxChoice* SecondChoiceOfPage(unsigned long page);
  void RefillPageIfStale(unsigned long page);
  void RefillTagsOfPage(unsigned long page, int tagSetId, bool withPreviousTrialItem = false);

  void OnPageChanged(wxBookCtrlEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnCollectionSheetTimer(wxTimerEvent& event);

  wxWindow* m_pagePanels[kPageCount];
  bool m_pageStale[kPageCount];  // made, but not filled since the experiment was handed over
  int m_rulesContext = -1;
  std::vector<wxWindow*> m_registeredControls;
  bool m_automaticForcedEventsEnabled = true;
  bool m_collectionSheetPending = false;
  bool m_realHumanClick = false;
  int m_lastRequestedPage = -1;
  Orvane::OVExperiment* m_experiment = nullptr;
  boost::function<void()> m_notificationFunctor;
  int m_collectionSubmenuId = -1;
  boost::shared_ptr<Orvane::TrialSubsetDescription> m_trialSubset;
  boost::shared_ptr<Orvane::CollectionFunctionInfo> m_collectionFunction;
  // Opens the collection sheet a moment after its page appeared, without
  // holding up the GUI.
  wxTimer m_collectionSheetTimer;
  // The sheets are children of the top-level window, which may destroy them before the book.
  wxWeakRef<wxDialog> m_subsetSheet;
  wxWeakRef<wxDialog> m_collectionSheet;
  bool m_addingPage = false;
  bool m_sendingForcedEvents = false;

  static wxSize m_preferredSizeBasedOnChildPanels;
  static boost::shared_ptr<wxSize> m_foundSizingInfoFromConfig;

  wxDECLARE_DYNAMIC_CLASS(RuleRowRHSChoiceBookWithHiddenCtrl);
  wxDECLARE_EVENT_TABLE();
};
