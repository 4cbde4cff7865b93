// Building experiments in engine tests: elements added by name, plug-in bytes stored as the
// experiment file keeps them.
#pragma once

#include <wx/datstrm.h>
#include <wx/mstream.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "OVCompiledExperiment.h"
#include "OVCore/OVExperiment.h"
#include "OrvaneSDK/OVSdkBase.h"

namespace Orvane {

// The bytes write() puts out, stored with the current format version.
template <class Write>
OVPlugInData Stored(Write write) {
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    write(out);
  }
  OVPlugInData d;
  d.formatVersion = OVExperiment::kFormatVersion;
  d.bytes.resize(size_t(mem.GetSize()));
  mem.CopyTo(d.bytes.data(), d.bytes.size());
  return d;
}

using OVTest::Add;

// Plug-ins by id for a run built from an experiment: no presenter, devices by their own ids.
inline OVPlugInLookup LookupOf(std::map<int, OrvaneSDK::OVSdkEventPlugin*> events,
                               std::map<int, OrvaneSDK::OVSdkInputPlugin*> inputs,
                               std::vector<OrvaneSDK::OVSdkBase*> devices) {
  OVPlugInLookup lookup;
  lookup.event = [events](int id) {
    auto it = events.find(id);
    return it == events.end() ? nullptr : it->second;
  };
  lookup.input = [inputs](int id) {
    auto it = inputs.find(id);
    return it == inputs.end() ? nullptr : it->second;
  };
  lookup.device = [devices](int id) -> OrvaneSDK::OVSdkBase* {
    for (OrvaneSDK::OVSdkBase* d : devices)
      if (d->GetPlugInID() == id) return d;
    return nullptr;
  };
  lookup.allDevices = [devices] { return devices; };
  lookup.presenter = [] { return nullptr; };
  return lookup;
}

// Builds `x` with `lookup` and runs it, the data going to `dataPath` (none when empty); false
// with the reason in `error`. `written` gets the data file's path.
inline bool BuildAndRun(const OVExperiment& x, const OVPlugInLookup& lookup, bool preview, std::string& error,
                        const wxString& dataPath = wxString(), std::string* written = nullptr) {
  OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  run.SetPlugInLookup(lookup);
  wxString why;
  if (!x.InstructCompiledExperimentBuilderToBuild(run, why)) {
    error = std::string(why.utf8_str());
    return false;
  }
  if (!dataPath.empty()) run.SetDataFilePath(dataPath);
  const bool ok = run.Run(preview, false);
  error = run.GetResult().error;
  if (written) *written = run.GetResult().dataPath;
  return ok;
}

// Plans one block of one trial with an event per object of `plugin`, each ending at once or,
// with `limitMs`, after that time.
inline void PlanOneTrial(OVCompiledExperiment& run, OrvaneSDK::OVSdkEventPlugin& plugin,
                         const std::vector<OrvaneSDK::OVSdkEventInstance*>& objects, double limitMs = 0) {
  OVPlanTrial trial;
  trial.name = "T";
  for (OrvaneSDK::OVSdkEventInstance* obj : objects) {
    OVPlanEvent pe;
    pe.name = "e";
    pe.endImmediately = limitMs <= 0;
    pe.endTimeLimit = limitMs > 0;
    pe.fixedTimeLimitMs = limitMs;
    pe.slot = run.AddEventObject(&plugin, obj);
    trial.events.push_back(pe);
  }
  OVPlanBlock block;
  block.name = "B";
  block.trials = {trial};
  run.Plan().blocks = {block};
}

// One column of a data file with a header, by name: a cell per row (empty when the row has none).
inline std::vector<std::string> DataColumn(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  auto cells = [](const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, '\t');) out.push_back(c);
    return out;
  };
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> head = cells(line);
  const size_t at = size_t(std::find(head.begin(), head.end(), name) - head.begin());
  std::vector<std::string> column;
  while (std::getline(in, line)) {
    const std::vector<std::string> row = cells(line);
    column.push_back(at < row.size() ? row[at] : std::string());
  }
  return column;
}

}  // namespace Orvane
