#pragma once
// The run-time environment as plug-ins see it. Implemented by the run engine; handed to
// plug-ins as a shared pointer, absent outside runs. The order of the virtual members is part
// of the binary contract with plug-ins.
#include "OrvaneSDK/OVSdkTypes.h"

#include <wx/colour.h>

namespace OrvaneSDK {

// Resolves the text an event shows in this trial (variables replaced); the flag says whether
// the presenter is only previewing.
typedef boost::function<wxString(const wxString& text, bool onlyPreviewing)> TextResolver;

class OV_SDK_API Interface_DREForPlugins {
 public:
  virtual ~Interface_DREForPlugins() = default;      // 0, 1
  virtual TextResolver GetTextResolver() const = 0;  // 2
  // A stimulus became visible or audible at `where` (code 11007: sound onset).
  virtual void BroadcastStimulusOnset(int onsetCode, wxRect where) const = 0;  // 3
  virtual void SetLastTypedString(const wxString& text) = 0;                   // 4
  // Id of the response defined for the current event that `response` matches; -1 for none.
  virtual int FindIDOfDefinedResponse(const OVSdkBaseResponse& response) const = 0;  // 5
  virtual void OnDisplayUpdated() = 0;                                               // 6
  virtual bool OnlyPreviewing() const = 0;                                           // 7
  virtual wxColour GetExperimentBackgroundColour() const = 0;                        // 8
  virtual void OnScreenErased() = 0;                                                 // 9
  virtual wxString GetLastTypedString() const = 0;                                   // 10
};

// Called by the run thread between stimuli until it returns true with `heard` (0,
// kOnsetNeverHappened or kOnsetCutShort); with `final` (the run ends) it must answer.
typedef boost::function<bool(bool final, int& heard)> LateVerdict;

// Where a stimulus that plays on past its event leaves the run to ask how it was heard (kept
// apart from the environment's table of members, which plug-ins depend on).
class OV_SDK_API Interface_LateVerdicts {
 public:
  virtual ~Interface_LateVerdicts() = default;
  // For the stimulus being presented; its errors then name its event and trial.
  virtual void JudgeLater(LateVerdict verdict) const = 0;
};

}  // namespace OrvaneSDK
