#include "OVSdkPortAudioSoundPresenter.h"

#include "OVSdkLibSndFileSoundFile.h"
#include "OVSdkSharedSoundOutput.h"
#include "OVSdkStreamThread.h"

#include <OrvaneSDK/OVSdkDeferredStartup.h>
#include <OrvaneSDK/Tavrel_Pa_Helpers.h>

#include <wx/intl.h>
#include <wx/log.h>

namespace OrvaneSDK {

OVSdkPortAudioSoundPresenter::~OVSdkPortAudioSoundPresenter() {
  try {
    // A stream left to a sound server that stopped answering is still being closed on its own
    // thread: ending PortAudio under it would wait on that server too (or free what it uses).
    if (OVSdkStreamThread::StreamsOpen() == 0) Tavrel_Pa_Helpers::Destroy_PortAudio();
  } catch (...) {
  }
}

int OVSdkPortAudioSoundPresenter::Init() {
  const int base = OVSdkBase::Init();
  if (base < 0) return base;
  // PortAudio starts when a sound is first opened; the device probe is done in the background
  // once the editor's window is up, so that a sound rarely waits for it.
  OVSdkAfterFirstWindowDrawn([] { Tavrel_Pa_Helpers::Start_PortAudioInBackground(); });
  if (!OVSdkLibSndFileSoundFile::ThirdPartyFunctionPointersHaveBeenFound()) {
    wxLogError("%s", _("Could not load the libSndFile plug-in!  Some required libSndFile symbols were missing."));
    return -1;
  }
  InitializeWithPortAudioSupportedTypes();
  return 0;
}

int OVSdkPortAudioSoundPresenter::OnStartExperiment(RunningExperimentNecessities& necessities) {
  const int base = Interface_StreamingMediaPresenterPlugin::OnStartExperiment(necessities);
  if (base != 0) return base;
  wxString why;
  // Not fatal here: the sound events that cannot play name themselves before their trial.
  if (!OVSdkSharedSoundOutput::BeginRun(why)) wxLogTrace("orvane", "The run's sound output: %s", why);
  return 0;
}

int OVSdkPortAudioSoundPresenter::OnEndExperiment() {
  OVSdkSharedSoundOutput::EndRun();
  return Interface_StreamingMediaPresenterPlugin::OnEndExperiment();
}

bool OVSdkPortAudioSoundPresenter::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("PortAudio Presenter - CoreAudio");
    return true;
  }
  return OVPresenterCore::GetString(id, text);
}

bool OVSdkPortAudioSoundPresenter::CanHandleThisFileType(const wxString& extension) {
  return SupportsExtension(extension);
}

boost::shared_ptr<Interface_StreamableInputFile> OVSdkPortAudioSoundPresenter::CreateStreamingMediaFile(
    const wxString& path) {
  if (!OVSdkLibSndFileSoundFile::ThirdPartyFunctionPointersHaveBeenFound()) {
    wxLogError(
        "%s",
        _("Could not create an audio file object using libSndFile!  Some required libSndFile symbols were missing."));
    return boost::shared_ptr<Interface_StreamableInputFile>();
  }
  return OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(path);
}

}  // namespace OrvaneSDK
