#pragma once
// Stimulus files and playback of streamed media.
#include "OrvaneSDK/Interface_DREForPlugins.h"
#include "OrvaneSDK/OVSdkTypes.h"

#include <wx/gdicmn.h>

namespace OrvaneSDK {

class Interface_PlayableMediaOutputStream;

class OV_SDK_API OVSdkBaseStimFile {
 public:
  enum OVSdkFileType { kMovie = 0, kPicture = 1, kSound = 3 };
  virtual ~OVSdkBaseStimFile();  // 0, 1
  // Same kind of file with the same path.
  virtual bool operator==(const OVSdkBaseStimFile& other) const;  // 2
  virtual bool LoadStimFile(const wxString& path) = 0;            // 3
  virtual int GetFileType() const = 0;                            // 4

  const wxString& GetPath() const { return m_Path; }

 protected:
  wxString m_Path;
};

class OV_SDK_API Interface_StreamableInputFile : public OVSdkBaseStimFile {
 public:
  virtual void PrintFileMetadataDetails(wxStaticText*, wxStaticText*, wxStaticText*, wxStaticText*,
                                        wxStaticText*) const {}  // 5
  virtual boost::shared_ptr<Interface_PlayableMediaOutputStream> CreatePlaybackCtrl_Private_ReservedForFacade(
      const OVSdkStimPosition& position, const wxSize& size, bool forPreview) = 0;  // 6
};

class OV_SDK_API Interface_PlayableMediaOutputStream {
 public:
  virtual ~Interface_PlayableMediaOutputStream() = default;  // 0, 1
  virtual bool IsPlaying() const = 0;                        // 2
  // `done` is called once, when playback starts.
  virtual int Play(wxWindow* window, boost::function<void()> done) = 0;  // 3
  virtual void Pause() = 0;                                              // 4
  virtual void Stop(bool immediately) = 0;                               // 5
  virtual void WaitForStreamToFinish() = 0;                              // 6
  virtual void ResetPosition() = 0;                                      // 7
  virtual void SetVolume(double volume) { (void)volume; }                // 8
  virtual wxRect GetRuntimePositionAndSizeInExperimentWindow_OVRect() {  // 9
    return wxRect(0, 0, 0, 0);
  }
  virtual void CalculateDimensionsForExperimentThenResizeToMatch(int& x, int& y, wxSize& size,
                                                                 const OVSdkStimSize& stimSize,
                                                                 const OVSdkStimPosition* position, bool flag) {  // 10
    (void)x;
    (void)y;
    (void)size;
    (void)stimSize;
    (void)position;
    (void)flag;
  }
  virtual void OnTrialEnd_TakeExtraordinaryHiddennessMeasures(bool flag) { (void)flag; }  // 11
};

// A playback that can tell, once its stimulus has ended, whether it was heard as it was given
// (kept apart from the playback's table of members, which plug-ins depend on).
class OV_SDK_API Interface_HeardAsGiven {
 public:
  virtual ~Interface_HeardAsGiven() = default;
  // kOnsetNeverHappened: none of it was heard; kOnsetCutShort: only part of it; 0: whole, or
  // not known.
  virtual int HowItWasHeard() = 0;
  // For a playback its event did not wait for: the run's later verdict on the last Play (see
  // LateVerdict), which outlives the playback; empty when there is nothing to judge. A sound
  // stopped, or whose playback went, before its end is judged as far as it was due then.
  virtual LateVerdict LateVerdictOfLastPlay() = 0;
};

}  // namespace OrvaneSDK
