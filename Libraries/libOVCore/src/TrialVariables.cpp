/*
 * Parses, edits and stores trial variables, each made of a type, a list of owned levels and a
 * selection policy. Text from the editor or a file goes through the levels' SetValueFromString,
 * while the policy passes through a page state that LoadPolicyPage fills and CommitPolicyPage
 * writes back. The second half wraps such a variable in an experiment element and streams it.
 * Writing turns levels into texts and the policy into a marked byte block; reading rebuilds a
 * separate variable and swaps it in only once the fields have been read. The write and read sides
 * must keep the same field order.
 */
#include "OVCore/TrialVariables.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Tavrel {
namespace Var {

// Accepts an optional sign and decimal digits with blanks around them, so " +7 " gives 7. On
// failure `out` keeps its old value, which lets callers pass a member directly.
bool ParseInt32(const wxString& text, int32_t& out) {
  const wxString t = wxString(text).Trim(true).Trim(false);
  if (t.empty()) return false;
  const std::string s = t.ToStdString();
  size_t k = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  // A lone sign has no digits, yet would pass the loop below.
  if (k == s.size()) return false;
  // strtoll stops quietly at the first odd character, so "12abc" would read as 12 without this
  // check.
  for (size_t i = k; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  // Out-of-range values are refused rather than wrapped into a different number.
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Control characters become spaces. This matters for storage: a tab separates name from value in a
// stored level, so a name must not contain one.
void VarValue::SetName(const wxString& name) {
  m_name = name;
  for (auto it = m_name.begin(); it != m_name.end(); ++it)
    if (wxUniChar(*it) < 0x20) *it = ' ';
}

bool IntSingleLevel::SetValueFromString(const wxString& text) { return ParseInt32(text, m_value); }

wxString ColorSingleLevel::GetValueAsString() const {
  return wxString::Format("#%02X%02X%02X", m_colour.Red(), m_colour.Green(), m_colour.Blue());
}

bool ColorSingleLevel::SetValueFromString(const wxString& text) {
  unsigned long rgb = 0;
  const wxString t = wxString(text).Trim(true).Trim(false);
  if (t.size() != 7 || t[0] != '#' || !t.Mid(1).ToULong(&rgb, 16)) return false;
  // For "#FF8000" the shifts give red 255, green 128 and blue 0.
  m_colour.Set((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return true;
}

bool LocationSingleLevel::SetValueFromString(const wxString& text) {
  int32_t x = 0, y = 0;
  // BeforeFirst gives the whole text when there is no comma, so "12" passes the first test and is
  // refused by the second. "3, 4" is read as 3 and 4; "1,2,3" fails because "2,3" is not a number.
  // Parsing into locals keeps the old position on failure.
  if (!ParseInt32(text.BeforeFirst(','), x) || !text.Contains(",") || !ParseInt32(text.AfterFirst(','), y))
    return false;
  m_x = x;
  m_y = y;
  return true;
}

Variable::Variable(int typeID, const wxString& name) : m_typeID(typeID), m_name(name) {}

Variable::Variable(const Variable& other)
    : m_typeID(other.m_typeID),
      m_name(other.m_name),
      m_policy(other.m_policy),
      m_restartPoint(other.m_restartPoint),
      m_policyFlag(other.m_policyFlag) {
  // Each variable deletes its own levels, so a copy needs clones rather than the same pointers.
  for (const VarValue* v : other.m_values) m_values.push_back(v->Clone());
}

Variable& Variable::operator=(const Variable& other) {
  if (this != &other) {
    // After the swaps the local copy holds the old levels, and its destructor frees them at the
    // end of this block.
    Variable copy(other);
    std::swap(m_typeID, copy.m_typeID);
    std::swap(m_name, copy.m_name);
    std::swap(m_values, copy.m_values);
    m_policy = copy.m_policy;
    m_restartPoint = copy.m_restartPoint;
    m_policyFlag = copy.m_policyFlag;
  }
  return *this;
}

Variable::~Variable() { DeleteValueList(); }

void Variable::DeleteValueList() {
  for (VarValue* v : m_values) delete v;
  m_values.clear();
}

// The caller owns the result. `position` counts from zero, so 0 is named "Level 1"; types other
// than colour and location get an integer level.
VarValue* Variable::CreateNewValue(int position) const {
  VarValue* v = nullptr;
  switch (m_typeID) {
    case kColourType:
      v = new ColorSingleLevel(0);
      break;
    case kLocationType:
      v = new LocationSingleLevel(0);
      break;
    default:
      v = new IntSingleLevel(0);
      break;
  }
  v->SetName(wxString::Format("Level %d", position + 1));
  return v;
}

// Takes ownership and ignores null. A pointer may be in the list only once, since DeleteValueList
// deletes every entry.
void Variable::AddValue(VarValue* value) {
  if (value) m_values.push_back(value);
}

// Takes ownership of the given levels. `values` must not be this variable's own list, which is
// emptied before `values` is read.
void Variable::SetValueList(const std::vector<VarValue*>& values) {
  std::vector<VarValue*> old;
  old.swap(m_values);
  for (VarValue* v : values) AddValue(v);
  // A level handed back again must not be freed with the old list.
  for (VarValue* v : old)
    if (std::find(m_values.begin(), m_values.end(), v) == m_values.end()) delete v;
}

PolicyPageState DefaultPolicyPage(int policy) {
  PolicyPageState s;
  s.flag = policy == TLSP_Sequential;
  return s;
}

// Turns the stored restart point into the controls of the policy's page. The range tests rely on
// the order of the restart enumerators.
PolicyPageState LoadPolicyPage(int policy, const Variable& v) {
  PolicyPageState s = DefaultPolicyPage(policy);
  const int r = v.GetRestartPoint();
  switch (policy) {
    case TLSP_Sequential:
      // A point this page cannot show opens on its default entry.
      if (r >= RestartAtNewGroup && r <= RestartAtEachTrial) s.restartChoice = r;
      s.flag = v.GetPolicyFlag();
      break;
    case TLSP_RandNoRepl:
      if (r >= RestartAtNewGroup && r <= RestartAtEachTrialAndFeedbackRepeat) {
        // One stored value covers two controls here: RestartAtEachTrialAndFeedbackRepeat shows as
        // RestartAtEachTrial with feedback choice 1. CommitPolicyPage joins them again.
        s.restartChoice = r == RestartAtEachTrialAndFeedbackRepeat ? RestartAtEachTrial : r;
        s.feedbackChoice = r == RestartAtEachTrialAndFeedbackRepeat ? 1 : 0;
      }
      // Must follow the restart choice, from which it is derived.
      s.feedbackEnabled = FeedbackChoiceEnabled(s.restartChoice);
      s.flag = v.GetPolicyFlag();
      break;
    case TLSP_RandWithRepl:
      if (r == RestartAtNewGroup) s.groupButton = true;
      break;
    case TLSP_Manual:
      if (r == RestartAtNewGroup) s.groupButton = true;
      s.flag = v.GetPolicyFlag();
      break;
    default:
      break;
  }
  return s;
}

void CommitPolicyPage(int policy, const PolicyPageState& page, Variable& v) {
  v.SetSelectionPolicy(policy);
  switch (policy) {
    case TLSP_Sequential:
      v.SetRestartPoint(page.restartChoice);
      break;
    case TLSP_RandNoRepl:
      // The feedback choice counts only together with RestartAtEachTrial; with another restart
      // choice it is ignored.
      v.SetRestartPoint(page.restartChoice == RestartAtEachTrial && page.feedbackChoice == 1
                            ? int(RestartAtEachTrialAndFeedbackRepeat)
                            : page.restartChoice);
      break;
    default:
      v.SetRestartPoint(page.groupButton ? RestartAtNewGroup : RestartAtEachExperiment);
      break;
  }
  // Random selection with replacement does not load the flag either, so the variable's stored flag
  // is left alone.
  if (policy != TLSP_RandWithRepl) v.SetPolicyFlag(page.flag);
}

}  // namespace Var
}  // namespace Tavrel

// ---------------------------------------------------------------------------------------------
// The trial variable's stored form is the one files have always had: kind, type, one text per
// level and a byte block for the policy. Levels of named types are stored as "name<TAB>value".
#include "OVCore/OVModelElements.h"
#include <wx/mstream.h>

namespace Orvane {

namespace {

const uint8_t kPolicyMark = 0x56;
const uint8_t kPolicyVersion = 1;

wxString LevelText(const Tavrel::Var::VarValue& v) {
  if (v.GetTypeID() == Tavrel::Var::kIntegerType) return v.GetValueAsString();
  return v.GetName() + "\t" + v.GetValueAsString();
}

// Levels that cannot be understood are left out, as the editor drops bad pieces.
void ReadLevels(Tavrel::Var::Variable& var, const std::vector<wxString>& texts) {
  for (const wxString& text : texts) {
    // The position is the number of levels accepted so far, so a skipped text leaves no gap in the
    // default names. The unique_ptr frees a level that is skipped.
    std::unique_ptr<Tavrel::Var::VarValue> v(var.CreateNewValue(int(var.GetValueList().size())));
    if (var.GetTypeID() == Tavrel::Var::kIntegerType) {
      if (!v->SetValueFromString(text)) continue;
    } else if (text.Contains("\t")) {
      v->SetName(text.BeforeFirst('\t'));
      v->SetValueFromString(text.AfterFirst('\t'));
    } else {
      v->SetName(text);
    }
    var.AddValue(v.release());
  }
}

// The order and widths of these fields are the stored format and must match the tie in
// ReadPolicyBytes.
std::vector<uint8_t> PolicyBytes(const Tavrel::Var::Variable& var, bool saveToData) {
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  Fields::Put(out, kPolicyMark);
  Fields::Put(out, kPolicyVersion);
  Fields::Put(out, int32_t(var.GetSelectionPolicy()));
  Fields::Put(out, int32_t(var.GetRestartPoint()));
  Fields::Put(out, var.GetPolicyFlag());
  Fields::Put(out, saveToData);
  std::vector<uint8_t> bytes(mem.GetLength());
  mem.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// Blocks from files written before the policy was stored (empty or unknown) keep the defaults;
// a policy or restart point outside the choices falls back to sequential / each experiment.
void ReadPolicyBytes(Tavrel::Var::Variable& var, bool& saveToData, const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 2 || bytes[0] != kPolicyMark || bytes[1] != kPolicyVersion) return;
  wxMemoryInputStream mem(bytes.data(), bytes.size());
  wxDataInputStream in(mem);
  uint8_t mark = 0, version = 0;
  int32_t policy = 0, restart = 0;
  bool flag = false, save = false;
  // All fields are read before one is applied, so a block that is cut short changes nothing. The
  // stream starts at the first byte, hence mark and version are read again.
  if (!Fields::GetAll(in, std::tie(mark, version, policy, restart, flag, save))) return;
  var.SetSelectionPolicy(policy >= Tavrel::Var::TLSP_Sequential && policy <= Tavrel::Var::TLSP_Manual
                             ? policy
                             : int(Tavrel::Var::TLSP_Sequential));
  var.SetRestartPoint(restart >= Tavrel::Var::RestartAtNewGroup &&
                              restart <= Tavrel::Var::RestartAtEachTrialAndFeedbackRepeat
                          ? restart
                          : int(Tavrel::Var::RestartAtEachExperiment));
  var.SetPolicyFlag(flag);
  saveToData = save;
}

}  // namespace

int OVTrialVariable::TypeOfKind(int kind) {
  switch (kind) {
    case KindLocation:
      return ScreenLocations;
    case KindColor:
      return Colours;
    default:
      return IntegerLevels;
  }
}

OVTrialVariable::OVTrialVariable(OVExperiment* experiment, int kind)
    : OVElementT(experiment),
      m_variableKind(kind),
      m_variable(Tavrel::Var::VarType::CreateNewVariable(TypeOfKind(kind), wxString())) {}

OVTrialVariable::OVTrialVariable(const OVTrialVariable& other)
    : OVElementT(other),
      OVVarBase(other),
      m_variableKind(other.m_variableKind),
      m_variable(new Tavrel::Var::Variable(*other.m_variable)) {}

OVTrialVariable& OVTrialVariable::operator=(const OVTrialVariable& other) {
  if (this != &other) {
    OVElementT::operator=(other);
    OVVarBase::operator=(other);
    m_variableKind = other.m_variableKind;
    m_variable.reset(new Tavrel::Var::Variable(*other.m_variable));
  }
  return *this;
}

OVTrialVariable::~OVTrialVariable() = default;

void OVTrialVariable::SetVariable(Tavrel::Var::Variable* variable, bool takeOver) {
  // The variable already held must not go through reset, which would delete the object just being
  // set.
  if (!variable || variable == m_variable.get()) return;
  // With `takeOver` the element owns the caller's object; otherwise it keeps a copy and the caller
  // still owns the original.
  m_variable.reset(takeOver ? variable : new Tavrel::Var::Variable(*variable));
  m_variable->SetName(GetName());
}

void OVTrialVariable::SetName(const wxString& name) {
  OVElementT::SetName(name);
  // Keeps the inner variable's name equal to the element's, as SetVariable does too.
  m_variable->SetName(GetName());
}

void OVTrialVariable::WriteBody(wxDataOutputStream& out) const {
  int32_t type = m_variable->GetTypeID();
  std::vector<wxString> levels;
  for (const Tavrel::Var::VarValue* v : m_variable->GetValueList()) levels.push_back(LevelText(*v));
  const std::vector<uint8_t> policy = PolicyBytes(*m_variable, m_saveToData);
  int32_t kind = m_variableKind;
  Fields::PutAll(out, std::tie(kind, type, levels, policy));
}

// Builds the new variable aside and assigns members last, so a failed read leaves the element as
// it was. The type comes from the stream and is not derived from the kind.
bool OVTrialVariable::ReadBody(int, wxDataInputStream& in) {
  int32_t kind = 0, type = 0;
  std::vector<wxString> levels;
  std::vector<uint8_t> policy;
  if (!Fields::GetAll(in, std::tie(kind, type, levels, policy))) return false;
  std::unique_ptr<Tavrel::Var::Variable> var(Tavrel::Var::VarType::CreateNewVariable(type, GetName()));
  ReadLevels(*var, levels);
  bool save = false;
  ReadPolicyBytes(*var, save, policy);
  m_variableKind = kind;
  m_variable = std::move(var);
  m_saveToData = save;
  return true;
}

}  // namespace Orvane
