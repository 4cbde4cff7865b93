/*
 * Checks the operations on a whole experiment: naming, locking, copy and paste, deletion, and the
 * queries needed for a run. The paste tests build a source and a target experiment whose ids
 * differ, paste twice, and check that what the pasted element refers to is found in the target and
 * is not brought a second time. The deletion tests compare the question put to the user with the
 * links that exist, then decline or agree and look at what is left. The clipboard, the deletion
 * confirmer and the wxWidgets configuration are shared by the whole process, so tests clear or
 * reset them around their use.
 */
#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include "ModelFixtures.h"
#include "OVCore/OVClipboard.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVRule.h"
#include "OVCore/RulesStoredForms.h"
#include "RulesFormsFixtures.h"
#include "OrvaneSDK/OVException.h"

using namespace Orvane;

TEST(ExperimentNames, ControlCharactersBecomeBlanksAndNamesMustBeUniqueAndNonBlank) {
  // Each control character becomes one blank, so the length of the name does not change.
  EXPECT_EQ(OVExperiment::CleanElementName("a\nb\tc\ad\be\rf"), "a b c d e f");
  OVExperiment x;
  auto* t = new OVTrial(&x);
  t->SetName("Go\ttrial");
  x.AddNewElement(t);
  EXPECT_EQ(t->GetName(), "Go trial");
  OVTest::LogCapture log;
  // Names are cleaned before they are compared, so "Go\ttrial" counts as a duplicate of "Go
  // trial". The element passed as self does not clash with its own name, case makes a difference,
  // and a name of nothing but white space counts as blank.
  struct Case {
    const char* name;
    const Minimal_OVElement* self;
    bool ok;
  } cases[] = {{"Go trial", nullptr, false}, {"Go\ttrial", nullptr, false}, {"Go trial", t, true},
               {"go trial", nullptr, true},  {" \t\r\n", nullptr, false},   {"", nullptr, false}};
  for (const auto& c : cases)
    EXPECT_EQ(x.CheckElementName_ShowMessageIfDuplicate(OVTrialType, c.name, c.self), c.ok) << c.name;
  EXPECT_TRUE(x.CheckElementName_ShowMessageIfDuplicate(OVBlockType, "Go trial", nullptr));  // per type
  EXPECT_TRUE(log.Contains("already used"));
}

TEST(ExperimentLock, LockSaveUnlockAndRefusal) {
  const wxString path = wxFileName::CreateTempFileName("ovlock") + ".ov5";
  auto x = OVTest::MakeFullExperiment();
  wxString error;
  ASSERT_TRUE(x->SaveToFile(path, error)) << error;
  x->SetFilename(path);
  // Starts from the saved state, so that IsModified below tells what locking and unlocking did.
  x->SetDocumentSaved(true);
  wxString reason;
  EXPECT_FALSE(x->IsLocked(reason));
  EXPECT_NO_THROW(x->ThrowExceptionIfExperimentIsLockedOrRunOnly());

  // Locks first and then saves, so the lock reaches the file and the experiment does not count as
  // modified afterwards.
  ASSERT_TRUE(x->LockAndSave());
  EXPECT_TRUE(x->m_isLocked);
  EXPECT_TRUE(x->IsLocked(reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(x->IsModified());
  EXPECT_THROW(x->ThrowExceptionIfExperimentIsLockedOrRunOnly(), OrvaneSDK::OVException);
  // A locked experiment must also refuse deletions that come through the deletion manager.
  std::vector<OVElement*> victims{x->GetElementAt<OVBlock>(0)};
  EXPECT_FALSE(OVDeletionMgr(nullptr, x.get(), victims).HandleDeletion(OVDeletionMgr::Delete, false, true));

  OVExperiment reopened;
  ASSERT_TRUE(reopened.LoadFromFile(path, error)) << error;
  EXPECT_TRUE(reopened.IsLocked());  // the lock is stored in the file

  // Unlocking changes only the experiment in memory. It counts as modified until it is saved, and
  // the file keeps the lock until then.
  x->Unlock();
  EXPECT_FALSE(x->IsLocked(reason));
  EXPECT_TRUE(x->IsModified());
  // The lock is gone by now, so run-only must be enough to throw by itself.
  x->SetRunOnly(true);
  EXPECT_THROW(x->ThrowExceptionIfExperimentIsLockedOrRunOnly(), OrvaneSDK::OVException);
  wxRemoveFile(path);
}

TEST(ExperimentLock, FailedLockingSaveLeavesTheExperimentUnlocked) {
  auto x = OVTest::MakeFullExperiment();
  // The folder does not exist, so the save has to fail. The lock must then be taken back, or the
  // experiment in memory would be locked while no file holds that state.
  x->SetFilename("/nonexistent-folder/x.ov5");
  x->SetDocumentSaved(true);
  OVTest::LogCapture log;
  EXPECT_FALSE(x->LockAndSave());
  EXPECT_FALSE(x->IsLocked());
  EXPECT_TRUE(log.Contains("The file on disk was not changed"));
}

TEST(Clipboard, PasteGetsNewIdsAndNewNames) {
  auto x = OVTest::MakeFullExperiment();
  // There is one clipboard for the whole process, and it may still hold what an earlier test put
  // there.
  OVClipboard& clip = OVClipboard::GetRef();
  clip.Clear();
  auto* trial = x->GetElementAt<OVTrial>(0);
  ASSERT_TRUE(clip.Add(trial));
  // The refused block leaves the clipboard as it was, still holding the one trial.
  EXPECT_FALSE(clip.Add(x->GetElementAt<OVBlock>(0)));  // one type at a time
  EXPECT_EQ(clip.GetType(), OVTrialType);
  EXPECT_EQ(clip.GetSize(), 1u);

  for (const char* expected : {"Trial 1.1 copy", "Trial 1.1 copy 2"}) {
    std::vector<OVElement*> pasted;
    // The new instance has its own id but is not in the experiment's list yet; naming it and
    // adding it are left to the caller.
    ASSERT_TRUE(clip.GetNewInstances(pasted, x.get()));
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_NE(pasted[0]->GetElementID(), trial->GetElementID());
    // Named before it is added. "Trial 1.1" is taken and gives "Trial 1.1 copy"; in the second
    // round that name is taken as well, so a number follows.
    pasted[0]->SetName(clip.GetNewName(pasted[0]->GetName(), x.get()));
    EXPECT_EQ(pasted[0]->GetName(), expected);
    EXPECT_GE(x->GetElementsList(OVTrialType)->AddElement(pasted[0], 0), 0);
    // The copy links the same events as the original.
    EXPECT_EQ(static_cast<OVTrial*>(pasted[0])->GetUsedEvents().GetElementPtr(0),
              trial->GetUsedEvents().GetElementPtr(0));
  }
}

namespace {
// Adds a trial variable with one level for each given number of milliseconds. Two variables made
// with the same levels differ only in name and id.
OVTrialVariable* AddDeadline(OVExperiment& x, const char* name, std::vector<int> levels) {
  auto* v = OVTest::Add<OVTrialVariable>(x, name);
  for (int ms : levels) v->GetVariable()->AddValue(new Tavrel::Var::IntSingleLevel(ms));
  return v;
}

// Gives the levels as text in their stored order, so that two variables can be compared by what
// they hold.
std::vector<wxString> LevelsOf(const OVTrialVariable* v) {
  std::vector<wxString> out;
  for (const auto* level : v->GetVariable()->GetValueList()) out.push_back(Tavrel::Var::LevelLabel(*level));
  return out;
}
// The clipboard's one element pasted into `target` and added there; null when that failed.
OVElement* PasteOne(OVExperiment& target, std::vector<wxString>& notBrought) {
  // More or fewer than one instance counts as a failure as well. The callers put exactly one
  // element on the clipboard.
  std::vector<OVElement*> pasted;
  if (!OVClipboard::GetRef().GetNewInstances(pasted, &target, &notBrought) || pasted.size() != 1) return nullptr;
  return target.AddNewElement(pasted[0]) >= 0 ? pasted[0] : nullptr;
}
}  // namespace

// A trial copied into another experiment brings the time-limit variable and the responses its
// event uses (or uses the identical ones there), and names what it cannot bring.
TEST(Clipboard, PasteElsewhereBringsVariablesResponsesAndTagsAndNamesWhatItLeaves) {
  OVExperiment source;
  // Elements ahead of the used ones, so their ids in the source name other elements in the target.
  for (const char* name : {"a", "b", "c"}) OVTest::Add<OVEvent>(source, name);
  OVTrialVariable* deadline = AddDeadline(source, "Deadline", {1000, 1500});
  auto* left = OVTest::Add<OVResponse>(source, "Left");
  left->SetNewSDKResponsePlugInID(7);
  auto* side = OVTest::Add<OVTagSet>(source, "Side");
  side->SetContext(OVTagSet::ContextEventsAndStimLists);
  OVTag* leftSide = side->AddTag("Left side");
  auto* event = OVTest::Add<OVEvent>(source, "Target");
  // The event takes its limit from the variable and also keeps a fixed limit of 3000 ms. Only the
  // variable's id has to be mapped when the event is pasted.
  ASSERT_TRUE(event->AcceptInputSettingsForEditor(1, 1, OVEvent::VariableTimeLimit, 3000,
                                                  int(deadline->GetElementID())));
  event->GetAcceptedResponses().AddChildElement(left, 0);
  event->LinkCorrectResponse(0, int32_t(left->GetElementID()));
  event->GetUsedTags().AddChildElement(leftSide, 0);
  auto* trial = OVTest::Add<OVTrial>(source, "Main");
  trial->LinkChild(event);

  OVExperiment target;
  OVTrialVariable* other = AddDeadline(target, "Deadline", {200});  // same name, other levels
  // A response that has nothing to do with the pasted trial. It shows up if a source id is used in
  // the target without being mapped.
  auto* stray = OVTest::Add<OVResponse>(target, "Stray");
  for (const char* name : {"x", "y", "z", "w"}) OVTest::Add<OVEvent>(target, name);

  OVClipboard& clip = OVClipboard::GetRef();
  clip.Clear();
  ASSERT_TRUE(clip.Add(trial));
  // The first round brings everything the trial uses. The second must recognise those elements and
  // link to them, so the counts at the end are the same in both rounds.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<wxString> notBrought;
    OVElement* pasted = PasteOne(target, notBrought);
    ASSERT_TRUE(pasted);
    auto* copy = static_cast<OVTrial*>(pasted)->GetUsedEvents().GetElementPtr(0);
    auto* pastedEvent = dynamic_cast<OVEvent*>(copy);
    ASSERT_TRUE(pastedEvent);

    // The id in the event must be one of the target's. An id copied as it stands would name some
    // other element there, or none.
    auto* used = target.GetElement<OVTrialVariable>(pastedEvent->m_timeLimitVariableID);
    ASSERT_TRUE(used) << "the time limit lost its variable";
    EXPECT_NE(used, other);
    // The target's own "Deadline" has the single level 200, so it cannot stand in for 1000 and
    // 1500, and the brought variable gets a new name.
    EXPECT_EQ(used->GetName(), "Deadline copy");
    EXPECT_EQ(LevelsOf(used), (std::vector<wxString>{"1000", "1500"}));
    EXPECT_EQ(pastedEvent->m_timeLimitKind, OVEvent::VariableTimeLimit);

    ASSERT_EQ(pastedEvent->GetAcceptedResponses().GetCount(), 1u);
    auto* response = pastedEvent->GetAcceptedResponses().GetElementPtr(0);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->GetName(), "Left");
    EXPECT_NE(response, stray);
    const auto* correct = pastedEvent->GetCorrectResponses(0);
    ASSERT_TRUE(correct);
    // The correct response must point to the same response as the accepted one. Both links were
    // made to "Left" and have to be mapped alike.
    EXPECT_EQ(correct->m_responses, (std::vector<int32_t>{int32_t(response->GetElementID())}));

    // The tag comes in a tag set of its name and kind.
    ASSERT_EQ(pastedEvent->GetUsedTags().GetCount(), 1u);
    const auto* tag = dynamic_cast<const OVTag*>(target.GetElementByTypeAndID(
        OVTagType, uint32_t(pastedEvent->GetUsedTags().GetID(0))));
    ASSERT_TRUE(tag && tag->GetParentTagset());
    EXPECT_EQ(tag->GetLongName_PrependsTagSetNameToTag(), "Side: Left side");
    EXPECT_EQ(tag->GetParentTagset()->GetContext(), OVTagSet::ContextEventsAndStimLists);
    EXPECT_EQ(notBrought, std::vector<wxString>());
    // The second paste uses what the first one brought.
    EXPECT_EQ(target.GetElementsList(OVTrialVariableType)->Size(), 2u);
    // The variables are "Deadline" and "Deadline copy", the responses "Stray" and "Left". A second
    // paste that did not reuse them would make three of each.
    EXPECT_EQ(target.GetElementsList(OVResponseType)->Size(), 2u);
    EXPECT_EQ(target.GetElementsList(OVTagType)->Size(), 1u);
  }
  clip.Clear();
}

// An event pasted into another experiment accepts the response it accepted, given by the input
// that gives it there too, and its list comes with the tags its items and sublists carry, in tag
// sets of their names; nothing is left out, so no note.
TEST(Clipboard, PasteElsewhereBringsAcceptedResponsesAndTheTagsOfItsListsSublistsAndItems) {
  OVExperiment source;
  // Settings that differ from those of a newly loaded input, so the comparison below shows that
  // they were really copied.
  source.LoadInputPlugin(7)->SetSettingsData(OVPlugInData{5, {1, 2, 3}});
  auto* f = OVTest::Add<OVResponse>(source, "F");
  f->SetNewSDKResponsePlugInID(7);
  auto* half = OVTest::Add<OVTagSet>(source, "Half");
  half->SetContext(OVTagSet::ContextEventsAndStimLists);
  OVTag* first = half->AddTag("first");
  OVTag* second = half->AddTag("second");
  auto* kind = OVTest::Add<OVTagSet>(source, "Kind");
  kind->SetContext(OVTagSet::ContextEventsAndStimLists);
  OVTag* word = kind->AddTag("word");
  auto* list = OVTest::Add<OVStimList>(source, "Words");
  for (const char* item : {"a", "b", "c", "d"}) list->AddItem(item);
  // Tags are attached in two ways here: one directly to an item, and two below through the
  // sublists. Each needs its own mapping in the paste.
  list->TagListItemWithThisTag(list->m_items[0].m_id, word->GetElementID());
  for (OVTag* tag : {first, second}) {
    list->CreateSublist(tag->GetName(), 0.5);
    GuiInfoForSublist info;
    info.m_share = 0.5;
    info.m_tagId = tag->GetElementID();
    // The index is the order of creation, first 0 and second 1, and the checks on the pasted copy
    // expect the same order.
    list->SetSublistInfoForIndex(tag == first ? 0 : 1, tag->GetName(), info);
  }
  auto* event = OVTest::Add<OVEvent>(source, "Show word");
  event->SetStimListID(list->GetElementID());
  event->GetAcceptedResponses().AddChildElement(f, 0);

  OVExperiment target;
  // Moves the target's ids well ahead, so that ids from the source left unmapped would name these
  // events and not the elements meant.
  for (int i = 0; i < 20; ++i) OVTest::Add<OVEvent>(target, wxString::Format("e%d", i));
  // A tag set of the same name and kind, but without tags. It has to take "first" and "second"
  // itself, while "Kind" does not exist here and must be created.
  auto* theirHalf = OVTest::Add<OVTagSet>(target, "Half");
  theirHalf->SetContext(OVTagSet::ContextEventsAndStimLists);

  OVClipboard& clip = OVClipboard::GetRef();
  clip.Clear();
  ASSERT_TRUE(clip.Add(event));
  std::vector<wxString> notBrought;
  auto* pasted = dynamic_cast<OVEvent*>(PasteOne(target, notBrought));
  ASSERT_TRUE(pasted);
  EXPECT_EQ(notBrought, std::vector<wxString>());
  ASSERT_EQ(pasted->GetAcceptedResponses().GetCount(), 1u) << "the accepted response was dropped";
  const OVElement* accepted = pasted->GetAcceptedResponses().GetElementPtr(0);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->GetName(), "F");
  // Its input comes too, as the source has it set up: a response of an input the target does not
  // use would never be given.
  ASSERT_TRUE(target.GetInputDevice(7)) << "the response came without its input";
  // Compares the settings and not just the presence of the input, since it could also have been
  // created with its defaults.
  EXPECT_TRUE(target.GetInputDevice(7)->GetSettingsData() == source.GetInputDevice(7)->GetSettingsData());

  const auto* copy = target.GetElement<OVStimList>(pasted->GetStimListID());
  ASSERT_TRUE(copy);
  // Gives the tag's name with its tag set, or "(none)" when the id names no tag here, so a failed
  // mapping shows up as text in the failure message.
  auto tagName = [&](uint32_t id) {
    const auto* tag = target.GetElement<OVTag>(id);
    return tag ? tag->GetLongName_PrependsTagSetNameToTag() : wxString("(none)");
  };
  const std::vector<GuiInfoForSublist> sublists = copy->GetAllSublists();
  ASSERT_EQ(sublists.size(), 2u);
  EXPECT_EQ(tagName(sublists[0].m_tagId), "Half: first");
  EXPECT_EQ(tagName(sublists[1].m_tagId), "Half: second");
  // Names alone would also match if a second tag set called "Half" had been created, so this
  // checks that the existing one took the tag.
  EXPECT_TRUE(theirHalf->ContainsTag(target.GetElement<OVTag>(sublists[0].m_tagId)));
  ASSERT_EQ(copy->m_items[0].m_tagIDs.size(), 1u);
  EXPECT_EQ(tagName(copy->m_items[0].m_tagIDs[0]), "Kind: word");
  clip.Clear();
}

// A trial's rules and condition come with what they name, mapped to the target's tag sets, tags,
// variables and parameters; a rule naming a block, or a parameter whose name has another kind
// there, stays behind and is named.
TEST(Clipboard, PasteElsewhereBringsRulesWithWhatTheyNameAndNamesTheRulesItLeaves) {
  using OVTest::Act;
  using OVTest::Crit;
  OVExperiment source;
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) OVTest::Add<OVEvent>(source, name);
  auto* colour = OVTest::Add<OVTagSet>(source, "Colour");
  OVTag* red = colour->AddTag("red");
  OVTag* blue = colour->AddTag("blue");
  OVTrialVariable* speed = AddDeadline(source, "Speed", {300, 600});
  OVTest::Add<OVParameter>(source, "score");  // a counter
  auto* typed = OVTest::Add<OVParameter>(source, "typed");
  typed->m_paramType = OVParameter::Text;
  auto* extra = OVTest::Add<OVBlock>(source, "Extra");
  // Builds a trial rule in the source from plain criteria and actions. They are kept as encoded
  // bytes, so a paste has to map the ids inside those bytes as well as the link to the rule.
  auto rule = [&](const char* name, std::vector<ExpressionFromGUI> criteria,
                  std::vector<OrderFormForActionCreation> actions) {
    auto* r = OVTest::Add<OVRule>(source, name);
    r->m_context = kContextTrialRules;
    r->m_predicateData = MetaTFPredicate{false, criteria}.Encode();
    r->m_actionData = OVActionList{actions}.Encode();
    return r;
  };
  // Names a tag set, two tags, a trial variable and a parameter. The paste can bring all of these,
  // so this is the rule that must arrive.
  auto* tagIt = rule("Tag it",
                     {Crit(kExprMeasure, kMeasureTagRules, kOpEqual, int(colour->GetElementID()), -1,
                           int(red->GetElementID()))},
                     {Act(kActSetTrialTag, int(colour->GetElementID()), int(blue->GetElementID())),
                      Act(kActTrialLevel, int(speed->GetElementID()), -1, kTrialLevelNext),
                      Act(kActParameter, -1, -1, 0, OVParameter::Counter, 1, "score")});
  // Presenting a block ties this rule to an element that a pasted trial does not bring, so the
  // whole rule has to stay behind.
  auto* jump = rule("Jump", {}, {Act(kActPresentBlock, int(extra->GetElementID()))});
  // Needs "typed" as a text parameter, while the target has a counter of that name. The parameter
  // is found by name, so the rule would act on the wrong kind there.
  auto* note = rule("Note", {}, {Act(kActParameter, -1, -1, 0, OVParameter::Text, -1, "typed", "x")});
  auto* trial = OVTest::Add<OVTrial>(source, "Main");
  for (OVRule* r : {tagIt, jump, note}) trial->LinkRule(r);
  trial->GetUsedTags().AddChildElement(red, 0);
  // The condition is encoded too and names the same variable as the second action of "Tag it".
  trial->SetWhenToPresentData(
      MetaTFPredicate{false, {Crit(kExprTrialLevel, -1, kOpEqual, 0, -1, int(speed->GetElementID()))}}.Encode());

  OVExperiment target;
  // Keeps its default kind, counter, while the one in the source was switched to text.
  OVTest::Add<OVParameter>(target, "typed");  // a counter there
  auto* theirs = OVTest::Add<OVTagSet>(target, "Colour");
  OVTag* theirRed = theirs->AddTag("red");

  OVClipboard& clip = OVClipboard::GetRef();
  clip.Clear();
  ASSERT_TRUE(clip.Add(trial));
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<wxString> notBrought;
    OVElement* pasted = PasteOne(target, notBrought);
    ASSERT_TRUE(pasted);
    auto* copy = static_cast<OVTrial*>(pasted);

    // The second copy is named as the target calls it.
    EXPECT_EQ(notBrought, (std::vector<wxString>{
                              wxString(round == 1 ? "Trial \"Main\"" : "Trial \"Main copy\"") +
                              ": its rule \"Jump\" (it names a block the paste does not bring), its rule "
                              "\"Note\" (it names the parameter \"typed\", which is of another kind here)"}));
    // Of the three linked rules only "Tag it" arrives, and no empty link is left for the other
    // two.
    ASSERT_EQ(copy->GetUsedRules().GetCount(), 1u);
    const auto* brought = target.GetElement<OVRule>(uint32_t(copy->GetUsedRules().GetID(0)));
    ASSERT_TRUE(brought);
    EXPECT_EQ(brought->GetName(), "Tag it");
    // The encoded forms are decoded again, because the ids that have to belong to the target lie
    // inside them.
    MetaTFPredicate criteria, condition;
    OVActionList actions;
    wxString problem;
    ASSERT_EQ(MetaTFPredicate::Decode(brought->m_predicateData, criteria, problem), RulesBytesStatus::Ok);
    ASSERT_EQ(OVActionList::Decode(brought->m_actionData, actions, problem), RulesBytesStatus::Ok);
    ASSERT_EQ(MetaTFPredicate::Decode(copy->GetWhenToPresentData(), condition, problem), RulesBytesStatus::Ok);
    std::string error;
    EXPECT_TRUE(CriteriaTargetsExist(target, criteria.m_rows, "rule", error)) << error;
    EXPECT_TRUE(ActionsTargetsExist(target, actions.m_actions, "rule", error)) << error;
    EXPECT_TRUE(CriteriaTargetsExist(target, condition.m_rows, "condition", error)) << error;
    // The tag set of that name there is used, and takes the tag it lacked.
    EXPECT_EQ(criteria.m_rows[0].m_number, int(theirs->GetElementID()));
    EXPECT_EQ(criteria.m_rows[0].m_elementId, int(theirRed->GetElementID()));
    // The target's "Colour" had no "blue" before the first paste, so this tag must have been added
    // to that set and not to a new one.
    const OVElement* setTo = target.GetElementByTypeAndID(OVTagType, uint32_t(actions.m_actions[0].m_secondTargetId));
    ASSERT_TRUE(setTo);
    EXPECT_EQ(setTo->GetName(), "blue");
    EXPECT_TRUE(theirs->ContainsTag(setTo));
    EXPECT_EQ(copy->GetUsedTags().GetID(0), int(theirRed->GetElementID()));
    const OVElement* level = target.GetElementByTypeAndID(OVTrialVariableType, uint32_t(actions.m_actions[1].m_targetId));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetName(), "Speed");
    // The condition and the rule's action both named "Speed" and must still agree, or the trial
    // would test one variable while its rule moves another.
    EXPECT_EQ(condition.m_rows[0].m_elementId, actions.m_actions[1].m_targetId);
    // The second paste uses what the first one brought.
    EXPECT_EQ(target.GetElementsList(OVRuleType)->Size(), 1u);
    EXPECT_EQ(target.GetElementsList(OVTagSetType)->Size(), 1u);
    EXPECT_EQ(target.GetElementsList(OVTagType)->Size(), 2u);
    // These are the target's own "typed" and the brought "score". The source's "typed" was needed
    // only by the rule that stayed behind, so it must not come along.
    EXPECT_EQ(target.GetElementsList(OVParameterType)->Size(), 2u);
    EXPECT_EQ(target.GetElementsList(OVTrialVariableType)->Size(), 1u);
  }
  clip.Clear();
}

TEST(Deletion, PurgesLinksMarksModifiedAndCutFillsClipboard) {
  auto x = OVTest::MakeFullExperiment();
  auto* trial = x->GetElementAt<OVTrial>(0);
  auto* block = x->GetElementAt<OVBlock>(0);
  ASSERT_TRUE(block->IsChild(trial));
  // Read before the deletion, after which the trial must not be touched any more.
  const uint32_t id = trial->GetElementID();
  EXPECT_FALSE(x->IsModified());
  EXPECT_TRUE(OVDeletionMgr(nullptr, x.get(), trial).HandleDeletion(OVDeletionMgr::Cut, true, true));
  EXPECT_TRUE(x->IsModified());
  EXPECT_EQ(x->GetElementByTypeAndID(OVTrialType, id), nullptr);
  // The block still exists but must have lost its link to the trial; -1 means the id was not
  // found.
  EXPECT_EQ(block->GetUsedTrials().GetIndexByID(id), -1);
  EXPECT_EQ(OVClipboard::GetRef().GetSize(), 1u);

  // A response goes from every event's correct responses too; a declined question keeps it.
  auto* response = x->GetElementAt<OVResponse>(1);
  // Stands in for the question box and answers no. It takes effect for the whole process until it
  // is reset.
  OVDeletionMgr::SetConfirmer([](wxWindow*, const wxString&) { return false; });
  EXPECT_FALSE(OVDeletionMgr(nullptr, x.get(), response).HandleDeletion(OVDeletionMgr::Delete, true, true));
  OVDeletionMgr::SetConfirmer(nullptr);
  // Taken while the response still exists, for the search through the events below.
  const int32_t rid = static_cast<int32_t>(response->GetElementID());
  EXPECT_TRUE(OVDeletionMgr(nullptr, x.get(), response).HandleDeletion(OVDeletionMgr::Delete, true, true));
  // Goes through every correct-response collection of every event, not just the event-wide one,
  // because the response can be listed in several.
  for (unsigned i = 0; i < x->GetElementsList(OVEventType)->Size(); ++i)
    for (const auto& c : x->GetElementAt<OVEvent>(i)->GetSummaryInformationForEventEditorGUI())
      EXPECT_EQ(std::count(c->m_responses.begin(), c->m_responses.end(), rid), 0);
}

// The question names what uses the element, by kind (the events presenting a list by name too),
// counting no user removed in the same step; what nothing uses goes without one, and a declined
// question keeps the element and every link to it.
TEST(Deletion, AsksNamingWhatUsesTheElementAndADeclineKeepsEverything) {
  OVExperiment x;
  auto* main = OVTest::Add<OVBlock>(x, "Main");
  auto* practice = OVTest::Add<OVBlock>(x, "Practice");
  auto* red = OVTest::Add<OVTrial>(x, "Red disc");
  auto* blue = OVTest::Add<OVTrial>(x, "Blue square");
  auto* fixation = OVTest::Add<OVEvent>(x, "Fixation");
  auto* spare = OVTest::Add<OVEvent>(x, "Spare");
  auto* group = OVTest::Add<OVParticipantGroup>(x, "Group A");
  auto* rule = OVTest::Add<OVRule>(x, "Speed up");
  auto* colour = OVTest::Add<OVTagSet>(x, "Colour");
  OVTag* tag = colour->AddTag("red");
  auto* words = OVTest::Add<OVStimList>(x, "Words");
  auto* extra = OVTest::Add<OVBlock>(x, "Extra");
  auto* jump = OVTest::Add<OVRule>(x, "Jump");
  main->LinkChild(red);
  practice->LinkChild(red);
  red->LinkChild(fixation);
  blue->LinkChild(fixation);
  fixation->SetStimListID(words->GetElementID());
  // Fixation and Spare share the list. No trial uses Spare, so it is itself an element that can be
  // deleted without a question.
  spare->SetStimListID(words->GetElementID());
  OVActionList act;
  act.m_actions = {OVTest::Act(kActPresentBlock, int(extra->GetElementID()))};
  jump->m_actionData = act.Encode();
  // With the setting for all blocks off, the group uses only the blocks added to it. That is why
  // "Practice" counts as unused.
  group->m_usesAllBlocks = false;
  group->AddUsedBlock(main);
  red->LinkRule(rule);
  blue->LinkRule(rule);
  main->LinkRule(rule);
  red->GetUsedTags().AddChildElement(tag, 0);

  // Only direct users count: the list is used by two events, not by their trials. A tag set is
  // used by whatever carries one of its tags. Using others does not matter, so "Practice" and
  // "Spare" give no text although they have links of their own.
  const struct {
    OVElement* element;
    const char* says;
  } cases[] = {
      {main, "The block \"Main\" is used by 1 participant group (\"Group A\"). It will be removed from it."},
      {red, "The trial \"Red disc\" is used by 2 blocks (\"Main\", \"Practice\"). It will be removed from them."},
      {fixation, "The event \"Fixation\" is used by 2 trials (\"Red disc\", \"Blue square\")."},
      {rule, "The rule \"Speed up\" is used by 1 block (\"Main\") and 2 trials (\"Red disc\", \"Blue square\")."},
      {colour, "The tag set \"Colour\" is used by 1 trial (\"Red disc\")."},
      {tag, "The tag \"red\" is used by 1 trial (\"Red disc\")."},
      {words, "The stimulus list \"Words\" is used by 2 events (\"Fixation\", \"Spare\")."},
      {spare, ""},
      {practice, ""},
  };
  for (const auto& c : cases) {
    const wxString said = OVDeletionMgr::DescribeUses(x, c.element);
    // Only the start is compared, as more sentences can follow, such as the one on a data column.
    // An expected empty text must match exactly.
    if (*c.says)
      EXPECT_TRUE(said.StartsWith(c.says)) << said;
    else
      EXPECT_EQ(said, "");
  }
  // Deleted together with some or all of what uses it.
  const struct {
    // Users deleted in the same step are left out. With Spare going too, only Fixation is counted
    // for the list; with both blocks going, the trial needs no question. A rule that names an
    // element in its actions counts as well, until it goes along.
    OVElement* element;
    std::vector<OVElement*> goingToo;
    const char* says;
  } together[] = {
      {words, {spare}, "The stimulus list \"Words\" is used by 1 event (\"Fixation\")."},
      {red, {main}, "The trial \"Red disc\" is used by 1 block (\"Practice\"). It will be removed from it."},
      {red, {main, practice}, ""},
      {fixation, {red, blue}, ""},
      {rule, {red, blue, main}, ""},
      {extra, {}, "The rule \"Jump\" names the block \"Extra\"; runs stop at it until it is changed."},
      {extra, {jump}, ""},
  };
  for (const auto& c : together) {
    const wxString said = OVDeletionMgr::DescribeUses(x, c.element, c.goingToo);
    if (*c.says)
      EXPECT_TRUE(said.StartsWith(c.says)) << said;
    else
      EXPECT_EQ(said, "") << c.element->GetName();
  }

  std::vector<wxString> questions;
  // The confirmer below reads this variable at each question, so changing it later changes the
  // answer without a new confirmer.
  bool agree = false;
  // Holds references to the two variables above, so it must be reset before this test returns.
  OVDeletionMgr::SetConfirmer([&](wxWindow*, const wxString& q) {
    questions.push_back(q);
    return agree;
  });
  EXPECT_FALSE(OVDeletionMgr(nullptr, &x, rule).HandleDeletion(OVDeletionMgr::Delete, true, true));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].Contains("is used by 1 block (\"Main\") and 2 trials")) << questions[0];
  EXPECT_EQ(x.GetElementsList(OVRuleType)->Size(), 2u);
  // All three links must survive the refusal, so nothing may be unlinked before the answer is
  // known.
  EXPECT_TRUE(red->UsesRule(rule) && blue->UsesRule(rule) && main->UsesRule(rule));
  EXPECT_FALSE(OVDeletionMgr(nullptr, &x, main).HandleDeletion(OVDeletionMgr::Cut, true, true));
  EXPECT_TRUE(group->ContainsBlockMatchingThisID(main->GetElementID()));
  // Three elements but a single question. The trial's users go in the same step and nothing uses
  // "Practice", so only the sentence on "Main" is left.
  EXPECT_FALSE(OVDeletionMgr(nullptr, &x, {red, main, practice}).HandleDeletion(OVDeletionMgr::Delete, true, true));
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[2],
            "The block \"Main\" is used by 1 participant group (\"Group A\"). It will be removed from it.\n\nDo you "
            "want to continue?");
  // Leaves two questions in the list, the number the next check expects if deleting the unused
  // event asks nothing.
  questions.pop_back();

  EXPECT_TRUE(OVDeletionMgr(nullptr, &x, spare).HandleDeletion(OVDeletionMgr::Delete, true, true));
  EXPECT_EQ(questions.size(), 2u) << "what nothing uses goes without a question";
  agree = true;
  const uint32_t id = rule->GetElementID();
  EXPECT_TRUE(OVDeletionMgr(nullptr, &x, rule).HandleDeletion(OVDeletionMgr::Delete, true, true));
  // Only "Jump" is left. The deleted rule must also be gone from the trials and the block that
  // used it.
  EXPECT_EQ(x.GetElementsList(OVRuleType)->Size(), 1u);
  EXPECT_EQ(red->GetUsedRules().GetIndexByID(id), -1);
  EXPECT_EQ(main->GetUsedRules().GetIndexByID(id), -1);
  OVDeletionMgr::SetConfirmer(nullptr);
}

// Events whose Correct Response page a deletion would break are named with what runs then do: a
// page scoring by the tag set or with a choice for the tag names it, and a response that is the
// last one ticked leaves "One or more of the following:" with nothing ticked (said per tag).
TEST(Deletion, CorrectResponsePagesADeletionWouldBreakAreNamed) {
  OVExperiment x;
  auto* f = OVTest::Add<OVResponse>(x, "f");
  auto* j = OVTest::Add<OVResponse>(x, "j");
  auto* probe = OVTest::Add<OVEvent>(x, "Probe");
  probe->LinkCorrectResponse(0, int32_t(f->GetElementID()));
  auto* target = OVTest::Add<OVEvent>(x, "Target");
  auto* cue = OVTest::Add<OVTagSet>(x, "cue");
  const OVTag* left = cue->AddTag("left");
  OVTag* right = cue->AddTag("right");
  OVTag* spare = cue->AddTag("spare");
  // From here on the collections of this event are keyed by tag id, so the calls below make one
  // choice for each tag: a listed response for left, no response for right, and any response for
  // spare.
  target->SetTagSetID_ForCorrectResponses(int(cue->GetElementID()));
  target->LinkCorrectResponse(int32_t(left->GetElementID()), int32_t(f->GetElementID()));
  target->SetScoreType(int32_t(right->GetElementID()), ScoreTypeAndChosenResponsesForGUI::NoResponse);
  target->SetScoreType(int32_t(spare->GetElementID()), ScoreTypeAndChosenResponsesForGUI::AnyResponse);
  const wxString stops = "; runs stop at it until it is changed.";
  const struct {
    OVElement* element;
    std::vector<OVElement*> goingToo;
    wxString says;
  } cases[] = {
      {cue, {},
       "The Correct Response page of the event \"Target\" names the tag set \"cue\"" + stops +
           "\nThe data files will no longer have its column \"cue\"."},
      {cue, {target}, "The data files will no longer have its column \"cue\"."},
      {right, {}, "The Correct Response page of the event \"Target\" names the tag \"right\"" + stops},
      {spare, {}, ""},
      {f, {},
       "The response \"f\" is used by 2 events (\"Probe\", \"Target\"). It will be removed from them.\nThe Correct "
       "Response page of the event \"Probe\" will then have \"One or more of the following:\" with no response ticked" +
           stops +
           "\nThe Correct Response page of the event \"Target\" will then have \"One or more of the following:\" with "
           "no response ticked for the tag \"left\"" +
           stops},
      {f, {probe, target}, ""},
  };
  // Compares the whole text, so the order of the sentences and the line breaks between them count
  // too.
  for (const auto& c : cases) EXPECT_EQ(OVDeletionMgr::DescribeUses(x, c.element, c.goingToo), c.says);
  // With another response ticked too, nothing is left empty.
  probe->LinkCorrectResponse(0, int32_t(j->GetElementID()));
  // With "j" ticked beside "f", Probe keeps a response and the warning disappears.
  EXPECT_EQ(OVDeletionMgr::DescribeUses(x, f, {target}),
            "The response \"f\" is used by 1 event (\"Probe\"). It will be removed from it.");
  // If "j" goes in the same step, Probe is left with nothing ticked after all and the warning
  // returns. What remains has to be worked out for the whole step, not for "f" alone.
  EXPECT_EQ(OVDeletionMgr::DescribeUses(x, f, {target, j}),
            "The response \"f\" is used by 1 event (\"Probe\"). It will be removed from it.\nThe Correct Response page "
            "of the event \"Probe\" will then have \"One or more of the following:\" with no response ticked" +
                stops);
}

// A time-limit variable's events, the lists whose items or sublists carry a tag, the conditions
// and feedback actions that name an element and the data column that goes with it are in the
// question, each user by name (five, then a count); the events lose the variable for their fixed
// time limit, the sublists the tag.
TEST(Deletion, TimeLimitsConditionsFeedbackAndColumnsAreNamedInTheQuestion) {
  OVExperiment x;
  auto* deadline = new OVTrialVariable(&x, OVTrialVariable::KindTimeLimit);
  deadline->SetName("Deadline");
  deadline->GetVariable()->AddValue(new Tavrel::Var::IntSingleLevel(500));
  // Gives the variable a column in the data files. "Spare" below is made without this, and its
  // deletion mentions no column.
  deadline->SetSaveToDataFlag(true);
  x.AddNewElement(deadline);
  auto* target = OVTest::Add<OVEvent>(x, "Target");
  // The fixed 1000 ms lie unused while the variable gives the limit. They are what the event falls
  // back to when the variable is deleted.
  ASSERT_TRUE(target->AcceptInputSettingsForEditor(1, 1, OVEvent::VariableTimeLimit, 1000,
                                                   int(deadline->GetElementID())));
  auto* bonus = OVTest::Add<OVEvent>(x, "Bonus");
  OVFeedback present;
  present.m_condition = OVFeedback::ResponseCorrect;
  // The reference to "Bonus" exists only inside these encoded bytes, so it is found only by
  // decoding the feedback actions.
  present.m_actionData = OVActionList{{OVTest::Act(kActPresentEvent, int(bonus->GetElementID()))}}.Encode();
  target->m_feedbackSet.m_feedbacks.push_back(present);
  auto* green = OVTest::Add<OVTrial>(x, "Green disc");
  green->SetWhenToPresentData(
      MetaTFPredicate{false, {OVTest::Crit(kExprTrialLevel, -1, kOpEqual, 0, -1, int(deadline->GetElementID()))}}
          .Encode());
  auto* shared = OVTest::Add<OVTrial>(x, "Shared");
  // Seven users are two more than the question names, so the text ends with "and 2 more".
  for (int i = 1; i <= 7; ++i) OVTest::Add<OVBlock>(x, wxString::Format("B%d", i))->LinkChild(shared);
  auto* unsaved = new OVTrialVariable(&x, OVTrialVariable::KindTimeLimit);
  unsaved->SetName("Spare");
  x.AddNewElement(unsaved);
  auto* half = OVTest::Add<OVTagSet>(x, "Half");
  OVTag* first = half->AddTag("first");
  auto* words = OVTest::Add<OVStimList>(x, "Words");
  words->AddItem("a");
  words->CreateSublist("first", 1.0);
  GuiInfoForSublist info;
  // The sublist carries the tag, not the item, so this tests the second way in which a list can
  // use a tag.
  info.m_share = 1.0;
  info.m_tagId = first->GetElementID();
  words->SetSublistInfoForIndex(0, "first", info);

  const struct {
    OVElement* element;
    std::vector<OVElement*> goingToo;
    const char* says;
  } cases[] = {
      {deadline, {},
       "The trial variable \"Deadline\" is used by 1 event (\"Target\"). It will be removed from it.\n"
       "The event \"Target\" will then end on its own time limit of 1000 ms.\n"
       "The condition of the trial \"Green disc\" names the trial variable \"Deadline\"; runs stop at it until it is "
       "changed.\nThe data files will no longer have its column \"Deadline\"."},
      {deadline, {target, green}, "The data files will no longer have its column \"Deadline\"."},
      {bonus, {},
       "The feedback actions of the event \"Target\" name the event \"Bonus\"; runs stop at them until they are "
       "changed."},
      {bonus, {target}, ""},
      {shared, {},
       "The trial \"Shared\" is used by 7 blocks (\"B1\", \"B2\", \"B3\", \"B4\", \"B5\" and 2 more). It will be "
       "removed from them."},
      {unsaved, {}, ""},
      {first, {}, "The tag \"first\" is used by 1 stimulus list (\"Words\"). It will be removed from it."},
      {half, {},
       "The tag set \"Half\" is used by 1 stimulus list (\"Words\"). It will be removed from it.\nThe data files will "
       "no longer have its column \"Half\"."},
  };
  for (const auto& c : cases) EXPECT_EQ(OVDeletionMgr::DescribeUses(x, c.element, c.goingToo), c.says);

  std::vector<wxString> questions;
  OVDeletionMgr::SetConfirmer([&](wxWindow*, const wxString& q) {
    questions.push_back(q);
    return true;
  });
  EXPECT_TRUE(OVDeletionMgr(nullptr, &x, deadline).HandleDeletion(OVDeletionMgr::Delete, true, true));
  EXPECT_EQ(questions.size(), 1u);
  // The event must drop back to the fixed kind and clear the id as well; an id that stayed would
  // name a deleted variable.
  EXPECT_EQ(target->m_timeLimitKind, OVEvent::FixedTimeLimit);
  EXPECT_EQ(target->m_timeLimitVariableID, 0u);
  EXPECT_EQ(target->m_timeLimitMs, 1000u);
  EXPECT_TRUE(OVDeletionMgr(nullptr, &x, first).HandleDeletion(OVDeletionMgr::Delete, true, true));
  EXPECT_EQ(questions.size(), 2u);
  // The sublist itself stays and only its tag is cleared to 0.
  EXPECT_EQ(words->GetAllSublists().at(0).m_tagId, 0u) << "the sublist kept a tag that is gone";
  OVDeletionMgr::SetConfirmer(nullptr);
}

TEST(ExperimentQueries, RunRelated) {
  OVExperiment empty;
  EXPECT_FALSE(empty.HasEnoughBTEs());
  EXPECT_TRUE(empty.IsLackingAnInputDevice());
  EXPECT_EQ(empty.GetDefaultGroup(), nullptr);
  // The default of an experiment that never had its data options set.
  EXPECT_EQ(empty.GetSaveDataOptions().GetSaveOption(OVSaveDataOptions::kEveryTrialOption), true);

  auto x = OVTest::MakeFullExperiment();
  EXPECT_TRUE(x->HasEnoughBTEs());
  EXPECT_FALSE(x->IsLackingAnInputDevice());
  OVParticipantGroup* group = x->GetGroupElementByName("Reversed");
  ASSERT_TRUE(group);
  EXPECT_EQ(x->GetDefaultGroup(), group);
  // The group's own order puts "Block 2" first. Without a group the blocks come in the order of
  // the experiment, as the check on null shows.
  const auto order = x->GetBlocksToRun(group);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0]->GetName(), "Block 2");
  EXPECT_EQ(x->GetBlocksToRun(nullptr)[0]->GetName(), "Block 1");

  {
    wxLogNull quiet;
    // Returns null when an event's plug-in cannot be found, so a caller has to check the result.
    // The expected messages are silenced in this scope only.
    EXPECT_EQ(x->GetExpandedExperiment(), nullptr) << "writing out a text item needs its event's plug-in";
  }
  // Without events that use lists the expanded copy is the experiment itself.
  const OVElementsList& events = *x->GetElementsList(OVEventType);
  // Takes the list away from every event, so that there is nothing left to write out item by item.
  for (unsigned i = 0; i < events.Size(); ++i) static_cast<OVEvent*>(events[i])->SetStimListID(0u);
  // The caller owns the returned experiment and has to delete it.
  std::unique_ptr<OVExperiment> copy(x->GetExpandedExperiment());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->SerializeToBytes(), x->SerializeToBytes());
  // Removing an input takes its responses with it, and all responses of this experiment belong to
  // input 2001.
  EXPECT_TRUE(x->RemoveInputPluginFromExperiment(2001));
  EXPECT_TRUE(x->GetElementsList(OVResponseType)->Empty());
}

// The run's data-file prompt starts in the folder the options chose; "$(ExperimentFolder)" is the
// experiment's own folder, and a "$" that does not start a known variable is part of the path.
TEST(DataFolder, EachChoiceGivesTheStartFolder) {
  wxString dir = wxFileName::CreateTempFileName("ovfolder");
  // wxWidgets has already created a file of that name, which must go before a folder can take its
  // place.
  wxRemoveFile(dir);
  wxMkdir(dir);
  OVExperiment x;
  x.SetFilename(dir + "/exp.ov5");
  OVFolderPathVariable& variable = x.GetMutableFolderPathVariable(OVFolderPathVariable::FolderPathID);
  EXPECT_EQ(variable.GetName(), "ExperimentFolder");
  EXPECT_EQ(variable.GetValueAsString(0), dir);
  EXPECT_EQ(&variable, &x.GetMutableFolderPathVariable(44)) << "one variable object per id";

  // Choice 0 is the experiment's folder, 1 a folder below it, 2 the given path and 3 the last one
  // used, or the experiment's folder if there is none. For choice 1 a path that is given wins over
  // the subfolder name: "Data" is ignored in favour of "Results/2026". In each case the result
  // ends in a slash.
  struct Case {
    int choice;
    const char* sub;
    const char* path;
    const char* previous;  // configuration's last data folder; null: none
    wxString want;
  } cases[] = {
      {0, "", "", nullptr, dir + "/"},
      {0, "", "$(ExperimentFolder)", nullptr, dir + "/"},
      {1, "Data", "", nullptr, dir + "/Data/"},
      {1, "Data", "$(ExperimentFolder)/Results/2026", nullptr, dir + "/Results/2026/"},
      {2, "", "/srv/lab$data", nullptr, "/srv/lab$data/"},
      {2, "", "/srv/$x(ExperimentFolder)", nullptr, "/srv/$x(ExperimentFolder)/"},
      {3, "", "/ignored", "/srv/previous/", "/srv/previous/"},
      {3, "", "/ignored", nullptr, dir + "/"},
  };
  for (const Case& c : cases) {
    wxFileConfig* cfg = new wxFileConfig("", "", dir + "/cfg.ini", "", wxCONFIG_USE_LOCAL_FILE);
    if (c.previous) cfg->Write("/LastExperimentRun/last_saved_results_dir", wxString(c.previous));
    // Set returns the configuration that was active before, and the caller has to delete it. The
    // new one belongs to wxWidgets from here on.
    delete wxConfigBase::Set(cfg);
    OVSaveDataOptions& o = x.GetSaveDataOptions();
    o.m_folderChoice = c.choice;
    o.m_subFolderName = wxFileName(c.sub);
    o.m_folderPath = wxFileName(c.path);
    EXPECT_EQ(o.GetExpandedFolder(x), c.want) << c.choice << " " << c.path;
    // Removes the entries and the file, so that a previous folder from this case cannot show up in
    // the next one.
    cfg->DeleteAll();
  }
  // Takes the last configuration out and deletes it before the folder that holds its file is
  // removed.
  delete wxConfigBase::Set(nullptr);
  wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

TEST(Metadata, ValuesByNameAndPredefinedNames) {
  OVMetadata m;
  EXPECT_EQ(m.GetValue("Author"), "");
  m.SetValue("Author", "A");
  m.SetValue("Lab", "L");
  // Replaces the value in the existing entry, so the number of entries stays at two.
  m.SetValue("Author", "B");
  ASSERT_EQ(m.GetEntries().size(), 2u) << "a second value replaces the first";
  EXPECT_EQ(m.GetValue("Author"), "B");
  // Names are compared letter by letter, and "Contrubutors" is the key as it is stored. With
  // another spelling here, values saved under this key would no longer count as predefined, as the
  // check on "Contributors" shows.
  for (const char* name : {"Author", "P.I.", "Contrubutors", "Description", "Original Paper"})
    EXPECT_TRUE(OVMetadata::IsPredefinedName(name)) << name;
  EXPECT_FALSE(OVMetadata::IsPredefinedName("Contributors"));
  EXPECT_FALSE(OVMetadata::IsPredefinedName("Lab"));
}
