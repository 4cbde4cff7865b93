#pragma once
#include <functional>
#include <vector>
#include <wx/string.h>

class wxWindow;

namespace Orvane {

class OVElement;
class OVExperiment;

// Deletes (or cuts) elements of an experiment, removing every link to them.
class OVDeletionMgr {
 public:
  enum RemovalType { Delete = 0, Cut = 1 };

  // Asked before removing when the caller wants the user consulted: the question text; true
  // goes ahead. The editor installs one that shows a dialog; without one the answer is yes.
  using Confirmer = std::function<bool(wxWindow* parent, const wxString& question)>;
  static void SetConfirmer(Confirmer confirmer);

  OVDeletionMgr(wxWindow* parent, OVExperiment* experiment, OVElement* element);
  OVDeletionMgr(wxWindow* parent, OVExperiment* experiment, const std::vector<OVElement*>& elements);

  // The user is asked even when nothing uses the elements: the question starts "<cause> deletes
  // 2 responses ("Left", "Right").", e.g. for `Unticking the input "Keyboard-Single Keys"`.
  void AskEvenIfUnused(const wxString& cause) { m_cause = cause; }

  // askUser: consult the confirmer when the elements are in use; carryOut: false only checks
  // and asks. True when the elements were (or, when only checking, may be) removed. A locked
  // experiment refuses.
  bool HandleDeletion(int removalType, bool askUser, bool carryOut);

  // What uses the element, as a sentence for the question (empty when nothing does); users
  // removed in the same step (`goingToo`) are not counted.
  static wxString DescribeUses(const OVExperiment& experiment, const OVElement* element,
                               const std::vector<OVElement*>& goingToo = {});
  // The lists that synchronize their sublists with the stimulus list, and what ending that does, as
  // a sentence (empty when none does).
  static wxString DescribeFollowers(const OVExperiment& experiment, const OVElement* list);
  // Asks the question (with "Do you want to continue?") as deletions do; true goes ahead.
  static bool Confirm(wxWindow* parent, const wxString& question);
  // The rules whose stored forms name the element, or empty text.
  static wxString DescribeRulesNaming(const OVExperiment& experiment, const OVElement* element,
                                      const std::vector<OVElement*>& goingToo = {});

 private:
  wxWindow* m_parent;
  OVExperiment* m_experiment;
  std::vector<OVElement*> m_elements;
  wxString m_cause;
};

}  // namespace Orvane
