#pragma once
// Controls on screen given less room than the toolkit's own minimum for them: GTK then cuts
// them off (a spin button loses a button, a check box its label) and complains on standard
// error. Lists "class 'name' w x h < min w x h".
#include <gtk/gtk.h>
#include <wx/bmpbuttn.h>
#include <wx/control.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

namespace ovtest {

// The window's name, or its label's start where the name is the class default.
inline wxString Named(wxWindow* w) {
  wxString label = w->GetLabel().Left(40);
  label.Replace("\n", " ");
  return label.empty() || (w->GetName() != "staticText" && w->GetName() != "button") ? w->GetName() : label;
}

inline std::string SqueezedControls(wxWindow* top) {
  std::string found;
  auto visit = [&](auto& self, wxWindow* w) -> void {
    if (!w->IsShownOnScreen()) return;
    // Text fields and picture buttons are sized by wx below GTK's request by design (a plain
    // frame around their content) and show whole; the rest must get GTK's minimum.
    const bool sizedByWx = w->IsKindOf(wxCLASSINFO(wxTextCtrl)) || w->IsKindOf(wxCLASSINFO(wxBitmapButton));
    if (w->IsKindOf(wxCLASSINFO(wxControl)) && !sizedByWx && w->GetHandle()) {
      // The height needed at the width given (a wrapping label needs fewer lines when wider).
      const wxSize s = w->GetSize();
      int minWidth = 0, minHeight = 0;
      gtk_widget_get_preferred_width(w->GetHandle(), &minWidth, nullptr);
      gtk_widget_get_preferred_height_for_width(w->GetHandle(), std::max(s.x, minWidth), &minHeight, nullptr);
      // One pixel wide or high is a control folded away on purpose, not squeezed.
      const bool folded = s.x <= 1 || s.y <= 1;
      if (!folded && (s.x < minWidth || s.y < minHeight))
        found += wxString::Format("%s '%s' %dx%d < %dx%d; ", w->GetClassInfo()->GetClassName(), Named(w), s.x, s.y,
                                  minWidth, minHeight)
                     .ToStdString();
    }
    for (wxWindow* c : w->GetChildren()) self(self, c);
  };
  visit(visit, top);
  return found;
}

}  // namespace ovtest
