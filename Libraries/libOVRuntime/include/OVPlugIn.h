// The plug-in registry: one record per loaded plug-in, and static operations over all of them.
// Plug-in files are found in PlugIns/ beside the running program, or in the folder named by the
// environment variable OV_PLUGIN_DIR. Every plug-in is reached only through the SDK base classes.
#pragma once

#include "IPlugInLoadProgressDisplay.h"

#include <OrvaneSDK/OVPlugInLoader.h>
#include <OrvaneSDK/OVSdkTypes.h>

#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>
#include <vector>

class wxXmlResource;

namespace OrvaneSDK {
class OVSdkBase;
class OVSdkEventPlugin;
class OVSdkInputPlugin;
}  // namespace OrvaneSDK

namespace Orvane {

class OVPlugIn {
 public:
  // The resource name of the settings panel that the registry loads from a plug-in's dialog
  // resources when the plug-in does not build its panel in code.
  static const char* const kSettingsPanelResourceName;

  // Loads every plug-in file of the plug-in folder whose name has a kind prefix (ev-, in-,
  // dv-, ap-, mp-, pr-) and ends in ".so", in file-name order, reporting progress to display
  // (may be null). Files loaded by an earlier call stay as they are. A file that cannot be
  // loaded, lacks OVSdkGetObjectPtr, holds an object of the wrong kind, repeats a loaded id or
  // fails Init (a negative answer) is logged as an error naming the file and skipped; the rest still load. False
  // when any file failed.
  static bool LocateAll(IPlugInLoadProgressDisplay* display);
  // Releases every plug-in: DeInit, then the library is unloaded. Pointers obtained before
  // are invalid afterwards.
  static void DeleteAllObjects();

  // The plug-in object with this id and kind (OrvaneSDK::OVSdkPlugInKind), or null.
  static OrvaneSDK::OVSdkBase* GetSdkBasePtr(int id, int kind);
  // The event plug-in serving event type `id`: the plug-in with that id, or the one that serves
  // it as a further kind of its events (RSVP, 341, by self-paced reading, 340).
  static OrvaneSDK::OVSdkEventPlugin* GetSdkBaseEventPtr(int id);
  // The event types a plug-in serves beside its own id, with their names for the editor.
  struct EventKind {
    int typeId;
    wxString name;
  };
  static std::vector<EventKind> FurtherEventKindsOf(int plugInId);
  // Fills list (cleared first) with the plug-ins of that kind in registry order; the count.
  static size_t GetPlugInsList(std::vector<OVPlugIn*>& list, int kind);
  static size_t GetPlugInsList_SkippingObsoleteDLLs(std::vector<OVPlugIn*>& list, int kind);
  static OVPlugIn* GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(int id);
  // Stores the ids as the configuration value "/most_recent_input_set".
  static void WriteUsedPluginsToConfig(const std::vector<int>& ids);

  // The folder LocateAll reads.
  static wxString GetPlugInFolder();
  // What went wrong in the last LocateAll, one text per failed file, each naming the file.
  static const std::vector<wxString>& GetLoadErrors();

  wxString GetName() const;
  // An input plug-in's short string; the name for other kinds.
  wxString GetShortName() const;
  int GetPlugInID() const;
  int GetKind() const { return m_info.m_Kind; }
  const wxString& GetFilePath() const { return m_info.m_FilePath; }

  OrvaneSDK::OVSdkBase* GetSdkBasePtr() const { return m_object; }
  OrvaneSDK::OVSdkEventPlugin* GetSdkBaseEventPtr() const;
  OrvaneSDK::OVSdkInputPlugin* GetSdkBaseInputPtr() const;

  // The plug-in's dialog resources, loaded on first use; null when it has none.
  wxXmlResource* GetResources();
  // The settings panel, created under parent on the first call and returned afterwards while
  // it exists; null when the plug-in has none.
  wxWindow* GetConfigPanel(wxWindow* parent);
  // One more settings panel under parent, for a further kind of the plug-in's events shown beside
  // the first; the caller's, not kept here. Null when the plug-in has none.
  wxWindow* MakeConfigPanel(wxWindow* parent);
  wxWindow* GetConfigPanelNoCreate() const;
  // The dialog that held the settings panel has destroyed it.
  void OnCloseConfigDlg();

  // Whether this input plug-in conflicts with any plug-in of list (itself excepted); message
  // receives the names of those it conflicts with, empty when none.
  bool CheckForConflictsAgainstGivenList(wxString& message, const std::vector<OVPlugIn*>& list) const;
  // The same against the loaded plug-ins among ids; ids that are not loaded are ignored.
  bool DoesThisPluginConflictWithSome_LOADED_and_USED_Plugin(wxString& message, const std::vector<int>& ids) const;

  ~OVPlugIn();
  OVPlugIn(const OVPlugIn&) = delete;
  OVPlugIn& operator=(const OVPlugIn&) = delete;

 private:
  OVPlugIn(OrvaneSDK::OVPlugInLoader&& loader, int kind);
  explicit OVPlugIn(OrvaneSDK::OVSdkBase* builtIn, int kind);
  static bool LoadOneFile(const wxString& path, int kind, wxString& error);

  OrvaneSDK::OVPlugInLoader m_loader;  // empty for objects built into the SDK library
  OrvaneSDK::OVSdkBase* m_object;
  OrvaneSDK::OVSdkPlugInInfo m_info;  // handed to the plug-in; lives as long as the record
  std::unique_ptr<wxXmlResource> m_resources;
  bool m_resourcesTried = false;
  wxWeakRef<wxWindow> m_configPanel;
};

}  // namespace Orvane
