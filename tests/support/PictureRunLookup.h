#pragma once
// A run that finds its plug-ins among the loaded picture plug-ins only (event 300, keyboard
// input 2001, the presenter), so tests and benchmarks need no registry.
#include "OVCompiledExperiment.h"
#include "PictureExperiment.h"

namespace ovdemo {

inline Orvane::OVPlugInLookup PictureRunLookup(const PicturePlugIns& plugins) {
  Orvane::OVPlugInLookup lookup;
  lookup.event = [&plugins](int id) { return id == 300 ? plugins.image : nullptr; };
  lookup.input = [&plugins](int id) { return id == 2001 ? plugins.keys : nullptr; };
  lookup.device = [](int) -> OrvaneSDK::OVSdkBase* { return nullptr; };
  lookup.presenter = [&plugins] { return plugins.presenter; };
  return lookup;
}

}  // namespace ovdemo
