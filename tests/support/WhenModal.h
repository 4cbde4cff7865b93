// Answers a modal dialog from inside its own loop, whatever shows it.
#pragma once

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>
#include <memory>

namespace ovtest {

// Runs `act` on the next modal dialog of type D once it is on screen (polling, so it works
// whatever loop shows it); gives up after `limitMs` (a dialog slow to make waits longer).
template <class D>
void WhenModal(const std::function<void(D*)>& act, long limitMs = 5000) {
  auto* timer = new wxTimer;
  auto started = std::make_shared<wxStopWatch>();
  timer->Bind(wxEVT_TIMER, [timer, act, started, limitMs](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<D*>(w); dialog && dialog->IsModal() && dialog->IsShownOnScreen()) {
        timer->Stop();
        act(dialog);
        timer->CallAfter([timer] { delete timer; });
        return;
      }
    if (started->Time() > limitMs) {
      timer->Stop();
      ADD_FAILURE() << "no dialog came up";
    }
  });
  timer->Start(40);
}

// The modal dialog open at the moment, also one the toolkit shows natively (a message box),
// which is never among the top-level windows; it opens as usual.
class ModalDialogSpy : public wxModalDialogHook {
 public:
  wxDialog* current = nullptr;

 protected:
  int Enter(wxDialog* dialog) override {
    current = dialog;
    return wxID_NONE;
  }
  void Exit(wxDialog*) override { current = nullptr; }
};

}  // namespace ovtest
