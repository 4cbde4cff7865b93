#pragma once
#include <wx/log.h>
#include <wx/generic/logg.h>

#include <vector>

// The active log target, in front of the one that was active before: while an experiment runs it
// holds records back, so no message box interrupts the participant, and passes them on in order
// when the run is over.
class LogThatSuspendsDuringExpRun : public wxLog {
 public:
  LogThatSuspendsDuringExpRun();
  ~LogThatSuspendsDuringExpRun() override;

  static void SetRunInProgress(bool running);
  void Flush() override;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

 private:
  struct Held {
    wxLogLevel level;
    wxString msg;
    wxLogRecordInfo info;
  };
  void Release();

  wxLog* m_previous;
  std::vector<Held> m_held;
  static LogThatSuspendsDuringExpRun* s_instance;
  static bool s_running;
};

// The toolkit's message boxes for logged messages, captioned "Orvane" whatever their level (the
// toolkit would write the configuration's name and the level, "Orvane 5 Error").
class OrvaneLogGui : public wxLogGui {
 private:
  void DoShowSingleLogMessage(const wxString& message, const wxString& title, int style) override;
  // Several at once: one box, the messages in the order they were logged.
  void DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt& severities,
                                 const wxArrayLong& times, const wxString& title, int style) override;
};
