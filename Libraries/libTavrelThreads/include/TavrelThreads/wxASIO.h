// The application and document manager that deliver asynchronous completions on the GUI thread.
#pragma once

#include "TavrelThreads/AsynchronousServicesLayer.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/timer.h>

#include <memory>

namespace Tavrel {

// Owns the application's layer (threading type 0) from OnInit to OnExit.
class wxAppASIO : public wxApp {
 public:
  ~wxAppASIO() override;
  // Starts the layer before the toolkit's initialisation (which parses the command line).
  bool OnInit() override;
  int OnExit() override;
  void GiveOneTimesliceToASIO();

 protected:
  std::shared_ptr<TavrelAsynchronous::AsynchronousServicesLayer> m_asioLayer;
};

// A document manager that pumps its own layer (threading type 3) on the GUI thread: at the start
// of every event it processes and from a repeating timer, unless switched off. Its layer is the
// process's completion layer, so completions of asynchronous work arrive on the GUI thread.
class wxDocManagerASIO : public wxDocManager {
 public:
  enum { ID_ASIO_TIMER = 4454 };

  wxDocManagerASIO(long flags, bool initialize, unsigned int periodMs);
  ~wxDocManagerASIO() override;

  bool ProcessEvent(wxEvent& event) override;
  // Off: no handler runs, not even while events are processed. On: pumping resumes at the next
  // event; the timer restarts with its full period.
  virtual void SetAsioEvents(bool on);

  void ActivateAsioIdleEvents() { SetAsioEvents(true); }
  void DeactivateAsioIdleEvents() { SetAsioEvents(false); }
  void PerformWorkRelatedToASIO();

  TavrelAsynchronous::AsynchronousServicesLayer& GetAsioLayer() { return *m_asioLayer; }

 protected:
  void OnTimer(wxTimerEvent& event);

 private:
  std::shared_ptr<TavrelAsynchronous::AsynchronousServicesLayer> m_asioLayer;
  wxUint32 m_periodMs;
  wxTimer* m_timer = nullptr;
  bool m_pumping = true;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace Tavrel
