#pragma once
// The one process-wide run timer, on the monotonic clock.
#include "OrvaneSDK/OVSdkExport.h"

#include <boost/function.hpp>

#include <atomic>

namespace Orvane {

class OV_SDK_API OVTimer {
 public:
  static OVTimer* GetTimer();

  // Whole milliseconds since the timer began (first use in the process).
  int GetElapsedTime() const;
  // The same with the fraction kept.
  double GetElapsedTimeExact() const;
  // Run time of a moment read on the monotonic clock (milliseconds), e.g. a display server's.
  static double FromMonotonicMs(double monotonicMs);

  // Bracket a timing-critical step; they nest. Waits inside spin rather than sleep.
  void Start();
  void Stop();
  bool IsInTimingCriticalStep() const { return m_CriticalDepth.load() > 0; }

  // How long before a deadline the waits stop sleeping and spin (milliseconds).
  static double SpinMarginMs();
  // Waits `ms` milliseconds: sleeps until shortly before the deadline, then spins.
  void Block(double ms);
  // Waits until the run time `deadlineMs` (GetElapsedTimeExact scale); returns at once when past.
  void BlockUntil(double deadlineMs);
  // A short yield inside polling loops: sleeps about `ms` without spinning.
  void BlockIfNecessary(double ms);

  // Block while `predicate` answers true; true when the participant pressed the cancellation
  // key (the user-cancel mark is set, or the host's cancellation check says so) before the
  // predicate answered false.
  bool BlockEverythingExceptCancellationKeypress_InputPlugin(boost::function<bool()> predicate);
  bool BlockEverythingExceptCancellationKeypress_PresenterPlugin(boost::function<bool()> predicate);

  // Installed by the host: answers true when the cancellation key was pressed (it may also
  // process pending input). Without one, waits are never cancelled.
  void SetCancellationCheck(boost::function<bool()> check);
  // How long the cancellable waits sleep between polls (milliseconds).
  void SetPollInterval(double ms) { m_PollIntervalMs = ms; }

 private:
  OVTimer();
  bool BlockCancellable(const boost::function<bool()>& predicate);

  std::atomic<int> m_CriticalDepth{0};
  boost::function<bool()> m_CancelCheck;
  double m_PollIntervalMs = 0.25;
};

}  // namespace Orvane

namespace OrvaneSDK {

// The process-wide mark that the participant asked to cancel the run (the cancellation key).
// The host marks it when the key arrives and clears it when a run starts.
class OV_SDK_API OVSdkUserCancelChecker {
 public:
  static bool HasUserCancelled();
  static void MarkUserCancel();
  static void ClearUserCancel();
};

// Key presses and mouse clicks waiting for the run's inputs. The host installs the dropper for a
// run; a plug-in that held the run (a movie played to its end) drops what came meanwhile.
class OV_SDK_API OVSdkPendingInput {
 public:
  static void SetDropper(boost::function<void()> dropper);
  static void DropPendingKeyAndMouseInput();
};

}  // namespace OrvaneSDK
