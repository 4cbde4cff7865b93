#pragma once
// One playback of a sound file on the default device, fed from the file's decoded samples by a
// PortAudio stream callback: in a run through the stream that all sounds of the same format share,
// in the editor's preview through a stream of its own.
#include <OrvaneSDK/Interface_EventDue.h>
#include <OrvaneSDK/OVSdkStimFile.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

namespace OrvaneSDK {

class OVSdkLibSndFileSoundFile;

class OVSdkPortAudioAudioCtrl : public Interface_PlayableMediaOutputStream,
                                public Interface_HeardAsGiven,
                                public Interface_PlayedAt {
 public:
  static boost::shared_ptr<OVSdkPortAudioAudioCtrl> FactoryFunction_CreatePlayableOutputPortAudio();

  ~OVSdkPortAudioAudioCtrl() override;  // 0, 1
  bool IsPlaying() const override;      // 2
  // Calls `started` once, after the stream started and its first buffer went out to the device;
  // never when the start failed.
  int Play(wxWindow* window, boost::function<void()> started) override;              // 3
  void Pause() override;                                                             // 4
  void Stop(bool immediately) override;                                              // 5
  void WaitForStreamToFinish() override;                                             // 6
  void ResetPosition() override { m_ReadPosition.store(0); }                         // 7
  virtual void SetAudioMediaFile(boost::shared_ptr<OVSdkLibSndFileSoundFile> file);  // 12
  virtual bool IsReadyToPlay();                                                      // 13
  // For a run: the sound plays through the shared stream, running from now (see
  // KeepStreamRunning). False (with a message) when the file or the output cannot be had.
  bool SetAudioMediaFileForRun(boost::shared_ptr<OVSdkLibSndFileSoundFile> file);
  // Plays from now on through the stream shared by the sounds of this device and format, which
  // runs with silence between sounds, so that Play begins the sound at a callback of a stream
  // that is already running: that callback's DAC time is when the sound is heard, and no samples
  // are lost to the stream's start-up. False (with a message) when it cannot start.
  bool KeepStreamRunning();
  // The trial is over: a silent sound leaves the shared stream now, one still playing once it has
  // been heard out and the control goes (a later Play takes the stream again).
  void OnTrialEnd_TakeExtraordinaryHiddennessMeasures(bool) override;
  // Once the last Play has ended: whether the sound server played it whole (see the interface).
  int HowItWasHeard() override;
  LateVerdict LateVerdictOfLastPlay() override;
  void PlayNextAt(double dueAt, double aheadMs) override;
  double HeardFrom() const override { return m_FirstBufferTaken.load() ? m_StartDacTime.load() : -1.0; }
  double AskedLateByMs() const override { return m_AskedLateByMs; }

  uint64_t GetReadPosition() const { return m_ReadPosition.load(); }
  // Run-timer milliseconds at which the first buffer of the last Play reached the device
  // (PortAudio's estimate); negative when it has not.
  double GetLastStartDacTime() const { return m_StartDacTime.load(); }
  // The same for the end of the last sound's last sample; negative until the stream has taken it.
  double GetLastEndDacTime() const { return m_EndDacTime.load(); }

  struct PrivateImpl;

 private:
  OVSdkPortAudioAudioCtrl();
  // Loads the file and picks the device and format to play it with.
  bool ChooseOutputFor(boost::shared_ptr<OVSdkLibSndFileSoundFile> file);
  void OpenOwnStream();
  void CloseOwnStream(const char* what);
  // Makes a call on the stream of its own that may wait on the sound server. False (with an error
  // line naming `what`) when the server did not answer in time: the stream is then left to its
  // thread and this control has none.
  bool CallOwnStream(int (*call)(void*), const char* what, int& error);
  static void SayServerDidNotAnswer(const char* what);
  void LeaveOwnStream();
  void LeaveSharedOutput();
  bool HasOutput() const;
  // Pa_IsStreamActive of the stream this sound plays through (0 without one).
  int StreamActive() const;
  bool WaitForFirstBuffer();  // and until the onset, less m_HandBackMs
  // A stream of its own, started with silence: the sound begins once the stream plays at its
  // device's pace. False (with a message) when it never does.
  bool BeginOnceFlowing();
  // Forgets the last sound's state (the audio thread must not be taking data meanwhile).
  void ClearForNewSound();
  // Waits for the first buffer of the sound to be heard, then calls `started`.
  int AnnounceOnceHeard(const boost::function<void()>& started);
  // Ends the sound: a stream kept running goes on with silence, any other is stopped.
  void Halt(const char* what, bool rewind);
  // The last sample has been played out (the stream may still be giving silence).
  bool SoundIsOver() const;
  // After the sound's end, Stop and Pause let the silent tail run out instead of dropping it.
  bool LetTailRunOut();
  // Waits for the silent tail to end and stops the stream (a stream kept running goes on).
  void FinishTail();
  // Neither playing nor holding a sound whose end was not yet seen.
  bool IsIdle() const { return m_Finished.load() && !m_EndReached.load(); }
  // A stream kept running, between sounds.
  bool RunningSilent() const;
  // The last sound is given no further before its end: it is judged as far as it was heard.
  void CutPlayed();

  std::unique_ptr<PrivateImpl> m_pImpl;
  // Shared with the audio thread.
  std::atomic<uint64_t> m_ReadPosition{0};
  boost::shared_ptr<OVSdkLibSndFileSoundFile> m_File;
  std::atomic<bool> m_EndReached{false};  // all data taken; the stream plays silence until it is heard out
  std::atomic<bool> m_Finished{true};
  std::atomic<bool> m_FirstBufferTaken{false};
  std::atomic<bool> m_FinishOff{false};  // the sound was seen to end: stop the stream once its tail ran out
  std::atomic<double> m_StartDacTime{-1.0};
  std::atomic<double> m_EndDacTime{-1.0};   // when the last sample leaves the device; negative: not known
  std::atomic<bool> m_KeepRunning{false};   // the stream gives silence between sounds instead of stopping
  std::atomic<uint64_t> m_SilentFrames{0};  // silence given while waiting for a sound
  std::atomic<double> m_AheadMs{1e9};       // how far ahead of now the last buffer is heard
  // The shared stream's frames the last Play's sound was given at; the end is 0 until it was all given.
  std::atomic<uint64_t> m_StartFrame{0};
  std::atomic<uint64_t> m_EndFrame{0};
  // Where the sound is placed on a run's stream played on the server itself (see DoCallback).
  std::atomic<uint64_t> m_PlacedAt{~uint64_t(0)};
  double m_DueAt = std::numeric_limits<double>::quiet_NaN();  // for the next Play, control thread only
  double m_AskedLateByMs = std::numeric_limits<double>::quiet_NaN();  // of the last Play, control thread only
  double m_NextHandBackMs = 0;  // for the next Play: how long before its onset it returns
  double m_HandBackMs = 0;      // the same for the Play under way

  friend struct PrivateImpl;
};

}  // namespace OrvaneSDK
