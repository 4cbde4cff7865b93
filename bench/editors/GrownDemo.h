#pragma once
// The demo experiment with image events added until it holds `events`, saved as
// <folder>/grown.ov5 beside the demo's pictures; answers its path.
#include <cstdio>
#include <filesystem>
#include <string>

#include <wx/string.h>

#include "ModelFixtures.h"
#include "OVCore/OVExperiment.h"

inline wxString GrownDemo(const std::string& demoFolder, const std::string& folder, unsigned events) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& f : std::filesystem::directory_iterator(demoFolder))
    std::filesystem::copy(f.path(), folder + "/" + f.path().filename().string());
  Orvane::OVExperiment x;
  wxString problem;
  if (!x.LoadFromFile(folder + "/Demo.ov5", problem)) std::fprintf(stderr, "%s\n", problem.utf8_str().data());
  for (unsigned i = unsigned(x.GetElementsList(Orvane::OVEventType)->Size()); i < events; ++i)
    OVTest::Add<Orvane::OVEvent>(x, wxString::Format("Image %u", i));
  const wxString path = folder + "/grown.ov5";
  if (!x.SaveToFile(path, problem)) std::fprintf(stderr, "%s\n", problem.utf8_str().data());
  return path;
}
