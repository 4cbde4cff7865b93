/*
 * Reads number lists from the preferences and takes pushed event handlers off a window, doing
 * nothing further when the config or window is null.
 */
#include "OrvaneSDK/GeneralAppHelpers.h"

#include <wx/config.h>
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
  // Restored before the early return, so the caller's config path is unchanged even when the key
  // is missing.
  config->SetPath(oldPath);
  if (!found) return;
  wxStringTokenizer items(text, ",", wxTOKEN_STRTOK);
  while (items.HasMoreTokens()) {
    double value = 0;
    // ToCDouble expects a decimal point in every locale; "1.5, x, 2" gives 1.5 and 2.
    if (items.GetNextToken().Trim(true).Trim(false).ToCDouble(&value)) values.push_back(value);
  }
}

void PopRemoveDeleteAllCustomEventHandlers(wxWindow* window, bool deleteThem) {
  if (!window) return;
  while (window->GetEventHandler() != window) {
    // False leaves the deletion to deleteThem.
    wxEvtHandler* pushed = window->PopEventHandler(false);
    if (!pushed) break;
    if (deleteThem) delete pushed;
  }
}

}  // namespace GeneralAppHelpers
}  // namespace Tavrel
