#pragma once
// The list of response inputs offered when an experiment has none yet: every input plug-in of
// the registry, then, when the inputs last used were two or more, one entry for that whole set.
#include <wx/string.h>

#include <vector>

namespace Orvane {
class OVPlugIn;
class OVExperiment;
}  // namespace Orvane

class InputPluginLaunchDialogHelper {
 public:
  // Reads the registry and the configuration once; a dialog shows the state when it opened.
  InputPluginLaunchDialogHelper();

  const std::vector<wxString>& GetListOfPluginStrings() const { return m_choiceStrings; }
  unsigned GetNumberOfPluginsInLastKnownConfig() const { return static_cast<unsigned>(m_lastKnownSet.size()); }
  int GetInitialSelection() const;
  bool CheckConflictsForStartupDialog() const;
  void CommitPluginSelection(int index, Orvane::OVExperiment* experiment, bool newExperiment) const;

 private:
  std::vector<wxString> m_choiceStrings;
  std::vector<Orvane::OVPlugIn*> m_inputPlugIns;
  std::vector<Orvane::OVPlugIn*> m_lastKnownSet;
};

class wxChoice;
class wxDialog;

// Fills a launch dialog's input choice with the list and preselects its entry (none for -1).
void FillInputChoice(wxChoice* choice, const InputPluginLaunchDialogHelper& list);
// Creates a launch dialog that keeps its command events to itself, lays it out with
// createControls and centres it.
template <class CreateControls>
bool CreateLaunchDialog(wxDialog* dialog, wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style, CreateControls createControls);

// Shared by both launch dialogs: the sentence shown when the last known set conflicts.
wxString InputConflictSentence();
// Address of the support note behind "More Information...".
wxString InputConflictSupportNoteUrl();

#include <wx/dialog.h>
#include <wx/sizer.h>

template <class CreateControls>
bool CreateLaunchDialog(wxDialog* dialog, wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style, CreateControls createControls) {
  dialog->SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  dialog->wxDialog::Create(parent, id, caption, pos, size, style);
  createControls();
  if (dialog->GetSizer()) dialog->GetSizer()->SetSizeHints(dialog);
  dialog->Centre(wxBOTH);
  return true;
}
