// Experiments of sound events for the tests and benchmarks that run sound through the engine,
// and what their event logs say of each sound.
#pragma once

#include "PictureExperiment.h"
#include "SoundTestFiles.h"

#include "OrvaneSDK/OVSdkEventPlugin.h"

#include <regex>
#include <string>
#include <vector>

namespace ovtest {

struct SoundEventSpec {
  int ms;
  int endAction;  // 0 waits for the sound
  int channels = 2;
  int rate = 44100;
  int limitMs = 50;  // the event ends on this time limit after it returns
};

// A sound event named `name` with a tone file of its own in `folder`, added to the end of `trial`.
// False when the file could not be written.
inline bool AddSoundEvent(Orvane::OVExperiment& x, Orvane::OVTrial* trial, OrvaneSDK::OVSdkEventPlugin& sound,
                          const SoundEventSpec& e, const wxString& folder, const wxString& name) {
  const wxString path = folder + wxFILE_SEP_PATH + name + ".wav";
  const bool written = WriteSoundFile(path.ToStdString(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, e.channels,
                                      long(e.rate) * e.ms / 1000, e.rate, true);
  ovdemo::AddSoundEvent(x, trial, sound, folder, name + ".wav", name, e.endAction, uint32_t(e.limitMs));
  return written;
}

// A trial of the given sound events; the events are named s1, s2, ... across the experiment.
// False when a file could not be written.
inline bool AddSoundTrial(Orvane::OVExperiment& x, Orvane::OVBlock* block, OrvaneSDK::OVSdkEventPlugin& sound,
                          const std::vector<SoundEventSpec>& events, const wxString& folder) {
  using namespace Orvane;
  const OVElementsList* made = x.GetElementsList(OVEvent::kType);
  const int first = made ? int(made->Size()) : 0;
  auto* trial = ovdemo::AddElement<OVTrial>(x, wxString::Format("t%d", first));
  block->LinkChild(trial);
  int n = first;
  bool written = true;
  for (const SoundEventSpec& e : events)
    written = AddSoundEvent(x, trial, sound, e, folder, wxString::Format("s%d", ++n)) && written;
  return written;
}

// The run timer's time of the last run's start in an event log, from its line's stamp; -1: none.
inline double RunStartInLog(const std::vector<wxString>& lines) {
  const std::regex re("^([0-9.]+)\tRun started");
  double start = -1;
  for (const wxString& l : lines) {
    std::smatch m;
    const std::string s = l.ToStdString();
    if (std::regex_search(s, m, re)) start = std::stod(m[1]);
  }
  return start;
}

// The onsets of the sound events s1, s2, ... in an event log, in ms from their run's start.
inline std::vector<double> SoundOnsetsInLog(const std::vector<wxString>& lines) {
  std::vector<double> onsets;
  const std::regex re("Event [0-9]+: s[0-9]+, onset ([0-9.]+) ms");
  for (const wxString& l : lines) {
    std::smatch m;
    const std::string s = l.ToStdString();
    if (std::regex_search(s, m, re)) onsets.push_back(std::stod(m[1]));
  }
  return onsets;
}

}  // namespace ovtest
