#pragma once
// One experiment parameter as the parameters dialog, its pages and the run engine pass it.
#include <cstdint>
#include <wx/string.h>

namespace Orvane {

struct OrderFormForParameterCreation {
  enum { NoSizeLimit = -1 };

  // The record an empty page holds: no name, no type.
  OrderFormForParameterCreation() = default;
  // A fresh parameter of the type with that type's defaults.
  OrderFormForParameterCreation(const wxString& name, int type);

  wxString m_paramName;
  int32_t m_paramType = 0;
  wxString m_initialText;
  int32_t m_initialCounterValue = 0;
  int32_t m_collectionSizeLimit = NoSizeLimit;
  bool m_saveToDataFile = false;
  wxString m_description;
  bool m_hasMinimum = false;
  bool m_hasMaximum = false;
  int32_t m_minimum = 0;
  int32_t m_maximum = 100;
  bool m_reserved = false;
};

}  // namespace Orvane
