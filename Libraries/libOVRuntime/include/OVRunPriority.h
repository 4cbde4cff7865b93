#pragma once
// For the length of a run the run thread asks for real-time scheduling, so other work on a busy
// machine does not push onsets late; where the system refuses, the run goes on as it is. The
// thread's own scheduling comes back when this goes out of scope.
#include <OrvaneSDK/OVRunThreadPriority.h>

namespace Orvane {

class OVRunPriority {
 public:
  OVRunPriority() {
    if (pthread_getschedparam(pthread_self(), &m_policy, &m_param) != 0) return;
    m_raised = RaiseToRunThreadPriority();
  }
  ~OVRunPriority() {
    if (m_raised) pthread_setschedparam(pthread_self(), m_policy, &m_param);
  }
  OVRunPriority(const OVRunPriority&) = delete;
  OVRunPriority& operator=(const OVRunPriority&) = delete;

 private:
  bool m_raised = false;
  int m_policy = SCHED_OTHER;
  sched_param m_param{};
};

}  // namespace Orvane
