#include "SizeSharingLabel.h"

#include "SharedMeasures.h"

namespace Tavrel {

namespace {
// The style and the text, apart by a character no label holds.
wxString KeyOf(long style, const wxString& text) {
  wxString key;
  key << style << wxUniChar(0x1F) << text;
  return key;
}
}  // namespace

SizeSharingLabel::SizeSharingLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name) {
  // Made in two steps, so that its first measuring is already this class's.
  Create(parent, id, label, pos, size, style, name);
}

wxSize SizeSharingLabel::DoGetBestSize() const {
  // A font of its own (set or inherited) is measured as the toolkit does: before the label is shown
  // the toolkit may not have applied it yet, and its answer then is not the label's.
  if (m_font.IsOk()) return wxStaticText::DoGetBestSize();
  static std::unordered_map<wxString, wxSize> measured;
  return MeasuredOnce(measured, KeyOf(GetWindowStyleFlag(), GetLabel()),
                      [this] { return wxStaticText::DoGetBestSize(); });
}

}  // namespace Tavrel
