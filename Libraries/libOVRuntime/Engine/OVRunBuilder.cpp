// From the experiment model to a run plan.
#include <map>
#include <set>

#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/datstrm.h>

#include "OVCompiledExperiment.h"
#include "OVPlugInSettingsStore.h"
#include "OVCore/OVExperiment.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkResponse.h"
#include "OrvaneSDK/OVSdkSettings.h"

namespace Orvane {

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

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

bool OVCompiledExperiment::BuildFromExperiment(const OVExperiment& exp, wxString& error) {
  OVRunOptions& options = const_cast<OVExperiment&>(exp).GetRunOptions();
  const int version = OVExperiment::kFormatVersion;
  wxString folder;
  if (!exp.GetFilename().empty()) folder = wxFileName(exp.GetFilename()).GetPath();

  // Who runs, and which blocks.
  const int groupId = options.GetGroupID_CanReturnNegativeOne();
  const OVParticipantGroup* group = groupId >= 0 ? exp.GetElement<OVParticipantGroup>(uint32_t(groupId)) : nullptr;
  if (!group) group = exp.GetDefaultGroup();
  std::vector<OVBlock*> blocks = exp.GetBlocksToRun(group);
  if (options.IsRunningSelectedBlocksOnly()) {
    std::vector<OVBlock*> selected;
    for (auto* b : blocks)
      if (b->IsSelected()) selected.push_back(b);
    blocks.swap(selected);
  }
  if (blocks.empty()) {
    error = options.IsRunningSelectedBlocksOnly() ? "No selected block belongs to the participant group."
                                                  : "The participant group runs no block.";
    return false;
  }
  m_plan = OVRunPlan();
  m_plan.who.participant = Utf8(options.GetSubjectName());
  m_plan.who.session = Utf8(options.GetSessionID());
  m_plan.who.experimentName = Utf8(exp.GetUserReadableName());
  if (group) {
    m_plan.who.group = Utf8(group->GetName());
    m_plan.who.groupId = int(group->GetElementID());
  }
  m_plan.seed = options.GetRandomSeed();
  for (int i = 0; i < 4; ++i)
    m_plan.codes[i] = Utf8(exp.GetErrorCodes().GetCodeAsString(OVErrorCodes::OVCorrectness(i)));
  for (int i = 0; i < kSaveOptionCount; ++i) m_plan.saveOptions[i] = exp.GetSaveDataOptions().GetSaveOption(i);

  // Device settings saved with the experiment apply to this run (and stay until changed).
  if (m_lookup.allDevices)
    for (OrvaneSDK::OVSdkBase* d : m_lookup.allDevices())
      if (!ApplyStoredSettings(d, exp.GetPlugInSettings(d->GetPlugInID()), version)) {
        error = wxString::Format("The settings of the device plug-in %d stored in the experiment could not be read.",
                                 d->GetPlugInID());
        return false;
      }

  // Inputs and the responses they can give.
  ReleaseEventObjects();
  m_setup = OVPlugInRunSetup();
  m_setup.background = m_background;
  std::map<int, OrvaneSDK::OVSdkInputPlugin*> inputs;
  for (int32_t id : exp.GetUsedInputPlugInIDs()) {
    OrvaneSDK::OVSdkInputPlugin* in = m_lookup.input ? m_lookup.input(id) : nullptr;
    if (!in) {
      error = wxString::Format("The experiment uses the input plug-in %d, which is not installed.", id);
      return false;
    }
    const OVInputDevice* device = exp.GetInputDevice(id);
    if (!ApplyStoredSettings(in, device ? &device->GetSettingsData() : nullptr, version)) {
      error = wxString::Format("The settings of the input plug-in %d stored in the experiment could not be read.", id);
      return false;
    }
    inputs[id] = in;
    m_setup.inputs.push_back(in);
  }
  std::map<uint32_t, boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse>> responseObjects;
  const OVElementsList& responses = *exp.GetElementsList(OVResponseType);
  for (unsigned i = 0; i < responses.Size(); ++i) {
    auto* r = static_cast<const OVResponse*>(responses[i]);
    m_plan.responses.push_back({int(r->GetElementID()), Utf8(r->GetName()), r->GetPlugInID()});
    auto in = inputs.find(r->GetPlugInID());
    if (in == inputs.end()) continue;  // an input the experiment no longer uses
    boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> obj = in->second->CreateNewResponse();
    const OVPlugInData& data = r->GetResponseData();
    if (obj && !data.empty()) {
      wxMemoryInputStream mem(data.bytes.data(), data.bytes.size());
      wxDataInputStream din(mem);
      if (!obj->OnLoadFromFile(data.formatVersion ? data.formatVersion : version, din)) {
        error = wxString::Format("The response \"%s\" could not be read.", r->GetName());
        return false;
      }
    }
    if (obj) {
      obj->SetResponseID(int(r->GetElementID()));
      responseObjects[r->GetElementID()] = obj;
    }
  }

  // Blocks, trials and events; an event linked into several trials has one event object.
  std::map<uint32_t, int> slots;
  OrvaneSDK::ManagerAndCachingObjectsDuringStreaming streaming;
  streaming.m_ExperimentFolder = folder;
  for (OVBlock* b : blocks) {
    OVPlanBlock pb;
    pb.id = int(b->GetElementID());
    pb.name = Utf8(b->GetName());
    pb.randomizeTrials = b->GetRandomizeFlag();
    pb.randomizeWhen = b->GetWhenToRandomize();
    pb.loopMode = b->m_loopingMode;
    pb.loopCount = unsigned(std::max<int32_t>(b->m_loopCount, 0));
    OVBlock::TimeLimitExtraActionUnits unit;
    b->GetTimeLimitExtraActionSettings(pb.timeLimitOn, pb.timeLimitValue, unit);
    pb.timeLimitUnit = unit;
    b->GetTrialLimitExtraActionSettings(pb.trialLimitOn, pb.trialLimit);
    wxString pause;
    b->GetPauseExtraActionSettings(pb.pauseOn, pb.pauseEvery, pause);
    pb.pauseMessage = Utf8(pause);
    for (OVTrial* t : Linked<OVTrial>(b->GetUsedTrials())) {
      OVPlanTrial pt;
      pt.id = int(t->GetElementID());
      pt.name = Utf8(t->GetName());
      pt.randomizeEvents = t->GetRandomizeEvents();
      pt.randomizeWhen = t->GetRandomizeEventsWhen();
      pt.keepFirst = t->m_exceptFirst;
      pt.keepLast = t->m_exceptLast;
      pt.pacing = t->UsingTrialSync();
      pt.pacingIntervalMs = t->GetStartPeriod();
      pt.limitRestarts = t->GetLimitOfRepeatsDueToFeedbackFlag();
      pt.restartLimit = t->GetLimitOfRepeatsDueToFeedback();
      for (OVEvent* e : Linked<OVEvent>(t->GetUsedEvents())) {
        OVPlanEvent pe;
        pe.id = int(e->GetElementID());
        pe.name = Utf8(e->GetName());
        pe.pluginId = e->GetPlugInID();
        if (e->IsListEvent()) {
          error = wxString::Format("The event \"%s\" takes its stimuli from a stimulus list, which this "
                                   "version cannot run yet.", e->GetName());
          return false;
        }
        auto known = slots.find(e->GetElementID());
        if (known != slots.end()) {
          pe.slot = known->second;
        } else {
          OrvaneSDK::OVSdkEventPlugin* plugin = m_lookup.event ? m_lookup.event(e->GetPlugInID()) : nullptr;
          if (!plugin) {
            error = wxString::Format("The event \"%s\" needs the event plug-in %d, which is not installed.",
                                     e->GetName(), e->GetPlugInID());
            return false;
          }
          OrvaneSDK::OVSdkEventInstance* obj = plugin->CreateNewEventObject();
          if (!obj) {
            error = wxString::Format("The plug-in of the event \"%s\" could not make its event object.", e->GetName());
            return false;
          }
          std::vector<wxString> files;
          for (OVStimFile* f : Linked<OVStimFile>(e->GetUsedStimFiles())) {
            wxFileName path(f->GetFullPath());
            if (path.IsRelative() && !folder.empty()) path.MakeAbsolute(folder);
            files.push_back(path.GetFullPath());
          }
          pe.slot = AddEventObject(plugin, obj, files);
          slots[e->GetElementID()] = pe.slot;
          const OVPlugInData& data = e->GetPlugInData();
          if (!data.empty()) {
            wxMemoryInputStream mem(data.bytes.data(), data.bytes.size());
            wxDataInputStream din(mem);
            if (!obj->OnLoadFromFile(&streaming, data.formatVersion ? data.formatVersion : version, din)) {
              error = wxString::Format("The settings of the event \"%s\" could not be read by its plug-in.",
                                       e->GetName());
              return false;
            }
          }
          if (obj->GeneratesMultipleEvents()) {
            // An event that splits itself builds its parts from its settings when it is
            // assigned: the run works on such a copy of what was stored.
            if (OrvaneSDK::OVSdkEventInstance* fresh = plugin->CreateNewEventObject()) {
              *fresh = *obj;
              plugin->DeleteEventObject(obj);
              obj = fresh;
              m_setup.events[size_t(pe.slot)].instance = fresh;
            }
          }
          obj->SetEventName(e->GetName());
          OVRunEventObject& slot = m_setup.events[size_t(pe.slot)];
          for (OVResponse* r : Linked<OVResponse>(e->GetAcceptedResponses())) {
            auto o = responseObjects.find(r->GetElementID());
            if (o != responseObjects.end()) slot.responses.push_back({int(r->GetElementID()), o->second});
          }
          if (slot.responses.empty())  // no choice made: every response of the experiment
            for (auto& o : responseObjects) slot.responses.push_back({int(o.first), o.second});
        }
        std::set<int> eventInputs;
        for (auto& r : m_setup.events[size_t(pe.slot)].responses) eventInputs.insert(r.second->GetInputPlugInID());
        if (!e->GetAcceptedResponses().GetCount()) eventInputs.clear();
        pe.inputPluginIds.assign(eventInputs.begin(), eventInputs.end());

        pe.endImmediately = e->m_endImmediately;
        pe.endAnyResponse = e->m_endOnAnyResponse;
        pe.endCorrectResponse = e->m_endOnCorrectResponse;
        pe.endTimeLimit = e->m_endOnTimeLimit;
        if (!(pe.endImmediately || pe.endAnyResponse || pe.endCorrectResponse || pe.endTimeLimit))
          pe.endImmediately = true;  // an event must end somehow
        pe.delayFeedbackToTimeLimit = e->m_delayFeedbackActions;
        pe.timeLimitKind = e->m_timeLimitKind;
        pe.fixedTimeLimitMs = e->m_timeLimitMs;
        pe.timeLimitVariableId = int(e->m_timeLimitVariableID);
        pe.record = e->m_recordResponse;
        pe.resetTimer = e->m_resetTimer;
        pe.responseBasis = e->GetResponsesBasis();
        if (pe.responseBasis == kBasisEvent) {
          pe.correct = SpecOf(e->GetCorrectResponses(0));
        } else {
          for (const auto& c : e->GetSummaryInformationForEventEditorGUI()) pe.correctByKey[c->m_itemId] = SpecOf(c.get());
        }
        for (size_t f = 0; f < e->m_feedbackSet.GetCount(); ++f) {
          const OVFeedback& fb = e->m_feedbackSet[f];
          pe.feedbacks.push_back({fb.m_condition, fb.m_responseId, fb.m_timeThresholdMs, int(f)});
        }
        pt.events.push_back(pe);
      }
      if (!pt.events.empty()) pb.trials.push_back(pt);
    }
    m_plan.blocks.push_back(pb);
  }

  OVColour bg = exp.GetBackgroundColour();
  m_setup.backgroundColour = wxColour(bg.red, bg.green, bg.blue);
  m_setup.loadAllStimuliBeforeRun = exp.GetStimuliManagementOption() == OVExperiment::StimuliLoadAllBeforeRun;
  m_setup.smallWindow = options.MaximizingIsProhibited();
  m_setup.presenter = m_lookup.presenter ? m_lookup.presenter() : OrvaneSDK::OVPresenterBase::GetActivePresenter();
  m_setup.findDevice = m_lookup.device;
  m_setup.allDevices = m_lookup.allDevices;
  if (auto patch = exp.GetSensorPatch()) {
    m_setup.sensorPatch = !patch->GetSensorPatchDisable() && patch->GetSensorPatchSize() > 0;
    m_setup.patchX = patch->GetSensorPatchPosX();
    m_setup.patchY = patch->GetSensorPatchPosY();
    m_setup.patchSize = patch->GetSensorPatchSize();
    OVColour pc = patch->GetSensorPatchColour();
    m_setup.patchColour = wxColour(pc.red, pc.green, pc.blue);
  }
  if (options.IsDataSaved()) m_dataPath = options.GetDataFilePath();
  return true;
}

}  // namespace Orvane
