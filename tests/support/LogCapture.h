// Collects the wxWidgets log lines of a test while alive (every level), and counts texts in them;
// ToolkitLogCapture also collects what GTK and the libraries below it print.
#pragma once

#include <wx/log.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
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

// Also what the toolkit and the libraries below it print (GTK's warnings and criticals go to
// standard error, not through wxWidgets' log): standard error is kept aside while alive and handed
// on when it ends.
class ToolkitLogCapture : public LogCapture {
 public:
  ToolkitLogCapture() : m_file(std::tmpfile()), m_saved(-1) {
    std::fflush(stderr);
    if (m_file) m_saved = dup(2);
    if (m_saved >= 0) dup2(fileno(m_file), 2);
  }
  ~ToolkitLogCapture() override {
    const std::string printed = Printed();
    if (m_saved >= 0) {
      dup2(m_saved, 2);
      close(m_saved);
    }
    std::fputs(printed.c_str(), stderr);
    if (m_file) std::fclose(m_file);
  }
  // The toolkit's warning and critical lines so far ("Gtk-WARNING **: ...").
  std::string Toolkit() const {
    std::string lines, line;
    std::istringstream in(Printed());
    while (std::getline(in, line))
      if (line.find("-WARNING **") != std::string::npos || line.find("-CRITICAL **") != std::string::npos)
        lines += line + "\n";
    return lines;
  }

 private:
  std::string Printed() const {
    std::fflush(stderr);
    std::string all;
    if (!m_file) return all;
    std::rewind(m_file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) all.append(buffer, n);
    std::fseek(m_file, 0, SEEK_END);
    return all;
  }
  std::FILE* m_file;
  int m_saved;
};

}  // namespace ovtest
