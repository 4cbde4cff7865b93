#pragma once
#include <wx/string.h>

class wxDataInputStream;
class wxDataOutputStream;

namespace Orvane {

// The four texts with which a response's correctness is written into data files.
class OVErrorCodes {
 public:
  enum OVCorrectness : int { Correct = 0, Incorrect = 1, SelfCorrect = 2, NoResponse = 3 };
  static constexpr int kCount = 4;

  OVErrorCodes();
  OVErrorCodes(const OVErrorCodes& other) = default;
  OVErrorCodes& operator=(const OVErrorCodes& other) = default;
  virtual ~OVErrorCodes() = default;

  bool SetCodeWithString(OVCorrectness which, const wxString& text);
  const wxString& GetCodeAsString(OVCorrectness which) const { return m_codes[which]; }

  bool operator==(const OVErrorCodes& o) const;

 private:
  wxString m_codes[kCount];
};

// Stored form: the four texts in class order, each a u32 byte count and UTF-8 bytes.
// A truncated stream or an impossible length leaves the codes unchanged and the stream failed.
wxDataInputStream& operator>>(wxDataInputStream& in, OVErrorCodes& codes);
wxDataOutputStream& operator<<(wxDataOutputStream& out, OVErrorCodes& codes);
wxDataOutputStream& operator<<(wxDataOutputStream& out, const OVErrorCodes& codes);

}  // namespace Orvane
