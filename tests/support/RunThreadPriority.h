#pragma once
// Puts the calling thread at the priority a run's thread asks for (real-time, as the engine does
// for the length of a run), and back when it goes out of scope. Timings a run promises are
// promised at that priority; where the system refuses, the thread stays as it was.
#include <pthread.h>
#include <sched.h>

namespace ovtest {

class RunThreadPriority {
 public:
  RunThreadPriority() {
    if (pthread_getschedparam(pthread_self(), &m_policy, &m_param) != 0) return;
    sched_param rt{};
    rt.sched_priority = 10;
    m_raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt) == 0;
  }
  ~RunThreadPriority() {
    if (m_raised) pthread_setschedparam(pthread_self(), m_policy, &m_param);
  }
  RunThreadPriority(const RunThreadPriority&) = delete;
  RunThreadPriority& operator=(const RunThreadPriority&) = delete;

 private:
  bool m_raised = false;
  int m_policy = SCHED_OTHER;
  sched_param m_param{};
};

}  // namespace ovtest
