// Collects the wxWidgets log lines of a test while alive (every level), and counts texts in them.
#pragma once

#include <wx/log.h>

#include <string>

namespace ovtest {

class LogCapture : public wxLog {
 public:
  LogCapture() : m_Old(wxLog::SetActiveTarget(this)) {}
  ~LogCapture() override { wxLog::SetActiveTarget(m_Old); }
  size_t Count(const std::string& what) const {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::string text;

 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { text += msg.utf8_string() + "\n"; }

 private:
  wxLog* m_Old;
};

}  // namespace ovtest
