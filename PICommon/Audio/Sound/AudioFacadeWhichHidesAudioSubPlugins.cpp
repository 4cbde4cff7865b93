/*
 * Stands between the sound event and the engine plug-ins, so that the event needs to know no
 * engine by name. Each request fetches the shared handler through Handler, which passes
 * HowToLoadPlugins along as the way to fill it, and then walks the engines in the handler's order.
 * To open a file one engine is chosen by extension; the list of formats is merged from all of
 * them, and the start and end of a run are passed on to each.
 */
#include "AudioFacadeWhichHidesAudioSubPlugins.h"

#include <OrvaneSDK/OVSdkStimFile.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <deque>

namespace OrvaneSDK {
namespace {

OVCustomPlugInHandler& Handler() {
  return *LifetimeManagerForStreamingObjects::GetDedicatedAudioPlugInHandler(
      &AudioFacadeWhichHidesAudioSubPlugins::HowToLoadPlugins);
}

}  // namespace

void AudioFacadeWhichHidesAudioSubPlugins::HowToLoadPlugins(OVCustomPlugInHandler& handler) {
  LoadMediaPresenters(!OVPresenterBase::IsStarted(), handler, "ap-*", _("Finding engines for the audio plugin..."));
}

void AudioFacadeWhichHidesAudioSubPlugins::LoadMediaPresenters(bool showMessage, OVCustomPlugInHandler& handler,
                                                               const wxString& pattern, const wxString& message) {
  // Loading is not entered again from within itself: a nested call returns at once with nothing
  // loaded by it. The flag is cleared by a destructor, so an exception from the handler does not
  // leave loading blocked for good. The flag is a plain bool and gives no protection between
  // threads.
  static bool bIsLoading = false;
  if (bIsLoading) return;
  struct Loading {
    Loading() { bIsLoading = true; }
    ~Loading() { bIsLoading = false; }
  } loading;
  handler.LoadPlugInsMatching(showMessage, nullptr, pattern, message);
}

boost::shared_ptr<Interface_StreamableInputFile>
AudioFacadeWhichHidesAudioSubPlugins::StaticCreateFileObjectBasedOnFileExtension(const wxString& path, wxString& note) {
  (void)note;
  boost::shared_ptr<Interface_StreamableInputFile> result;
  if (!wxFileExists(path)) {
    wxLogError("Bad file name \"%s\"", path);
    return result;
  }
  OVCustomPlugInHandler& handler = Handler();
  if (handler.GetPlugInCount() == 0) {
    wxLogError("%s", _("Orvane failed to load an engine for the Audio plug-in!"));
    return result;
  }
  // The extension comes without its dot and in the path's own case: "tone.WAV" gives "WAV".
  // Whether case matters is left to the engine.
  const wxString extension = wxFileName(path).GetExt();
  std::deque<Interface_StreamingMediaPresenterPlugin*> candidates;
  for (size_t i = 0; i < handler.GetPlugInCount(); ++i) {
    Interface_StreamingMediaPresenterPlugin* engine = handler.GetPlugInAt(i);
    if (!engine || !engine->CanHandleThisFileType(extension)) continue;
    // A preferred engine goes to the front, ahead of preferred ones found earlier. With engines A
    // (not preferred), B and C (both preferred) the queue grows as A, then B A, then C B A, and C
    // makes the file.
    if (engine->IsPreferred())
      candidates.push_front(engine);
    else
      candidates.push_back(engine);
  }
  if (candidates.empty()) {
    const wxString text =
        wxString::Format(_("Unable to load:\n\n\t \"%s\"\n\n"), path) +
        wxString::Format(_("Orvane audio playback doesn't support \"%s\" files.\n\n"), extension) +
        _("Please use a supported format: ") + SupportedTypesDescriptionString() +
        _("\n\n\nNOTE: The 'Movie Event' sometimes accepts difficult audio files. You can try a Movie Event instead.");
    // Passed as an argument and not as the format, since a file name may hold a percent sign.
    wxLogError("%s", text);
    return result;
  }
  // Only the first candidate is asked; if it returns an empty pointer, the others are not tried.
  return candidates.front()->CreateStreamingMediaFile(path);
}

std::vector<const OVStimFileType*> AudioFacadeWhichHidesAudioSubPlugins::GetClassObjectsForSupportedTypes() {
  std::vector<const OVStimFileType*> types;
  OVCustomPlugInHandler& handler = Handler();
  for (size_t i = 0; i < handler.GetPlugInCount(); ++i) {
    Interface_StreamingMediaPresenterPlugin* engine = handler.GetPlugInAt(i);
    if (!engine) continue;
    // Types are compared by address, so two engines that describe one format with separate objects
    // both stay in the list. The result holds pointers and no copies: the engines' type objects
    // must outlive it.
    for (const OVStimFileType& t : engine->GetSupportedTypes())
      if (std::find(types.begin(), types.end(), &t) == types.end()) types.push_back(&t);
  }
  return types;
}

wxString AudioFacadeWhichHidesAudioSubPlugins::SupportedTypesDescriptionString() {
  return OVStimFileType::SupportedTypesDescriptionString(GetClassObjectsForSupportedTypes());
}

wxString AudioFacadeWhichHidesAudioSubPlugins::GetFileFilterString(bool combinedOnly) {
  return OVPresenterCore::GetFileFilterString(GetClassObjectsForSupportedTypes(), combinedOnly);
}

int AudioFacadeWhichHidesAudioSubPlugins::OnRunStarting(RunningExperimentNecessities& necessities) {
  OVCustomPlugInHandler& handler = Handler();
  for (size_t i = 0; i < handler.GetPlugInCount(); ++i)
    if (Interface_StreamingMediaPresenterPlugin* engine = handler.GetPlugInAt(i)) engine->OnStartExperiment(necessities);
  // An engine that could not open its output says so; each sound event then names itself when it
  // cannot play.
  return 0;
}

void AudioFacadeWhichHidesAudioSubPlugins::OnRunEnded() {
  OVCustomPlugInHandler& handler = Handler();
  for (size_t i = 0; i < handler.GetPlugInCount(); ++i)
    if (Interface_StreamingMediaPresenterPlugin* engine = handler.GetPlugInAt(i)) engine->OnEndExperiment();
}

bool AudioPluginGetStringPolicy::GetString(int id, wxString& out, const OVSdkBase* plugin) {
  switch (id) {
    case kStrDisplayName:
      out = _("Audio File");
      return true;
    case kStrOpenFileFilter:
      out = AudioFacadeWhichHidesAudioSubPlugins::GetFileFilterString(false);
      return true;
    case kStrOpenFileFilterAlt:
      out = AudioFacadeWhichHidesAudioSubPlugins::GetFileFilterString(true);
      return true;
    case kStrPromptSingleFile:
      out = _("Select an Audio File:");
      return true;
    case kStrPromptMultipleFiles:
      out = _("Select One or More Audio Files:");
      return true;
    default:
      // The qualified call goes straight to the base class. A virtual call would come back here
      // without end if the plug-in's own GetString asks this policy. Without a plug-in, out is
      // left as it was.
      return plugin ? plugin->OVSdkBase::GetString(id, out) : false;
  }
}

}  // namespace OrvaneSDK
