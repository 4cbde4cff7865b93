#pragma once
// Controls on screen given less room than the toolkit's own minimum for them: GTK then cuts
// them off (a spin button loses a button, a check box its label) and complains on standard
// error. Lists "class 'name' w x h < min w x h".
#include <gtk/gtk.h>
#include <wx/bmpbuttn.h>
#include <wx/control.h>
#include <wx/textctrl.h>

#include <string>

namespace ovtest {

inline std::string SqueezedControls(wxWindow* top) {
  std::string found;
  auto visit = [&](auto& self, wxWindow* w) -> void {
    if (!w->IsShownOnScreen()) return;
    // Text fields and picture buttons are sized by wx below GTK's request by design (a plain
    // frame around their content) and show whole; the rest must get GTK's minimum.
    const bool sizedByWx = w->IsKindOf(wxCLASSINFO(wxTextCtrl)) || w->IsKindOf(wxCLASSINFO(wxBitmapButton));
    if (w->IsKindOf(wxCLASSINFO(wxControl)) && !sizedByWx && w->GetHandle()) {
      GtkRequisition min;
      gtk_widget_get_preferred_size(w->GetHandle(), &min, nullptr);
      const wxSize s = w->GetSize();
      if (s.x < min.width || s.y < min.height)
        found += wxString::Format("%s '%s' %dx%d < %dx%d; ", w->GetClassInfo()->GetClassName(), w->GetName(), s.x, s.y,
                                  min.width, min.height)
                     .ToStdString();
    }
    for (wxWindow* c : w->GetChildren()) self(self, c);
  };
  visit(visit, top);
  return found;
}

}  // namespace ovtest
