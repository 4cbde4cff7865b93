#include "OrvaneSDK/GeneralAppHelpers.h"

#include <wx/config.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

namespace Tavrel {
namespace GeneralAppHelpers {

void GetFloatArrayPreferenceValue(wxConfigBase* config, const wxString& group, const wxString& key,
                                  std::vector<double>& values) {
  values.clear();
  if (!config) return;
  const wxString oldPath = config->GetPath();
  config->SetPath(group);
  wxString text;
  const bool found = config->Read(key, &text);
  config->SetPath(oldPath);
  if (!found) return;
  wxStringTokenizer items(text, ",", wxTOKEN_STRTOK);
  while (items.HasMoreTokens()) {
    double value = 0;
    if (items.GetNextToken().Trim(true).Trim(false).ToCDouble(&value)) values.push_back(value);
  }
}

int PopRemoveDeleteAllCustomEventHandlers(wxWindow* window, bool traceEach) {
  if (!window) return 0;
  int removed = 0;
  while (window->GetEventHandler() != window) {
    wxEvtHandler* handler = window->PopEventHandler(false);
    if (traceEach) wxLogTrace("orvane", "Removed a pushed event handler from \"%s\".", window->GetName());
    delete handler;
    ++removed;
  }
  return removed;
}

}  // namespace GeneralAppHelpers
}  // namespace Tavrel
