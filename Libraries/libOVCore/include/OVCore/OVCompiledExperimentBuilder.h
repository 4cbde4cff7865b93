#pragma once
#include <wx/string.h>

namespace Orvane {

class OVExperiment;

// Implemented by the run engine: builds a runnable experiment from the model. The model hands
// itself over through OVExperiment::InstructCompiledExperimentBuilderToBuild, so the model
// library does not depend on the engine.
class ICompiledExperimentBuilder {
 public:
  virtual ~ICompiledExperimentBuilder() = default;
  // False, with a message for the user in error, when the experiment cannot be run.
  virtual bool BuildFromExperiment(const OVExperiment& experiment, wxString& error) = 0;
};

}  // namespace Orvane
