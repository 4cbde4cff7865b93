/*
 * Crit and Act turn positional arguments into filled order forms, so a table of rules can give one
 * form per line; fields without an argument, such as feature tags, trial subset and colour, keep
 * their defaults and are set by the caller afterwards.
 */
#pragma once
// Order forms stated in one line, for the model, engine and bench tables of rules.
#include "OVCore/RulesOrderForms.h"

namespace OVTest {

// Text and parameter name are read as UTF-8, so non-ASCII literals don't depend on the locale.
inline Orvane::ExpressionFromGUI Crit(int kind, int measure, int op, int number, int comparand = -1, int element = -1,
                                      const char* text = "", const char* param = "", bool joinedByAnd = true) {
  Orvane::ExpressionFromGUI f;
  f.m_kind = kind;
  f.m_measure = measure;
  f.m_operator = op;
  f.m_number = number;
  f.m_comparandKind = comparand;
  f.m_elementId = element;
  f.m_text = wxString::FromUTF8(text);
  f.m_parameterName = wxString::FromUTF8(param);
  f.m_joinedByAnd = joinedByAnd;
  return f;
}

// Only the kind is required; -1 marks a number or ID as not given.
inline Orvane::OrderFormForActionCreation Act(int kind, int target = -1, int second = -1, int operation = -1,
                                              int type = -1, int number = -1, const char* param = "",
                                              const char* text = "") {
  Orvane::OrderFormForActionCreation a;
  a.m_kind = kind;
  a.m_targetId = target;
  a.m_secondTargetId = second;
  a.m_operation = operation;
  a.m_parameterType = type;
  a.m_number = number;
  a.m_parameterName = wxString::FromUTF8(param);
  a.m_text = wxString::FromUTF8(text);
  return a;
}

}  // namespace OVTest
