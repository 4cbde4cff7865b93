/*
 * Answers a plug-in page's questions by reading the experiment's elements at each call. GetIDs
 * lists just the element kind given at construction, and ContainsVarValuesOfType builds on it,
 * while the lookups by id ignore that kind. A trial variable's value is handed out directly; a
 * parameter's is built by StartingValue and kept in m_parameterValues. Without an experiment the
 * answers are empty, null or false.
 */
#include "OVVarValueProviderImpl.h"

#include "OVCore/OVExperiment.h"
#include "OVCore/TrialVariables.h"

namespace Orvane {

namespace {
// Gives 0 also for a trial variable with no variable behind it and for other elements.
int VariableType(const OVElement* element) {
  if (auto* v = dynamic_cast<const OVTrialVariable*>(element))
    return v->GetVariable() ? v->GetVariable()->GetTypeID() : 0;
  if (auto* p = dynamic_cast<const OVParameter*>(element)) return p->m_paramType;
  return 0;
}

// A text value: the text is the value.
class TextLevel : public Tavrel::Var::VarValue {
 public:
  explicit TextLevel(const wxString& text) : m_text(text) {}
  int GetTypeID() const override { return Tavrel::Var::kTextType; }
  VarValue* Clone() const override { return new TextLevel(*this); }
  wxString GetValueAsString() const override { return m_text; }
  // Accepts every text, so refreshing a kept value in GetVarValueByID cannot fail for this class.
  bool SetValueFromString(const wxString& text) override {
    m_text = text;
    return true;
  }

 private:
  wxString m_text;
};

// What the parameter holds when a run starts.
std::unique_ptr<Tavrel::Var::VarValue> StartingValue(const OVParameter& parameter) {
  const OrderFormForParameterCreation record = parameter.GetOrderForm();
  std::unique_ptr<Tavrel::Var::VarValue> value;
  switch (parameter.m_paramType) {
    case OVParameter::Counter:
      value = std::make_unique<Tavrel::Var::IntSingleLevel>(record.m_initialCounterValue);
      break;
    case OVParameter::Text:
      value = std::make_unique<TextLevel>(record.m_initialText);
      break;
    case OVParameter::Response:
      value = std::make_unique<TextLevel>(wxString());
      break;
    default:  // timers and collections start at 0
      value = std::make_unique<Tavrel::Var::IntSingleLevel>(0);
      break;
  }
  value->SetName(parameter.GetName());
  return value;
}
}  // namespace

OVVarValueProviderImpl::~OVVarValueProviderImpl() = default;

// Appends to ids without clearing it; a missing list adds nothing.
void OVVarValueProviderImpl::GetIDs(int varType, std::vector<int>& ids) {
  const OVElementsList* list = m_experiment ? m_experiment->GetElementsList(OVElementType(m_elementType)) : nullptr;
  for (unsigned i = 0; list && i < list->Size(); ++i)
    if (VariableType((*list)[i]) == varType) ids.push_back(int((*list)[i]->GetElementID()));
}

wxString OVVarValueProviderImpl::GetVarNameByID(int id) {
  // Rejected before the cast, which would turn -1 into a huge unsigned id.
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
  const auto* parameter = m_experiment->GetElement<OVParameter>(unsigned(id));
  if (!parameter) return nullptr;
  // Built anew on each call, so a parameter edited meanwhile shows its current settings.
  std::unique_ptr<Tavrel::Var::VarValue> now = StartingValue(*parameter);
  std::unique_ptr<Tavrel::Var::VarValue>& kept = m_parameterValues[id];
  // The same type is refreshed in place to keep earlier pointers good: a counter edited from 5 to
  // 8 stays the same object and now reads 8. A new entry is still null and takes the other branch.
  if (kept && kept->GetTypeID() == now->GetTypeID()) {
    kept->SetValueFromString(now->GetValueAsString());
    kept->SetName(now->GetName());
  } else {
    kept = std::move(now);
  }
  return kept.get();
}

bool OVVarValueProviderImpl::ContainsVarValuesOfType(int varType) {
  std::vector<int> ids;
  GetIDs(varType, ids);
  return !ids.empty();
}

}  // namespace Orvane
