#pragma once
// Streamed media (sound, movies): the engines that decode them, the stimulus files made by those
// engines and the playback controls made from the files. The plug-in library owns all three so
// that event objects only hold references.
#include "OrvaneSDK/OVPlugInLoader.h"
#include "OrvaneSDK/OVSdkTypes.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <vector>

class wxWindow;

namespace OrvaneSDK {

class Interface_StreamableInputFile;
class Interface_PlayableMediaOutputStream;
class Interface_StreamingMediaPresenterPlugin;

// Makes the file object for a path; one per kind of streamed event.
class OV_SDK_API Interface_PluginSpecificFileLoader {
 public:
  virtual ~Interface_PluginSpecificFileLoader() = default;  // 0, 1
  // `note` may receive a remark for the user; empty result on failure (already reported).
  virtual boost::shared_ptr<Interface_StreamableInputFile> CreateFileObjectBasedOnFileExtension(
      const wxString& path, wxString& note) = 0;  // 2
  // A run with events of this kind starts or ends: a loader whose engines keep something for the
  // whole run (the sound output) hides these with its own.
  static int OnRunStarting(RunningExperimentNecessities&) { return 0; }
  static void OnRunEnded() {}
};

// The engine plug-ins of one kind ("ap-*"), loaded from the plug-in folder.
class OV_SDK_API OVCustomPlugInHandler {
 public:
  OVCustomPlugInHandler();
  ~OVCustomPlugInHandler();
  OVCustomPlugInHandler(const OVCustomPlugInHandler&) = delete;
  OVCustomPlugInHandler& operator=(const OVCustomPlugInHandler&) = delete;

  size_t GetPlugInCount() const { return m_Engines.size(); }
  Interface_StreamingMediaPresenterPlugin* GetPlugInAt(size_t index) const;
  // Loads every file of the plug-in folder whose name matches `pattern` and holds a streaming
  // engine that starts; the others are logged and skipped. A file already loaded is not
  // loaded again. The message goes to the status log while this runs when `showMessage`.
  void LoadPlugInsMatching(bool showMessage, wxWindow* parent, const wxString& pattern, const wxString& message);
  // An engine that does not come from a file (tests, built-in engines); not owned.
  void AddEngine(Interface_StreamingMediaPresenterPlugin* engine);
  // Forgets every engine and unloads their files.
  void Clear();
  // Whether a load has been asked for since the last Clear.
  bool HasTriedLoading() const { return m_Tried; }
  void SetTriedLoading() { m_Tried = true; }

 private:
  std::vector<OVPlugInLoader> m_Loaders;
  std::vector<Interface_StreamingMediaPresenterPlugin*> m_Engines;
  bool m_Tried = false;
};

class OV_SDK_API LifetimeManagerForStreamingObjects {
 public:
  // Called by streamed-event plug-ins from their Init.
  static void OnStreamingInit();
  // Drops every control and file and unloads the engines; called before plug-ins are released.
  static void DeInitStreaming();

  // The handler of audio engines; `load` is called to load them the first time they are needed.
  static OVCustomPlugInHandler* GetDedicatedAudioPlugInHandler(boost::function<void(OVCustomPlugInHandler&)> load);

  // 0 with `file` set (kept here until UnloadStreamableFile); -1 when no file object could be
  // made, -2 when it could not be loaded.
  static int LoadStreamableFile(Interface_PluginSpecificFileLoader* loader, const wxString& path,
                                OVSdkBaseStimFile*& file);
  static void UnloadStreamableFile(OVSdkBaseStimFile* file);

  // A control for `file` (null: none, then the result is empty). Run-time controls are kept
  // alive here until their trial has ended and they have finished playing, their file is
  // unloaded, or a later control of the file replaces a finished one; preview controls belong
  // to the caller alone.
  static boost::shared_ptr<Interface_PlayableMediaOutputStream> CreatePlaybackCtrl(Interface_StreamableInputFile* file,
                                                                                   unsigned int mediaEndAction,
                                                                                   const OVSdkStimPosition& position,
                                                                                   const wxSize& size, bool forPreview);

  static void OnEndEvent(bool flag);
  // The trial of a run-time control has ended: the control is let go now, or once its sound has
  // played out, so that it stops holding an output stream.
  static void OnTrialEnded(const Interface_PlayableMediaOutputStream* control);

  // How many run-time controls are kept (tests).
  static size_t KeptControlCount();
};

}  // namespace OrvaneSDK
