// Counts how often dialogs of type D are initialised (wxEVT_INIT_DIALOG) while it lives: values
// loaded twice show as two.
#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>

namespace ovtest {

template <class D>
class InitDialogCount : public wxEventFilter {
 public:
  InitDialogCount() { wxEvtHandler::AddFilter(this); }
  ~InitDialogCount() override { wxEvtHandler::RemoveFilter(this); }
  InitDialogCount(const InitDialogCount&) = delete;
  InitDialogCount& operator=(const InitDialogCount&) = delete;

  int FilterEvent(wxEvent& e) override {
    if (e.GetEventType() == wxEVT_INIT_DIALOG && dynamic_cast<D*>(e.GetEventObject())) ++count;
    return Event_Skip;
  }
  int count = 0;
};

}  // namespace ovtest
