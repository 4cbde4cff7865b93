#pragma once
// How the experiment window opens the element editors. Editors of libraries built above this one
// install how they are run; until an editor is installed, "new" adds an element with a default
// name through the model and "edit" asks for a new name.
#include <functional>

#include <boost/shared_ptr.hpp>
#include <wx/string.h>

class wxWindow;

namespace OrvaneSDK {
class Interface_EditResponseWindowHelper;
}

namespace Orvane {
class OVExperiment;
class OVEditBlockDlg;
class OVEditTrialDlg;
class OVEditEventDlg;

class FriendToElementDialogs {
 public:
  // True exactly when the editor committed a change. Creating in a locked experiment logs the
  // reason as an error and opens nothing.
  template <class T>
  static bool EitherExplainThatCreationIsDisallowed_Or_LaunchDialog(
      wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create, bool keepAdding, int, int,
      boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> helper);

  // Builds, runs modally and destroys the editor T: (parent, experiment, list window, create, keep
  // adding, kind) -> true when it ended with OK. Specialised by the libraries that build editors.
  template <class T>
  static bool LaunchDialog(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create,
                           bool keepAdding, int kind);

  // Asks for an element's new name: (parent, current name, out new name) -> true on OK.
  // Replaceable so tests can answer without a person.
  using NamePrompt = std::function<bool(wxWindow*, const wxString&, wxString&)>;
  static void SetNamePrompt(NamePrompt prompt);
  static NamePrompt& GetNamePrompt();

  // Runs one edit in the editor of an element type: (parent, experiment, list window, create,
  // keep adding) -> true when it ended with OK. Creation in a locked experiment never gets here.
  using EditorRunner = std::function<bool(wxWindow*, OVExperiment*, wxWindow*, bool, bool)>;
  static void SetEditorRunner(int elementType, EditorRunner runner);
  static EditorRunner& GetEditorRunner(int elementType);
  static void SetEventEditorRunner(EditorRunner runner);
  static EditorRunner& GetEventEditorRunner();

  // Editors that exist once and are reused (blocks, trials): built hidden when an experiment
  // window opens, destroyed when the main frame closes.
  using SingleEditorBuilder = std::function<void(OVExperiment*, wxWindow*)>;
  static void AddSingleEditor(SingleEditorBuilder build, std::function<void()> destroy);
  static void PrebuildSingleEditors(OVExperiment* experiment, wxWindow* listWindow);
  static void DestroySingleEditors();
};

extern template bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditBlockDlg>(
    wxWindow*, OVExperiment*, wxWindow*, bool, bool, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>);
extern template bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditTrialDlg>(
    wxWindow*, OVExperiment*, wxWindow*, bool, bool, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>);
extern template bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditEventDlg>(
    wxWindow*, OVExperiment*, wxWindow*, bool, bool, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>);
}  // namespace Orvane
