#pragma once
// Named text values that describe an experiment (authors, description, the paper it replicates).
#include <tuple>
#include <vector>

#include <wx/string.h>

namespace Orvane {

struct OVMetaDataEntry {
  wxString m_name;
  wxString m_value;
  static auto Tie(OVMetaDataEntry& e) { return std::tie(e.m_name, e.m_value); }
};

class OVMetadata {
 public:
  // The value stored under the name; empty when there is none.
  wxString GetValue(const wxString& name) const;
  // Replaces the first entry of that name, or appends one.
  void SetValue(const wxString& name, const wxString& value);
  // The names the information dialog edits; the metadata grid keeps them read-only.
  static bool IsPredefinedName(const wxString& name);

  void Clear() { m_entries.clear(); }
  void Append(const wxString& name, const wxString& value) { m_entries.push_back({name, value}); }
  const std::vector<OVMetaDataEntry>& GetEntries() const { return m_entries; }

  std::vector<OVMetaDataEntry> m_entries;
  static auto Tie(OVMetadata& m) { return std::tie(m.m_entries); }
};

}  // namespace Orvane
