#pragma once
// One playback of a sound file: a PortAudio output stream on the default device fed from the
// file's decoded samples by the stream callback.
#include <OrvaneSDK/OVSdkStimFile.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <memory>

namespace OrvaneSDK {

class OVSdkLibSndFileSoundFile;

class OVSdkPortAudioAudioCtrl : public Interface_PlayableMediaOutputStream {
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

  uint64_t GetReadPosition() const { return m_ReadPosition.load(); }
  // Run-timer milliseconds at which the first buffer of the last Play reached the device
  // (PortAudio's estimate); negative when it has not.
  double GetLastStartDacTime() const { return m_StartDacTime.load(); }

  struct PrivateImpl;

 private:
  OVSdkPortAudioAudioCtrl();
  bool WaitForFirstBuffer();
  // The last sample has been played out (the stream may still be giving silence).
  bool SoundIsOver() const;
  // After the sound's end, Stop and Pause let the silent tail run out instead of dropping it.
  bool LetTailRunOut();
  // Waits for the silent tail to end and stops the stream.
  void FinishTail();

  std::unique_ptr<PrivateImpl> m_pImpl;
  // Shared with the audio thread.
  std::atomic<uint64_t> m_ReadPosition{0};
  boost::shared_ptr<OVSdkLibSndFileSoundFile> m_File;
  std::atomic<bool> m_EndReached{false};  // all data taken; the stream plays silence until it is heard out
  std::atomic<bool> m_Finished{true};
  std::atomic<bool> m_FirstBufferTaken{false};
  std::atomic<bool> m_FinishOff{false};  // the sound was seen to end: stop the stream once its tail ran out
  std::atomic<double> m_StartDacTime{-1.0};
  std::atomic<double> m_EndDacTime{-1.0};  // when the last sample leaves the device; negative: not known

  friend struct PrivateImpl;
};

}  // namespace OrvaneSDK
