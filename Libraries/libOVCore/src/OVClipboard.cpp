#include "OVCore/OVClipboard.h"

#include "OVCore/EventScoring.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/RulesStoredForms.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <set>

#include "OrvaneSDK/OVSdkEventInstance.h"

namespace Orvane {

namespace {
// The experiment the content was copied from, while it is open. A plain pointer, so experiments
// closing at any time (even after the clipboard itself is gone) can clear it.
const OVExperiment* g_source = nullptr;

// A copy that belongs to no experiment, not even as an editing copy's source, so it outlives
// the experiment it came from.
template <class T>
std::unique_ptr<T> Detached(const T& element) {
  auto copy = std::make_unique<T>(nullptr);
  *copy = element;
  return copy;
}

// `alsoTaken`: names given to other copies of the same paste, not yet in the experiment.
wxString UnusedName(const wxString& name, OVElementType type, const OVExperiment& experiment,
                    const std::vector<wxString>& alsoTaken = {}) {
  const OVElementsList* list = experiment.GetElementsList(type);
  const auto taken = [&](const wxString& candidate) {
    return (list && list->FindElement(candidate, nullptr)) ||
           std::find(alsoTaken.begin(), alsoTaken.end(), candidate) != alsoTaken.end();
  };
  if (!taken(name)) return name;
  const wxString first = name + " copy";
  if (!taken(first)) return first;
  for (unsigned n = 2;; ++n) {
    const wxString candidate = wxString::Format("%s copy %u", name, n);
    if (!taken(candidate)) return candidate;
  }
}

// Links to what a paste elsewhere re-created take the new ids; links to anything else of those
// kinds would name an unrelated element there and go.
void Relink(OVLinkT& links, const std::map<uint32_t, uint32_t>& ids) {
  for (unsigned i = links.GetCount(); i-- > 0;) {
    const auto found = ids.find(links.GetID(static_cast<int>(i)));
    if (found == ids.end())
      links.RemoveElementByIndex(i);
    else
      links.SetID(i, static_cast<int>(found->second));
  }
}

// What a paste elsewhere maps: the source ids of what it brought to their ids in the target,
// why rules stayed behind (by source id), and parameters whose name has another kind there.
struct PasteMap {
  const std::map<uint32_t, uint32_t>& ids;
  const std::map<uint32_t, wxString>& rulesLeftOut;
  const std::set<wxString>& clashingParameters;
  const OVExperiment* target;
  const std::vector<uint32_t>& sourceResponses;
  std::vector<wxString>* narrowed;
};

// An event that takes responses without naming any takes every response of its experiment.
bool TakesEveryResponse(const OVEvent& event) {
  return event.GetAcceptedResponses().GetCount() == 0 &&
         (event.m_recordResponse || event.m_endOnAnyResponse || event.m_endOnCorrectResponse);
}

// Where the target has responses the source did not, "every response" would take more keys than
// the event took there: it names the source's responses as the target has them instead.
void KeepTheResponsesItTook(OVEvent& event, const PasteMap& map) {
  if (!map.target || !TakesEveryResponse(event)) return;
  std::vector<OVElement*> took;
  for (uint32_t id : map.sourceResponses) {
    const auto found = map.ids.find(id);
    OVElement* r = found == map.ids.end() ? nullptr : map.target->GetElementByTypeAndID(OVResponseType, found->second);
    if (r && std::find(took.begin(), took.end(), r) == took.end()) took.push_back(r);
  }
  if (took.empty() || took.size() == map.target->GetElementsList(OVResponseType)->Size()) return;
  wxString names;
  for (OVElement* r : took) {
    event.GetAcceptedResponses().AddChildElement(r, 0);
    names += (names.empty() ? "\"" : ", \"") + r->GetName() + "\"";
  }
  if (map.narrowed) map.narrowed->push_back(wxString::Format(_("Event \"%s\": %s"), event.GetName(), names));
}

// Links of a kind a paste may bring take the new ids; the others go and `what` names them.
void RelinkOrNote(OVLinkT& links, const std::map<uint32_t, uint32_t>& ids, const wxString& what,
                  std::vector<wxString>& lost) {
  const unsigned before = links.GetCount();
  Relink(links, ids);
  if (links.GetCount() < before) lost.push_back(what);
}

void RelinkRules(OVLinkT& links, const PasteMap& map, std::vector<wxString>& lost) {
  std::vector<wxString> notes;
  for (unsigned i = links.GetCount(); i-- > 0;) {
    const uint32_t id = links.GetID(static_cast<int>(i));
    const auto found = map.ids.find(id);
    if (found != map.ids.end()) {
      links.SetID(i, static_cast<int>(found->second));
      continue;
    }
    links.RemoveElementByIndex(i);
    const auto note = map.rulesLeftOut.find(id);
    notes.insert(notes.begin(), note != map.rulesLeftOut.end() ? note->second : wxString(_("a rule it uses")));
  }
  lost.insert(lost.end(), notes.begin(), notes.end());
}

// The ids in stored condition or action bytes renamed for the target. False, with the reason,
// when they name something the paste did not bring (the bytes are then left as they were).
bool MapRuleBytes(std::vector<uint8_t>& predicate, std::vector<uint8_t>* actions, const PasteMap& map,
                  wxString& why) {
  std::vector<uint8_t> p = predicate, a = actions ? *actions : std::vector<uint8_t>();
  RuleReferenceVisitor v;
  v.byId = [&](int type, int32_t& id) {
    if (id <= 0) return;
    const auto found = map.ids.find(static_cast<uint32_t>(id));
    if (found != map.ids.end())
      id = static_cast<int32_t>(found->second);
    else if (why.empty())
      why = wxString::Format(_("it names %s the paste does not bring"),
                             OVElement::TypeDisplayNameWithArticle(type).Lower());
  };
  v.byName = [&](wxString& name) {
    if (!why.empty()) return;
    if (map.clashingParameters.count(name))
      why = wxString::Format(_("it names the parameter \"%s\", which is of another kind here"), name);
    else if (!map.target || !map.target->GetElementsList(OVParameterType)->FindElement(name, nullptr))
      why = wxString::Format(_("it names the parameter \"%s\", which the paste does not bring"), name);
  };
  if (!VisitRuleBytes(p, actions ? &a : nullptr, map.target, v)) {
    if (why.empty()) why = _("it cannot be read by this version");
    return false;
  }
  if (!why.empty()) return false;
  predicate = p;
  if (actions) *actions = a;
  return true;
}

// A condition the target cannot take goes (the element is then always presented), named.
void MapCondition(std::vector<uint8_t>& condition, const PasteMap& map, std::vector<wxString>& lost) {
  wxString why;
  if (condition.empty() || MapRuleBytes(condition, nullptr, map, why)) return;
  condition.clear();
  lost.push_back(wxString::Format(_("its condition for being presented (%s)"), why));
}

void MapFeedback(OVFeedbackSet& feedback, const PasteMap& map, std::vector<wxString>& lost) {
  for (size_t i = 0; i < feedback.GetCount(); ++i) {
    std::vector<uint8_t> always;
    wxString why;
    if (feedback[i].m_actionData.empty() || MapRuleBytes(always, &feedback[i].m_actionData, map, why)) continue;
    feedback[i].m_actionData.clear();
    lost.push_back(wxString::Format(_("actions of its feedback (%s)"), why));
  }
}

void RelinkEvent(OVEvent& event, const PasteMap& map, std::vector<wxString>& lost) {
  const std::map<uint32_t, uint32_t>& ids = map.ids;
  Relink(event.GetUsedStimFiles(), ids);
  if (event.IsListEvent()) {
    const auto found = ids.find(event.GetStimListID());
    event.SetStimListID(found == ids.end() ? 0u : found->second);
  }
  if (event.m_timeLimitKind == OVEvent::VariableTimeLimit && event.m_timeLimitVariableID != 0) {
    const auto found = ids.find(event.m_timeLimitVariableID);
    if (found != ids.end()) event.m_timeLimitVariableID = found->second;
  }
  // Accepted responses too: renamed once, with the others, so no new id is taken for an old one.
  event.RenameResponseIDs(ids);
  KeepTheResponsesItTook(event, map);
  if (!RenameCorrectTagIDs(event, ids)) {
    event.SetTagSetID_ForCorrectResponses(-1);
    lost.push_back(_("its correct responses by tag"));
  }
  RelinkOrNote(event.GetUsedTags(), ids, _("its tags"), lost);
  MapFeedback(event.m_feedbackSet, map, lost);
  // The event's plug-in keeps these ids in its own settings, where they cannot be renamed.
  if (OrvaneSDK::OVSdkEventInstance* object = event.GetSdkObject())
    if (object->GetUsedTrialVariableIDs(nullptr) > 0) lost.push_back(_("the location or colour trial variable it uses"));
}

// The element's links renamed for the paste elsewhere; what it had to leave out.
std::vector<wxString> Relink(OVElement& element, const PasteMap& map) {
  // Nothing resolves while the ids change: the old ones belong to the source.
  element.SetOwner(nullptr);
  std::vector<wxString> lost;
  if (auto* event = dynamic_cast<OVEvent*>(&element)) {
    RelinkEvent(*event, map, lost);
  } else if (auto* trial = dynamic_cast<OVTrial*>(&element)) {
    Relink(trial->GetUsedEvents(), map.ids);
    RelinkOrNote(trial->GetUsedTags(), map.ids, _("its tags"), lost);
    RelinkRules(trial->GetRuleLinks(), map, lost);
    std::vector<uint8_t> condition = trial->GetWhenToPresentData();
    MapCondition(condition, map, lost);
    trial->SetWhenToPresentData(condition);
  } else if (auto* list = dynamic_cast<OVStimList*>(&element)) {
    if (!list->RenameTagIDs(map.ids)) lost.push_back(_("tags of its items or sublists"));
  } else if (auto* block = dynamic_cast<OVBlock*>(&element)) {
    Relink(block->GetUsedTrials(), map.ids);
    RelinkRules(block->GetRuleLinks(), map, lost);
    std::vector<uint8_t> condition = block->GetWhenToPresentData();
    MapCondition(condition, map, lost);
    block->SetWhenToPresentData(condition);
  }
  return lost;
}

wxString KindName(OVElementType type) {
  switch (type) {
    case OVBlockType:
      return _("Block");
    case OVTrialType:
      return _("Trial");
    case OVEventType:
      return _("Event");
    case OVStimListType:
      return _("Stimulus list");
    default:
      return _("Element");
  }
}

void NoteWhatWasLeftOut(const OVElement& element, const std::vector<wxString>& lost,
                        std::vector<wxString>* notBrought) {
  if (lost.empty() || !notBrought) return;
  wxString line = wxString::Format("%s \"%s\": ", KindName(element.GetElementType()), element.GetName());
  for (size_t i = 0; i < lost.size(); ++i) line += (i ? ", " : "") + lost[i];
  notBrought->push_back(line);
}

// A list whose items name their files by full path, following no other list's sublists (`lost`
// says so); its sublists and tags come along.
std::unique_ptr<OVStimList> DetachedList(const OVStimList& list, std::vector<wxString>& lost) {
  auto copy = Detached(list);
  if (list.GetSyncWardenID()) lost.push_back(_("its following another list's sublists"));
  for (size_t i = 0; i < copy->m_items.size(); ++i) {
    const wxString full = list.GetItemFilePath(list.m_items[i]);
    if (full.empty()) continue;
    const wxScopedCharBuffer utf8 = full.utf8_str();
    copy->m_items[i].m_data.assign(utf8.data(), utf8.data() + utf8.length());
    copy->m_items[i].m_stimFileID = 0;
  }
  copy->SyncSublistsToGivenStimList(nullptr);
  copy->GetSublistLinks().RemoveAllElements();
  return copy;
}

std::unique_ptr<OVStimFile> DetachedFile(const OVStimFile& file) {
  auto copy = Detached(file);
  const wxFileName full(file.GetFullPath());
  copy->Set(full.GetPath(), full.GetFullName(), file.GetPlugInID());
  return copy;
}

// The name, or a name an earlier paste gave to a copy of it ("Deadline copy", "Deadline copy 2").
bool IsNameOrCopyOf(const wxString& candidate, const wxString& name) {
  if (candidate == name || candidate == name + " copy") return true;
  wxString number;
  unsigned long n = 0;
  return candidate.StartsWith(name + " copy ", &number) && number.ToULong(&n) && n >= 2;
}

// Whether two responses answer to the same input alike. Every response writes its own id as its
// second field, which differs between experiments and says nothing of what it answers to.
bool SameResponseSettings(const OVResponse& a, const OVResponse& b) {
  constexpr size_t kIdFrom = 4, kIdTo = 8;
  const OVPlugInData &x = a.GetResponseData(), &y = b.GetResponseData();
  if (a.GetPlugInID() != b.GetPlugInID() || x.formatVersion != y.formatVersion || x.bytes.size() != y.bytes.size())
    return false;
  if (x.bytes.size() < kIdTo) return x.bytes == y.bytes;
  return std::equal(x.bytes.begin(), x.bytes.begin() + kIdFrom, y.bytes.begin()) &&
         std::equal(x.bytes.begin() + kIdTo, x.bytes.end(), y.bytes.begin() + kIdTo);
}

// A response of the experiment, under another name, that answers to the same input alike.
const OVResponse* SameInputResponseIn(const OVExperiment& experiment, const OVResponse& wanted) {
  const OVElementsList& list = *experiment.GetElementsList(OVResponseType);
  for (unsigned i = 0; i < list.Size(); ++i)
    if (SameResponseSettings(*static_cast<const OVResponse*>(list[i]), wanted))
      return static_cast<const OVResponse*>(list[i]);
  return nullptr;
}

// A trial variable of the experiment with the same name, kind and levels, or a response with the
// same name, input and settings: the paste uses it instead of a copy.
OVElement* SameVariableOrResponseIn(const OVExperiment& experiment, const OVElement& wanted) {
  const OVElementsList& list = *experiment.GetElementsList(wanted.GetElementType());
  for (unsigned i = 0; i < list.Size(); ++i) {
    if (!IsNameOrCopyOf(list[i]->GetName(), wanted.GetName())) continue;
    if (const auto* v = dynamic_cast<const OVTrialVariable*>(&wanted)) {
      const auto* there = static_cast<const OVTrialVariable*>(list[i]);
      if (there->GetKind() != v->GetKind() || !there->GetVariable() || !v->GetVariable() ||
          there->GetSaveToDataFlag() != v->GetSaveToDataFlag())
        continue;
      const Tavrel::Var::Variable &a0 = *there->GetVariable(), &b0 = *v->GetVariable();
      if (a0.GetSelectionPolicy() != b0.GetSelectionPolicy() || a0.GetRestartPoint() != b0.GetRestartPoint() ||
          a0.GetPolicyFlag() != b0.GetPolicyFlag())
        continue;
      std::vector<wxString> a, b;
      for (const auto* level : there->GetVariable()->GetValueList()) a.push_back(Tavrel::Var::LevelLabel(*level));
      for (const auto* level : v->GetVariable()->GetValueList()) b.push_back(Tavrel::Var::LevelLabel(*level));
      if (a == b) return list[i];
    } else if (const auto* r = dynamic_cast<const OVResponse*>(&wanted)) {
      if (SameResponseSettings(*static_cast<const OVResponse*>(list[i]), *r)) return list[i];
    }
  }
  return nullptr;
}

OVStimFile* SameFileIn(const OVExperiment& experiment, const OVStimFile& file) {
  const OVElementsList& files = *experiment.GetElementsList(OVStimFileType);
  for (unsigned i = 0; i < files.Size(); ++i) {
    auto* f = static_cast<OVStimFile*>(files[i]);
    if (f->GetPlugInID() == file.GetPlugInID() && f->GetFullPath() == file.GetFullPath()) return f;
  }
  return nullptr;
}

// A rule of the target with the same name (or a paste's copy of it), kind and stored bytes.
const OVRule* SameRuleIn(const OVExperiment& experiment, const OVRule& rule) {
  const OVElementsList& rules = *experiment.GetElementsList(OVRuleType);
  for (unsigned i = 0; i < rules.Size(); ++i) {
    const auto* there = static_cast<const OVRule*>(rules[i]);
    if (IsNameOrCopyOf(there->GetName(), rule.GetName()) && there->m_context == rule.m_context &&
        there->m_predicateData == rule.m_predicateData && there->m_actionData == rule.m_actionData)
      return there;
  }
  return nullptr;
}
}  // namespace

OVClipboard& OVClipboard::GetRef() {
  static OVClipboard clipboard;
  return clipboard;
}

void OVClipboard::ForgetSource(const OVExperiment* experiment) {
  if (g_source == experiment) g_source = nullptr;
}

void OVClipboard::Clear() {
  m_items.clear();
  m_dependencies.clear();
  m_leftBehind.clear();
  m_tagSets.clear();
  m_sourceResponses.clear();
  m_type = OVAnyElementType;
  m_cut = false;
  g_source = nullptr;
}

bool OVClipboard::Add(const OVElement* element) {
  if (!element || (m_type != OVAnyElementType && element->GetElementType() != m_type)) return false;
  const OVExperiment* source = element->GetExperimentOrSource();
  if (m_items.empty()) g_source = source;
  if (source) AddDependencies(*element, *source);
  // The copy keeps resolving its links in the source experiment; a paste into the source itself
  // links what the original links.
  m_items.emplace_back(element->CopyForExperiment(nullptr));
  m_type = element->GetElementType();
  return true;
}

void OVClipboard::AddDependencies(const OVElement& element, const OVExperiment& source) {
  if (const auto* event = dynamic_cast<const OVEvent*>(&element)) {
    for (unsigned i = 0; i < event->GetNumberOfUsedStimFiles(); ++i) AddDependency(event->GetStimFile(i), source);
    if (event->IsListEvent()) AddDependency(source.GetElement<OVStimList>(event->GetStimListID()), source);
    if (event->m_timeLimitKind == OVEvent::VariableTimeLimit)
      AddDependency(source.GetElement<OVTrialVariable>(event->m_timeLimitVariableID), source);
    for (int32_t id : event->NamedResponseIDs())
      AddDependency(source.GetElement<OVResponse>(static_cast<uint32_t>(id)), source);
    if (TakesEveryResponse(*event) && m_sourceResponses.empty()) {
      const OVElementsList& responses = *source.GetElementsList(OVResponseType);
      for (unsigned i = 0; i < responses.Size(); ++i) {
        m_sourceResponses.push_back(responses[i]->GetElementID());
        AddDependency(responses[i], source);
      }
    }
    for (unsigned i = 0; i < event->GetUsedTags().GetCount(); ++i) AddTagDependency(event->GetUsedTags().GetElementPtr(i));
    // Scoring by tag needs its set and the tags it has a choice for.
    if (event->IsUsingResponsesBasedOnTags()) {
      AddTagSetDependency(source.GetElement<OVTagSet>(event->GetTagSetID_ForCorrectResponses()));
      for (const auto& c : event->GetSummaryInformationForEventEditorGUI())
        AddTagDependency(source.GetElement<OVTag>(static_cast<uint32_t>(c->m_itemId)));
    }
    for (size_t i = 0; i < event->m_feedbackSet.GetCount(); ++i)
      AddReferencedDependencies({}, event->m_feedbackSet[i].m_actionData, source);
  } else if (const auto* trial = dynamic_cast<const OVTrial*>(&element)) {
    for (unsigned i = 0; i < trial->GetNumberOfUsedEvents(); ++i)
      AddDependency(trial->GetUsedEvents().GetElementPtr(i), source);
    for (unsigned i = 0; i < trial->GetUsedTags().GetCount(); ++i) AddTagDependency(trial->GetUsedTags().GetElementPtr(i));
    AddReferencedDependencies(trial->GetWhenToPresentData(), {}, source);
    for (unsigned i = 0; i < trial->GetUsedRules().GetCount(); ++i)
      AddDependency(trial->GetUsedRules().GetElementPtr(i), source);
  } else if (const auto* block = dynamic_cast<const OVBlock*>(&element)) {
    for (unsigned i = 0; i < block->GetNumberOfUsedTrials(); ++i)
      AddDependency(block->GetUsedTrials().GetElementPtr(i), source);
    AddReferencedDependencies(block->GetWhenToPresentData(), {}, source);
    for (unsigned i = 0; i < block->GetUsedRules().GetCount(); ++i)
      AddDependency(block->GetUsedRules().GetElementPtr(i), source);
  } else if (const auto* rule = dynamic_cast<const OVRule*>(&element)) {
    AddReferencedDependencies(rule->m_predicateData, rule->m_actionData, source);
  } else if (const auto* response = dynamic_cast<const OVResponse*>(&element)) {
    // A response is given only by its input: one the target lacks comes with the source's settings.
    AddDependency(source.GetInputDevice(response->GetPlugInID()), source);
  }
}

void OVClipboard::AddReferencedDependencies(std::vector<uint8_t> predicate, std::vector<uint8_t> actions,
                                            const OVExperiment& source) {
  RuleReferenceVisitor v;
  v.byId = [&](int type, int32_t& id) {
    if (id <= 0) return;
    const OVElement* named = source.GetElementByTypeAndID(static_cast<OVElementType>(type), static_cast<uint32_t>(id));
    if (type == OVTagType)
      AddTagDependency(named);
    else if (type == OVTagSetType)
      AddTagSetDependency(named);
    else if (type != OVBlockType)  // blocks are not brought
      AddDependency(named, source);
  };
  v.byName = [&](wxString& name) {
    AddDependency(source.GetElementsList(OVParameterType)->FindElement(name, nullptr), source);
  };
  VisitRuleBytes(predicate, &actions, &source, v);
}

OVClipboard::TagSetNeeded* OVClipboard::AddTagSetDependency(const OVElement* element) {
  const auto* set = dynamic_cast<const OVTagSet*>(element);
  if (!set) return nullptr;
  for (TagSetNeeded& known : m_tagSets)
    if (known.id == set->GetElementID()) return &known;
  m_tagSets.push_back(TagSetNeeded{set->GetElementID(), set->GetName(), set->GetContext(), {}});
  return &m_tagSets.back();
}

void OVClipboard::AddTagDependency(const OVElement* element) {
  const auto* tag = dynamic_cast<const OVTag*>(element);
  TagSetNeeded* set = tag ? AddTagSetDependency(tag->GetParentTagset()) : nullptr;
  if (!set) return;
  for (const auto& known : set->tags)
    if (known.first == tag->GetElementID()) return;
  set->tags.emplace_back(tag->GetElementID(), tag->GetName());
}

void OVClipboard::AddDependency(const OVElement* element, const OVExperiment& source) {
  if (!element) return;
  for (const auto& d : m_dependencies)
    if (d->GetElementType() == element->GetElementType() && d->GetElementID() == element->GetElementID()) return;
  AddDependencies(*element, source);
  std::unique_ptr<OVElement> copy;
  if (const auto* file = dynamic_cast<const OVStimFile*>(element))
    copy = DetachedFile(*file);
  else if (const auto* list = dynamic_cast<const OVStimList*>(element)) {
    for (const OVStimList::Item& item : list->m_items)
      for (uint32_t tag : item.m_tagIDs) AddTagDependency(source.GetElement<OVTag>(tag));
    for (const GuiInfoForSublist& sublist : list->GetAllSublists())
      if (sublist.m_tagId) AddTagDependency(source.GetElement<OVTag>(sublist.m_tagId));
    copy = DetachedList(*list, m_leftBehind[list->GetElementID()]);
  }
  else if (const auto* event = dynamic_cast<const OVEvent*>(element))
    copy = Detached(*event);
  else if (const auto* trial = dynamic_cast<const OVTrial*>(element))
    copy = Detached(*trial);
  else if (const auto* variable = dynamic_cast<const OVTrialVariable*>(element))
    copy = Detached(*variable);
  else if (const auto* response = dynamic_cast<const OVResponse*>(element))
    copy = Detached(*response);
  else if (const auto* device = dynamic_cast<const OVInputDevice*>(element))
    copy = Detached(*device);
  else if (const auto* rule = dynamic_cast<const OVRule*>(element))
    copy = Detached(*rule);
  else if (const auto* parameter = dynamic_cast<const OVParameter*>(element))
    copy = Detached(*parameter);
  else
    return;
  copy->m_id = element->GetElementID();
  m_dependencies.push_back(std::move(copy));
}

// The tag sets of the same name and kind in the target, or new ones, given the tags used.
void OVClipboard::BringTagSets(OVExperiment& target, std::map<uint32_t, uint32_t>& ids) const {
  for (const TagSetNeeded& needed : m_tagSets) {
    OVTagSet* set = nullptr;
    const OVElementsList& sets = *target.GetElementsList(OVTagSetType);
    for (unsigned i = 0; i < sets.Size() && !set; ++i) {
      auto* there = static_cast<OVTagSet*>(sets[i]);
      if (there->GetName() == needed.name && there->GetContext() == needed.context) set = there;
    }
    if (!set) {
      set = new OVTagSet(&target);
      set->SetName(UnusedName(needed.name, OVTagSetType, target));
      set->SetContext(static_cast<OVTagSet::TagsetContext>(needed.context));
      if (target.AddNewElement(set) < 0) {
        delete set;
        continue;
      }
    }
    ids[needed.id] = set->GetElementID();
    const OVLinkT& tags = set->GetCollectionOfUsedTags_deprecated();
    for (const auto& [tagId, name] : needed.tags) {
      const OVElement* tag = nullptr;
      for (unsigned i = 0; i < tags.GetCount() && !tag; ++i)
        if (tags.GetElementPtr(i) && tags.GetElementPtr(i)->GetName() == name) tag = tags.GetElementPtr(i);
      if (!tag) tag = set->AddTag(name);
      if (tag) ids[tagId] = tag->GetElementID();
    }
  }
}

std::map<uint32_t, uint32_t> OVClipboard::RecreateDependencies(OVExperiment& target, std::vector<wxString>* notBrought,
                                                               std::vector<wxString>* changed,
                                                               std::vector<wxString>* narrowed,
                                                               std::map<uint32_t, wxString>& rulesLeftOut) const {
  std::map<uint32_t, uint32_t> ids;
  std::set<wxString> clashing;
  const PasteMap map{ids, rulesLeftOut, clashing, &target, m_sourceResponses, narrowed};
  BringTagSets(target, ids);
  for (const auto& d : m_dependencies) {
    const OVElement* same = nullptr;
    std::unique_ptr<OVElement> copy(d->CopyForExperiment(nullptr));
    if (const auto* file = dynamic_cast<const OVStimFile*>(d.get())) {
      same = SameFileIn(target, *file);
    } else if (const auto* parameter = dynamic_cast<const OVParameter*>(d.get())) {
      // Rules name parameters by name: one of that name there is used when it is of the same kind.
      const OVElement* there = target.GetElementsList(OVParameterType)->FindElement(parameter->GetName(), nullptr);
      if (there && static_cast<const OVParameter*>(there)->m_paramType != parameter->m_paramType) {
        clashing.insert(parameter->GetName());
        continue;
      }
      same = there;
    } else if (const auto* device = dynamic_cast<const OVInputDevice*>(d.get())) {
      same = target.GetInputDevice(device->GetPlugInID());
    } else if (auto* rule = dynamic_cast<OVRule*>(copy.get())) {
      wxString why;
      if (!MapRuleBytes(rule->m_predicateData, &rule->m_actionData, map, why)) {
        rulesLeftOut[d->GetElementID()] = wxString::Format(_("its rule \"%s\" (%s)"), d->GetName(), why);
        continue;
      }
      same = SameRuleIn(target, *rule);
    } else {
      same = SameVariableOrResponseIn(target, *d);
      const auto* response = dynamic_cast<const OVResponse*>(d.get());
      if (!same && response && (same = SameInputResponseIn(target, *response)) && changed)
        changed->push_back(wxString::Format(_("Response \"%s\" is this experiment's response \"%s\""),
                                            response->GetName(), same->GetName()));
    }
    if (same) {
      ids[d->GetElementID()] = same->GetElementID();
      continue;
    }
    // Named first: what the paste says of the copy names it as the target calls it.
    if (!dynamic_cast<const OVParameter*>(d.get()) && !dynamic_cast<const OVInputDevice*>(d.get()))
      copy->SetName(UnusedName(copy->GetName(), copy->GetElementType(), target));
    std::vector<wxString> lost = Relink(*copy, map);
    const auto behind = m_leftBehind.find(d->GetElementID());
    if (behind != m_leftBehind.end()) lost.insert(lost.end(), behind->second.begin(), behind->second.end());
    copy->m_id = 0;
    if (target.AddNewElement(copy.get()) < 0) continue;
    OVElement* added = copy.release();
    NoteWhatWasLeftOut(*added, lost, notBrought);
    ids[d->GetElementID()] = added->GetElementID();
  }
  return ids;
}

bool OVClipboard::GetNewInstances(std::vector<OVElement*>& out, OVExperiment* experiment,
                                  std::vector<wxString>* notBrought, std::vector<wxString>* changed,
                                  std::vector<wxString>* narrowed) const {
  if (!experiment || m_items.empty()) return false;
  const bool elsewhere = experiment != g_source;
  std::map<uint32_t, wxString> rulesLeftOut;
  const std::map<uint32_t, uint32_t> ids =
      elsewhere ? RecreateDependencies(*experiment, notBrought, changed, narrowed, rulesLeftOut)
                : std::map<uint32_t, uint32_t>();
  const std::set<wxString> noClash;
  const PasteMap map{ids, rulesLeftOut, noClash, experiment, m_sourceResponses, narrowed};
  std::vector<wxString> names;  // given to the copies so far
  for (const auto& item : m_items) {
    OVElement* copy = item->CopyForExperiment(nullptr);
    // Named as the experiment will call it, also in what the paste says of it.
    copy->SetName(UnusedName(copy->GetName(), copy->GetElementType(), *experiment, names));
    names.push_back(copy->GetName());
    if (elsewhere) NoteWhatWasLeftOut(*copy, Relink(*copy, map), notBrought);
    // A fresh id, then links re-resolved in the target experiment.
    copy->m_id = experiment->NewElementID();
    copy->SetOwner(experiment);
    copy->RefreshChildElementPointers();
    copy->MarkAsEditingCopy(false);
    out.push_back(copy);
  }
  return true;
}

wxString OVClipboard::GetNewName(const wxString& name, OVExperiment* experiment) const {
  if (!experiment) return name;
  return UnusedName(name, m_type == OVAnyElementType ? OVBlockType : m_type, *experiment);
}

}  // namespace Orvane
