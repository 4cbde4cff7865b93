// From the experiment model to a run plan, in named steps. A concern that changes what a run
// presents (stimulus lists, trial variables, parameters, rules) adds its step to Build().
#include <algorithm>
#include <map>

#include "EngineText.h"
#include <set>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/datstrm.h>

#include "OVCompiledExperiment.h"
#include "OVPlugInSettingsStore.h"
#include "OVRunRules.h"
#include "OVCore/EventScoring.h"
#include "OVCore/EventSettingsCheck.h"
#include "OVCore/OVExperiment.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkQuestions.h"
#include "OrvaneSDK/OVSdkResponse.h"
#include "OrvaneSDK/OVSdkSettings.h"
#include "OrvaneSDK/OVSdkStringInput.h"

namespace Orvane {

using EngineText::Utf8;

namespace {

template <class T>
std::vector<T*> Linked(const OVUsedElements& links) {
  std::vector<T*> out;
  for (unsigned i = 0; i < links.GetCount(); ++i)
    if (auto* e = dynamic_cast<T*>(links.GetElementPtr(i))) out.push_back(e);
  return out;
}

OVCorrectSpec SpecOf(const ScoreTypeAndChosenResponsesForGUI* c) {
  OVCorrectSpec s;
  if (!c) return s;
  s.kind = c->m_scoreType;
  s.responseIds.insert(c->m_responses.begin(), c->m_responses.end());
  return s;
}

}  // namespace

class OVRunPlanBuilder {
 public:
  OVRunPlanBuilder(OVCompiledExperiment& run, const OVExperiment& exp, wxString& error)
      : m_run(run), m_exp(exp), m_options(exp.GetRunOptions()), m_error(error) {
    if (!exp.GetFilename().empty()) m_folder = wxFileName(exp.GetFilename()).GetPath();
    m_streaming.m_ExperimentFolder = m_folder;
  }

  bool Build() {
    return ChooseBlocks() && DescribeRun() && ApplyDeviceSettings() && BindInputs() && ReadResponses() &&
           PlanBlocks() && ReadRules() && DescribePresentation();
  }

 private:
  // Who runs, and which blocks.
  bool ChooseBlocks() {
    const int groupId = m_options.GetGroupID_CanReturnNegativeOne();
    m_group = groupId >= 0 ? m_exp.GetElement<OVParticipantGroup>(uint32_t(groupId)) : nullptr;
    if (!m_group) m_group = m_exp.GetDefaultGroup();
    m_blocks = m_exp.GetBlocksToRun(m_group);
    if (m_options.IsRunningSelectedBlocksOnly()) {
      std::vector<OVBlock*> selected;
      for (auto* b : m_blocks)
        if (b->IsSelected()) selected.push_back(b);
      m_blocks.swap(selected);
    }
    if (m_blocks.empty())
      return Fail(m_options.IsRunningSelectedBlocksOnly() ? "No selected block belongs to the participant group."
                                                          : "The participant group runs no block.");
    return true;
  }

  // The participant, the seed, the correctness codes and the data file's columns.
  bool DescribeRun() {
    OVRunPlan& plan = m_run.m_plan;
    plan = OVRunPlan();
    plan.who.participant = Utf8(m_options.GetSubjectName());
    plan.who.session = Utf8(m_options.GetSessionID());
    plan.who.experimentName = Utf8(m_exp.GetUserReadableName());
    if (m_group) {
      plan.who.group = Utf8(m_group->GetName());
      plan.who.groupId = int(m_group->GetElementID());
    }
    plan.seed = m_options.GetRandomSeed();
    // Nobody answers a block's pause in an unattended run: it goes on by itself.
    if (OrvaneSDK::OVSdkQuestions::IsUnattended()) plan.pauseTimeoutMs = kUnattendedPauseMs;
    for (int i = 0; i < 4; ++i)
      plan.codes[i] = Utf8(m_exp.GetErrorCodes().GetCodeAsString(OVErrorCodes::OVCorrectness(i)));
    for (int i = 0; i < kSaveOptionCount; ++i) plan.saveOptions[i] = m_exp.GetSaveDataOptions().GetSaveOption(i);
    const OVElementsList& tagSets = *m_exp.GetElementsList(OVTagSetType);
    for (unsigned i = 0; i < tagSets.Size(); ++i)
      plan.tagSetColumns.push_back({int(tagSets[i]->GetElementID()), Utf8(tagSets[i]->GetName())});
    const OVElementsList& variables = *m_exp.GetElementsList(OVTrialVariableType);
    for (unsigned i = 0; i < variables.Size(); ++i)
      plan.variables.push_back(PlanVariable(*static_cast<const OVTrialVariable*>(variables[i])));
    const OVElementsList& params = *m_exp.GetElementsList(OVParameterType);
    for (unsigned i = 0; i < params.Size(); ++i) {
      const OrderFormForParameterCreation r = static_cast<const OVParameter*>(params[i])->GetOrderForm();
      OVPlanParameter pp;
      pp.name = Utf8(r.m_paramName);
      pp.type = r.m_paramType;
      pp.initialText = Utf8(r.m_initialText);
      pp.initialCounter = r.m_initialCounterValue;
      pp.hasMinimum = r.m_hasMinimum;
      pp.hasMaximum = r.m_hasMaximum;
      pp.minimum = r.m_minimum;
      pp.maximum = r.m_maximum;
      pp.sizeLimit = r.m_collectionSizeLimit;
      pp.saveToData = r.m_saveToDataFile;
      plan.parameters.push_back(pp);
    }
    return true;
  }

  static OVPlanVariable PlanVariable(const OVTrialVariable& t) {
    const Tavrel::Var::Variable& v = *t.GetVariable();
    OVPlanVariable pv;
    pv.id = int(t.GetElementID());
    pv.name = Utf8(t.GetName());
    pv.typeId = v.GetTypeID();
    for (const Tavrel::Var::VarValue* level : v.GetValueList()) {
      pv.labels.push_back(Utf8(Tavrel::Var::LevelLabel(*level)));
      if (auto* n = dynamic_cast<const Tavrel::Var::IntSingleLevel*>(level)) pv.numbers.push_back(n->GetValue());
      if (auto* l = dynamic_cast<const Tavrel::Var::LocationSingleLevel*>(level))
        pv.points.emplace_back(l->GetX(), l->GetY());
      if (auto* c = dynamic_cast<const Tavrel::Var::ColorSingleLevel*>(level))
        pv.colours.push_back(uint32_t(c->GetColor().Red()) << 16 | uint32_t(c->GetColor().Green()) << 8 |
                             c->GetColor().Blue());
    }
    pv.policy = v.GetSelectionPolicy();
    pv.restartPoint = v.GetRestartPoint();
    pv.flag = v.GetPolicyFlag();
    pv.saveToData = t.GetSaveToDataFlag();
    return pv;
  }

  // Each tag by the set it belongs to.
  static std::map<int, std::string> TagsBySet(const OVUsedElements& links) {
    std::map<int, std::string> tags;
    for (OVTag* tag : Linked<OVTag>(links)) tags[int(tag->GetParentTagsetID())] = Utf8(tag->GetName());
    return tags;
  }

  // Device settings saved with the experiment apply to this run (and stay until changed).
  bool ApplyDeviceSettings() {
    if (!m_run.m_lookup.allDevices) return true;
    for (OrvaneSDK::OVSdkBase* d : m_run.m_lookup.allDevices())
      if (!ApplyStoredSettings(d, m_exp.GetPlugInSettings(d->GetPlugInID()), kVersion))
        return Fail(wxString::Format(
            "The settings of the device plug-in %d stored in the experiment could not be read.", d->GetPlugInID()));
    return true;
  }

  // The inputs the experiment uses, with their stored settings.
  bool BindInputs() {
    m_run.ReleaseEventObjects();
    m_run.m_setup = OVPlugInRunSetup();
    m_run.m_setup.background = m_run.m_background;
    for (int32_t id : m_exp.GetUsedInputPlugInIDs()) {
      OrvaneSDK::OVSdkInputPlugin* in = m_run.m_lookup.input ? m_run.m_lookup.input(id) : nullptr;
      if (!in) return Fail(wxString::Format("The experiment uses the input plug-in %d, which is not installed.", id));
      const OVInputDevice* device = m_exp.GetInputDevice(id);
      if (!ApplyStoredSettings(in, device ? &device->GetSettingsData() : nullptr, kVersion))
        return Fail(
            wxString::Format("The settings of the input plug-in %d stored in the experiment could not be read.", id));
      m_inputs[id] = in;
      m_run.m_setup.inputs.push_back(in);
    }
    PlanPauseInputs();
    return true;
  }

  // A pause asks for no typed answer: the inputs that give way to others elsewhere do so there too.
  void PlanPauseInputs() {
    std::vector<int>& listening = m_run.m_setup.pauseInputs;
    for (const auto& in : m_inputs)
      if (!GivesWay(in.first, {})) listening.push_back(in.first);
    if (listening.size() == m_inputs.size()) listening.clear();  // every input
  }

  // The experiment's responses, each as its input's response object.
  bool ReadResponses() {
    const OVElementsList& responses = *m_exp.GetElementsList(OVResponseType);
    for (unsigned i = 0; i < responses.Size(); ++i) {
      auto* r = static_cast<const OVResponse*>(responses[i]);
      m_run.m_plan.responses.push_back({int(r->GetElementID()), Utf8(r->GetName()), r->GetPlugInID()});
      auto in = m_inputs.find(r->GetPlugInID());
      if (in == m_inputs.end()) continue;  // an input the experiment no longer uses
      boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> obj = in->second->CreateNewResponse();
      if (!obj) continue;
      if (!ReadStoredBytes(r->GetResponseData(),
                           [&](int version, wxDataInputStream& in) { return obj->OnLoadFromFile(version, in); }))
        return Fail(wxString::Format("The response \"%s\" could not be read.", r->GetName()));
      obj->SetResponseID(int(r->GetElementID()));
      m_responseObjects[r->GetElementID()] = obj;
      m_run.m_setup.pauseResponses.responses.push_back({int(r->GetElementID()), obj});
    }
    return true;
  }

  // Blocks, trials and events; an event linked into several trials has one event object.
  bool PlanBlocks() {
    for (OVBlock* b : m_blocks) {
      OVPlanBlock pb;
      if (!PlanBlock(*b, pb)) return false;
      m_run.m_plan.blocks.push_back(pb);
    }
    return true;
  }

  // The experiment's conditions and rules; the blocks and events they present join the plan.
  bool ReadRules() {
    OVRuleProgram program;
    if (!BuildRuleProgram(m_exp, program, m_error)) return false;
    OVRunPlan& plan = m_run.m_plan;
    for (int id : program.blocksToPlan) {
      auto* b = m_exp.GetElement<OVBlock>(uint32_t(id));
      const auto planned = [&](const std::vector<OVPlanBlock>& v) {
        return std::any_of(v.begin(), v.end(), [&](const OVPlanBlock& p) { return p.id == id; });
      };
      if (!b || planned(plan.blocks) || planned(plan.ruleBlocks)) continue;
      OVPlanBlock pb;
      if (!PlanBlock(*b, pb)) return false;
      plan.ruleBlocks.push_back(pb);
    }
    for (int id : program.eventsToPlan) {
      auto* e = m_exp.GetElement<OVEvent>(uint32_t(id));
      if (!e ||
          std::any_of(plan.ruleEvents.begin(), plan.ruleEvents.end(), [&](const OVPlanEvent& p) { return p.id == id; }))
        continue;
      OVPlanEvent pe;
      if (!PlanEvent(*e, pe)) return false;
      plan.ruleEvents.push_back(pe);
    }
    if (!program.Empty()) m_run.m_ownRules.reset(new OVRunRules(std::move(program), plan));
    return true;
  }

  bool PlanBlock(const OVBlock& blk, OVPlanBlock& pb) {
    pb.id = int(blk.GetElementID());
    pb.name = Utf8(blk.GetName());
    pb.randomizeTrials = blk.GetRandomizeFlag();
    pb.jumbleLists = blk.GetListJumblingSetting();
    pb.randomizeWhen = blk.GetWhenToRandomize();
    pb.loopMode = blk.m_loopingMode;
    pb.loopCount = unsigned(std::max<int32_t>(blk.m_loopCount, 0));
    OVBlock::TimeLimitExtraActionUnits unit;
    blk.GetTimeLimitExtraActionSettings(pb.timeLimitOn, pb.timeLimitValue, unit);
    pb.timeLimitUnit = unit;
    blk.GetTrialLimitExtraActionSettings(pb.trialLimitOn, pb.trialLimit);
    wxString pause;
    blk.GetPauseExtraActionSettings(pb.pauseOn, pb.pauseEvery, pause);
    pb.pauseMessage = Utf8(pause);
    for (OVTrial* t : Linked<OVTrial>(blk.GetUsedTrials())) {
      OVPlanTrial pt;
      if (!PlanTrial(*t, pt)) return false;
      if (!pt.events.empty())
        pb.trials.push_back(pt);
      else
        SaySkipped(t->GetElementID(), wxString::Format("The trial \"%s\" has no events; it is skipped.", t->GetName()));
    }
    // Left empty by deletions, say: the run would go on without it and not a word.
    if (pb.trials.empty())
      SaySkipped(blk.GetElementID(),
                 wxString::Format("The block \"%s\" has no trial with events; it is skipped.", blk.GetName()));
    return true;
  }

  // Each skipped part of the design is said once per run, however often it is planned.
  void SaySkipped(uint32_t id, const wxString& text) {
    if (m_saidSkipped.insert(id).second) wxLogWarning("%s", text);
  }

  bool PlanTrial(const OVTrial& t, OVPlanTrial& pt) {
    pt.id = int(t.GetElementID());
    pt.name = Utf8(t.GetName());
    pt.randomizeEvents = t.GetRandomizeEvents();
    pt.randomizeWhen = t.GetRandomizeEventsWhen();
    pt.keepFirst = t.m_exceptFirst;
    pt.keepLast = t.m_exceptLast;
    pt.pacing = t.UsingTrialSync();
    pt.pacingIntervalMs = t.GetStartPeriod();
    pt.limitRestarts = t.GetLimitOfRepeatsDueToFeedbackFlag();
    pt.restartLimit = t.GetLimitOfRepeatsDueToFeedback();
    pt.newLevelOnRestart = t.m_newLevelOnRestart;
    pt.tags = TagsBySet(t.GetUsedTags());
    for (OVEvent* e : Linked<OVEvent>(t.GetUsedEvents())) {
      OVPlanEvent pe;
      if (!PlanEvent(*e, pe, &pt)) return false;
      pt.events.push_back(pe);
    }
    return PlanListAccess(t, pt);
  }

  // How many presentations the trial's lists give and how their items are drawn.
  bool PlanListAccess(const OVTrial& t, OVPlanTrial& pt) {
    if (pt.lists.empty()) return true;
    const ListAccessHelper& access = t.GetReadOnlyReferenceToListAccess();
    const int shuffle = access.WhenToShuffle();
    pt.listShuffle = shuffle == kRandOncePerGroup || shuffle == kRandOncePerRun || shuffle == kRandEveryTime
                         ? shuffle
                         : kListNeverShuffle;
    const int pairing = access.ListAccessType();
    pt.listPairing = pairing == kListUnpaired || pairing == kListCrossed ? pairing : kListPaired;
    pt.presentations = access.PostExpansionItemCount();
    if (pt.presentations > kMostListPresentations)
      return Fail(wxString::Format(
          "The list access of the trial \"%s\" would present it %u times, more than the %u a trial may have.",
          t.GetName(), pt.presentations, kMostListPresentations));
    return true;
  }

  // A list event in a trial: one event object per item of its list, each loaded with the item's
  // file, so every presentation shows the item drawn for it.
  bool PlanListEvent(const OVEvent& e, OVPlanEvent& pe, OVPlanTrial& pt) {
    const OVStimList* list = m_exp.GetElement<OVStimList>(e.GetStimListID());
    if (!list) return Fail(EventSettingsProblem(m_exp, e));
    if (!list->GetItemCount())
      return Fail(
          wxString::Format("The stimulus list \"%s\" of the event \"%s\" has no items.", list->GetName(), e.GetName()));
    auto known = std::find_if(pt.lists.begin(), pt.lists.end(),
                              [&](const OVPlanList& l) { return l.id == int(list->GetElementID()); });
    pe.listIndex = int(known - pt.lists.begin());
    if (known == pt.lists.end()) {
      OVPlanList pl;
      pl.id = int(list->GetElementID());
      pl.name = Utf8(list->GetName());
      for (const OVStimList::Item& item : list->m_items) {
        OVPlanListItem pi;
        pi.id = item.m_id;
        pi.label = Utf8(ItemLabel(*list, item));
        for (uint32_t tagId : item.m_tagIDs)
          if (const OVTag* tag = m_exp.GetElement<OVTag>(tagId))
            pi.tags[int(tag->GetParentTagsetID())] = Utf8(tag->GetName());
        pl.items.push_back(pi);
      }
      PlanSublists(*list, pl);
      pt.lists.push_back(pl);
    }
    OVPlanList& pl = pt.lists[size_t(pe.listIndex)];
    for (size_t i = 0; i < list->m_items.size(); ++i) {
      const OVStimList::Item& item = list->m_items[i];
      int slot = -1;
      const wxString path = list->GetItemFilePath(item);
      if (!path.empty()) {
        if (!BindEventObject(e, {path}, item.m_id, slot)) return false;
      } else if (OVStimList::IsFileListType(list->GetListTypeID())) {
        return Fail(
            wxString::Format("The item \"%s\" of the stimulus list \"%s\" (event \"%s\") names no stimulus file.",
                             item.m_label, list->GetName(), e.GetName()));
      } else {
        // Words, passages and codes reach the event object as its text.
        if (!BindEventObject(e, {}, item.m_id, slot, &item.m_label)) return false;
      }
      if (!PlanEventPosition(e, *m_run.m_setup.events[size_t(slot)].instance, pe)) return false;
      pl.items[i].slotByEvent[pe.id] = slot;
      if (i == 0) pe.slot = slot;
    }
    return true;
  }

  // A file item by its file's name (what the list editor shows), any other by its text.
  static wxString ItemLabel(const OVStimList& list, const OVStimList::Item& item) {
    const wxString path = list.GetItemFilePath(item);
    return path.empty() ? item.m_label : wxFileName(path).GetFullName();
  }

  void PlanSublists(const OVStimList& list, OVPlanList& pl) const {
    for (const GuiInfoForSublist& info : list.GetAllSublists()) {
      OVPlanSublist ps;
      ps.itemCount = info.m_itemCount;
      if (const OVTag* tag = info.m_tagId ? m_exp.GetElement<OVTag>(info.m_tagId) : nullptr) {
        ps.tagSetId = int(tag->GetParentTagsetID());
        ps.tag = Utf8(tag->GetName());
      }
      pl.sublists.push_back(ps);
    }
    // A list following another's sublists draws as that list does.
    const OVStimList* warden = list.GetSyncWardenID() ? m_exp.GetElement<OVStimList>(list.GetSyncWardenID()) : nullptr;
    const OVStimList& drawn = warden ? *warden : list;
    pl.sublistDraw = drawn.GetSublistRandomizationType() == 1 ? kRandOncePerGroup : kRandOncePerRun;
    pl.sublistDrawKey = int(drawn.GetElementID());
  }

  // trial: where the event is planned as part of a trial; events rules present on their own
  // cannot take their stimuli from a list.
  bool PlanEvent(const OVEvent& ev, OVPlanEvent& pe, OVPlanTrial* trial = nullptr) {
    const OVEvent* e = &ev;
    pe.id = int(e->GetElementID());
    pe.name = Utf8(e->GetName());
    pe.pluginId = e->GetPlugInID();
    pe.tags = TagsBySet(e->GetUsedTags());
    const wxString problem = EventSettingsProblem(m_exp, *e);
    if (!problem.empty()) return Fail(problem);
    if (e->IsListEvent()) {
      if (!trial)
        return Fail(wxString::Format(
            "The event \"%s\" takes its stimuli from a stimulus list; rules can present such an event only "
            "within its trial.",
            e->GetName()));
      if (!PlanListEvent(*e, pe, *trial)) return false;
    } else {
      std::vector<wxString> files;
      for (OVStimFile* f : Linked<OVStimFile>(e->GetUsedStimFiles())) files.push_back(f->GetFullPath());
      if (!HasTheFileItsPlugInNeeds(*e, files)) return false;
      if (!BindEventObject(*e, files, 0, pe.slot)) return false;
      if (!PlanEventPosition(*e, *m_run.m_setup.events[size_t(pe.slot)].instance, pe)) return false;
    }
    PlanEventEnding(*e, pe);
    if (!ScoringIsWhole(*e)) return false;
    PlanScoringAndFeedback(*e, pe);
    PlanEventInputs(*e, pe);
    return true;
  }

  // A Correct Response page that names a tag set or tag since deleted, or asks for a ticked
  // response with none ticked, would score every answer alike (any response, or none, correct):
  // runs stop at it until the page is changed.
  bool ScoringIsWhole(const OVEvent& e) {
    const wxString page = wxString::Format("The Correct Response page of the event \"%s\"", e.GetName());
    if (e.IsUsingResponsesBasedOnTags()) {
      for (const auto& c : e.GetSummaryInformationForEventEditorGUI())
        if (c->m_scoreType != ScoreTypeAndChosenResponsesForGUI::AnyResponse &&
            !m_exp.GetElement<OVTag>(uint32_t(c->m_itemId)))
          return Fail(page + NamesWhatIsGone(m_exp, OVTagType, uint32_t(c->m_itemId)));
    }
    const std::vector<int32_t> keys = KeysWithoutCorrectResponse(e);
    if (keys.empty()) return true;
    return Fail(wxString::Format("%s has \"One or more of the following:\" with no response ticked%s.", page,
                                 ForKeyInWords(e, keys.front())));
  }

  // A picture, sound or movie event without its file (its list deleted from under it) would stop
  // the run when it is first presented.
  bool HasTheFileItsPlugInNeeds(const OVEvent& e, const std::vector<wxString>& files) {
    OrvaneSDK::OVSdkEventPlugin* plugin = m_run.m_lookup.event ? m_run.m_lookup.event(e.GetPlugInID()) : nullptr;
    if (!files.empty() || !plugin || !plugin->IsFileBased()) return true;
    return Fail(wxString::Format("The event \"%s\" has no stimulus file.", e.GetName()));
  }

  // The event's plug-in object, made once per event (per list item for list events) from its
  // stored bytes, showing the given files.
  bool BindEventObject(const OVEvent& e, std::vector<wxString> files, int32_t itemId, int& slotIndex,
                       const wxString* itemText = nullptr) {
    const auto key = std::make_pair(e.GetElementID(), itemId);
    auto known = m_slots.find(key);
    if (known != m_slots.end()) {
      slotIndex = known->second;
      return true;
    }
    OrvaneSDK::OVSdkEventPlugin* plugin = m_run.m_lookup.event ? m_run.m_lookup.event(e.GetPlugInID()) : nullptr;
    if (!plugin)
      return Fail(wxString::Format("The event \"%s\" needs the event plug-in %d, which is not installed.", e.GetName(),
                                   e.GetPlugInID()));
    if (!ApplyEventPlugInSettings(*plugin)) return false;
    OrvaneSDK::OVSdkEventInstance* obj = plugin->CreateNewEventObject();
    if (!obj)
      return Fail(wxString::Format("The plug-in of the event \"%s\" could not make its event object.", e.GetName()));
    if (plugin->GetPlugInID() != e.GetPlugInID()) obj->SetOwnerTypeID(e.GetPlugInID());  // RSVP of SPR
    obj->SetEventName(e.GetName());  // for the plug-in's own refusals while it reads
    slotIndex = m_run.AddEventObject(plugin, obj, std::move(files));
    m_slots[key] = slotIndex;
    if (!ReadStoredBytes(e.GetPlugInData(), [&](int version, wxDataInputStream& in) {
          return obj->OnLoadFromFile(&m_streaming, version, in);
        }))
      return Fail(wxString::Format("The settings of the event \"%s\" could not be read by its plug-in.", e.GetName()));
    // Set before an event that splits itself builds its parts.
    if (itemText && !obj->OnSetValueText(*itemText))
      return Fail(wxString::Format("The event \"%s\" cannot present the text item \"%s\" of its stimulus list.",
                                   e.GetName(), *itemText));
    if (obj->GeneratesMultipleEvents()) {
      // An event that splits itself builds its parts from its settings when it is assigned:
      // the run works on such a copy of what was stored.
      if (OrvaneSDK::OVSdkEventInstance* fresh = plugin->CreateNewEventObject()) {
        *fresh = *obj;
        plugin->DeleteEventObject(obj);
        obj = fresh;
        m_run.m_setup.events[size_t(slotIndex)].instance = fresh;
      }
    }
    obj->SetEventName(e.GetName());
    OVRunEventObject& slot = m_run.m_setup.events[size_t(slotIndex)];
    for (OVResponse* r : Linked<OVResponse>(e.GetAcceptedResponses())) {
      auto o = m_responseObjects.find(r->GetElementID());
      if (o != m_responseObjects.end()) slot.responses.push_back({int(r->GetElementID()), o->second});
    }
    if (slot.responses.empty())  // no choice made: every response of the experiment
      for (auto& o : m_responseObjects) slot.responses.push_back({int(o.first), o.second});
    return true;
  }

  // The event's settings keep the id of a variable deleted since; the name it had, where known.
  wxString MissingVariableInSettings(const OVEvent& e, uint32_t id) const {
    const wxString name = m_exp.NameOfDeletedElement(OVTrialVariableType, id);
    if (name.empty()) return wxString::Format("The event \"%s\" uses a trial variable that no longer exists.", e.GetName());
    return wxString::Format("The event \"%s\" uses the trial variable \"%s\", which was deleted.", e.GetName(), name);
  }

  // The trial variables the event's settings use: a location variable places it, a colour
  // variable inks it. One that no longer exists stops the run.
  bool PlanEventPosition(const OVEvent& e, OrvaneSDK::OVSdkEventInstance& obj, OVPlanEvent& pe) {
    int ids[OVEvent::kMostVariablesInSettings];
    const int count = std::min(obj.GetUsedTrialVariableIDs(ids), OVEvent::kMostVariablesInSettings);
    for (int i = 0; i < count; ++i) {
      auto* v = m_exp.GetElement<OVTrialVariable>(uint32_t(ids[i]));
      if (!v) return Fail(MissingVariableInSettings(e, uint32_t(ids[i])));
      const int type = v->GetVariable()->GetTypeID();
      if (type == Tavrel::Var::kLocationType && pe.positionVariableId < 0) pe.positionVariableId = ids[i];
      if (type == Tavrel::Var::kColourType && pe.colourVariableId < 0) pe.colourVariableId = ids[i];
    }
    return true;
  }

  // Settings an event plug-in shares across its events (a serial port) are kept with the
  // experiment by plug-in id, like device settings, and apply once per run.
  bool ApplyEventPlugInSettings(OrvaneSDK::OVSdkEventPlugin& plugin) {
    if (!m_settingsApplied.insert(&plugin).second) return true;
    if (!ApplyStoredSettings(&plugin, m_exp.GetPlugInSettings(plugin.GetPlugInID()), kVersion))
      return Fail(wxString::Format("The settings of the event plug-in %d stored in the experiment could not be read.",
                                   plugin.GetPlugInID()));
    return true;
  }

  // The inputs the event listens to: those of its chosen responses; with none chosen, every input
  // but those that give way to another (after its correct responses are planned).
  void PlanEventInputs(const OVEvent& e, OVPlanEvent& pe) {
    std::set<int> eventInputs;
    if (e.GetAcceptedResponses().GetCount()) {
      for (auto& r : m_run.m_setup.events[size_t(pe.slot)].responses) eventInputs.insert(r.second->GetInputPlugInID());
    } else {
      const std::set<int> asked = InputsOfCorrectResponses(pe);
      for (const auto& in : m_inputs)
        if (!GivesWay(in.first, asked)) eventInputs.insert(in.first);
      if (eventInputs.size() == m_inputs.size()) eventInputs.clear();  // every input
    }
    pe.inputPluginIds.assign(eventInputs.begin(), eventInputs.end());
  }

  std::set<int> InputsOfCorrectResponses(const OVPlanEvent& pe) const {
    std::set<int> inputs;
    auto add = [&](const OVCorrectSpec& spec) {
      if (spec.kind != kCorrectOneOf) return;
      for (int id : spec.responseIds)
        for (const OVPlanResponse& r : m_run.m_plan.responses)
          if (r.id == id) inputs.insert(r.inputPluginId);
    };
    add(pe.correct);
    for (const auto& c : pe.correctByKey) add(c.second);
    for (const auto& c : pe.correctByTag) add(c.second);
    return inputs;
  }

  // Two inputs that read the same keys (typed answers and single keys) never listen together:
  // the one the event's correct responses come from does; else the one that is not a typed
  // answer, so the answer box shows only where a typed answer is asked for and takes no keys
  // meant for other events.
  bool GivesWay(int id, const std::set<int>& asked) const {
    if (asked.count(id)) return false;
    OrvaneSDK::OVSdkInputPlugin* in = m_inputs.at(id);
    for (const auto& other : m_inputs) {
      if (other.first == id || !(in->HasResponseConflicts(other.first) || other.second->HasResponseConflicts(id)))
        continue;
      if (asked.count(other.first) || (TakesTypedText(*in) && !TakesTypedText(*other.second))) return true;
    }
    return false;
  }

  static bool TakesTypedText(const OrvaneSDK::OVSdkInputPlugin& in) {
    return bool(boost::dynamic_pointer_cast<OrvaneSDK::OVSdkKeybStringResponse>(in.CreateNewResponse()));
  }

  void PlanEventEnding(const OVEvent& e, OVPlanEvent& pe) {
    pe.endImmediately = e.m_endImmediately;
    pe.endAnyResponse = e.m_endOnAnyResponse;
    pe.endCorrectResponse = e.m_endOnCorrectResponse;
    pe.endTimeLimit = e.m_endOnTimeLimit;
    if (!(pe.endImmediately || pe.endAnyResponse || pe.endCorrectResponse || pe.endTimeLimit))
      pe.endImmediately = true;  // an event must end somehow
    pe.delayFeedbackToTimeLimit = e.m_delayFeedbackActions;
    pe.timeLimitKind = e.m_timeLimitKind;
    pe.fixedTimeLimitMs = e.m_timeLimitMs;
    pe.timeLimitVariableId = int(e.m_timeLimitVariableID);
    pe.record = e.m_recordResponse;
    pe.resetTimer = e.m_resetTimer;
  }

  void PlanScoringAndFeedback(const OVEvent& e, OVPlanEvent& pe) {
    if (e.IsUsingResponsesBasedOnTags()) {
      PlanScoringByTag(e, pe);
    } else if (e.GetResponsesBasis() == kBasisListItem) {
      pe.responseBasis = kBasisListItem;
      for (const auto& c : e.GetSummaryInformationForEventEditorGUI()) pe.correctByKey[c->m_itemId] = SpecOf(c.get());
    } else {
      pe.responseBasis = kBasisEvent;
      pe.correct = SpecOf(e.GetCorrectResponses(0));
    }
    for (size_t f = 0; f < e.m_feedbackSet.GetCount(); ++f) {
      const OVFeedback& fb = e.m_feedbackSet[f];
      pe.feedbacks.push_back({fb.m_condition, fb.m_responseId, fb.m_timeThresholdMs, int(f)});
    }
  }

  // The correct responses of each tag of the chosen set, by the tag's name: the run learns which
  // tag a presentation carries only when it draws the item (and its sublist).
  void PlanScoringByTag(const OVEvent& e, OVPlanEvent& pe) {
    pe.responseBasis = kBasisTag;
    pe.correctTagSetId = int(e.GetTagSetID_ForCorrectResponses());
    for (const auto& c : e.GetSummaryInformationForEventEditorGUI())
      if (const OVTag* tag = m_exp.GetElement<OVTag>(uint32_t(c->m_itemId)))
        if (int(tag->GetParentTagsetID()) == pe.correctTagSetId) pe.correctByTag[Utf8(tag->GetName())] = SpecOf(c.get());
  }

  // How stimuli are shown: background, presenter, devices, light-sensor patch, data file.
  bool DescribePresentation() {
    OVPlugInRunSetup& setup = m_run.m_setup;
    OVColour bg = m_exp.GetBackgroundColour();
    setup.backgroundColour = wxColour(bg.red, bg.green, bg.blue);
    setup.loadAllStimuliBeforeRun = m_exp.GetStimuliManagementOption() == OVExperiment::StimuliLoadAllBeforeRun;
    setup.smallWindow = m_options.MaximizingIsProhibited();
    setup.presenter =
        m_run.m_lookup.presenter ? m_run.m_lookup.presenter() : OrvaneSDK::OVPresenterBase::GetActivePresenter();
    setup.findDevice = m_run.m_lookup.device;
    setup.allDevices = m_run.m_lookup.allDevices;
    if (auto patch = m_exp.GetSensorPatch()) {
      setup.sensorPatch = !patch->GetSensorPatchDisable() && patch->GetSensorPatchSize() > 0;
      setup.patchX = patch->GetSensorPatchPosX();
      setup.patchY = patch->GetSensorPatchPosY();
      setup.patchSize = patch->GetSensorPatchSize();
      OVColour pc = patch->GetSensorPatchColour();
      setup.patchColour = wxColour(pc.red, pc.green, pc.blue);
    }
    if (m_options.IsDataSaved()) m_run.m_dataPath = m_options.GetDataFilePath();
    const OVPlugInLookup& lookup = m_run.m_lookup;
    setup.portsInUse = SerialPortsOfExperiment(
        m_exp, [&](int id) -> OrvaneSDK::OVSdkBase* { return lookup.event ? lookup.event(id) : nullptr; },
        [&](int id) -> OrvaneSDK::OVSdkBase* { return lookup.input ? lookup.input(id) : nullptr; });
    return true;
  }

  // Stored plug-in bytes handed to their reader, with the version they were written in; empty
  // bytes leave the object as made.
  template <class Read>
  bool ReadStoredBytes(const OVPlugInData& data, Read read) {
    if (data.empty()) return true;
    wxMemoryInputStream mem(data.bytes.data(), data.bytes.size());
    wxDataInputStream din(mem);
    return read(data.formatVersion ? data.formatVersion : kVersion, din);
  }

  bool Fail(const wxString& why) {
    m_error = why;
    return false;
  }

  static constexpr int kVersion = OVExperiment::kFormatVersion;
  static constexpr double kUnattendedPauseMs = 3000;
  static constexpr unsigned kMostListPresentations = 1000000;
  OVCompiledExperiment& m_run;
  const OVExperiment& m_exp;
  const OVRunOptions& m_options;
  wxString& m_error;
  wxString m_folder;
  OrvaneSDK::ManagerAndCachingObjectsDuringStreaming m_streaming;
  const OVParticipantGroup* m_group = nullptr;
  std::vector<OVBlock*> m_blocks;
  std::map<int, OrvaneSDK::OVSdkInputPlugin*> m_inputs;
  std::map<uint32_t, boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse>> m_responseObjects;
  std::map<std::pair<uint32_t, int32_t>, int> m_slots;  // (event, list item or 0) -> slot
  std::set<uint32_t> m_saidSkipped;                     // blocks and trials said to be skipped
  std::set<OrvaneSDK::OVSdkEventPlugin*> m_settingsApplied;
};

bool OVCompiledExperiment::BuildFromExperiment(const OVExperiment& exp, wxString& error) {
  return OVRunPlanBuilder(*this, exp, error).Build();
}

}  // namespace Orvane
