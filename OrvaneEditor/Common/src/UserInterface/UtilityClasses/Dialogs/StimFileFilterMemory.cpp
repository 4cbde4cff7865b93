/*
 * Turns a filter's index into its description, stores that under a configuration key per plug-in,
 * and later looks the description up in the wildcard then on offer to get an index again.
 */
#include "StimFileFilterMemory.h"

#include <wx/arrstr.h>
#include <wx/config.h>

namespace Orvane {
namespace StimFileFilterMemory {
namespace {

// The description of filter `index` of a "description|pattern|..." wildcard; empty when absent.
wxString Description(const wxString& wildcard, int index) {
  const wxArrayString parts = wxSplit(wildcard, '|', '\0');
  // Descriptions sit at the even places: in "A|*.a|B|*.b" filter 1 is parts[2], "B". A negative
  // index wraps to a huge value here, so the return tests index itself first.
  const size_t at = size_t(index) * 2;
  return index >= 0 && at < parts.size() ? parts[at] : wxString();
}

wxString Key(const wxString& plugInName) { return "/EventEditDialog/" + plugInName + "/DefaultStimFileFilter"; }

}  // namespace

int Remembered(const wxString& plugInName, const wxString& wildcard) {
  wxConfigBase* config = wxConfigBase::Get(false);
  const wxString wanted = config ? config->Read(Key(plugInName), wxString()) : wxString();
  if (wanted.empty()) return 0;
  const wxArrayString parts = wxSplit(wildcard, '|', '\0');
  // Halving the place gives the filter: "B" found at 2 is filter 1.
  for (size_t at = 0; at < parts.size(); ++at)
    if (parts[at] == wanted) return int(at / 2);
  return 0;
}

void Remember(const wxString& plugInName, const wxString& wildcard, int index) {
  wxConfigBase* config = wxConfigBase::Get(false);
  const wxString description = Description(wildcard, index);
  if (!config || description.empty()) return;
  config->Write(Key(plugInName), description);
  config->Flush();
}

}  // namespace StimFileFilterMemory
}  // namespace Orvane
