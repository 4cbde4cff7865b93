#pragma once
// A stimulus that can be placed ahead (a sound on a stream that plays on) begins when its event
// begins by the design, not when it is asked to: the run says when that is, the playback takes it.
#include "OrvaneSDK/OVSdkTypes.h"

#include <limits>

namespace OrvaneSDK {

// Implemented by the run's environment beside Interface_DREForPlugins.
class OV_SDK_API Interface_EventDue {
 public:
  virtual ~Interface_EventDue() = default;
  // When the stimulus being presented is due on the run timer: the moment its event begins by the
  // design (the time limit of the event before it); NaN where that is not set.
  virtual double EventDueAt() const = 0;
  // How long before its onset the stimulus should hand the run back: its event does not wait, and
  // the event after it, which begins with it, takes that long to present. 0: at the onset.
  virtual double HandBackAheadMs() const = 0;
  // The stimulus being presented was heard from `at` (run timer): its onset, however late it was
  // announced.
  virtual void StimulusHeardFrom(double at) const = 0;
  // The stimulus being presented should have been asked for this much earlier to be placed with
  // the room it needs ahead of its due moment (negative: it could have been asked for that much
  // later): the run asks for the next one after the same kind of event accordingly.
  virtual void StimulusAskedLateBy(double ms) const = 0;
  // When the stimulus being presented may first reach the screen: its due moment while its first
  // display update is still to come, NaN otherwise. A display that shows an update as soon as it is
  // flushed holds that update until then, and says how much room it had (StimulusAskedLateBy).
  virtual double ShowAt() const { return std::numeric_limits<double>::quiet_NaN(); }
};

// Implemented by a playback that can be placed ahead.
class OV_SDK_API Interface_PlayedAt {
 public:
  virtual ~Interface_PlayedAt() = default;
  // The next Play is heard from `dueAt` (run timer) where that is still ahead, else as soon as it
  // can be (NaN: as soon as it can be), and returns `aheadMs` before it is heard.
  virtual void PlayNextAt(double dueAt, double aheadMs) = 0;
  // When the last Play was heard from (run timer); negative when it was not.
  virtual double HeardFrom() const = 0;
  // How much earlier the last Play, given a due moment, should have been asked for to have the room
  // it needs (negative: it could have been asked for that much later); NaN: it says nothing.
  virtual double AskedLateByMs() const { return std::numeric_limits<double>::quiet_NaN(); }
};

}  // namespace OrvaneSDK
