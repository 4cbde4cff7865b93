#pragma once
// A toolkit drop-down that measures its best size once per list of texts in the process: the
// toolkit answers from its style data and a scratch layout of the widget, which cost most of
// making a page of drop-downs, and drop-downs of the same texts and font answer alike.
#include <wx/choice.h>

namespace Tavrel {

class SizeSharingChoice : public wxChoice {
 public:
  SizeSharingChoice(wxWindow* parent, wxWindowID id, const wxArrayString& items, const wxString& name);

 protected:
  wxSize DoGetBestSize() const override;
};

}  // namespace Tavrel
