#pragma once
// Keys from the display server, stamped with the time the key event happened. A connection of
// its own listens to raw key events (XInput 2) on the root window, so keys are seen whether or
// not the toolkit's event loop runs. A thread of the reader's own waits on that connection and
// stamps each key as it arrives, bounded by the server's millisecond stamp (so a late wake-up
// costs at most half of that millisecond); the run's thread only takes keys from the queue.
// Without XInput 2 the reader reports no keys.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace OrvaneSDK {

class OVSdkKeyboardReader {
 public:
  struct KeyEvent {
    wchar_t key = 0;      // character of the key (0 for keys without one, e.g. Shift)
    int type = 0;         // 1 press, 2 release
    bool repeat = false;  // an auto-repeat press of a key held down
    double timeMs = 0;    // run-timer time of the event
  };

  static OVSdkKeyboardReader& Get();

  // The oldest waiting key event; false when none waits. The flag is set for auto-repeats.
  bool ReadFromKeyboard_AsButtonBox(wchar_t& key, int& type, bool& flag, double* timeMs = nullptr);
  // Drops every waiting key event, including those the server has sent but the reader's
  // thread has not taken yet.
  void FlushKeyboardInput();
  // Has every key event the server sent before now taken into the queue (bounded by a time-out).
  void TakeWaitingKeys() { CatchUp(); }
  // Waits (at most timeoutMs) until no key is held down; true when the participant cancelled.
  bool WaitForAllKeysToBeReleased(double timeoutMs = 5000);
  bool IsAvailable();
  // For tests and for inputs fed by other sources: queues an event as if it had arrived.
  void Inject(const KeyEvent& e) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Queue.push_back(e);
  }

  // Keyboard symbol to the character it stands for (0 for none).
  static wchar_t KeySymToChar(unsigned long keysym);

 private:
  OVSdkKeyboardReader() = default;
  ~OVSdkKeyboardReader();
  bool Open();
  void Listen();
  void TakeEvents(double seenMs);
  // Has the reader's thread take every event the server sent before now (false on time-out).
  bool CatchUp();

  void* m_Display = nullptr;  // the reader's own X connection, used by its thread only
  int m_XiOpcode = -1;
  bool m_Tried = false;
  bool m_Shift = false;  // thread only
  int m_WakeFd = -1;     // eventfd: a catch-up request or the end
  std::thread m_Thread;
  std::mutex m_Lock;  // guards what follows
  std::condition_variable m_CaughtUp;
  uint64_t m_CatchUpsAsked = 0, m_CatchUpsDone = 0;
  bool m_Stop = false;
  std::deque<KeyEvent> m_Queue;
  std::set<int> m_Down;
};

}  // namespace OrvaneSDK
