/*
 * Reads and writes length-prefixed data on wx data streams, checking stored lengths against the
 * bytes left before memory is allocated for them. ReadString and ReadBytes get their length
 * through ReadCount, which asks Remaining, and then read the block straight from the underlying
 * stream. A length that is too large or a block cut short is recorded on the stream by Fail, so a
 * later Ok sees it too. KnownChoice does the matching check for stored enumeration values and logs
 * the unknown ones.
 */
#include <OrvaneSDK/OVStoredChoice.h>
#include <OrvaneSDK/OVStreamLimits.h>
#include <OrvaneSDK/OVStreamTrailing.h>

#include <algorithm>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stream.h>

namespace Orvane {
namespace StreamLimits {

namespace {
// Reaches the stream a data stream reads from; the member is protected and has no getter.
struct InputAccess : wxDataInputStream {
  static wxInputStream* Get(wxDataInputStream& d) {
    // Naming the member through the derived struct satisfies the protected access check, yet the
    // pointer's type belongs to the base, so it works on a plain wxDataInputStream without a cast.
    wxInputStream* wxDataInputStream::*member = &InputAccess::m_input;
    return d.*member;
  }
};
struct OutputAccess : wxDataOutputStream {
  static wxOutputStream* Get(wxDataOutputStream& d) {
    wxOutputStream* wxDataOutputStream::*member = &OutputAccess::m_output;
    return d.*member;
  }
};
}  // namespace

uint64_t Remaining(wxDataInputStream& in) {
  wxInputStream* s = InputAccess::Get(in);
  if (!s) return 0;
  const wxFileOffset len = s->GetLength();
  const wxFileOffset pos = s->TellI();
  // A stream that cannot tell its length or position gets a fixed cap instead, so counts are still
  // bounded.
  if (len == wxInvalidOffset || pos == wxInvalidOffset) return kUnknownRemainingCap;
  return len > pos ? static_cast<uint64_t>(len - pos) : 0;
}

void Fail(wxDataInputStream& in) {
  if (wxInputStream* s = InputAccess::Get(in)) s->Reset(wxSTREAM_READ_ERROR);
}

bool Ok(wxDataInputStream& in) {
  wxInputStream* s = InputAccess::Get(in);
  // End of stream after a complete read is fine; a short read sets EOF *and* a short count.
  return s && s->GetLastError() == wxSTREAM_NO_ERROR;
}

bool ReadCount(wxDataInputStream& in, uint32_t minItemBytes, uint32_t& count) {
  count = in.Read32();
  if (!Ok(in)) return false;
  // The product is formed in 64 bits: 1073741825 items of 4 bytes would wrap to 4 in 32 bits and
  // pass. A minItemBytes of 0 skips the check.
  if (minItemBytes && static_cast<uint64_t>(count) * minItemBytes > Remaining(in)) {
    Fail(in);
    return false;
  }
  return true;
}

bool ReadString(wxDataInputStream& in, wxString& out) {
  uint32_t len = 0;
  if (!ReadCount(in, 1, len)) return false;
  // Handled apart so that an empty conversion result further down can only mean invalid UTF-8.
  if (len == 0) {
    out.clear();
    return true;
  }
  std::string buf(len, '\0');
  wxInputStream* s = InputAccess::Get(in);
  s->Read(&buf[0], len);
  if (s->LastRead() != len) {
    Fail(in);
    return false;
  }
  out = wxString::FromUTF8(buf.data(), buf.size());
  if (out.empty()) {
    // Not valid UTF-8: keep the text rather than dropping it.
    out = wxString(buf.data(), wxConvISO8859_1, buf.size());
  }
  return true;
}

// For a value that may be absent at the end of a stream: 4 bytes read means present, 0 means
// absent but still a success, and 1 to 3 mean it was cut off and return false. Without all 4
// bytes, value keeps what the caller put there.
bool ReadTrailingInt32(wxDataInputStream& in, int32_t& value, bool& present) {
  wxInputStream* s = InputAccess::Get(in);
  const uint32_t v = in.Read32();
  const size_t got = s ? s->LastRead() : 0;
  present = got == 4;
  if (present) value = int32_t(v);
  return got == 4 || got == 0;
}

bool ReadBytes(wxDataInputStream& in, std::vector<uint8_t>& out) {
  uint32_t len = 0;
  if (!ReadCount(in, 1, len)) return false;
  out.resize(len);
  if (len == 0) return true;
  wxInputStream* s = InputAccess::Get(in);
  s->Read(out.data(), len);
  if (s->LastRead() != len) {
    out.clear();
    Fail(in);
    return false;
  }
  return true;
}

void WriteBytes(wxDataOutputStream& out, const std::vector<uint8_t>& bytes) {
  // The 32-bit length is what ReadBytes expects first; an empty vector is stored as just this
  // zero.
  out.Write32(static_cast<wxUint32>(bytes.size()));
  if (!bytes.empty()) OutputAccess::Get(out)->Write(bytes.data(), bytes.size());
}

bool KnownChoice(long long value, std::initializer_list<long long> known, const wxString& what, const wxString& where) {
  if (std::find(known.begin(), known.end(), value) != known.end()) return true;
  wxLogError(_("Unknown %s (%lld) in %s; the experiment file is damaged."), what, value, where);
  return false;
}

wxString StoredEvent(const wxString& eventName) { return wxString::Format(_("the stored event \"%s\""), eventName); }

}  // namespace StreamLimits
}  // namespace Orvane
