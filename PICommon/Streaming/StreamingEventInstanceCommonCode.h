#pragma once
// The run-time work every streamed-media event object shares: binding the trial's file, having
// the lifetime manager make the playback control, starting it, and taking the onset from it.
#include <OrvaneSDK/OVSdkStimFile.h>
#include <OrvaneSDK/OVSdkTypes.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace OrvaneSDK {

class StreamingEventInstanceCommonCode {
 public:
  StreamingEventInstanceCommonCode(OVSdkBaseStimFile::OVSdkFileType fileType, int onsetCode);

  // 0: ready; -1: a file of the wrong type; -2: no file, or nothing that can play it.
  int OnStartingTrial(OVSdkBaseStimFile** files, int fileCount, int startMode, const wxString& eventName,
                      const OVSdkStimPosition* position, wxSize size, int mediaEndAction, const wxString& mediaKind,
                      boost::shared_ptr<const Interface_DREForPlugins> dre);
  // Volume below -0.01 leaves the control's volume alone. Waits for the end when the end action
  // is 0. A start that failed is said in the event log and leaves the event without an onset.
  void StartEvent(int mediaEndAction, double volume);
  int GetStreamingOnset_TIME_SENSITIVE_NotIdempotent(int mediaEndAction, const wxString& eventName) const;
  void OnEndingEvent(bool flag);
  int OnEndingTrial(OVSdkBaseStimFile** files, int fileCount);
  void SetStimuliFiles(OVSdkBaseStimFile** files, unsigned int count);
  void SetVolume(double volume);
  bool ControlIsAlive() const;
  void CalculateDimensionsForExperimentThenResizeToMatch(int& x, int& y, wxSize& size, const OVSdkStimSize& stimSize,
                                                         const OVSdkStimPosition* position, bool flag);
  void PrintAudioMetadataDetails(wxStaticText* rate, wxStaticText* format, wxStaticText* channels, wxStaticText* length,
                                 wxStaticText* frames) const;
  wxString GetBaseFileName() const;
  boost::shared_ptr<Interface_PlayableMediaOutputStream> CreatePreviewPlayer(const wxSize& size,
                                                                             bool requireFile) const;

 private:
  // A sound the server did not play whole says so, and the run marks its row.
  void SayHowItWasHeard(Interface_PlayableMediaOutputStream& control);
  // The error line of a sound the server did not play whole; false for one heard whole.
  static bool SayItWasNotHeardWhole(int heard);
  void LeaveVerdictToTheRun(Interface_PlayableMediaOutputStream& control);
  Interface_StreamableInputFile* m_pStreamFile = nullptr;  // not owned
  boost::weak_ptr<Interface_PlayableMediaOutputStream> m_playbackControl;
  int m_fileType;
  int m_onsetCode;
  boost::weak_ptr<const Interface_DREForPlugins> m_dre;
  bool m_notHeard = false;  // the last start failed: the event has no onset
};

}  // namespace OrvaneSDK
