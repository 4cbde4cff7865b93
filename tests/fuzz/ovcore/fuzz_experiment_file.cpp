// libFuzzer target for the experiment file reader. Each input is tried as it is and again with
// its header's length and checksum made to fit, so mutations reach the section parser. Whatever
// loads must save and load again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzWx.h"

#include "ModelFixtures.h"

namespace {
void Try(const std::vector<uint8_t>& b) {
  Orvane::OVExperiment x;
  wxString problem;
  if (!x.LoadFromBytes(b.data(), b.size(), problem)) {
    if (problem.empty()) std::abort();  // a refusal must say why
    return;
  }
  const std::vector<uint8_t> saved = x.SerializeToBytes();
  Orvane::OVExperiment y;
  if (!y.LoadFromBytes(saved.data(), saved.size(), problem) || y.SerializeToBytes() != saved) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> b(data, data + size);
  Try(b);
  OVTest::Reseal(b);
  Try(b);
  return 0;
}
