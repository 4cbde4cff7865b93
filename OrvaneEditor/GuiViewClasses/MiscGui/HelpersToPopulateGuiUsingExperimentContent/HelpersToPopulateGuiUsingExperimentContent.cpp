/*
 * Refills wxChoice controls and builds submenus from an experiment's element lists. Element and
 * level choices carry an id or level number cast into the client-data pointer, while submenu items
 * get ids made of a base plus a list position, and the keeper records what each such id stands
 * for. PriorChoicePreservationHelper and SelectionRestorationHelper form a pair around a refill:
 * take the text before, give it back after. Without an experiment the choices stay untouched, but
 * the submenus are still attached, holding one disabled placeholder.
 */
#include "HelpersToPopulateGuiUsingExperimentContent.h"

#include <cstdint>
#include <vector>

#include <wx/intl.h>

#include "LongListChoice.h"
#include "OVCore/OVExperiment.h"
#include "RulesConfigMultidimensionalStructures.h"

namespace Orvane {

namespace {
const char* const kSource = "GuiViewClasses/MiscGui/HelpersToPopulateGuiUsingExperimentContent";
// Also the width of one id range: the bases used with these submenus lie 1000 apart (25000, 26000,
// 27000, 28000), so position 999 from base 25000 becomes 25999 and stays clear of the next
// submenu.
constexpr int kMaxSubmenuItems = 1000;
}  // namespace

// An element that is not a tag makes the dynamic_cast return null and yields a visible error text
// rather than a failed cast.
wxString GuiHelper::NameGetter_PrependsTagSetNameToTag(const OVElement& element) {
  if (auto* tag = dynamic_cast<const OVTag*>(&element)) return tag->GetLongName_PrependsTagSetNameToTag();
  return "{{ error. invalid tag element. }}";
}

const wxString& ExperimentContentGuiHelpers::SelectionMarker() {
  // Built once on first use, so the returned reference stays valid between calls. It can stand for
  // "no selection" because no item is expected to carry this text, which makes the search in
  // SelectionRestorationHelper fail.
  static const wxString marker = ".*^$#@notFinDAble-=";
  return marker;
}

wxString ExperimentContentGuiHelpers::PriorChoicePreservationHelper(wxChoice* choice) {
  const int sel = choice->GetSelection();
  return sel == wxNOT_FOUND ? SelectionMarker() : choice->GetString(unsigned(sel));
}

// One search: the choice counts its items anew on every call of GetCount.
void ExperimentContentGuiHelpers::SelectionRestorationHelper(wxChoice* choice, const wxString& text) {
  // The true asks for a case-sensitive match, so "Block" does not bring back "block". If the text
  // is gone, or is the marker, the first item is selected; an empty choice has no item 0 and is
  // left alone.
  const int found = choice->FindString(text, true);
  if (found != wxNOT_FOUND)
    choice->SetSelection(found);
  else if (!choice->IsEmpty())
    choice->SetSelection(0);
}

// Existing items move down by one place, so an index remembered before this call then points at
// the wrong item.
void ExperimentContentGuiHelpers::AddClientDataItemToFrontOf_wxChoice(const wxString& text, void* clientData,
                                                                      wxChoice* choice) {
  if (choice->GetCount() > 0)
    choice->Insert(text, 0, clientData);
  else
    choice->Append(text, clientData);
}

void ExperimentContentGuiHelpers::DoNameAndIDForOVItems(OVExperiment* x, OVElementType type, ElementFilter filter,
                                                        wxChoice* c1, wxChoice* c2, wxChoice* c3, wxChoice* c4,
                                                        wxChoice* c5) {
  DoNameAndIDForOVItems_PrivateHelper(x, type, NameGetter(), filter, c1, c2, c3, c4, c5);
}

void ExperimentContentGuiHelpers::DoCustomNameStringAndIDForOVItems(OVExperiment* x, OVElementType type,
                                                                    NameGetter getter, ElementFilter filter,
                                                                    wxChoice* c1, wxChoice* c2, wxChoice* c3,
                                                                    wxChoice* c4, wxChoice* c5) {
  DoNameAndIDForOVItems_PrivateHelper(x, type, getter, filter, c1, c2, c3, c4, c5);
}

void ExperimentContentGuiHelpers::DoNameAndIDForOVItems_PrivateHelper(OVExperiment* x, OVElementType type,
                                                                      NameGetter getter, ElementFilter filter,
                                                                      wxChoice* c1, wxChoice* c2, wxChoice* c3,
                                                                      wxChoice* c4, wxChoice* c5) {
  // A book may refill its pages before it has an experiment: there is nothing to offer yet.
  if (!x || !c1) return;
  // Each choice takes its items in one batch: item by item, a list of 20,000 events took minutes.
  wxArrayString names, firstNames;
  std::vector<void*> ids;
  const OVElementsList& list = *x->GetElementsList(type);
  for (unsigned long i = 0; i < list.Size(); ++i) {
    const OVElement* e = list[i];
    // Skipping has to come before anything is added: names, firstNames and ids are parallel, and
    // the same index in each must describe the same element.
    if (filter && !filter(*e)) continue;
    names.Add(e->GetName());
    if (getter) firstNames.Add(getter(*e));
    // The id itself travels in the pointer. It addresses no object, so readers must cast it back
    // to an integer and not dereference or delete it.
    ids.push_back(reinterpret_cast<void*>(uintptr_t(e->GetElementID())));
  }
  // Just c1 shows the getter's texts; c2 to c5 get the plain names, with the same ids behind them.
  for (wxChoice* c : {c1, c2, c3, c4, c5})
    if (c) Tavrel::FillChoiceInOneBatch(c, c == c1 && getter ? firstNames : names, ids.data());
}

// Any other element type fails the cast and counts as false, so this can filter a list without
// checking types first.
bool ExperimentContentGuiHelpers::EventIsNonList(const OVElement& element) {
  auto* ev = dynamic_cast<const OVEvent*>(&element);
  return ev && !ev->IsListEvent();
}

bool ExperimentContentGuiHelpers::TagSetIsForTrials(const OVElement& element) {
  auto* set = dynamic_cast<const OVTagSet*>(&element);
  return set && set->GetContext() == OVTagSet::ContextTrials;
}

bool ExperimentContentGuiHelpers::TagBelongsToGivenSet(const OVElement& element, int tagSetId) {
  auto* tag = dynamic_cast<const OVTag*>(&element);
  return tag && int(tag->GetParentTagsetID()) == tagSetId;
}

void ExperimentContentGuiHelpers::PutSubsetOfParametersOnChoiceDropdown(OVExperiment* x, wxChoice* choice,
                                                                        int paramType, const wxString& excludedName,
                                                                        const wxString& emptyText) {
  if (!x || !choice) return;
  choice->Clear();
  const OVElementsList& params = *x->GetElementsList(OVParameterType);
  for (unsigned long i = 0; i < params.Size(); ++i) {
    // An unchecked cast: it relies on the OVParameterType list holding nothing but OVParameter
    // objects.
    auto* p = static_cast<const OVParameter*>(params[i]);
    if (p->m_paramType == paramType && p->GetName() != excludedName) choice->Append(p->GetName());
  }
  // With no match, emptyText becomes the one selected item and the choice is disabled, so the user
  // reads why there is nothing to pick. The placeholder is an ordinary item to code that reads the
  // choice's text.
  if (choice->GetCount() == 0) {
    choice->Append(emptyText);
    choice->SetSelection(0);
    choice->Enable(false);
  }
}

void ExperimentContentGuiHelpers::PopulateDropdownWithTrialLevels_ZeroBased(OVExperiment* x, int id, wxChoice* c) {
  PopulateDropdownWithTrialLevels_PrivateHelper(x, id, c, true);
}

void ExperimentContentGuiHelpers::PopulateDropdownWithTrialLevels_CountingFrom_1_NotZeroBased(OVExperiment* x, int id,
                                                                                              wxChoice* c) {
  PopulateDropdownWithTrialLevels_PrivateHelper(x, id, c, false);
}

void ExperimentContentGuiHelpers::PopulateDropdownWithTrialLevels_PrivateHelper(OVExperiment* x, int id,
                                                                                wxChoice* choice, bool zeroBased) {
  // An id of 0 or below, such as the -1 of an unset selection, means no variable and adds nothing.
  // Levels are appended after whatever the choice already holds, so a caller that wants just the
  // levels empties it first.
  if (!x || !choice || id <= 0) return;
  auto* var =
      dynamic_cast<const OVTrialVariable*>(x->GetElementsList(OVTrialVariableType)->LookupElementPtrByID(unsigned(id)));
  if (!var) return;
  const std::vector<Tavrel::Var::VarValue*>& levels = var->GetVariable()->GetValueList();
  // The label counts from 1 in both modes; just the client data differs. For the second level k is
  // 1: the text starts with "Level 2", and the data is 1 when zero-based and 2 otherwise.
  for (size_t k = 0; k < levels.size(); ++k)
    choice->Append(wxString::Format("Level %d (%s)", int(k + 1), Tavrel::Var::LevelLabel(*levels[k])),
                   reinterpret_cast<void*>(uintptr_t(zeroBased ? k : k + 1)));
}

void ExperimentContentGuiHelpers::ExperimentElementsSubmenu(int type, wxString noun, unsigned long idBase,
                                                            ElementFilter filter, OVExperiment* x, wxMenu* parent,
                                                            boost::shared_ptr<RulesSubmenusMadnessHelper> keeper,
                                                            wxString label, int menuId) {
  wxMenu* sub = new wxMenu;
  bool any = false;
  if (x) {
    const OVElementsList& list = *x->GetElementsList(OVElementType(type));
    for (unsigned long i = 0; i < list.Size(); ++i) {
      // The limit is on the list position, not on items added, because the position forms the id;
      // elements the filter rejects use up positions too.
      if (i >= unsigned(kMaxSubmenuItems)) {
        LogRulesError(kSource, "ExperimentElementsSubmenu",
                      wxString::Format(_("Menu cannot support more than %d %ss."), kMaxSubmenuItems, noun));
        break;
      }
      const OVElement* e = list[i];
      if (filter && !filter(*e)) continue;
      // With base 25000 the element at position 3 gets 25003, even if the filter dropped the three
      // before it.
      const int id = int(idBase + i);
      sub->Append(id, e->GetName());
      if (keeper) keeper->LogOVElementItem(type, e->GetName(), id, int(e->GetElementID()));
      any = true;
    }
  }
  // The placeholder can use idBase itself, since no real item was added that could hold that id.
  // The noun is singular and gets its "s" here: "tag" gives "No tags available".
  if (!any) {
    sub->Append(int(idBase), wxString::Format(_("No %ss available"), noun));
    sub->Enable(int(idBase), false);
  }
  // The parent menu takes ownership of sub and deletes it with itself, so sub must not be deleted
  // here.
  parent->Append(menuId, label, sub);
}

void ExperimentContentGuiHelpers::ParametersSubmenu(OVExperiment* x, wxMenu* parent,
                                                    boost::shared_ptr<RulesSubmenusMadnessHelper> keeper,
                                                    wxString label, int menuId) {
  wxMenu* sub = new wxMenu;
  bool scalar = false;
  std::vector<wxString> collections;
  if (x) {
    const OVElementsList& params = *x->GetElementsList(OVParameterType);
    for (unsigned long i = 0; i < params.Size(); ++i) {
      if (i >= unsigned(kMaxSubmenuItems)) {
        LogRulesError(kSource, "ParametersSubmenu",
                      wxString::Format(_("Menu cannot support more than %d parameters."), kMaxSubmenuItems));
        break;
      }
      auto* p = static_cast<const OVParameter*>(params[i]);
      // Collections are held back so that they follow the scalar parameters as a second group with
      // ids from 28000. For score, a collection, name the ids are 27000, 28000 and 27002: the
      // collection still uses up position 1 of the first range.
      if (p->m_paramType == OVParameter::CollectionOfTrials) {
        collections.push_back(p->GetName());
        continue;
      }
      sub->Append(int(27000 + i), p->GetName());
      if (keeper) keeper->LogParamItem(72, p->GetName(), int(27000 + i));
      scalar = true;
    }
  }
  for (size_t j = 0; j < collections.size(); ++j) {
    // The line is drawn just when both groups have items, otherwise the submenu would open with a
    // separator.
    if (j == 0 && scalar) sub->AppendSeparator();
    if (j >= size_t(kMaxSubmenuItems)) {
      LogRulesError(kSource, "ParametersSubmenu",
                    wxString::Format(_("Menu cannot support more than %d parameters."), kMaxSubmenuItems));
      break;
    }
    sub->Append(int(28000 + j), collections[j]);
    if (keeper) keeper->LogParamItem(73, collections[j], int(28000 + j));
  }
  if (!scalar && collections.empty()) {
    sub->Append(27000, _("No parameters available"));
    sub->Enable(27000, false);
  }
  parent->Append(menuId, label, sub);
}

}  // namespace Orvane
