#pragma once
// What an event plug-in page may ask about the experiment's variables: which trial variables (or
// parameters) of a variable type exist, their names and their values.
#include "OrvaneSDK/OVSdkEditorPage.h"

namespace Orvane {

class OVExperiment;

class OVVarValueProviderImpl : public OrvaneSDK::OVSdkVarValueProviderBase {
 public:
  // elementType: 3 for trial variables, 10 for parameters (what GetIDs lists).
  OVVarValueProviderImpl(OVExperiment* experiment, int elementType)
      : m_experiment(experiment), m_elementType(elementType) {}

  void GetIDs(int varType, std::vector<int>& ids) override;
  // Names and values are found among the trial variables first, then the parameters.
  wxString GetVarNameByID(int id) override;
  const Tavrel::Var::VarValue* GetVarValueByID(int id) override;
  bool ContainsVarValuesOfType(int varType) override;

 private:
  OVExperiment* m_experiment;
  int m_elementType;
};

}  // namespace Orvane
