#pragma once
// The stored form of conditions, rules and feedback actions: a versioned encoding of the order
// forms. Empty bytes are what every experiment saved before rules existed holds: "always" and
// "no actions". Bytes of a newer layout are kept untouched (and written back as they are); only
// running them is refused.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "OVCore/RulesOrderForms.h"

namespace Orvane {

class OVExperiment;
class OVRule;

// What reading stored rule bytes found.
enum class RulesBytesStatus { Ok, Newer, Damaged };

// Rules contexts: 1 block condition, 2 block rules, 3 trial condition, 4 trial rules, 5 feedback.
enum RulesContext {
  kContextBlockCondition = 1,
  kContextBlockRules = 2,
  kContextTrialCondition = 3,
  kContextTrialRules = 4,
  kContextFeedback = 5
};

// The layout version this build writes; bytes of a higher version are "newer".
constexpr int32_t kRulesFormVersion = 1;

// A condition: criteria rows combined left to right, each "and"/"or" joining its row to the
// result of the rows above it; m_negated ("are not met") negates the whole list.
class MetaTFPredicate {
 public:
  bool m_negated = false;
  std::vector<ExpressionFromGUI> m_rows;

  bool IsAlways() const { return !m_negated && m_rows.empty(); }
  bool operator==(const MetaTFPredicate& o) const { return m_negated == o.m_negated && m_rows == o.m_rows; }

  std::vector<uint8_t> Encode() const;  // an always-true condition encodes as empty bytes
  static RulesBytesStatus Decode(const std::vector<uint8_t>& bytes, MetaTFPredicate& out, wxString& problem);
  // Builds the stored bytes from editor rows; a row without a kind is refused, storing nothing.
  static bool BuildFromForms(const std::vector<ExpressionFromGUI>& rows, bool negated, int context,
                             std::vector<uint8_t>& out, wxString& error);
};

class OVActionList {
 public:
  std::vector<OrderFormForActionCreation> m_actions;

  bool operator==(const OVActionList& o) const { return m_actions == o.m_actions; }
  std::vector<uint8_t> Encode() const;  // no actions encode as empty bytes
  static RulesBytesStatus Decode(const std::vector<uint8_t>& bytes, OVActionList& out, wxString& problem);
};

class ActionFactory {
 public:
  // Builds the stored bytes from editor rows; a row without a kind is refused, storing nothing.
  static bool BuildFromForms(const std::vector<OrderFormForActionCreation>& rows, int context,
                             std::vector<uint8_t>& out, wxString& error);
  // Label of a "Set trial level" target code in the level drop-down.
  static wxString GetDropDownLabelForTrialLevelForcedTarget(int code);
};

// Readable name of a rules context ("trial rules"), for messages.
wxString RulesContextName(int context);

// Whether a criterion or action names only what the experiment has: false, with a message that
// starts with `where`, for one that names nothing, an element, tag, response or parameter that
// no longer exists, or a level its trial variable lacks. The editor asks before it stores a row;
// a run asks again of what was stored.
bool CriterionTargetsExist(const OVExperiment& x, const OrderFormForExpressionCreation& f, const std::string& where,
                           std::string& error);
bool ActionTargetsExist(const OVExperiment& x, const OrderFormForActionCreation& a, const std::string& where,
                        std::string& error);
// Every row of a list, each named as "<owner>, criterion n" or "<owner>, action n".
bool CriteriaTargetsExist(const OVExperiment& x, const std::vector<ExpressionFromGUI>& rows, const std::string& owner,
                          std::string& error);
bool ActionsTargetsExist(const OVExperiment& x, const std::vector<OrderFormForActionCreation>& rows,
                         const std::string& owner, std::string& error);

// Hands every element a criterion or action names to the visitor: by type and id, which it may
// change, and parameters by name. A criterion's parameter kinds are looked up in `x`.
struct RuleReferenceVisitor {
  std::function<void(int elementType, int32_t& id)> byId;
  std::function<void(wxString& parameterName)> byName;
};
void VisitReferences(OrderFormForExpressionCreation& f, const OVExperiment* x, const RuleReferenceVisitor& v);
void VisitReferences(OrderFormForActionCreation& a, const RuleReferenceVisitor& v);
// The same for stored condition bytes and, when given, action bytes, which are written back with
// what the visitor changed. False for bytes that cannot be read (newer or damaged).
bool VisitRuleBytes(std::vector<uint8_t>& predicateBytes, std::vector<uint8_t>* actionBytes, const OVExperiment* x,
                    const RuleReferenceVisitor& v);

// Whether stored condition or action bytes name an element (by element type and id; a parameter
// is found by its name, as the bytes name it).
bool RuleBytesName(const OVExperiment& experiment, const std::vector<uint8_t>& predicate,
                   const std::vector<uint8_t>& actions, int elementType, uint32_t id);
// The rules that name an element (by element type and id): for the deletion manager.
std::vector<const OVRule*> RulesNamingElement(const OVExperiment& experiment, int elementType, uint32_t id);

}  // namespace Orvane
