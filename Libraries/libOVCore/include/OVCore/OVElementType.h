#pragma once
#include <cstdint>

namespace Orvane {

// Element-type numbers shared with the editor and stored in experiment files.
enum OVElementType : int32_t {
  OVBlockType = 0,
  OVTrialType = 1,
  OVEventType = 2,
  OVTrialVariableType = 3,
  OVRuleType = 4,
  OVResponseType = 5,
  OVInputDeviceType = 6,
  OVStimFileType = 7,
  OVStimListType = 8,
  OVParticipantGroupType = 9,
  OVParameterType = 10,
  OVTagSetType = 11,
  OVTagType = 12,
  OVAnyElementType = -998
};

// Number of concrete element types (0 .. OVElementTypeCount - 1).
constexpr int OVElementTypeCount = 13;

inline bool IsConcreteElementType(int t) { return t >= 0 && t < OVElementTypeCount; }

}  // namespace Orvane
