/*
 * Carries one rule row as plain data: numeric codes, ids, a parameter name, free text and a string
 * of feature tags. Constructing either form runs its ResetDefaults, which stamps the current
 * streaming version and sets the codes and ids to -1; the caller then fills in what the chosen
 * kind needs. Options without a field of their own travel as "|key=value|" pieces in
 * m_featureTags, which the Remove functions cut out again. Equality compares content field by
 * field and leaves the streaming version out.
 */
#pragma once
// The order forms in which the rules editor hands one criterion or one action to the model, and
// in which the model hands stored ones back. Editor and libraries share these inline members, so
// both agree on every field, code and feature tag.
#include <cstdint>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

namespace Orvane {

// Feature tags carried in m_featureTags; each family appears at most once in a form.
extern const wxString TIMER_FEATURES_503;  // "|timer=Y|" on timer actions
// Same text as the tag on timer actions; the form that carries it tells the two apart.
extern const wxString TIMER_EXPR_503;      // "|timer=Y|" on criteria reading a timer
extern const wxString COLLFUNC_NOT_CONT;   // "|collmem=F|"
extern const wxString COLLFUNC_YES_CONT;   // "|collmem=T|"
extern const wxString TIMEUNITS_MILLIS;    // "|blk_exp_timeu=O|"
extern const wxString TIMEUNITS_SECS;      // "|blk_exp_timeu=S|"
extern const wxString TIMEUNITS_MIN;       // "|blk_exp_timeu=N|"

// Criterion kinds.
enum { kExprAlways = 801, kExprMeasure = 1, kExprParameter = 2, kExprTrialLevel = 3, kExprCollection = 4 };
// Built-in measures of kind 1.
enum {
  // Codes are unique only within their own group. 2008 is block statistics as a measure but "skip
  // next trial" as an action, so a code must be read together with the field it came from.
  kMeasureBlockStats = 2008,
  kMeasureTimeInBlock = 2010,
  kMeasureTimeInRun = 2011,
  kMeasureTagCondition = 2012,
  kMeasurePresentationsBefore = 2013,
  kMeasurePresentations = 2015,
  kMeasureTagRules = 2016,
  kMeasureLastResponse = 2017,
  kMeasureParticipant = 2018,
  kMeasureTrialRT = 2019,
  kMeasureTypedText = 2020
};
// Comparand kinds.
enum {
  kComparandFixedValue = 881,
  kComparandParameter = 882,
  kComparandFixedNumber = 883,
  kComparandFixedText = 884,
  kComparandCount = 2301,
  kComparandPercent = 2302,
  kComparandAverageRT = 2303
};
// Operator codes.
enum {
  // Zero is a real operator, so an unset operator has to be -1, as ResetDefaults leaves it.
  kOpEqual = 0,
  kOpNotEqual = 1,
  kOpGreater = 2,
  kOpLess = 3,
  kOpContains = 4,
  kOpNotContains = 5,
  kOpBeginsWith = 6,
  kOpEndsWith = 7
};
// Action kinds.
enum {
  kActExitRun = 2001,
  kActPresentBlock = 2002,
  kActPresentEvent = 2003,
  kActTrialFlow = 2004,
  kActSetTrialTag = 2007,
  kActSkipNextTrial = 2008,
  kActRepeatBlock = 2009,
  kActRepeatTrial = 2010,
  kActSetBlockTag = 2011,
  kActClearBuiltInCollection = 2012,
  kActParameter = 2013,
  kActTrialLevel = 2016,
  kActParameterFromParameter = 2017,
  kActPreviousBlock = 2121,
  kActExitBlock = 2122
};
enum { kTrialFlowRestart = 0, kTrialFlowSkipRest = 2, kOperationBackground = 1001 };
enum {
  kTrialLevelNext = 3016,
  kTrialLevelPrevious = 3017,
  kTrialLevelFirst = 3018,
  kTrialLevelLast = 3019,
  kTrialLevelRandom = 3020,
  kTrialLevelSpecific = 3021
};
// Sentinels.
enum { kUnsetResponse = -2, kSameTagAsPreviousTrial = -5432, kRandomLevel = -3344 };

// The subset of a block's presented trials that block statistics count.
class TrialSubsetDescription {
 public:
  enum RangeKind { AllTrials = 0, LastTrials = 1 };
  int32_t m_rangeKind = AllTrials;
  int32_t m_lastCount = 10;
  bool m_useTag = false;
  int32_t m_rangeTagId = -1;

  // Compares the stored fields, not their effect: two AllTrials subsets with last counts 10 and 20
  // are unequal although their range kind is the same.
  bool operator==(const TrialSubsetDescription& o) const {
    return m_rangeKind == o.m_rangeKind && m_lastCount == o.m_lastCount && m_useTag == o.m_useTag &&
           m_rangeTagId == o.m_rangeTagId;
  }
  bool operator!=(const TrialSubsetDescription& o) const { return !(*this == o); }
  int GetRangeTagID() const { return m_rangeTagId; }
  // The id goes back to -1 along with the flag because equality compares both; a leftover id would
  // make this subset differ from one that never used a tag.
  void StopUsingTags() {
    m_useTag = false;
    m_rangeTagId = -1;
  }
  wxString GetFriendlySummaryText(const wxString& tagName) const;
};

class OrderFormForExpressionCreation {
 public:
  OrderFormForExpressionCreation() { ResetDefaults(); }
  OrderFormForExpressionCreation(const OrderFormForExpressionCreation&) = default;
  OrderFormForExpressionCreation& operator=(const OrderFormForExpressionCreation&) = default;
  virtual ~OrderFormForExpressionCreation() = default;

  static int ComputeExpressionFormStreamingVersion(bool current);

  // The numeric members have no initialisers, so this is what gives them a value at construction.
  // A new field needs a line here and one in operator==.
  void ResetDefaults() {
    m_streamingVersion = ComputeExpressionFormStreamingVersion(true);
    m_featureTags.clear();
    m_spareInt = 0;
    m_kind = m_number = m_operator = m_measure = m_comparandKind = m_elementId = -1;
    m_parameterName.clear();
    m_text.clear();
    m_trialSubset = TrialSubsetDescription();
  }
  // Tags are compared as one string, so the same tags in another order make two forms unequal.
  // Forms differing only in m_streamingVersion are equal.
  bool operator==(const OrderFormForExpressionCreation& o) const {
    return m_kind == o.m_kind && m_number == o.m_number && m_operator == o.m_operator && m_measure == o.m_measure &&
           m_comparandKind == o.m_comparandKind && m_elementId == o.m_elementId &&
           m_parameterName == o.m_parameterName && m_text == o.m_text && m_trialSubset == o.m_trialSubset &&
           m_featureTags == o.m_featureTags && m_spareInt == o.m_spareInt;
  }
  bool operator!=(const OrderFormForExpressionCreation& o) const { return !(*this == o); }

  // Replace removes each occurrence and does nothing when the tag is absent, so this may be called
  // on any form.
  void RemoveAnyStringsForTimerFeature503() { m_featureTags.Replace(TIMER_EXPR_503, wxString()); }
  void RemoveAnyTimeCollMembershipStrings() {
    m_featureTags.Replace(COLLFUNC_YES_CONT, wxString());
    m_featureTags.Replace(COLLFUNC_NOT_CONT, wxString());
  }
  // Clears all three units, since a form may hold only one. Because a tag includes both its bars,
  // neighbours stay whole: "|collmem=T||blk_exp_timeu=S|" becomes "|collmem=T|".
  void RemoveAnyTimeUnitStrings() {
    m_featureTags.Replace(TIMEUNITS_MILLIS, wxString());
    m_featureTags.Replace(TIMEUNITS_SECS, wxString());
    m_featureTags.Replace(TIMEUNITS_MIN, wxString());
  }
  // Records the unit of the entered time ("milliseconds", "seconds", "minutes") as one tag.
  void ApplyAppropriateTimeUnitTranslation(const wxString& unitsText, int value);
  wxString GetUserInterfaceStringFromTimeUnitCode() const;
  // The time comparand in milliseconds, as the form's unit tag says.
  double ComparandMilliseconds() const;

  int32_t m_streamingVersion;
  wxString m_featureTags;
  int32_t m_spareInt;
  int32_t m_kind;
  int32_t m_number;
  int32_t m_operator;
  int32_t m_measure;
  int32_t m_comparandKind;
  int32_t m_elementId;
  wxString m_parameterName;
  wxString m_text;
  TrialSubsetDescription m_trialSubset;
};

// A criterion row with the word that joins it to the result of the rows above: A, "or" B, "and" C
// means (A or B) and C. Copying a row into the base type drops that word, and the inherited
// ResetDefaults leaves it unchanged.
class ExpressionFromGUI : public OrderFormForExpressionCreation {
 public:
  // Hides the base operator rather than overriding it, so comparing two rows through base
  // references ignores m_joinedByAnd. The flag counts even on a first row, which has nothing above
  // it to join.
  bool operator==(const ExpressionFromGUI& o) const {
    return OrderFormForExpressionCreation::operator==(o) && m_joinedByAnd == o.m_joinedByAnd;
  }
  bool operator!=(const ExpressionFromGUI& o) const { return !(*this == o); }
  bool m_joinedByAnd = true;
};

class OrderFormForActionCreation {
 public:
  OrderFormForActionCreation() { ResetDefaults(); }
  OrderFormForActionCreation(const OrderFormForActionCreation&) = default;
  OrderFormForActionCreation& operator=(const OrderFormForActionCreation&) = default;
  ~OrderFormForActionCreation() = default;

  static int ComputeActionFormStreamingVersion(bool current);

  // A kind of -1 marks a row with no action chosen, which ActionFactory::BuildFromForms refuses.
  // Zero would not do as the unset mark, since kTrialFlowRestart is 0.
  void ResetDefaults() {
    m_streamingVersion = ComputeActionFormStreamingVersion(true);
    m_featureTags.clear();
    m_spareInt = 0;
    m_kind = m_targetId = m_secondTargetId = m_operation = m_parameterType = m_number = -1;
    m_parameterName.clear();
    m_text.clear();
    m_colour = *wxWHITE;
  }
  // The colour takes part whatever the kind, so a colour left over from an earlier choice makes
  // two otherwise equal actions differ.
  bool operator==(const OrderFormForActionCreation& o) const {
    return m_kind == o.m_kind && m_targetId == o.m_targetId && m_secondTargetId == o.m_secondTargetId &&
           m_operation == o.m_operation && m_parameterType == o.m_parameterType && m_number == o.m_number &&
           m_parameterName == o.m_parameterName && m_text == o.m_text && m_colour == o.m_colour &&
           m_featureTags == o.m_featureTags && m_spareInt == o.m_spareInt;
  }
  bool operator!=(const OrderFormForActionCreation& o) const { return !(*this == o); }
  void RemoveAnyStringsForTimerFeature503() { m_featureTags.Replace(TIMER_FEATURES_503, wxString()); }

  int32_t m_streamingVersion;
  wxString m_featureTags;
  int32_t m_spareInt;
  int32_t m_kind;
  int32_t m_targetId;
  int32_t m_secondTargetId;
  int32_t m_operation;
  int32_t m_parameterType;
  int32_t m_number;
  wxString m_parameterName;
  wxString m_text;
  wxColour m_colour;
};

}  // namespace Orvane
