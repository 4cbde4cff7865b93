#pragma once
// What an event plug-in page may ask about the experiment's variables: which trial variables (or
// parameters) of a variable type exist, their names and their values.
#include "OrvaneSDK/OVSdkEditorPage.h"

#include <map>
#include <memory>

namespace Orvane {

class OVExperiment;

class OVVarValueProviderImpl : public OrvaneSDK::OVSdkVarValueProviderBase {
 public:
  // elementType: 3 for trial variables, 10 for parameters (what GetIDs lists).
  OVVarValueProviderImpl(OVExperiment* experiment, int elementType)
      : m_experiment(experiment), m_elementType(elementType) {}
  ~OVVarValueProviderImpl() override;
  OVVarValueProviderImpl(const OVVarValueProviderImpl&) = delete;
  OVVarValueProviderImpl& operator=(const OVVarValueProviderImpl&) = delete;

  void GetIDs(int varType, std::vector<int>& ids) override;
  // Names and values are found among the trial variables first, then the parameters.
  wxString GetVarNameByID(int id) override;
  // A trial variable's first level; a parameter's value as a run starts it: a counter's initial
  // number, a text's initial text, 0 for timers and collections, an empty response.
  const Tavrel::Var::VarValue* GetVarValueByID(int id) override;
  bool ContainsVarValuesOfType(int varType) override;

 private:
  OVExperiment* m_experiment;
  int m_elementType;
  // Parameters keep their settings as a record, not as levels: their values are made here,
  // and kept (refreshed in place) so that a value handed out stays valid as long as the provider.
  std::map<int, std::unique_ptr<Tavrel::Var::VarValue>> m_parameterValues;
};

}  // namespace Orvane
