#pragma once
// One sound given through a run's stream, as the run judges it after its event: it outlives the
// playback control, whose trial may end (and its file be let go) before the sound has been heard.
#include "OVSdkSharedSoundOutput.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace OrvaneSDK {

// kOnsetNeverHappened, kOnsetCutShort or 0 for a verdict.
int OVSdkOnsetCode(OVSdkHeard heard);

class OVSdkPlayedSound {
 public:
  explicit OVSdkPlayedSound(std::shared_ptr<OVSdkSharedSoundOutput> output) : through(std::move(output)) {}

  // Its first frame (once the stream took it).
  void Begins(uint64_t frame) { m_From = frame; }
  // Audio thread: its last frame ends at `frame`, heard out at `heardOutAt` (run timer).
  void Ends(uint64_t frame, double heardOutAt);
  // Given no further before its end (stopped, or its control went): it ends where it is heard now.
  void Cut();
  // See LateVerdict: false until it has been heard out and the server has said how.
  bool Verdict(bool final, int& heard);

  const std::shared_ptr<OVSdkSharedSoundOutput> through;

 private:
  uint64_t m_From = 0;
  std::atomic<double> m_HeardOutAt{-1.0};
  std::atomic<uint64_t> m_To{0};  // 0 while it plays
};

}  // namespace OrvaneSDK
