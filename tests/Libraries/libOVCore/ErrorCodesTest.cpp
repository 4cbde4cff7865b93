/*
 * Checks how the four correctness codes are set, stored and read back. Write turns an object into
 * the bytes of its stream operator; the tests compare those bytes, read them into a second object,
 * or cut and damage them first. Each reader is a fresh object, so comparing it with a
 * default-constructed one shows whether a failed read left anything behind.
 */
#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/mstream.h>

#include "OVErrorCodes.h"

using namespace Orvane;

namespace {
std::vector<uint8_t> Write(OVErrorCodes& c) {
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  out << c;
  std::vector<uint8_t> v(mem.GetLength());
  mem.CopyTo(v.data(), v.size());
  return v;
}
}  // namespace

TEST(ErrorCodes, DefaultsAndRangeChecks) {
  OVErrorCodes c;
  const char* defaults[] = {"C", "E", "SC", "NR"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.GetCodeAsString(static_cast<OVErrorCodes::OVCorrectness>(i)), defaults[i]);
  EXPECT_FALSE(c.SetCodeWithString(static_cast<OVErrorCodes::OVCorrectness>(4), "x"));
  EXPECT_FALSE(c.SetCodeWithString(static_cast<OVErrorCodes::OVCorrectness>(-1), "x"));
  EXPECT_TRUE(c.SetCodeWithString(OVErrorCodes::SelfCorrect, "S"));
  EXPECT_EQ(c.GetCodeAsString(OVErrorCodes::SelfCorrect), "S");
  EXPECT_EQ(c.GetCodeAsString(OVErrorCodes::Correct), "C");
}

TEST(ErrorCodes, StoredFormByteCountsAndRoundTrip) {
  OVErrorCodes c;
  // Each code is a four-byte little-endian length and then its bytes, in enum order: "SC" gives 2,
  // 0, 0, 0, 'S', 'C'.
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 'C', 1, 0, 0, 0, 'E', 2, 0, 0, 0, 'S', 'C', 2, 0, 0, 0, 'N', 'R'};
  EXPECT_EQ(Write(c), expected);

  c.SetCodeWithString(OVErrorCodes::NoResponse, "");
  // One character but two bytes in UTF-8; a length counted in characters would leave the reader
  // one byte off for the next code.
  c.SetCodeWithString(OVErrorCodes::Correct, wxString::FromUTF8("ü"));
  const auto bytes = Write(c);
  wxMemoryInputStream mem(bytes.data(), bytes.size());
  wxDataInputStream in(mem);
  OVErrorCodes back;
  in >> back;
  EXPECT_TRUE(in.IsOk());
  EXPECT_TRUE(back == c);
  EXPECT_EQ(back.GetCodeAsString(OVErrorCodes::NoResponse), "");
}

TEST(ErrorCodes, TruncatedOrOverlongStreamFailsAndChangesNothing) {
  OVErrorCodes c;
  c.SetCodeWithString(OVErrorCodes::Incorrect, "wrong");
  auto bytes = Write(c);
  // With "wrong" stored the form has 26 bytes: 3 ends inside the first length, 9 right after the
  // second length, and 25 lacks only the last letter.
  for (size_t cut : {size_t(0), size_t(3), size_t(9), bytes.size() - 1}) {
    wxMemoryInputStream mem(bytes.data(), cut);
    wxDataInputStream in(mem);
    OVErrorCodes back;
    in >> back;
    EXPECT_FALSE(in.IsOk()) << cut;
    EXPECT_TRUE(back == OVErrorCodes()) << cut;
  }
  bytes[0] = 0xFF;  // a 4 GB code would be allocated by a trusting reader
  // The first length now reads 0x7F0000FF, positive even as a signed number, with only 22 bytes
  // behind it.
  bytes[3] = 0x7F;
  wxMemoryInputStream mem(bytes.data(), bytes.size());
  wxDataInputStream in(mem);
  OVErrorCodes back;
  in >> back;
  EXPECT_FALSE(in.IsOk());
}
