#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <wx/datstrm.h>
#include <wx/string.h>

namespace Orvane {

// Helpers that read from a data stream without trusting the counts and lengths found in it:
// nothing larger than the bytes left in the stream is ever allocated, and a stream that ends
// early is reported as a failure instead of yielding zeros.
namespace StreamLimits {

// Upper bound when the stream cannot tell how much is left (e.g. a pipe).
constexpr uint64_t kUnknownRemainingCap = 64u * 1024u * 1024u;

// Bytes left in the stream the data stream reads from, or kUnknownRemainingCap.
uint64_t Remaining(wxDataInputStream& in);
// Marks the underlying stream as failed so IsOk() answers false from now on.
void Fail(wxDataInputStream& in);
// Whether every read so far delivered all its bytes.
bool Ok(wxDataInputStream& in);

// A count of items of at least minItemBytes each, bounded by what is left in the stream.
bool ReadCount(wxDataInputStream& in, uint32_t minItemBytes, uint32_t& count);
bool ReadString(wxDataInputStream& in, wxString& out);
bool ReadBytes(wxDataInputStream& in, std::vector<uint8_t>& out);
void WriteBytes(wxDataOutputStream& out, const std::vector<uint8_t>& bytes);

}  // namespace StreamLimits
}  // namespace Orvane
