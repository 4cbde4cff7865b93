// Previews an edited event for real: a copy of it, with the values its plug-in page shows now,
// runs full screen through the run engine inside temporary elements of the edited experiment,
// which is put back exactly as it was afterwards. The event editor's plug-in page host calls it
// from its preview request.
#pragma once

#include <functional>
#include <vector>

#include <boost/function.hpp>
#include <wx/string.h>

#include "OVCompiledExperiment.h"

class wxDialog;

namespace OrvaneSDK {
class OVSdkEventPlugin;
class OVSdkEventInstance;
}  // namespace OrvaneSDK

namespace Orvane {

class OVEvent;
class OVExperiment;

struct OVEventPreviewRequest {
  OVExperiment* experiment = nullptr;
  wxDialog* editor = nullptr;                                 // hidden while the preview has the screen
  const OVEvent* editedEvent = nullptr;                       // the editor's temporary copy
  OrvaneSDK::OVSdkEventPlugin* plugin = nullptr;              // the event's plug-in
  const OrvaneSDK::OVSdkEventInstance* hostObject = nullptr;  // the page host's event object
  // The stimulus files the page shows: chosen there and not yet given to the event, or its own
  // (none given: the event's own).
  std::vector<wxString> stimulusFiles;
  // The stimulus list the page feeds the event from (0: none): the preview presents its items
  // in turn, as a run presents the trial once per item.
  unsigned stimListID = 0;
  // Writes the page's current values into the preview's own event object.
  std::function<void(OrvaneSDK::OVSdkEventInstance&)> getPageValues;
  bool showGrid = false;
  // The application's switch for background work (off while the preview runs).
  boost::function<void(bool, bool)> background;
  // Where the run finds plug-ins; the registry when left empty. The picture plug-in (300) gives
  // the backdrop of events that draw nothing.
  OVPlugInLookup lookup;
};

// Runs the preview; false when it could not run (the reason is logged as an error). Nothing of
// it survives the call: the experiment's elements, modified and lock flags, block selection and
// run options are as before on every way out, exceptions included, and no data file is written.
bool PreviewInTheActualRuntime(const OVEventPreviewRequest& request);

}  // namespace Orvane
