// Small pieces shared by the window tests: a scratch folder for the files a test writes, and a
// log target that keeps what was logged instead of showing it.
#pragma once

#include "TestScratch.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace ovtest {

// One fresh folder per test process, made on first use (removed with the program's scratch folder).
inline wxString ScratchDir() {
  static const wxString dir = wxString::FromUTF8(NewScratchFolder("ovtest"));
  return dir;
}

// Keeps every logged text so a test can look for it; nothing reaches the screen.
class CaptureLog : public wxLog {
 public:
  wxString all;
  bool Has(const wxString& text) const { return all.Contains(text); }

 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { all << msg << "\n"; }
};

}  // namespace ovtest
