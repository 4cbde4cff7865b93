#pragma once
// Sizes the toolkit measured, kept by what decides them, so that controls alike ask it once.
#include <unordered_map>

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace Tavrel {

template <class Measure>
wxSize MeasuredOnce(std::unordered_map<wxString, wxSize>& measured, const wxString& key, Measure measure) {
  const auto known = measured.find(key);
  if (known != measured.end()) return known->second;
  const wxSize size = measure();
  measured.emplace(key, size);
  return size;
}

}  // namespace Tavrel
