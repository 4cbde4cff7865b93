/*
 * Offers the input plug-ins to the launch dialogs and loads the picked one, or the whole last used
 * set, into an experiment. The constructor lays down an index order that the other methods rely
 * on: with n plug-ins, 0 to n-1 are single ones and n is the set. GetInitialSelection returns an
 * index in that order and CommitPluginSelection takes one back, so a new kind of entry must be
 * added to all three.
 */
#include "InputPluginLaunchDialogHelper.h"

#include "OVCore/OVExperiment.h"
#include "OVPlugIn.h"
#include "OrvaneSDK/GeneralAppHelpers.h"
#include "OrvaneSDK/OVSdkTypes.h"

#include <wx/choice.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/log.h>

InputPluginLaunchDialogHelper::InputPluginLaunchDialogHelper() {
  using Orvane::OVPlugIn;
  OVPlugIn::GetPlugInsList(m_inputPlugIns, OrvaneSDK::kPlugInKindInput);
  for (const OVPlugIn* p : m_inputPlugIns) m_choiceStrings.push_back(p->GetName());

  std::vector<double> stored;
  Tavrel::GeneralAppHelpers::GetFloatArrayPreferenceValue(wxConfigBase::Get(true), "/", "most_recent_input_set",
                                                          stored);
  for (double number : stored) {
    // Ids the registry does not know (a plug-in since removed) are dropped quietly.
    if (OVPlugIn* p = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(static_cast<int>(number)))
      m_lastKnownSet.push_back(p);
  }
  // Counts only the ids still known. Of two stored ids with one unknown, a single input remains,
  // so no set entry is added and GetInitialSelection looks for that input among the single ones.
  if (m_lastKnownSet.size() >= 2) {
    wxString entry = _("Last Known Setup (");
    for (size_t i = 0; i < m_lastKnownSet.size(); ++i) entry += (i ? ", " : "") + m_lastKnownSet[i]->GetShortName();
    m_choiceStrings.push_back(entry + ")");
  }
}

int InputPluginLaunchDialogHelper::GetInitialSelection() const {
  if (m_lastKnownSet.empty()) return 0;
  // The set entry was appended after the n single plug-ins, so its index is n.
  if (m_lastKnownSet.size() >= 2) return static_cast<int>(m_inputPlugIns.size());
  const int id = m_lastKnownSet.front()->GetPlugInID();
  for (size_t i = 0; i < m_inputPlugIns.size(); ++i)
    if (m_inputPlugIns[i]->GetPlugInID() == id) return static_cast<int>(i);
  // The last used input is known but not in the list of input plug-ins, so nothing gets
  // preselected.
  return -1;
}

bool InputPluginLaunchDialogHelper::CheckConflictsForStartupDialog() const {
  wxString message;
  for (const Orvane::OVPlugIn* p : m_lastKnownSet) {
    // One plug-in reporting a conflict is enough; an empty set gives false.
    p->CheckForConflictsAgainstGivenList(message, m_lastKnownSet);
    if (!message.empty()) return true;
  }
  return false;
}

void InputPluginLaunchDialogHelper::CommitPluginSelection(int index, Orvane::OVExperiment* experiment,
                                                          bool newExperiment) const {
  if (!experiment) return;
  // Inputs chosen as a new experiment is made are part of making it, not an unsaved change.
  struct KeepUntouched {
    Orvane::OVExperiment* x;
    bool keep;
    ~KeepUntouched() {
      // Whether to reset was decided before any input was loaded, so an experiment that already
      // had unsaved changes stays modified. Being in a destructor, the reset covers every branch
      // below.
      if (keep) x->Modify(false);
    }
  } untouched{experiment, newExperiment && !experiment->IsModified()};
  const int n = static_cast<int>(m_inputPlugIns.size());
  if (index >= 0 && index < n) {
    experiment->LoadInputPlugin(m_inputPlugIns[index]->GetPlugInID());
  } else if (index == n) {
    for (const Orvane::OVPlugIn* p : m_lastKnownSet) experiment->LoadInputPlugin(p->GetPlugInID());
  } else if (n == 0) {
    wxLogError("Missing Orvane input device.");
  } else {
    wxLogError("Unknown selection. Choosing first available input device.");
    // Index 0 exists here, as the branch before has dealt with an empty list.
    experiment->LoadInputPlugin(m_inputPlugIns[0]->GetPlugInID());
  }
}

void FillInputChoice(wxChoice* choice, const InputPluginLaunchDialogHelper& list) {
  for (const wxString& entry : list.GetListOfPluginStrings()) choice->Append(entry);
  choice->SetSelection(list.GetInitialSelection());
}

wxString InputConflictSentence() {
  return _("These input devices may conflict. You can change settings in Participant Input.");
}

wxString InputConflictSupportNoteUrl() { return "https://orvane.org/support/input-device-conflicts"; }
