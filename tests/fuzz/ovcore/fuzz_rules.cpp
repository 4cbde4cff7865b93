// libFuzzer target for stored conditions and action lists. Whatever reads must write back to
// bytes that read again to the same forms; a refusal must say why.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzWx.h"

#include "OVCore/RulesStoredForms.h"

namespace {
template <class Form>
void Try(const std::vector<uint8_t>& b) {
  Form f;
  wxString problem;
  if (Form::Decode(b, f, problem) != Orvane::RulesBytesStatus::Ok) {
    if (problem.empty()) std::abort();
    return;
  }
  Form again;
  if (Form::Decode(f.Encode(), again, problem) != Orvane::RulesBytesStatus::Ok || !(again == f)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> b(data, data + size);
  Try<Orvane::MetaTFPredicate>(b);
  Try<Orvane::OVActionList>(b);
  return 0;
}
