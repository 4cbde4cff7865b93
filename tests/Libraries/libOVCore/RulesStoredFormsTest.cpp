// Stored conditions, rules and feedback actions: every form survives saving, newer bytes are kept,
// damaged bytes are refused with the file's message.
#include <gtest/gtest.h>

#include "ModelFixtures.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/RulesStoredForms.h"
#include "RulesFormsFixtures.h"

using namespace Orvane;
using OVTest::Act;
using OVTest::Crit;

namespace {

// Every criterion kind, measure, comparand and sentinel the forms carry.
std::vector<ExpressionFromGUI> EveryCriterion() {
  std::vector<ExpressionFromGUI> v;
  v.push_back(Crit(kExprAlways, -1, -1, -1));
  for (int comparand : {kComparandCount, kComparandPercent, kComparandAverageRT}) {
    // Passes false for the join, so these three rows also show that "or" is stored.
    ExpressionFromGUI f = Crit(kExprMeasure, kMeasureBlockStats, kOpGreater, 40, comparand, -1, "", "", false);
    f.m_trialSubset.m_rangeKind = TrialSubsetDescription::LastTrials;
    f.m_trialSubset.m_lastCount = 1000;
    // Only the percent row limits its subset by tag, with ID 77; the count and average rows keep
    // the flag off and the ID at -1, so both states are covered.
    f.m_trialSubset.m_useTag = comparand == kComparandPercent;
    f.m_trialSubset.m_rangeTagId = f.m_trialSubset.m_useTag ? 77 : -1;
    v.push_back(f);
  }
  for (const char* unit : {"milliseconds", "seconds", "minutes"})
    for (int measure : {kMeasureTimeInBlock, kMeasureTimeInRun}) {
      ExpressionFromGUI f = Crit(kExprMeasure, measure, kOpLess, 3);
      // The unit is recorded in the form's feature tags, so the six rows from three units and two
      // measures differ even though their operator is the same.
      f.ApplyAppropriateTimeUnitTranslation(unit, 3);
      v.push_back(f);
    }
  // Pairs an ordinary tag ID with the sentinel for the previous trial's tag. The cast gives both
  // list entries the type int, which the braced list needs to deduce its element type.
  for (int measure : {kMeasureTagCondition, kMeasureTagRules})
    for (int tag : {12, int(kSameTagAsPreviousTrial)})
      v.push_back(Crit(kExprMeasure, measure, kOpNotEqual, 11, -1, tag));
  v.push_back(Crit(kExprMeasure, kMeasurePresentationsBefore, kOpLess, 3));
  v.push_back(Crit(kExprMeasure, kMeasurePresentations, kOpLess, 3));
  // The sentinel for an unset response goes through the same number field as a real response ID,
  // such as the 5 in the next row.
  v.push_back(Crit(kExprMeasure, kMeasureLastResponse, kOpEqual, kUnsetResponse));
  v.push_back(Crit(kExprMeasure, kMeasureLastResponse, kOpNotEqual, 5));
  // The bytes C3 A4 are UTF-8 for an a with umlaut, so this row fails if text is narrowed to ASCII
  // on the way. The escape ends there because the r that follows is not a hex digit.
  v.push_back(Crit(kExprMeasure, kMeasureParticipant, kOpBeginsWith, -1, -1, -1, "P\xc3\xa4rt"));
  v.push_back(Crit(kExprMeasure, kMeasureTrialRT, kOpGreater, 800));
  v.push_back(Crit(kExprMeasure, kMeasureTypedText, kOpContains, -1, kComparandFixedText, -1, "yes"));
  v.push_back(Crit(kExprMeasure, kMeasureTypedText, kOpEndsWith, -1, kComparandParameter, -1, "answer"));
  // Covers eight consecutive measure codes, each with its own number, so a mix-up between rows
  // shows: 14093 carries 3.
  for (int m = 14090; m <= 14097; ++m) v.push_back(Crit(kExprMeasure, m, kOpEqual, m - 14090));
  ExpressionFromGUI timer = Crit(kExprParameter, -1, kOpGreater, 500, kComparandFixedNumber, 2101, "", "clock");
  timer.m_featureTags = TIMER_EXPR_503;
  v.push_back(timer);
  v.push_back(Crit(kExprParameter, -1, kOpEqual, -1, kComparandParameter, 2104, "other", "name"));
  v.push_back(Crit(kExprParameter, -1, kOpNotEqual, 9, kComparandFixedNumber, 9, "", "resp"));
  v.push_back(Crit(kExprTrialLevel, -1, kOpEqual, 2, -1, 31));
  // Derives the other fields from the code so that neighbouring rows differ. Code 5 gives measure
  // 1, operator 2 and no element; codes 0 and 1 name element 77; code 6 alone carries the "not
  // contained" tag.
  for (int code = 0; code <= 7; ++code) {
    ExpressionFromGUI f = Crit(kExprCollection, code & 1, code % 3, 50, code, code < 2 ? 77 : -1, "", "coll");
    f.m_featureTags = code == 6 ? COLLFUNC_NOT_CONT : COLLFUNC_YES_CONT;
    v.push_back(f);
  }
  return v;
}

std::vector<OrderFormForActionCreation> EveryAction() {
  std::vector<OrderFormForActionCreation> v;
  for (int kind : {kActExitRun, kActSkipNextTrial, kActRepeatBlock, kActRepeatTrial, kActClearBuiltInCollection,
                   kActPreviousBlock})
    v.push_back(Act(kind));
  v.push_back(Act(kActExitBlock, -1));
  v.push_back(Act(kActPresentBlock, 3));
  v.push_back(Act(kActPresentEvent, 4));
  v.push_back(Act(kActTrialFlow, -1, -1, kTrialFlowRestart));
  v.push_back(Act(kActTrialFlow, -1, -1, kTrialFlowSkipRest));
  v.push_back(Act(kActSetTrialTag, 11, 12));
  v.push_back(Act(kActSetBlockTag, 11, 13));
  // Pairs each operation with a parameter type it is stored with. Operation 5 appears twice, with
  // type 0 and with 2201, so the type must be kept and can't be worked out from the operation.
  const struct {
    int op, type;
  } params[] = {{1, 2104}, {2, 2102}, {3, 2102}, {4, 2102},  {5, 0},     {5, 2201}, {6, 2103},
                {7, 2104}, {8, 2102}, {9, 2104}, {10, 2201}, {11, 2101}, {12, 2101}};
  for (auto p : params) {
    // The number is three times the operation, 36 for operation 12, so it can't be confused with
    // the operation itself.
    OrderFormForActionCreation a = Act(kActParameter, -1, -1, p.op, p.type, p.op * 3, "p", "txt");
    // Operations 11 and 12 are the two rows of type 2101, and they also carry the timer feature
    // tags.
    if (p.op >= 11) a.m_featureTags = TIMER_FEATURES_503;
    v.push_back(a);
  }
  for (int op : {1, 7, 2, 3, 4})
    v.push_back(Act(kActParameterFromParameter, -1, -1, op, op == 1 || op == 7 ? 2104 : 2102, -1, "dst", "src"));
  OrderFormForActionCreation colour = Act(kActParameter, -1, -1, kOperationBackground);
  // A new action form is white, so a colour lost in storage would show up as a difference here.
  colour.m_colour = wxColour(10, 20, 30);
  v.push_back(colour);
  for (int code : {kTrialLevelNext, kTrialLevelPrevious, kTrialLevelFirst, kTrialLevelLast})
    v.push_back(Act(kActTrialLevel, 31, -1, code));
  // A random level is stored as a sentinel in the number field, where the next row holds a real
  // level number.
  v.push_back(Act(kActTrialLevel, 31, -1, kTrialLevelRandom, -1, kRandomLevel));
  v.push_back(Act(kActTrialLevel, 31, -1, kTrialLevelSpecific, -1, 2));
  return v;
}

}  // namespace

// The sizes are asserted before the loops, so a short result stops the test instead of being
// indexed past its end. Equality here is the forms' own operator, which leaves out the streaming
// version.
TEST(RulesStoredForms, EveryCriterionAndActionReadsBackEqual) {
  for (bool negated : {false, true}) {
    MetaTFPredicate p;
    p.m_negated = negated;
    p.m_rows = EveryCriterion();
    MetaTFPredicate back;
    wxString problem;
    ASSERT_EQ(MetaTFPredicate::Decode(p.Encode(), back, problem), RulesBytesStatus::Ok) << problem;
    ASSERT_EQ(back.m_rows.size(), p.m_rows.size());
    for (size_t i = 0; i < p.m_rows.size(); ++i) EXPECT_TRUE(back.m_rows[i] == p.m_rows[i]) << "row " << i;
    EXPECT_EQ(back.m_negated, negated);
  }
  OVActionList a;
  a.m_actions = EveryAction();
  OVActionList back;
  wxString problem;
  ASSERT_EQ(OVActionList::Decode(a.Encode(), back, problem), RulesBytesStatus::Ok) << problem;
  ASSERT_EQ(back.m_actions.size(), a.m_actions.size());
  for (size_t i = 0; i < a.m_actions.size(); ++i) EXPECT_TRUE(back.m_actions[i] == a.m_actions[i]) << "action " << i;
}

// Empty bytes and the default condition stand for each other in both directions: decoding nothing
// gives "always", and encoding "always" gives nothing. Elements saved without a condition or
// actions therefore load as valid.
TEST(RulesStoredForms, EmptyBytesMeanAlwaysAndNoActions) {
  MetaTFPredicate p;
  OVActionList a;
  wxString problem;
  EXPECT_EQ(MetaTFPredicate::Decode({}, p, problem), RulesBytesStatus::Ok);
  EXPECT_TRUE(p.IsAlways());
  EXPECT_EQ(OVActionList::Decode({}, a, problem), RulesBytesStatus::Ok);
  EXPECT_TRUE(a.m_actions.empty());
  EXPECT_TRUE(MetaTFPredicate().Encode().empty());
  // "are not met" of no rows is a real condition (never true), so it is stored.
  MetaTFPredicate never;
  never.m_negated = true;
  EXPECT_FALSE(never.Encode().empty());
}

// Each case changes one valid encoding in one way. The offsets used are 4 for the layout version,
// 5 for the negation flag and 6 onwards for the row count, so a change to the stored layout must
// be followed here.
TEST(RulesStoredForms, DamagedAndNewerBytesAreTold) {
  MetaTFPredicate p;
  p.m_rows = {Crit(kExprMeasure, kMeasureTrialRT, kOpLess, 300)};
  const std::vector<uint8_t> good = p.Encode();
  OVActionList actions;
  actions.m_actions = {Act(kActRepeatTrial)};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    RulesBytesStatus status;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3), RulesBytesStatus::Damaged});
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"trailing byte", longer, RulesBytesStatus::Damaged});
  // Conditions and action lists must not be readable as each other, even when the bytes are a
  // valid encoding of the other kind.
  cases.push_back({"action bytes as a condition", actions.Encode(), RulesBytesStatus::Damaged});
  std::vector<uint8_t> badBool = good;
  badBool[5] = 7;  // the negation flag
  cases.push_back({"flag out of range", badBool, RulesBytesStatus::Damaged});
  std::vector<uint8_t> huge = good;
  huge[6] = huge[7] = 0x7f;  // row count far beyond the bytes
  cases.push_back({"count beyond the bytes", huge, RulesBytesStatus::Damaged});
  std::vector<uint8_t> newer = good;
  // The extra byte that counts as damage in the current version is accepted here as part of a
  // newer layout. The decoder therefore has to judge the version before it complains about the
  // length.
  newer[4] = kRulesFormVersion + 1;
  newer.push_back(0xEE);  // a newer layout may carry more
  cases.push_back({"newer layout", newer, RulesBytesStatus::Newer});
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    MetaTFPredicate out;
    wxString problem;
    EXPECT_EQ(MetaTFPredicate::Decode(c.bytes, out, problem), c.status);
    // A message is expected for newer bytes too, not just for damaged ones.
    EXPECT_FALSE(problem.empty());
  }
}

TEST(RulesStoredForms, ExperimentFileKeepsRulesNewerBytesAndRefusesDamage) {
  // The fixture already holds a rule and blocks, so the new rules are stored among other elements.
  auto x = OVTest::MakeFullExperiment();
  auto* rule = new OVRule(x.get());
  rule->SetName("again");
  rule->m_context = kContextTrialRules;
  MetaTFPredicate when;
  when.m_negated = true;
  when.m_rows = {Crit(kExprMeasure, kMeasurePresentations, kOpLess, 3),
                 Crit(kExprMeasure, kMeasureParticipant, kOpEqual, -1, -1, -1, "P1", "", false)};
  rule->m_predicateData = when.Encode();
  OVActionList act;
  act.m_actions = {Act(kActRepeatTrial)};
  rule->m_actionData = act.Encode();
  x->AddNewElement(rule);
  auto* newer = new OVRule(x.get());
  newer->SetName("from the future");
  newer->m_predicateData = when.Encode();
  // Raises only the version byte, so the rule decodes as Newer while the file around it stays
  // loadable.
  newer->m_predicateData[4] = kRulesFormVersion + 3;
  x->AddNewElement(newer);
  auto* block = x->GetElementAt<OVBlock>(0);
  // Stores the same condition on a block, so conditions outside rules take part in the round trip
  // as well.
  block->SetWhenToPresentData(when.Encode());

  const std::vector<uint8_t> saved = x->SerializeToBytes();
  OVExperiment y;
  wxString problem;
  ASSERT_TRUE(y.LoadFromBytes(saved.data(), saved.size(), problem)) << problem;
  EXPECT_EQ(y.SerializeToBytes(), saved);  // newer bytes written back as they were
  // Looks the rule up by ID in the loaded experiment, which relies on element IDs surviving the
  // save.
  auto* loaded = y.GetElement<OVRule>(rule->GetElementID());
  MetaTFPredicate back;
  ASSERT_EQ(MetaTFPredicate::Decode(loaded->m_predicateData, back, problem), RulesBytesStatus::Ok);
  EXPECT_TRUE(back == when);
  EXPECT_EQ(MetaTFPredicate::Decode(y.GetElement<OVRule>(newer->GetElementID())->m_predicateData, back, problem),
            RulesBytesStatus::Newer);

  // Damage inside the rule's bytes (flag byte 2, after mark and version) is refused by name.
  rule->m_predicateData[5] = 9;
  // Serializes again instead of patching the saved bytes, so the header's length and checksum fit
  // the damaged content and the refusal must come from checking the rule itself.
  std::vector<uint8_t> damaged = x->SerializeToBytes();
  OVExperiment z;
  EXPECT_FALSE(z.LoadFromBytes(damaged.data(), damaged.size(), problem));
  EXPECT_TRUE(problem.Contains("\"again\"")) << problem;
}

// The factories work all or nothing. The first row is valid, yet the second, whose kind is still
// -1, makes the whole call fail and leaves the three marker bytes in the output untouched.
// Messages count rows from 1 and take their wording from the context.
TEST(RulesStoredForms, FactoriesRefuseRowsWithoutAKind) {
  std::vector<uint8_t> out = {1, 2, 3};
  wxString error;
  std::vector<ExpressionFromGUI> rows = {Crit(kExprAlways, -1, -1, -1), ExpressionFromGUI()};
  EXPECT_FALSE(MetaTFPredicate::BuildFromForms(rows, false, kContextTrialCondition, out, error));
  EXPECT_EQ(error, "Row 2 of the trial condition has no choice the model knows; nothing was stored.");
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(ActionFactory::BuildFromForms({OrderFormForActionCreation()}, kContextFeedback, out, error));
  EXPECT_EQ(error, "Row 1 of the feedback actions has no choice the model knows; nothing was stored.");
  EXPECT_TRUE(ActionFactory::BuildFromForms({Act(kActExitRun)}, kContextBlockRules, out, error));
  OVActionList back;
  EXPECT_EQ(OVActionList::Decode(out, back, error), RulesBytesStatus::Ok);
  // One action in the result shows that success replaces the marker bytes instead of appending to
  // them.
  EXPECT_EQ(back.m_actions.size(), 1u);
}

TEST(RulesOrderForms, EqualityResetAndFeatureTags) {
  ExpressionFromGUI a, b;
  b.m_streamingVersion = 99;  // not compared
  EXPECT_TRUE(a == b);
  a.m_featureTags = TIMER_EXPR_503 + COLLFUNC_YES_CONT;
  b.m_featureTags = COLLFUNC_YES_CONT + TIMER_EXPR_503;
  EXPECT_FALSE(a == b);  // order of tags counts
  // Both timer tags must go, along with the separators left around x. The second call shows that a
  // string without timer tags is not altered.
  a.m_featureTags = "|timer=Y|x|timer=Y|";
  a.RemoveAnyStringsForTimerFeature503();
  EXPECT_EQ(a.m_featureTags, "x");
  a.RemoveAnyStringsForTimerFeature503();
  EXPECT_EQ(a.m_featureTags, "x");

  ExpressionFromGUI reset;
  reset.m_joinedByAnd = false;
  reset.m_kind = 5;
  reset.ResetDefaults();
  EXPECT_FALSE(reset.m_joinedByAnd);  // reset leaves the join
  EXPECT_EQ(reset.m_kind, -1);
  EXPECT_EQ(reset.m_spareInt, 0);
  EXPECT_TRUE(reset.m_trialSubset == TrialSubsetDescription());
  // Copying keeps the join as well, so false must not fall back to the default when rows are moved
  // about in a vector.
  ExpressionFromGUI copy = reset;
  EXPECT_FALSE(copy.m_joinedByAnd);

  OrderFormForActionCreation act;
  EXPECT_EQ(act.m_colour, *wxWHITE);
  EXPECT_EQ(act.m_kind, -1);
  EXPECT_EQ(act.m_number, -1);

  for (const char* unit : {"milliseconds", "seconds", "minutes"}) {
    ExpressionFromGUI t;
    // Sets a unit first so that the second call has something to replace. One tag is enclosed by
    // two bars; four would mean that the old unit was still there. The "seconds" pass also shows
    // that repeating a unit doesn't add it twice.
    t.ApplyAppropriateTimeUnitTranslation("seconds", 1);
    t.ApplyAppropriateTimeUnitTranslation(unit, 2);
    EXPECT_EQ(t.GetUserInterfaceStringFromTimeUnitCode(), unit);
    EXPECT_EQ(t.m_featureTags.Freq('|'), 2u);  // exactly one unit tag
  }
}

// Exactly one match is expected because the fixture's own rule skips a trial and names no block.
// The participant group also refers to this block, but it is not a rule and so doesn't count.
TEST(RulesStoredForms, RulesNamingAnElementAreFound) {
  auto x = OVTest::MakeFullExperiment();
  auto* block = x->GetElementAt<OVBlock>(1);
  auto* rule = new OVRule(x.get());
  rule->SetName("jump");
  OVActionList act;
  act.m_actions = {Act(kActPresentBlock, int(block->GetElementID()))};
  rule->m_actionData = act.Encode();
  x->AddNewElement(rule);
  auto named = RulesNamingElement(*x, OVBlockType, block->GetElementID());
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0]->GetName(), "jump");
  // The first block has a different ID and the same type, so a search that matched on type alone
  // would fail here.
  EXPECT_TRUE(RulesNamingElement(*x, OVBlockType, x->GetElementAt<OVBlock>(0)->GetElementID()).empty());
  // The deletion text must name both the rule and the kind of element, so that a user can find
  // what still refers to the block.
  EXPECT_TRUE(OVDeletionMgr::DescribeUses(*x, block).Contains("The rule \"jump\" names the block"))
      << OVDeletionMgr::DescribeUses(*x, block);
}
