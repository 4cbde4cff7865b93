// Writes seed experiments for the fuzzer into the folder given as the argument.
#include <cstdio>
#include <wx/init.h>
#include "ModelFixtures.h"
#include "OVCore/RulesStoredForms.h"

int main(int argc, char** argv) {
  // Exit code 2 means a wrong argument count or a failed wxWidgets start, 1 that a sized seed
  // could not be opened.
  if (argc != 2 || !wxInitialize()) return 2;
  const OVTest::Size sizes[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  // Shared by both loops, so the numbering runs on: seed0 to seed2, then rule3 for the predicate
  // and rule4 for the action.
  int n = 0;
  for (const auto& s : sizes) {
    const auto bytes = OVTest::MakeFullExperiment(s)->SerializeToBytes();
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++) + ".ov5";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  Orvane::OVExperiment empty;
  const auto bytes = empty.SerializeToBytes();
  FILE* f = std::fopen((std::string(argv[1]) + "/empty.ov5").c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // Stored rules of the fixture, for the rules target.
  auto x = OVTest::MakeFullExperiment();
  const auto* rule = x->GetElementAt<Orvane::OVRule>(0);
  // Written bare, with no experiment around them, because the rules target hands its whole input
  // straight to both decoders.
  for (const auto* data : {&rule->m_predicateData, &rule->m_actionData}) {
    FILE* r = std::fopen((std::string(argv[1]) + "/rule" + std::to_string(n++) + ".bin").c_str(), "wb");
    std::fwrite(data->data(), 1, data->size(), r);
    std::fclose(r);
  }
  wxUninitialize();
  return 0;
}
