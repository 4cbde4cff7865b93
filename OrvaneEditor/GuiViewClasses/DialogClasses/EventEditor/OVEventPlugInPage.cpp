/*
 * Hosts a plug-in's property page inside the event editor and supplies it with stimulus files,
 * variable values and run settings. The constructor has the plug-in make and set up its page, and
 * then finds the standard controls the page or panel offers. Stimuli come from files (mode 0) or
 * from a stimulus list (mode 1). For files, CurrentFiles settles the paths, LoadUsedStimuliFiles
 * loads them and hands them to the plug-in's instance, and the page is then told to show its
 * values again. The instance must be made to forget those files before they are cleared.
 */
#include "OVEventPlugInPage.h"

#include "StimFileFilterMemory.h"

#include "OVEventPreview.h"
#include "OVPlugIn.h"
#include "OVPlugInRunDevices.h"
#include "TavrelSystemHelpers.h"

#include <cstdint>

#include <boost/make_shared.hpp>

#include <wx/choice.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/xrc/xmlres.h>

#include "OVCore/OVExperiment.h"
#include "OVEditEventDlg.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"

namespace Orvane {

namespace {
// Controls of code-built panels are found by their numeric ids, those of layout panels by name.
wxWindow* FindControl(wxWindow* panel, const char* name, std::initializer_list<int> ids) {
  // The first match wins, in the order resource id, window name, numeric ids. Callers that pass no
  // numeric ids search by name alone, and a null panel or no match gives null.
  if (!panel) return nullptr;
  if (wxWindow* w = panel->FindWindow(XRCID(name))) return w;
  if (wxWindow* w = wxWindow::FindWindowByName(name, panel)) return w;
  for (int id : ids)
    if (wxWindow* w = panel->FindWindow(id)) return w;
  return nullptr;
}

// filterIndex goes both ways: a negative value leaves the dialog's own default, and after OK it
// holds the filter the user ended with. On cancel neither it nor path is changed.
bool DefaultFilePrompt(wxWindow* parent, const wxString& prompt, const wxString& filter, int& filterIndex,
                       wxString& path) {
  wxFileDialog dialog(parent, prompt, wxEmptyString, wxEmptyString, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (filterIndex >= 0) dialog.SetFilterIndex(filterIndex);
  if (dialog.ShowModal() != wxID_OK) return false;
  filterIndex = dialog.GetFilterIndex();
  path = dialog.GetPath();
  return true;
}

}  // namespace

OVEventPlugInPage::OVEventPlugInPage(OVEditEventDlg& editor, OVExperiment& experiment,
                                     OrvaneSDK::OVSdkEventInstance* instance, wxPanel* panel, wxXmlResource* resources)
    : m_editor(editor), m_experiment(experiment), m_instance(instance), m_panel(panel) {
  // Made before the page, which may ask for it while it sets itself up.
  auto environment = boost::make_shared<OVRunEnvironment>();
  const OVColour background = m_experiment.GetBackgroundColour();
  environment->SetBackground(wxColour(background.red, background.green, background.blue));
  m_runtimeEnvironment = environment;
  OrvaneSDK::OVSdkEventPlugin* plugIn = m_instance ? m_instance->GetOwnerPlugInPtr() : nullptr;
  // Without an instance or plug-in there is no page, and m_page is tested before each use for that
  // reason.
  if (plugIn) m_page = plugIn->CreatePropertyPage(this);
  if (m_page) m_page->SetupPage(MakePageData(resources));
  // Runs after SetupPage so that controls the page creates while setting itself up can be found
  // too.
  FindStandardControls();
  // The name is fetched when it is needed, not stored here, so an event renamed in the editor is
  // reported under its current name.
  m_usedFiles.NameMissingFilesAsRunsDo([this] { return m_editor.WorkingCopy().GetName(); });
}

OVEventPlugInPage::~OVEventPlugInPage() {
  OrvaneSDK::OVSdkEventPlugin* plugIn = m_instance ? m_instance->GetOwnerPlugInPtr() : nullptr;
  if (m_page) {
    // The page cleans up while the instance still has its files; only after that is it deleted,
    // through the plug-in that created it.
    m_page->CleanUpPage();
    if (plugIn)
      plugIn->DeletePropertyPage(m_page);
    else
      delete m_page;
  }
  // The event object forgets its files before they go back to the plug-in.
  ForgetInternallyKnownFiles();
  m_instance = nullptr;
}

void OVEventPlugInPage::FindStandardControls() {
  if (m_page) {
    if (auto info = m_page->GetEventEditorPanelInfo()) {
      // What the page reports itself comes first. A control it leaves out, or one that is not a
      // wxChoice, ends up null here and is searched for in the panel below.
      m_chooser = dynamic_cast<wxChoice*>(info->m_pChooser);
      m_listMenu = dynamic_cast<wxChoice*>(info->m_pListMenu);
      m_selectFileButton = info->m_pSelectFileButton;
    }
  }
  if (!m_chooser) m_chooser = dynamic_cast<wxChoice*>(FindControl(m_panel, "ID_MN_USE_LIST_OR_FILE", {12803}));
  if (!m_listMenu) m_listMenu = dynamic_cast<wxChoice*>(FindControl(m_panel, "ID_MN_SELECT_LIST", {12804}));
  if (!m_selectFileButton) m_selectFileButton = FindControl(m_panel, "ID_BT_SELECT_FILE", {12809});
  m_editListButton = FindControl(m_panel, "ID_BT_EDIT_STIM_LIST", {12805});
  m_createListButton = FindControl(m_panel, "ID_BT_CREATE_LIST", {12806});
  m_fileLabel = FindControl(m_panel, "label_file_name", {});
  if (m_panel) {
    // The one-row list window handed to the stimulus-list editor: never shown.
    m_hiddenListChoice = new wxChoice(m_panel, 16408);
    m_hiddenListChoice->Hide();
  }
}

// Resources are passed only for SetupPage. Later refreshes through SetPageValues pass null, with
// the other fields filled in as before.
OrvaneSDK::PageData OVEventPlugInPage::MakePageData(wxXmlResource* resources) const {
  OrvaneSDK::PageData data;
  data.m_pEvent = m_instance;
  data.m_pResources = resources;
  data.m_Parameters = m_experiment.GetParameters();
  data.m_pSettingsForm = m_editor.GetSettingsOrderForm_OnlyCalledBy_OVEventPlugInPage();
  return data;
}

wxString OVEventPlugInPage::PlugInName() const {
  wxString name;
  OrvaneSDK::OVSdkEventPlugin* plugIn = m_instance ? m_instance->GetOwnerPlugInPtr() : nullptr;
  if (plugIn) plugIn->GetString(OrvaneSDK::kStrDisplayName, name);
  return name;
}

// Returns true only once a preview has been handed over. It refuses while another is active,
// without an instance, for a list when list previews are not allowed, and for a single stimulus
// when the page asked for lists only.
bool OVEventPlugInPage::ProcessPreviewEvent(bool listOnly) {
  if (m_editor.IsAPreviewActiveIfSoWarn()) return false;
  if (!m_instance) return false;
  // A page that asks only for list previews may preview a single stimulus by itself.
  const bool list = ShowsListEvent();
  if (list ? !AreListPreviewsAllowed() : listOnly) return false;
  // A page without the chooser feeds the event from the list the event has.
  const int listID = !list ? -1 : HasChooser() ? GetSelectedStimListID() : int(m_editor.WorkingCopy().GetStimListID());
  // GetSelectedStimListID gives -1 for no choice. This must be ruled out before the conversion to
  // unsigned below, which would turn it into a huge id.
  if (list && listID <= 0) return false;
  OVEventPreviewRequest request;
  request.experiment = &m_experiment;
  request.editor = &m_editor;
  request.editedEvent = &m_editor.WorkingCopy();
  request.plugin = OVPlugIn::GetSdkBaseEventPtr(GetPlugInID());
  request.hostObject = m_instance;
  if (list)
    request.stimListID = unsigned(listID);
  else
    request.stimulusFiles = CurrentFiles();
  // Lets the preview fill its own object from the page as it stands, including input not yet
  // stored in the instance.
  request.getPageValues = [this](OrvaneSDK::OVSdkEventInstance& object) {
    if (m_page) m_page->GetPageValues(object);
  };
  request.background = PreviewBackgroundSwitch();
  PreviewInTheActualRuntime(request);
  return true;
}

bool OVEventPlugInPage::AreListPreviewsAllowed() { return Tavrel::RunningWithOrvaneSixPreviewEnabled(); }

bool OVEventPlugInPage::ShowsListEvent() const {
  // With a chooser its mode counts, because the event may catch up with it only later; without one
  // the event is the only source.
  return HasChooser() ? m_mode == 1 : m_editor.WorkingCopy().IsListEvent();
}

boost::function<void(bool, bool)>& OVEventPlugInPage::PreviewBackgroundSwitch() {
  // One switch shared by all pages, returned by reference so that callers can replace it. It is
  // empty until one is assigned.
  static boost::function<void(bool, bool)> background;
  return background;
}

OrvaneSDK::OVSdkVarValueProviderBase* OVEventPlugInPage::GetVarValueProvider(bool wantParameters) {
  // Each of the two providers is created on first request and then reused. The page owns them, so
  // the returned pointer must not outlive it.
  std::unique_ptr<OVVarValueProviderImpl>& provider = wantParameters ? m_parameters : m_trialVariables;
  if (!provider)
    provider =
        std::make_unique<OVVarValueProviderImpl>(&m_experiment, wantParameters ? OVParameterType : OVTrialVariableType);
  return provider.get();
}

void OVEventPlugInPage::SetPageValues() {
  if (HasChooser()) {
    // The mode and the files are settled before the page is told to show its values, as it may
    // look at the files the instance holds.
    m_mode = m_editor.WorkingCopy().IsListEvent() ? 1 : 0;
    if (m_mode == 0)
      LoadUsedStimuliFiles();
    else
      ForgetInternallyKnownFiles();
    UpdateStimuliControls();
  } else {
    // Pages without the chooser (a file panel, the sound page) show their files as a run would.
    LoadUsedStimuliFiles();
  }
  if (m_page && m_instance) m_page->SetPageValues(MakePageData(nullptr));
}

std::vector<wxString> OVEventPlugInPage::CurrentFiles() const {
  // Files picked in this page take precedence over those of the event, which may not have received
  // them yet.
  if (m_filesChosen) return m_chosenFiles;
  std::vector<wxString> paths;
  const OVEvent& event = m_editor.WorkingCopy();
  // Files of an event of another type are not offered to this plug-in, and a list event takes its
  // stimuli from the list, so both give an empty result.
  if (event.GetPlugInID() != GetPlugInID() || event.IsListEvent()) return paths;
  for (unsigned i = 0; i < event.GetNumberOfUsedStimFiles(); ++i)
    if (OVStimFile* f = event.GetStimFile(i)) paths.push_back(f->GetFullPath());
  return paths;
}

void OVEventPlugInPage::ForgetInternallyKnownFiles() {
  // The instance is cleared first, since it was given pointers to files held by m_usedFiles and
  // must not keep them once those are gone.
  if (m_instance) m_instance->SetStimuliFiles(nullptr, 0);
  m_usedFiles.ClearAll();
  // With no remembered paths the next load cannot take the shortcut and reads the files anew.
  m_loadedPaths.clear();
  m_loadedFiles = 0;
}

void OVEventPlugInPage::LoadUsedStimuliFiles() {
  const std::vector<wxString> paths = m_instance ? CurrentFiles() : std::vector<wxString>();
  // Files this page already holds for the same paths are handed over again, not read anew: one
  // deleted meanwhile still shows what it was, and the plug-in's page can say it has gone.
  if (paths.empty() || paths != m_loadedPaths) {
    ForgetInternallyKnownFiles();
    for (const wxString& path : paths) m_usedFiles.AddFile(path, GetPlugInID());
    if (m_usedFiles.GetCount() == 0) return;
    // Any result but 0 is a failure. Everything is then dropped, and since the paths are not
    // remembered, the next call tries again.
    if (m_usedFiles.LoadStimuliFiles(true) != 0) {
      OrvaneSDK::OVSdkEventPlugin* plugIn = m_instance->GetOwnerPlugInPtr();
      // A plug-in that shows its own message about a failed load gets no second one from here.
      if (!plugIn || !plugIn->PluginDisplaysItsOwnErrorPopupDuringFileLoad())
        wxLogError(_("Failed to load a stimulus file."));
      ForgetInternallyKnownFiles();
      return;
    }
    // Remembered only after a successful load, so equal paths always mean that m_usedFiles holds
    // the matching files.
    m_loadedPaths = paths;
  }
  std::vector<OrvaneSDK::OVSdkBaseStimFile*> files = m_usedFiles.BuildSdkFilesList();
  m_instance->SetStimuliFiles(files.empty() ? nullptr : files.data(), unsigned(files.size()));
  m_loadedFiles = files.size();
}

// The standard buttons follow what the event has: settings of a picture need a picture, a
// preview needs something to show.
void OVEventPlugInPage::UpdateStimuliControls() {
  const bool listEvent = m_editor.WorkingCopy().IsListEvent();
  // The page is asked first, and by returning false it ends the update here, leaving the standard
  // buttons as they are.
  if (m_page && m_instance && !m_page->UpdatePageControls(*m_instance, 0, listEvent)) return;
  const size_t files = CurrentFiles().size();
  if (wxWindow* settings = FindControl(m_panel, "ID_BT_EDIT_VISUAL_ATTRIBUTES", {}))
    settings->Enable(!m_editor.DialogIsLocked() && (listEvent || files > 0));
  if (m_selectFileButton) m_selectFileButton->Enable(!m_editor.DialogIsLocked() && !listEvent);
  OrvaneSDK::OVSdkEventPlugin* plugIn = m_instance ? m_instance->GetOwnerPlugInPtr() : nullptr;
  if (wxWindow* preview = FindControl(m_panel, "ID_BT_PREVIEW", {})) {
    const bool fileBased = plugIn && plugIn->IsFileBased();
    // The chooser's mode, as the editor's event may follow it only after this.
    const bool list = ShowsListEvent();
    // Plug-ins that do not work with files can always be previewed. The others need a chosen list
    // and permission for list previews, or at least one file. A selected list has an id above 0
    // and no selection is -1, so the test for 0 or more tells them apart.
    preview->Enable(!fileBased || (list ? GetSelectedStimListID() >= 0 && AreListPreviewsAllowed() : files > 0));
  }
}

// With no page or no instance there is nothing to read, and that counts as success.
bool OVEventPlugInPage::GetPageValues(bool) { return !m_page || !m_instance || m_page->GetPageValues(*m_instance); }

void OVEventPlugInPage::OnEventEditorTab(int tab) {
  if (m_page) m_page->OnEventEditorTab(tab);
}

OVEventPlugInPage::FilePrompt& OVEventPlugInPage::GetFilePrompt() {
  // Starts as the ordinary file dialog and is returned by reference, so a caller can put another
  // prompt in its place for all pages.
  static FilePrompt prompt = DefaultFilePrompt;
  return prompt;
}

int OVEventPlugInPage::GetDefaultStimFileFilter(const wxString& plugInName, const wxString& filter) {
  return StimFileFilterMemory::Remembered(plugInName, filter);
}

void OVEventPlugInPage::SetDefaultStimFileFilter(const wxString& plugInName, const wxString& filter, int index) {
  StimFileFilterMemory::Remember(plugInName, filter, index);
}

// Asks for a file, loads it and refreshes the page. The result is a name for the event, or an
// empty string if the user cancelled, in which case the files in use stay as they were.
wxString OVEventPlugInPage::OnSelectStimulusFile() {
  OrvaneSDK::OVSdkEventPlugin* plugIn = m_instance ? m_instance->GetOwnerPlugInPtr() : nullptr;
  wxString filter, prompt;
  if (plugIn) {
    plugIn->GetString(OrvaneSDK::kStrOpenFileFilterAlt, filter);
    plugIn->GetString(OrvaneSDK::kStrPromptSingleFile, prompt);
  }
  if (filter.empty()) filter = _("All files (*)|*");
  if (prompt.empty()) prompt = _("Choose a stimulus file");
  const wxString name = PlugInName();
  int filterIndex = GetDefaultStimFileFilter(name, filter);
  wxString path;
  if (m_page) m_page->OnNotifyAboutToPromptForStimFile();
  const bool chosen = GetFilePrompt()(&m_editor, prompt, filter, filterIndex, path);
  // Sent after a cancelled prompt too, so that the page gets both notices each time.
  if (m_page) m_page->OnNotifyJustFinishedPromptingForStimFile();
  if (!chosen || path.empty()) return wxString();
  SetDefaultStimFileFilter(name, filter, filterIndex);
  m_chosenFiles = {path};
  // From here on CurrentFiles returns the chosen path instead of the files of the event, so it has
  // to be set before the loading below.
  m_filesChosen = true;
  m_loadedPaths.clear();  // a file chosen again is read again: it may have changed
  ShowStimulusFiles(m_chosenFiles);
  if (HasChooser()) {
    LoadUsedStimuliFiles();
    if (m_page && m_instance) m_page->SetPageValues(MakePageData(nullptr));
    UpdateStimuliControls();
  } else {
    // The page shows the new file with what was typed into it so far.
    if (m_page && m_instance) m_page->GetPageValues(*m_instance);
    LoadUsedStimuliFiles();
    if (m_page && m_instance) m_page->SetPageValues(MakePageData(nullptr));
  }
  return wxFileName(path).GetName();  // the event is named after the file, without its extension
}

void OVEventPlugInPage::ShowStimulusFiles(const std::vector<wxString>& paths) {
  auto* label = dynamic_cast<wxStaticText*>(m_fileLabel);
  if (!label) return;
  wxString text;
  // One file name per line, without folders. Nothing is shown if the panel has no label for it.
  for (const wxString& p : paths) text += (text.empty() ? "" : "\n") + wxFileName(p).GetFullName();
  label->SetLabel(text.empty() ? _("(no file chosen)") : text);
}

void OVEventPlugInPage::OnStaticOrListControl(int useList) {
  // Brings the chooser into line when the call did not come from it. Setting it from code sends no
  // event, so this does not call itself again.
  if (m_chooser && m_chooser->GetSelection() != useList) m_chooser->SetSelection(useList);
  if (m_selectFileButton) m_selectFileButton->Enable(useList == 0);
  if (m_listMenu) m_listMenu->Enable(useList == 1);
  // A value such as -1 for no selection stops here, after the enabling above, and leaves m_mode
  // alone.
  if (!HasChooser() || (useList != 0 && useList != 1)) return;
  // Worked out before m_mode is overwritten, as files are loaded or dropped and the page is
  // refreshed only on a real change.
  const bool modeChanged = useList != m_mode;
  m_mode = useList;
  // With lists to choose from, the menu and the edit button are shown; with none, the button for
  // creating one takes their place.
  const bool lists = m_listMenu && m_listMenu->GetCount() > 0;
  if (m_listMenu) m_listMenu->Show(useList == 1 && lists);
  if (m_editListButton) m_editListButton->Show(useList == 1 && lists);
  if (m_createListButton) m_createListButton->Show(useList == 1 && !lists);
  OrvaneSDK::OVSdkEventPlugin* plugIn = m_instance ? m_instance->GetOwnerPlugInPtr() : nullptr;
  if (m_selectFileButton && plugIn && plugIn->IsFileBased()) m_selectFileButton->Show(useList != 1);
  if (modeChanged) {
    if (useList == 0)
      LoadUsedStimuliFiles();
    else
      ForgetInternallyKnownFiles();
  }
  UpdateStimuliControls();
  if (modeChanged && m_page && m_instance) m_page->SetPageValues(MakePageData(nullptr));
  if (m_panel) m_panel->Layout();
}

// Refills the hidden choice with the list selected in the menu, or leaves it empty if there is
// none, so it never holds more than one row. PopulateSelectStimListMenu reads it back later.
wxChoice* OVEventPlugInPage::GetFabricatedStimListChoice() {
  if (!m_hiddenListChoice) return nullptr;
  m_hiddenListChoice->Clear();
  const int id = GetSelectedStimListID();
  OVStimList* list = id > 0 ? m_experiment.GetElement<OVStimList>(unsigned(id)) : nullptr;
  if (list) {
    // The cast to OVElement comes before the one to void, because HiddenChoiceListID turns the
    // pointer back into an OVElement. Storing the list pointer directly could give a wrong address
    // if the base is not at the start of the object.
    m_hiddenListChoice->Append(list->GetName(), static_cast<void*>(static_cast<OVElement*>(list)));
    m_hiddenListChoice->SetSelection(0);
  }
  return m_hiddenListChoice;
}

int OVEventPlugInPage::GetSelectedStimListID() const {
  if (!m_chooser || m_chooser->GetSelection() != 1 || !m_listMenu) return -1;
  const int row = m_listMenu->GetSelection();
  // Client data may only be read for an existing row of a choice that has such data, so both are
  // checked first.
  if (row < 0 || !m_listMenu->HasClientUntypedData()) return -1;
  const auto id = reinterpret_cast<intptr_t>(m_listMenu->GetClientData(unsigned(row)));
  return id > 0 ? int(id) : -1;
}

void OVEventPlugInPage::PopulateSelectStimListMenu(int selectId) {
  if (!m_listMenu) return;
  m_listMenu->Clear();
  const int type = GetPlugInID();
  const OVElementsList* lists = m_experiment.GetElementsList(OVStimListType);
  for (unsigned i = 0; lists && i < lists->Size(); ++i) {
    const auto* list = dynamic_cast<const OVStimList*>((*lists)[i]);
    // A list is offered if its type equals the plug-in's id, and a page with id 341 also takes
    // lists of type 340. The reverse does not hold: a page with id 340 gets only lists of type
    // 340.
    if (!list || !(list->GetListTypeID() == type || (type == 341 && list->GetListTypeID() == 340))) continue;
    const int row = m_listMenu->Append(list->GetName(), reinterpret_cast<void*>(intptr_t(list->GetElementID())));
    if (int(list->GetElementID()) == selectId) m_listMenu->SetSelection(row);
  }
  // Clear removed the former selection, so a selected row here means that the wanted list was
  // found above.
  if (m_listMenu->GetSelection() >= 0) return;
  // The event's own list is not offered (none yet, or gone): the one list the list editor just
  // worked on, which it leaves in the hidden choice, is taken rather than whatever comes first.
  const int adopted = HiddenChoiceListID();
  for (unsigned row = 0; adopted > 0 && adopted != selectId && row < m_listMenu->GetCount(); ++row)
    if (reinterpret_cast<intptr_t>(m_listMenu->GetClientData(row)) == adopted) {
      // Taking over the list changes the edited event as well as the menu, so that both name the
      // same list.
      m_editor.WorkingCopy().SetStimListID(uint32_t(adopted));
      m_listMenu->SetSelection(int(row));
      return;
    }
  if (m_listMenu->GetCount() > 0) m_listMenu->SetSelection(0);
}

int OVEventPlugInPage::HiddenChoiceListID() const {
  // Exactly one row is expected, as GetFabricatedStimListChoice leaves it. An empty choice, or one
  // with several rows, names no single list and gives -1.
  if (!m_hiddenListChoice || m_hiddenListChoice->GetCount() != 1 || !m_hiddenListChoice->HasClientUntypedData())
    return -1;
  const auto* list = static_cast<OVElement*>(m_hiddenListChoice->GetClientData(0));
  return list ? int(list->GetElementID()) : -1;
}

}  // namespace Orvane
