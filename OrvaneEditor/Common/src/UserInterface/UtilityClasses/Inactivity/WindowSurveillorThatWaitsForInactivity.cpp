/*
 * Detects a pause by polling: input events merely raise two flags, and the timer's ticks read
 * them. One flag tells whether input came since the last tick, the other whether any came since
 * the callback last ran; the callback runs when the first is down and the second up. Construction
 * binds the handlers but starts no timer, so nothing is watched for until Enable is called.
 */
#include "WindowSurveillorThatWaitsForInactivity.h"

#include <wx/window.h>

#include <chrono>

namespace Tavrel {

wxBEGIN_EVENT_TABLE(WindowSurveillorThatWaitsForInactivity, wxEvtHandler)
    EVT_TIMER(WindowSurveillorThatWaitsForInactivity::kTimerId, WindowSurveillorThatWaitsForInactivity::OnTimer)
        wxEND_EVENT_TABLE()

            namespace {
  const wxEventTypeTag<wxKeyEvent> kKeyEvents[] = {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR};
  // Motion and wheel events are not listed, so moving the pointer alone does not count as input.
  const wxEventTypeTag<wxMouseEvent> kMouseEvents[] = {wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,   wxEVT_LEFT_DCLICK,
                                                       wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
                                                       wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,  wxEVT_RIGHT_DCLICK};
}  // namespace

WindowSurveillorThatWaitsForInactivity::WindowSurveillorThatWaitsForInactivity(wxWindow* window, int periodMs,
                                                                               boost::function<void()> callback)
    : m_Callback(std::move(callback)), m_Timer(new wxTimer(this, kTimerId)), m_PeriodMs(periodMs) {
  for (const auto& type : kKeyEvents)
    window->Bind(type, &WindowSurveillorThatWaitsForInactivity::CaptureAllUserMovementOnKeys, this);
  for (const auto& type : kMouseEvents)
    window->Bind(type, &WindowSurveillorThatWaitsForInactivity::CaptureAllUserMovementOnMouse, this);
}

WindowSurveillorThatWaitsForInactivity::~WindowSurveillorThatWaitsForInactivity() {
  // The bindings on the window go with this handler (wx disconnects a destroyed sink).
  m_Timer->Stop();
  delete m_Timer;
}

void WindowSurveillorThatWaitsForInactivity::Enable() {
  // A timer already running keeps its rhythm; a second call does not restart the period.
  if (!m_Timer->IsRunning()) m_Timer->Start(m_PeriodMs, wxTIMER_CONTINUOUS);
  m_InputSinceTick = false;
}

void WindowSurveillorThatWaitsForInactivity::Disable() {
  m_Timer->Stop();
  m_InputSinceTick = false;
}

void WindowSurveillorThatWaitsForInactivity::NoteInput() {
  m_InputSinceTick = true;
  m_InputSinceCallback = true;
}

void WindowSurveillorThatWaitsForInactivity::CaptureAllUserMovementOnKeys(wxKeyEvent& event) {
  // Skipping lets the window's own handlers still get the key.
  event.Skip();
  NoteInput();
}

void WindowSurveillorThatWaitsForInactivity::CaptureAllUserMovementOnMouse(wxMouseEvent& event) {
  event.Skip();
  NoteInput();
}

void WindowSurveillorThatWaitsForInactivity::OnTimer(wxTimerEvent& event) {
  if (!m_Timer->IsRunning() || event.GetId() != kTimerId || m_Stopped) return;
  // With a period of 1000 ms and a key at 2300, the tick at 3000 finds input and just clears the
  // flag; the tick at 4000 runs the callback.
  if (!m_InputSinceTick && m_InputSinceCallback) {
    const auto start = std::chrono::system_clock::now();
    if (m_Callback) m_Callback();
    m_InputSinceCallback = false;
    const auto end = std::chrono::system_clock::now();
    const double ms = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count() * 1000.0 / 1e9;
    // Nothing clears m_Stopped again: the timer may go on ticking, but OnTimer then returns at its
    // first test.
    if (ms > m_PeriodMs) m_Stopped = true;
  }
  m_InputSinceTick = false;
}

}  // namespace Tavrel
