#pragma once
// A plain label that measures its best size once per style and text in the process: the toolkit
// lays the text out anew for every label, which costs a tenth of opening an editor, and labels of
// the same text in the toolkit's font answer alike.
#include <wx/stattext.h>

namespace Tavrel {

class SizeSharingLabel : public wxStaticText {
 public:
  SizeSharingLabel() = default;
  SizeSharingLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxStaticTextNameStr);

 protected:
  wxSize DoGetBestSize() const override;
};

}  // namespace Tavrel
