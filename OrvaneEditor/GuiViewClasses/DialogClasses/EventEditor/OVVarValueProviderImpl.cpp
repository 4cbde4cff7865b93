#include "OVVarValueProviderImpl.h"

#include "OVCore/OVExperiment.h"

namespace Orvane {

namespace {
int VariableType(const OVElement* element) {
  if (auto* v = dynamic_cast<const OVTrialVariable*>(element))
    return v->GetVariable() ? v->GetVariable()->GetTypeID() : 0;
  if (auto* p = dynamic_cast<const OVParameter*>(element)) return p->m_paramType;
  return 0;
}
}  // namespace

void OVVarValueProviderImpl::GetIDs(int varType, std::vector<int>& ids) {
  const OVElementsList* list = m_experiment ? m_experiment->GetElementsList(OVElementType(m_elementType)) : nullptr;
  for (unsigned i = 0; list && i < list->Size(); ++i)
    if (VariableType((*list)[i]) == varType) ids.push_back(int((*list)[i]->GetElementID()));
}

wxString OVVarValueProviderImpl::GetVarNameByID(int id) {
  if (!m_experiment || id <= 0) return wxString();
  if (auto* v = m_experiment->GetElement<OVTrialVariable>(unsigned(id)))
    return v->GetVariable() ? v->GetVariable()->GetName() : v->GetName();
  if (auto* p = m_experiment->GetElement<OVParameter>(unsigned(id))) return p->GetName();
  return wxString();
}

const Tavrel::Var::VarValue* OVVarValueProviderImpl::GetVarValueByID(int id) {
  if (!m_experiment || id <= 0) return nullptr;
  if (auto* v = m_experiment->GetElement<OVTrialVariable>(unsigned(id)))
    return v->GetVariable() && !v->GetVariable()->GetValueList().empty() ? v->GetVariable()->GetValueList()[0]
                                                                         : nullptr;
  return nullptr;  // parameters take their values only during a run
}

bool OVVarValueProviderImpl::ContainsVarValuesOfType(int varType) {
  std::vector<int> ids;
  GetIDs(varType, ids);
  return !ids.empty();
}

}  // namespace Orvane
