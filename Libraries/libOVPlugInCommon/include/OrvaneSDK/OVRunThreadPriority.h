#pragma once
// The scheduling a run's time-critical threads ask for (the run thread, the thread that feeds the
// sound device): real time, so that other work on a busy machine does not push them late.
#include <pthread.h>
#include <sched.h>

namespace Orvane {

constexpr int kRunThreadPriority = 10;

// Raises the calling thread; false where the system refuses, and the thread goes on as it was.
inline bool RaiseToRunThreadPriority() {
  sched_param rt{};
  rt.sched_priority = kRunThreadPriority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt) == 0;
}

// Puts the calling thread back to normal scheduling, whatever it inherited.
inline void DropToNormalPriority() {
  sched_param normal{};
  pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
}

}  // namespace Orvane
