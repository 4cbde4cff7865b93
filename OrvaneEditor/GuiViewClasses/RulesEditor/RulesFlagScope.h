#pragma once
// Sets a flag for as long as it lives and restores the previous value; nests.
class RulesFlagScope {
 public:
  explicit RulesFlagScope(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
  ~RulesFlagScope() { m_flag = m_previous; }
  RulesFlagScope(const RulesFlagScope&) = delete;
  RulesFlagScope& operator=(const RulesFlagScope&) = delete;

 private:
  bool& m_flag;
  bool m_previous;
};
