#pragma once
// ap-PaOutput: the audio engine that decodes with libsndfile and plays through PortAudio.
#include <OrvaneSDK/OVPresenter.h>

namespace OrvaneSDK {

class OVSdkPortAudioSoundPresenter : public Interface_StreamingMediaPresenterPlugin {
 public:
  ~OVSdkPortAudioSoundPresenter() override;
  int Init() override;
  int GetPlugInID() const override { return 4210; }
  bool GetString(int id, wxString& text) const override;
  int GetXAxisOrientation() override { return 1; }
  int GetYAxisOrientation() override { return -1; }
  bool CanHandleThisFileType(const wxString& extension) override;
  bool IsPreferred() const override { return true; }
  boost::shared_ptr<Interface_StreamableInputFile> CreateStreamingMediaFile(const wxString& path) override;
  // The run's sound output is opened and settled before its first trial and kept until its end.
  int OnStartExperiment(RunningExperimentNecessities& necessities) override;
  int OnEndExperiment() override;
};

}  // namespace OrvaneSDK
