/*
 * Reads and writes metadata as name/value entries through a linear, case-sensitive search in which
 * the first match wins. A missing name reads as an empty string and is appended when it is set.
 */
#include "OVCore/OVMetadata.h"

namespace Orvane {

wxString OVMetadata::GetValue(const wxString& name) const {
  for (const OVMetaDataEntry& e : m_entries)
    if (e.m_name == name) return e.m_value;
  return wxString();
}

void OVMetadata::SetValue(const wxString& name, const wxString& value) {
  for (OVMetaDataEntry& e : m_entries)
    if (e.m_name == name) {
      e.m_value = value;
      return;
    }
  Append(name, value);
}

bool OVMetadata::IsPredefinedName(const wxString& name) {
  // "Contrubutors" is the key existing files carry.
  static const wxString names[] = {"Author", "P.I.", "Contrubutors", "Description", "Original Paper"};
  for (const wxString& n : names)
    if (n == name) return true;
  return false;
}

}  // namespace Orvane
