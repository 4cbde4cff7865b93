#pragma once
// The variable part of a trial variable: its typed levels and how a run picks among them.
#include <cstdint>
#include <memory>
#include <vector>
#include <wx/colour.h>
#include <wx/string.h>

namespace Tavrel {
namespace Var {

enum TrialLevelSelectionPolicy { TLSP_Sequential = 0, TLSP_RandNoRepl = 1, TLSP_RandWithRepl = 2, TLSP_Manual = 3 };
enum TrialLevelRestartPoint {
  RestartAtNewGroup = 0,
  RestartAtEachExperiment = 1,
  RestartAtEachBlock = 2,
  RestartAtEachTrial = 3,
  RestartAtEachTrialAndFeedbackRepeat = 4
};

// Variable type ids (the same numbers as the trial variable's stored type).
enum VarTypeID { kIntegerType = 2001, kTextType = 2002, kLocationType = 2003, kColourType = 2006 };

// One level: a name and a typed value.
class VarValue {
 public:
  virtual ~VarValue() = default;
  virtual int GetTypeID() const = 0;
  virtual VarValue* Clone() const = 0;
  const wxString& GetName() const { return m_name; }
  // Level names are single-line, like element names.
  void SetName(const wxString& name);
  virtual wxString GetValueAsString() const = 0;
  // The value part of the stored text; false leaves the value unchanged.
  virtual bool SetValueFromString(const wxString& text) = 0;

 protected:
  wxString m_name;
};

class IntSingleLevel : public VarValue {
 public:
  explicit IntSingleLevel(int32_t value = 0) : m_value(value) {}
  int GetTypeID() const override { return kIntegerType; }
  VarValue* Clone() const override { return new IntSingleLevel(*this); }
  wxString GetValueAsString() const override { return wxString::Format("%d", int(m_value)); }
  bool SetValueFromString(const wxString& text) override;
  int32_t GetValue() const { return m_value; }
  void SetValue(int32_t v) { m_value = v; }

 private:
  int32_t m_value;
};

class ColorSingleLevel : public VarValue {
 public:
  explicit ColorSingleLevel(int) : m_colour(0, 0, 0) {}
  int GetTypeID() const override { return kColourType; }
  VarValue* Clone() const override { return new ColorSingleLevel(*this); }
  // "#RRGGBB"
  wxString GetValueAsString() const override;
  bool SetValueFromString(const wxString& text) override;
  const wxColour& GetColor() const { return m_colour; }
  void SetColor(const wxColour& c) { m_colour = c; }

 private:
  wxColour m_colour;
};

// A point in pixels relative to the centre of the screen.
class LocationSingleLevel : public VarValue {
 public:
  explicit LocationSingleLevel(int) {}
  int GetTypeID() const override { return kLocationType; }
  VarValue* Clone() const override { return new LocationSingleLevel(*this); }
  // "x,y"
  wxString GetValueAsString() const override { return wxString::Format("%d,%d", int(m_x), int(m_y)); }
  bool SetValueFromString(const wxString& text) override;
  int32_t GetX() const { return m_x; }
  int32_t GetY() const { return m_y; }
  void SetX(int32_t x) { m_x = x; }
  void SetY(int32_t y) { m_y = y; }

 private:
  int32_t m_x = 0;
  int32_t m_y = 0;
};

// How a level reads in lists and data files: a time limit's number, any other level's name.
inline wxString LevelLabel(const VarValue& v) {
  return v.GetTypeID() == kIntegerType ? v.GetValueAsString() : v.GetName();
}

// Reads a whole base-10 integer in the signed 32-bit range (blanks around it allowed).
bool ParseInt32(const wxString& text, int32_t& out);

class Variable {
 public:
  Variable(int typeID, const wxString& name);
  Variable(const Variable& other);
  Variable& operator=(const Variable& other);
  virtual ~Variable();

  int GetTypeID() const { return m_typeID; }
  const wxString& GetName() const { return m_name; }
  void SetName(const wxString& name) { m_name = name; }

  // Levels in order; the variable owns them.
  const std::vector<VarValue*>& GetValueList() const { return m_values; }
  void DeleteValueList();
  // A new level of this variable's type for the given position (not yet added).
  VarValue* CreateNewValue(int position) const;
  void AddValue(VarValue* value);
  // Takes the given levels, in order, in place of the current ones.
  void SetValueList(const std::vector<VarValue*>& values);

  virtual int GetSelectionPolicy() const { return m_policy; }
  virtual void SetSelectionPolicy(int policy) { m_policy = policy; }
  virtual int GetRestartPoint() const { return m_restartPoint; }
  virtual void SetRestartPoint(int point) { m_restartPoint = point; }
  virtual bool GetPolicyFlag() const { return m_policyFlag; }
  virtual void SetPolicyFlag(bool on) { m_policyFlag = on; }

 private:
  int m_typeID;
  wxString m_name;
  std::vector<VarValue*> m_values;
  int m_policy = TLSP_Sequential;
  int m_restartPoint = RestartAtEachExperiment;
  bool m_policyFlag = true;
};

struct VarType {
  static Variable* CreateNewVariable(int typeID, const wxString& name) { return new Variable(typeID, name); }
};

// What a policy's page shows and stores, without any window: the editor maps these to its
// controls. Loading fills only what the policy's page shows; every other field keeps the
// page's build-time default.
struct PolicyPageState {
  int restartChoice = RestartAtEachExperiment;  // index of the restart choice (sequential, no-replacement)
  int feedbackChoice = 0;                       // 1 = "Randomize again" (no-replacement)
  bool feedbackEnabled = false;
  bool groupButton = false;  // radio-button pages: "Once per group of participants"
  bool flag = false;
};
PolicyPageState DefaultPolicyPage(int policy);
PolicyPageState LoadPolicyPage(int policy, const Variable& v);
// Writes the policy code, the restart point and (except with replacement) the flag.
void CommitPolicyPage(int policy, const PolicyPageState& page, Variable& v);
// The feedback-repeat choice is usable only with "Each trial".
inline bool FeedbackChoiceEnabled(int restartChoice) { return restartChoice == RestartAtEachTrial; }

}  // namespace Var
}  // namespace Tavrel
