#include "SizeSharingChoice.h"

#include "SharedMeasures.h"

namespace Tavrel {

namespace {
// The texts, each ended by a character no item text holds.
wxString KeyOf(const wxArrayString& texts) {
  wxString key;
  for (const wxString& text : texts) key << text << wxUniChar(0x1F);
  return key;
}
}  // namespace

SizeSharingChoice::SizeSharingChoice(wxWindow* parent, wxWindowID id, const wxArrayString& items,
                                     const wxString& name) {
  // Made in two steps, so that its first measuring is already this class's.
  Create(parent, id, wxDefaultPosition, wxDefaultSize, items, 0, wxDefaultValidator, name);
}

wxSize SizeSharingChoice::DoGetBestSize() const {
  // A font of its own (set or inherited) is measured as the toolkit does.
  if (m_font.IsOk()) return wxChoice::DoGetBestSize();
  static std::unordered_map<wxString, wxSize> measured;
  return MeasuredOnce(measured, KeyOf(GetStrings()), [this] { return wxChoice::DoGetBestSize(); });
}

}  // namespace Tavrel
