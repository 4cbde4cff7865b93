#pragma once
// The sound event's view of the audio engines ("ap-*" plug-ins): which engine makes the file
// object of a sound file, and which sound formats there are.
#include <OrvaneSDK/OVPresenter.h>
#include <OrvaneSDK/OVStreaming.h>

namespace OrvaneSDK {

class AudioFacadeWhichHidesAudioSubPlugins : public Interface_PluginSpecificFileLoader {
 public:
  boost::shared_ptr<Interface_StreamableInputFile> CreateFileObjectBasedOnFileExtension(const wxString& path,
                                                                                        wxString& note) override {
    return StaticCreateFileObjectBasedOnFileExtension(path, note);
  }

  static void HowToLoadPlugins(OVCustomPlugInHandler& handler);
  static void LoadMediaPresenters(bool showMessage, OVCustomPlugInHandler& handler, const wxString& pattern,
                                  const wxString& message);
  // The preferred engine that came last, else the first engine that takes the extension.
  static boost::shared_ptr<Interface_StreamableInputFile> StaticCreateFileObjectBasedOnFileExtension(
      const wxString& path, wxString& note);
  // Each type object once, in the engines' order.
  static std::vector<const OVStimFileType*> GetClassObjectsForSupportedTypes();
  static wxString SupportedTypesDescriptionString();
  static wxString GetFileFilterString(bool combinedOnly);
  // A run with sound events starts or ends: the engines open what the run keeps (the sound
  // output) before its first trial, and let it go at its end.
  static int OnRunStarting(RunningExperimentNecessities& necessities);
  static void OnRunEnded();
};

struct AudioPluginGetStringPolicy {
  static bool GetString(int id, wxString& out, const OVSdkBase* plugin);
};

// ev-Sound has no configuration panel.
struct AudioPluginPanelPolicy {
  static wxWindow* CreatePanel(wxWindow*) { return nullptr; }
};

}  // namespace OrvaneSDK
