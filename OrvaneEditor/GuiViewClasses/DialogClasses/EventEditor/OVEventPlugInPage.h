#pragma once
// The host side of one event plug-in's settings page in the event editor: it has the plug-in make
// its page, shows and reads the page's values, drives the standard stimulus controls of the
// plug-in's panel and keeps the stimulus file chosen for this type until the editor commits.
#include "OrvaneSDK/OVSdkEditorPage.h"
#include "OVUsedStimuliFiles.h"
#include "OVVarValueProviderImpl.h"
#include "OrvaneSDK/OVSdkEventInstance.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class wxButton;
class wxChoice;
class wxPanel;
class wxWindow;
class wxXmlResource;

namespace Orvane {

class OVEditEventDlg;
class OVEvent;
class OVExperiment;

class OVEventPlugInPage : public OrvaneSDK::OVSdkBaseEditorPageHost {
 public:
  OVEventPlugInPage(OVEditEventDlg& editor, OVExperiment& experiment, OrvaneSDK::OVSdkEventInstance* instance,
                    wxPanel* panel, wxXmlResource* resources);
  ~OVEventPlugInPage() override;
  OVEventPlugInPage(const OVEventPlugInPage&) = delete;
  OVEventPlugInPage& operator=(const OVEventPlugInPage&) = delete;

  // OVSdkBaseEditorPageHost
  wxPanel* GetPanel() override { return m_panel; }
  bool ProcessPreviewEvent(bool listOnly) override;
  OrvaneSDK::OVSdkVarValueProviderBase* GetVarValueProvider(bool wantParameters) override;
  // A run-time environment for pages that ask run-time questions outside a run (the
  // experiment's background colour, texts as a run would show them); the same one each time.
  boost::shared_ptr<OrvaneSDK::Interface_DREForPlugins> GetDummyDREPointer() override { return m_runtimeEnvironment; }
  // Events fed by a stimulus list are previewed only where the coming version's previews are
  // switched on (TAVREL_BETA_STIMLIST_TESTING).
  bool AreListPreviewsAllowed() override;

  OrvaneSDK::OVSdkEventInstance* GetInstance() const { return m_instance; }
  OrvaneSDK::OVSdkBaseEditorPage* GetPage() const { return m_page; }
  int GetPlugInID() const { return m_instance ? m_instance->GetOwnerTypeID() : 0; }

  // Shows the page's values (the instance's, or the event's when the editor copied them in).
  void SetPageValues();
  // Reads the page into this type's instance; false keeps the editor open.
  bool GetPageValues(bool leavingPage);
  void OnEventEditorTab(int tab);

  // Asks for one stimulus file; answers its name without folder and extension (empty when
  // cancelled). The file becomes the event's at the commit, and only when the event is committed
  // as this type.
  wxString OnSelectStimulusFile();
  // The file chosen here, or the event's own files when nothing was chosen.
  bool HasChosenFiles() const { return m_filesChosen; }
  const std::vector<wxString>& ChosenFiles() const { return m_chosenFiles; }
  // Shows the event's current files in the panel's file label (when it has one).
  void ShowStimulusFiles(const std::vector<wxString>& paths);
  // The files this page stands for: the one chosen here, else the event's own when the event is
  // of this type.
  std::vector<wxString> CurrentFiles() const;
  // Loads those files through the plug-in (once per path list) and hands them to this type's
  // event object, so the page shows what a run would; a file that cannot be loaded leaves the
  // object without files.
  void LoadUsedStimuliFiles();
  void ForgetInternallyKnownFiles();
  size_t LoadedFileCount() const { return m_loadedFiles; }

  // One file or a stimulus list (0 or 1), and the list chosen in the list menu (-1 for none).
  void OnStaticOrListControl(int useList);
  int GetSelectedStimListID() const;
  void PopulateSelectStimListMenu(int selectId);
  // The hidden one-row choice holding the list selected in the page (empty for none): the list
  // window the stimulus-list editor edits.
  wxChoice* GetFabricatedStimListChoice();

  // Asks for a file: (parent, prompt, filter, in/out filter index, out path) -> true when chosen.
  using FilePrompt = std::function<bool(wxWindow*, const wxString&, const wxString&, int&, wxString&)>;
  static FilePrompt& GetFilePrompt();
  // The file-type filter last chosen in a plug-in's file dialog, by the plug-in's display name.
  static int GetDefaultStimFileFilter(const wxString& plugInName, const wxString& filter);
  static void SetDefaultStimFileFilter(const wxString& plugInName, const wxString& filter, int index);
  // The application's switch for background work, off while a preview runs (empty: none).
  static boost::function<void(bool, bool)>& PreviewBackgroundSwitch();

 private:
  OrvaneSDK::PageData MakePageData(wxXmlResource* resources) const;
  wxString PlugInName() const;
  void FindStandardControls();
  bool HasChooser() const { return m_chooser != nullptr; }
  void UpdateStimuliControls();
  // The element id of the one list in the hidden list choice; -1 unless it holds exactly one.
  int HiddenChoiceListID() const;
  // Whether the page shows the event fed by a stimulus list (its chooser's mode, which the
  // editor's event follows).
  bool ShowsListEvent() const;

  OVEditEventDlg& m_editor;
  OVExperiment& m_experiment;
  OrvaneSDK::OVSdkBaseEditorPage* m_page = nullptr;
  OrvaneSDK::OVSdkEventInstance* m_instance;
  wxChoice* m_chooser = nullptr;
  wxChoice* m_listMenu = nullptr;
  wxWindow* m_selectFileButton = nullptr;
  wxWindow* m_editListButton = nullptr;
  wxWindow* m_createListButton = nullptr;
  wxChoice* m_hiddenListChoice = nullptr;
  wxWindow* m_fileLabel = nullptr;
  wxPanel* m_panel;
  std::unique_ptr<OVVarValueProviderImpl> m_trialVariables;
  std::unique_ptr<OVVarValueProviderImpl> m_parameters;
  boost::shared_ptr<OrvaneSDK::Interface_DREForPlugins> m_runtimeEnvironment;
  std::vector<wxString> m_chosenFiles;
  bool m_filesChosen = false;
  OVUsedStimuliFiles m_usedFiles{true};
  std::vector<wxString> m_loadedPaths;  // the paths m_usedFiles holds loaded
  size_t m_loadedFiles = 0;
  int m_mode = -1;  // what the chooser showed last: 0 one file, 1 a list
};

}  // namespace Orvane
