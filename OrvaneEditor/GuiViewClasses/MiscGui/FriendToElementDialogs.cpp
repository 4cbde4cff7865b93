/*
 * Creates or edits a block, trial or event on behalf of the windows that list them. An editor
 * registered for the element type does the whole job; without one, creating adds an element under
 * a unique default name, and editing only renames the selected element through a prompt. The
 * prompt, the editors by type and the prebuilt single editors are kept in function-local statics,
 * shared by the whole process and made on first use, so they can be registered at any time before
 * they are needed.
 */
#include "FriendToElementDialogs.h"

#include <wx/log.h>
#include <wx/textdlg.h>

#include <map>
#include <vector>

#include "OVCore/OVExperiment.h"
#include "OVListCtrlBTE.h"

namespace Orvane {
namespace {
// Maps a dialog class to its element class and default name. The general template has no body, so
// a dialog without a specialisation fails to compile.
template <class T>
struct EditedElement;
template <>
struct EditedElement<OVEditBlockDlg> {
  using Element = OVBlock;
  // A function, not a constant, so the name is translated at the moment an element is created, in
  // the language then active.
  static wxString BaseName() { return _("Block"); }
};
template <>
struct EditedElement<OVEditTrialDlg> {
  using Element = OVTrial;
  static wxString BaseName() { return _("Trial"); }
};
template <>
struct EditedElement<OVEditEventDlg> {
  using Element = OVEvent;
  static wxString BaseName() { return _("Event"); }
};

// Both functions are called without a test, so neither may be empty.
struct SingleEditor {
  FriendToElementDialogs::SingleEditorBuilder build;
  std::function<void()> destroy;
};
std::vector<SingleEditor>& SingleEditors() {
  static std::vector<SingleEditor> editors;
  return editors;
}

// The answer is written only on OK; a cancelled prompt leaves it untouched.
bool DefaultNamePrompt(wxWindow* parent, const wxString& current, wxString& answer) {
  wxTextEntryDialog dlg(parent, _("Name:"), _("Rename"), current);
  if (dlg.ShowModal() != wxID_OK) return false;
  answer = dlg.GetValue();
  return true;
}
}  // namespace

FriendToElementDialogs::NamePrompt& FriendToElementDialogs::GetNamePrompt() {
  static NamePrompt prompt = DefaultNamePrompt;
  return prompt;
}

void FriendToElementDialogs::SetNamePrompt(NamePrompt prompt) {
  // An empty prompt brings the default back, because renaming calls the prompt without testing it.
  GetNamePrompt() = prompt ? std::move(prompt) : NamePrompt(DefaultNamePrompt);
}

FriendToElementDialogs::EditorRunner& FriendToElementDialogs::GetEditorRunner(int elementType) {
  static std::map<int, EditorRunner> runners;
  // A type asked for the first time gets an empty runner, which the launcher takes as none
  // registered. Map entries do not move, so the reference stays good when other types are added.
  return runners[elementType];
}

void FriendToElementDialogs::SetEditorRunner(int elementType, EditorRunner runner) {
  // Setting an empty runner returns the type to the built-in creating and renaming.
  GetEditorRunner(elementType) = std::move(runner);
}

FriendToElementDialogs::EditorRunner& FriendToElementDialogs::GetEventEditorRunner() {
  return GetEditorRunner(OVEventType);
}

void FriendToElementDialogs::SetEventEditorRunner(EditorRunner runner) {
  SetEditorRunner(OVEventType, std::move(runner));
}

void FriendToElementDialogs::AddSingleEditor(SingleEditorBuilder build, std::function<void()> destroy) {
  // Entries are not compared: an editor added twice is built and destroyed twice.
  SingleEditors().push_back({std::move(build), std::move(destroy)});
}

void FriendToElementDialogs::PrebuildSingleEditors(OVExperiment* experiment, wxWindow* listWindow) {
  if (!experiment) return;
  for (const SingleEditor& editor : SingleEditors()) editor.build(experiment, listWindow);
}

// The entries stay registered, so the editors can be built again afterwards. Nothing records
// whether a build took place, so each destroy must also cope with none.
void FriendToElementDialogs::DestroySingleEditors() {
  for (const SingleEditor& editor : SingleEditors()) editor.destroy();
}

// True means an element was added or changed. Creation is refused on a locked experiment before
// any editor is looked up. The runner is copied before it is called, so registering another one
// meanwhile does not disturb it.
template <class T>
bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog(
    wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create, bool keepAdding, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>) {
  using Element = typename EditedElement<T>::Element;
  if (!experiment) return false;
  wxString reason;
  if (create && experiment->IsLocked(reason)) {
    wxLogError("%s", reason);
    return false;
  }
  // Editing opens the editor even when locked: it shows the element read-only.
  if (auto editor = GetEditorRunner(Element::kType)) return editor(parent, experiment, listWindow, create, keepAdding);
  // Another kind of window, or null, leaves the list null and the selection at -1: creating still
  // goes on, renaming stops.
  auto* list = dynamic_cast<OVListCtrlBTE*>(listWindow);
  const int selected = list ? static_cast<int>(list->GetFirstSelected()) : -1;

  if (create) {
    auto* element = new Element(experiment);
    element->SetName(experiment->MakeUniqueName(Element::kType, EditedElement<T>::BaseName()));
    // A negative answer means the experiment did not take the element, so it is still ours to
    // delete.
    if (experiment->AddNewElement(element, selected) < 0) {
      delete element;
      return false;
    }
    experiment->Modify(true);
    return true;
  }

  OVElement* element = list ? list->ElementAt(selected) : nullptr;
  if (!element) return false;
  // Tested here for renaming, which has no read-only form; creation was already tested above.
  if (experiment->IsLocked(reason)) {
    wxLogError("%s", reason);
    return false;
  }
  wxString name;
  if (!GetNamePrompt()(parent, element->GetName(), name)) return false;
  // Cleaned before the comparison, so an answer that cleans to the current name counts as no
  // change and does not mark the experiment modified.
  name = OVExperiment::CleanElementName(name);
  if (name == element->GetName()) return false;
  // The last test before the element is touched: a refused name leaves it as it was.
  if (!experiment->CheckElementName_ShowMessageIfDuplicate(Element::kType, name, element)) return false;
  element->SetName(name);
  experiment->Modify(true);
  return true;
}

// The template's body is in this source file, so other sources can link only to the instantiations
// listed here. A further dialog class needs its EditedElement specialisation and a line here.
template bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditBlockDlg>(
    wxWindow*, OVExperiment*, wxWindow*, bool, bool, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>);
template bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditTrialDlg>(
    wxWindow*, OVExperiment*, wxWindow*, bool, bool, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>);
template bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditEventDlg>(
    wxWindow*, OVExperiment*, wxWindow*, bool, bool, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>);
}  // namespace Orvane
