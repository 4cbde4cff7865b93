/*
 * Joins the SDK's event plug-in interface to policy classes chosen at compile time, so a new kind
 * of streamed media needs only its own policies. Files are loaded and unloaded through the
 * lifetime manager, with FileLoader as the reader. A run starts in the base class and then the
 * loader, and ends in the reverse order. Presenting an event comes down to EventObject's
 * StartEvent.
 */
#pragma once
// An event plug-in for streamed media (stimuli played over time by a playback control), made
// from policies: the event object, its editor page, the loader of stimulus files, the plug-in's
// strings and its configuration panel.
#include <OrvaneSDK/OVResourceHelper.h>
#include <OrvaneSDK/OVSdkEventPlugin.h>
#include <OrvaneSDK/OVStreaming.h>

namespace OrvaneSDK {

template <bool IsVisualT, int PlugInIDT, class EventObject, class EditorPage, class FileLoader, class GetStringPolicy,
          class PanelPolicy>
class StreamingEventPluginT : public OVSdkEventPlugin {
 public:
  int Init() override {
    LifetimeManagerForStreamingObjects::OnStreamingInit();
    return OVSdkBase::Init();
  }
  int GetPlugInID() const override { return PlugInIDT; }
  bool GetString(int id, wxString& out) const override { return GetStringPolicy::GetString(id, out, this); }
  bool PluginHasBeenConvertedTo_NON_xrc() const override { return false; }
  wxWindow* FactoryFunction_GetNewEventPluginConfigPanel(wxWindow* parent) const override {
    return PanelPolicy::CreatePanel(parent);
  }
  // Allocated with new, to match the delete in DeleteEventObject.
  OVSdkEventInstance* CreateNewEventObject() override { return new EventObject(this); }
  // The file loader reports load failures itself.
  bool PluginDisplaysItsOwnErrorPopupDuringFileLoad() const override { return true; }
  void DeleteEventObject(OVSdkEventInstance* object) override { delete object; }
  bool IsFileBased() const override { return true; }
  bool IsVisual() const override { return IsVisualT; }
  int LoadStimulusFile(const wxString& path, OVSdkBaseStimFile*& file) override {
    // The loader lives only for this call; the loaded file comes back through the reference.
    FileLoader loader;
    return LifetimeManagerForStreamingObjects::LoadStreamableFile(&loader, path, file);
  }
  int OnEndingTrial() override { return OVSdkEventPlugin::OnEndingTrial(); }
  int OnStartExperiment(RunningExperimentNecessities& necessities) override {
    const int base = OVSdkEventPlugin::OnStartExperiment(necessities);
    // A base failure is returned as it is, and the loader is then not told of the run.
    return base != 0 ? base : FileLoader::OnRunStarting(necessities);
  }
  int OnEndExperiment() override {
    FileLoader::OnRunEnded();
    return OVSdkEventPlugin::OnEndExperiment();
  }
  int OnPresentEvent(Interface_EventInstanceForRuntime& instance) override {
    // An instance of another class gives -1. The 0 below says only that StartEvent was called, not
    // that the media was heard.
    EventObject* object = dynamic_cast<EventObject*>(&instance);
    if (!object) return -1;
    object->StartEvent();
    return 0;
  }
  void UnloadStimulusFile(OVSdkBaseStimFile* file) override {
    LifetimeManagerForStreamingObjects::UnloadStreamableFile(file);
  }
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost* host) override { return new EditorPage(host); }
  void GetPreviewInfoImageStrings(wxString* path, wxString* name) override {
    // Either pointer may be null when the caller wants just one of the strings.
    if (path) *path = OVResourceHelper::FindPath_SharedSupport_OrWin32Substitute(EventObject::PreviewInfoImageName());
    if (name) *name = EventObject::PreviewInfoImageName();
  }
};

}  // namespace OrvaneSDK
