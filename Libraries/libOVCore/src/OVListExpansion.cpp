// Events that take their stimuli from lists, written out: each presentation of such a trial
// becomes a trial of its own, and each list event an event showing its one item, in the order a
// run presents them when the list access does not shuffle.
#include "OVListExpansion.h"

#include <map>
#include <set>

#include <wx/filename.h>

#include "OVCore/ListAccessOrder.h"
#include "OVCore/OVExperiment.h"
#include "OrvaneSDK/OVSdkEventInstance.h"

namespace Orvane {

namespace {

// Works on the experiment in place. Run collects the trials that use lists, ExpandTrial puts one
// trial per presentation in the place of each, and EventForItem supplies the single-item events.
// The maps last for the whole run, so trials share the events and files made for them.
class ListExpansion {
 public:
  ListExpansion(OVExperiment& x, wxString& error) : m_x(x), m_error(error) {
    for (OVElementType type : {OVTrialType, OVEventType}) {
      const OVElementsList& elements = *x.GetElementsList(type);
      for (unsigned i = 0; i < elements.Size(); ++i) m_names[type].insert(elements[i]->GetName());
    }
  }

  bool Run() {
    // Collected before anything is expanded, because ExpandTrial adds to and deletes from the very
    // list walked here.
    std::vector<OVTrial*> listTrials;
    const OVElementsList& trials = *m_x.GetElementsList(OVTrialType);
    for (unsigned i = 0; i < trials.Size(); ++i) {
      auto* t = static_cast<OVTrial*>(trials[i]);
      if (!t->GetUsedStimListIDs().empty()) listTrials.push_back(t);
    }
    for (OVTrial* t : listTrials)
      if (!ExpandTrial(*t)) return false;
    // List events no trial shows any more go with their trials.
    std::set<OVEvent*> stillUsed;
    for (unsigned i = 0; i < trials.Size(); ++i) {
      const OVUsedElements& events = static_cast<OVTrial*>(trials[i])->GetUsedEvents();
      for (unsigned e = 0; e < events.GetCount(); ++e) stillUsed.insert(static_cast<OVEvent*>(events.GetElementPtr(e)));
    }
    // Holds only events that EventForItem has replaced, so a list event that no trial showed to
    // begin with stays in the experiment.
    for (OVEvent* e : m_listEvents)
      if (!stillUsed.count(e)) m_x.DeleteElementAndPurgeLinks(e);
    return true;
  }

 private:
  bool ExpandTrial(OVTrial& trial) {
    // listIds, lists and sizes run in parallel, and so do the items of a presentation: one index
    // means the same list in all four.
    const std::vector<uint32_t> listIds = trial.GetUsedStimListIDs();
    std::vector<const OVStimList*> lists;
    std::vector<size_t> sizes;
    for (uint32_t id : listIds) {
      const OVStimList* l = m_x.GetElement<OVStimList>(id);
      // Refused before anything is created for this trial; an empty list would have no item to
      // pick.
      if (!l || !l->GetItemCount())
        return Fail(wxString::Format("The trial \"%s\" uses a stimulus list without items.", trial.GetName()));
      lists.push_back(l);
      sizes.push_back(l->GetItemCount());
    }
    const ListAccessHelper& access = trial.GetReadOnlyReferenceToListAccess();
    const unsigned presentations = access.PostExpansionItemCount();
    // Checked ahead of the loop, which creates a trial on each pass.
    if (presentations > kMostPresentations)
      return Fail(
          wxString::Format("The list access of the trial \"%s\" would present it %u times, more than the %u "
                           "a trial may have.",
                           trial.GetName(), presentations, kMostPresentations));
    const bool crossed = access.ListAccessType() == ListAccessHelper::Crossed;
    std::vector<OVTrial*> expanded;
    for (unsigned p = 0; p < presentations; ++p) {
      const std::vector<size_t> items = ListItemsOfPresentation(crossed, sizes, p);
      auto* copy = new OVTrial(trial, &m_x);
      copy->SetName(FreeName(OVTrialType, wxString::Format("%s %u", trial.GetName(), p + 1)));
      // The copy stands for a single presentation, so it must not carry on the list access of the
      // original.
      copy->SetListAccessConfiguration(0, ListAccessHelper::Paired);
      // Emptied and refilled from the original trial, so ordinary and replaced events keep their
      // order among each other.
      copy->GetUsedEvents().RemoveAllElements();
      m_x.AddNewElement(copy);
      const OVUsedElements& events = trial.GetUsedEvents();
      for (unsigned e = 0; e < events.GetCount(); ++e) {
        auto* ev = static_cast<OVEvent*>(events.GetElementPtr(e));
        if (!ev) continue;
        if (!ev->IsListEvent()) {
          copy->LinkChild(ev);
          continue;
        }
        // Every list event's list has to be among the trial's list ids, as the position found
        // serves as an index right away.
        const size_t l = size_t(std::find(listIds.begin(), listIds.end(), ev->GetStimListID()) - listIds.begin());
        OVEvent* shown = EventForItem(*ev, *lists[l], items[l]);
        if (!shown) return false;
        copy->LinkChild(shown);
      }
      expanded.push_back(copy);
    }
    // The presentations take the trial's place in every block that uses it.
    const OVElementsList& blocks = *m_x.GetElementsList(OVBlockType);
    for (unsigned b = 0; b < blocks.Size(); ++b) {
      auto* block = static_cast<OVBlock*>(blocks[b]);
      // Repeats because a block may use the trial more than once. In a block A, T, B with three
      // presentations, T is found at 1, the copies go to 1, 2 and 3, and B ends up at 4.
      for (int at; (at = block->FindChild(&trial)) >= 0;) {
        block->UnlinkChild(&trial);
        for (size_t k = 0; k < expanded.size(); ++k) block->LinkChild(expanded[k], 0, at + int(k));
      }
    }
    // Only after the blocks are done: purging the links first would lose the places where the
    // copies belong.
    m_x.DeleteElementAndPurgeLinks(&trial);
    return true;
  }

  // One event per list event and item, made once however many presentations show it.
  OVEvent* EventForItem(OVEvent& ev, const OVStimList& list, size_t index) {
    const OVStimList::Item& item = list.m_items[index];
    // The event is part of the key because two list events showing the same item differ in their
    // other settings and need an event each.
    const auto key = std::make_pair(ev.GetElementID(), item.m_id);
    auto known = m_made.find(key);
    if (known != m_made.end()) return known->second;
    m_listEvents.insert(&ev);

    // Correct responses given per item become the event's own.
    const ScoreTypeAndChosenResponsesForGUI* byItem =
        ev.GetResponsesBasis() == OVStimListType ? ev.GetCorrectResponses(item.m_id) : nullptr;
    // An item without responses of its own yields the default value, whose score type is still
    // applied below when responses go by list.
    const ScoreTypeAndChosenResponsesForGUI itemCorrect = byItem ? *byItem : ScoreTypeAndChosenResponsesForGUI();
    auto* shown = new OVEvent(ev, &m_x);
    shown->SetName(FreeName(OVEventType, wxString::Format("%s %u", ev.GetName(), unsigned(index + 1))));
    const bool byList = ev.GetResponsesBasis() == OVStimListType;
    // Takes the copy off the list; its correct responses are then stored under 0 instead of an
    // item's id.
    shown->SetStimListID(0u);
    if (byList) {
      for (int32_t r : itemCorrect.m_responses) shown->LinkCorrectResponse(0, r);
      shown->SetScoreType(0, itemCorrect.m_scoreType);
    }
    // The item's tags, each in place of the event's tag of the same set.
    for (uint32_t tagId : item.m_tagIDs) {
      const OVTag* tag = m_x.GetElement<OVTag>(tagId);
      if (!tag) continue;
      OVUsedElements& tags = shown->GetUsedTags();
      // Runs backwards, since a removal shifts only the entries behind it: with three tags the
      // order is 2, 1, 0.
      for (unsigned i = tags.GetCount(); i-- > 0;) {
        const auto* own = static_cast<const OVTag*>(tags.GetElementPtr(i));
        if (own && own->GetParentTagsetID() == tag->GetParentTagsetID()) tags.RemoveUsedElement(own);
      }
      tags.AddChildElement(const_cast<OVTag*>(tag), 0);
    }
    // From here the experiment holds the event, so the failure returns below do not delete it.
    m_x.AddNewElement(shown);
    m_made[key] = shown;

    // An item with a path is shown as a file. One without is text, which only the event's plug-in
    // can take in, so that plug-in has to be installed.
    const wxString path = list.GetItemFilePath(item);
    if (!path.empty()) {
      shown->SetStimFiles({FileElement(path, ev.GetPlugInID())});
      return shown;
    }
    OrvaneSDK::OVSdkEventInstance* object = shown->GetSdkObject();
    if (!object) {
      Fail(wxString::Format("The event \"%s\" cannot be expanded: its plug-in %d is not installed.", ev.GetName(),
                            ev.GetPlugInID()));
      return nullptr;
    }
    if (!object->OnSetValueText(item.m_label)) {
      Fail(wxString::Format("The event \"%s\" cannot present the text item \"%s\" of its stimulus list.", ev.GetName(),
                            item.m_label));
      return nullptr;
    }
    return shown;
  }

  // Finds only files made during this expansion; stimulus files the experiment already had are not
  // looked up.
  OVStimFile* FileElement(const wxString& path, int32_t plugInId) {
    auto known = m_files.find(path);
    if (known != m_files.end()) return known->second;
    const wxFileName name(path);
    auto* file = new OVStimFile(&m_x);
    file->SetName(name.GetFullName());
    file->Set(name.GetPath(), name.GetFullName(), plugInId);
    m_x.AddNewElement(file);
    return m_files[path] = file;
  }

  // The name itself when no element of the type has it, else with " (2)", " (3)", ...
  wxString FreeName(OVElementType type, const wxString& wanted) {
    std::set<wxString>& taken = m_names[type];
    wxString name = wanted;
    // With "Face 1" and "Face 1 (2)" taken, the result is "Face 1 (3)". It is reserved at once,
    // and names of elements deleted later stay reserved.
    for (unsigned n = 2; taken.count(name); ++n) name = wxString::Format("%s (%u)", wanted, n);
    taken.insert(name);
    return name;
  }

  // Returns false in every case, so that callers can set the message and leave in one statement.
  bool Fail(const wxString& why) {
    m_error = why;
    return false;
  }

  static constexpr unsigned kMostPresentations = 1000000;
  OVExperiment& m_x;
  wxString& m_error;
  std::map<OVElementType, std::set<wxString>> m_names;
  std::map<std::pair<uint32_t, int32_t>, OVEvent*> m_made;  // (list event, item) -> its event
  std::map<wxString, OVStimFile*> m_files;
  std::set<OVEvent*> m_listEvents;
};

}  // namespace

// A failure undoes nothing: trials and events added up to then remain, so a caller who needs the
// original must pass a copy.
bool ExpandEventsThatUseLists(OVExperiment& experiment, wxString& error) {
  return ListExpansion(experiment, error).Run();
}

}  // namespace Orvane
