#pragma once
// Watches one window for keys and mouse buttons and runs a callback once the user has paused: at
// the first tick after a whole period without input, and not again until new input arrives. A
// callback slower than the period switches the watcher off for good, so slow work never runs on
// every pause.
#include <wx/event.h>
#include <wx/timer.h>

#include <boost/function.hpp>

class wxWindow;

namespace Tavrel {

class WindowSurveillorThatWaitsForInactivity : public wxEvtHandler {
 public:
  static const int kTimerId = 7558;

  WindowSurveillorThatWaitsForInactivity(wxWindow* window, int periodMs, boost::function<void()> callback);
  ~WindowSurveillorThatWaitsForInactivity() override;

  void Enable();
  void Disable();

  // True once a slow callback has switched the watcher off.
  bool HasStoppedForGood() const { return m_Stopped; }

 private:
  void CaptureAllUserMovementOnKeys(wxKeyEvent& event);
  void CaptureAllUserMovementOnMouse(wxMouseEvent& event);
  void OnTimer(wxTimerEvent& event);
  void NoteInput();

  boost::function<void()> m_Callback;
  wxTimer* m_Timer;
  int m_PeriodMs;
  bool m_InputSinceTick = false;
  bool m_Stopped = false;
  bool m_InputSinceCallback = true;  // creation counts as input

  wxDECLARE_EVENT_TABLE();
};

}  // namespace Tavrel
