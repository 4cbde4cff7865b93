#pragma once
// Layout checks of what a user sees: controls given too little room, controls lying outside the
// part of their page that can be seen, and controls covered by a sibling.
//
// Controls on screen given less room than the toolkit's own minimum for them: GTK then cuts
// them off (a spin button loses a button, a check box its label) and complains on standard
// error. Lists "class 'name' w x h < min w x h".
#include <gtk/gtk.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/control.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

// The part of `w` that can be seen on screen: its rectangle clipped by the client area of every
// window above it and by the display it is on.
inline wxRect VisibleArea(wxWindow* w) {
  wxRect area = w->GetScreenRect();
  for (wxWindow* p = w->GetParent(); p; p = p->IsTopLevel() ? nullptr : p->GetParent())
    area.Intersect(wxRect(p->ClientToScreen(wxPoint(0, 0)), p->GetClientSize()));
  const int display = wxDisplay::GetFromWindow(w);
  area.Intersect(wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetGeometry());
  return area;
}

// Shown controls under `page` that lie (partly) outside the visible part of a window above them
// (the page's, a panel's inside it, the screen's), and shown
// windows that overlap a shown sibling, so that one is drawn over the other and the click meant
// for one reaches the other. Static boxes frame their siblings by design and are left out of
// the overlap check. Lists "class 'name' at x,y w x h seen only at .../over ...".
inline std::string HiddenOrCoveredControls(wxWindow* page) {
  std::string found;
  auto describe = [](wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    return wxString::Format("%s '%s' at %d,%d %dx%d", w->GetClassInfo()->GetClassName(), Named(w), r.x, r.y, r.width,
                            r.height);
  };
  auto shownWithArea = [](wxWindow* w) {
    return !w->IsTopLevel() && w->IsShownOnScreen() && w->GetSize().x > 1 && w->GetSize().y > 1;
  };
  auto visit = [&](auto& self, wxWindow* w) -> void {
    if (!w->IsShownOnScreen()) return;
    if (w != page && w->IsKindOf(wxCLASSINFO(wxControl)) && shownWithArea(w)) {
      const wxRect seen = VisibleArea(w);
      if (seen != w->GetScreenRect())
        found += (describe(w) + wxString::Format(" seen only at %d,%d %dx%d; ", seen.x, seen.y, seen.width, seen.height))
                     .ToStdString();
    }
    std::vector<wxWindow*> shown;
    for (wxWindow* c : w->GetChildren())
      if (shownWithArea(c) && !c->IsKindOf(wxCLASSINFO(wxStaticBox))) shown.push_back(c);
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j)
        if (shown[i]->GetRect().Intersects(shown[j]->GetRect()))
          found += (describe(shown[i]) + " over " + describe(shown[j]) + "; ").ToStdString();
    for (wxWindow* c : w->GetChildren()) self(self, c);
  };
  visit(visit, page);
  return found;
}

// Texts shown cut short: a choice narrower than its selected text needs (GTK then ends it with
// "..."), list rows wider than their list or column. Lists "class 'name' cuts 'text'".
inline std::string CutTexts(wxWindow* page) {
  std::string found;
  auto report = [&found](wxWindow* w, const wxString& text) {
    found += wxString::Format("%s '%s' cuts '%s'; ", w->GetClassInfo()->GetClassName(), Named(w), text).ToStdString();
  };
  auto visit = [&](auto& self, wxWindow* w) -> void {
    if (!w->IsShownOnScreen()) return;
    if (auto* choice = wxDynamicCast(w, wxChoice); choice && choice->GetSelection() >= 0 && w->GetHandle()) {
      // GTK's natural width fits the widest entry; the selected one needs that less the difference.
      int widest = 0, natural = 0;
      for (unsigned i = 0; i < choice->GetCount(); ++i)
        widest = std::max(widest, choice->GetTextExtent(choice->GetString(i)).x);
      gtk_widget_get_preferred_width(w->GetHandle(), nullptr, &natural);
      const wxString shown = choice->GetStringSelection();
      if (choice->GetSize().x < natural - widest + choice->GetTextExtent(shown).x) report(w, shown);
    } else if (auto* list = wxDynamicCast(w, wxListBox)) {
      const int box = wxDynamicCast(w, wxCheckListBox) ? 30 : 0;  // GTK's check box and its padding
      for (unsigned i = 0; i < list->GetCount(); ++i)
        if (list->GetTextExtent(list->GetString(i)).x + box + 8 > list->GetClientSize().x) report(w, list->GetString(i));
    } else if (auto* rows = wxDynamicCast(w, wxListCtrl); rows && rows->InReportView() && rows->GetColumnCount() > 0) {
      const int box = rows->HasCheckBoxes() ? wxRendererNative::Get().GetCheckBoxSize(w).x + 10 : 0;
      for (long i = 0; i < rows->GetItemCount(); ++i)
        if (rows->GetTextExtent(rows->GetItemText(i)).x + box + 16 > rows->GetColumnWidth(0))
          report(w, rows->GetItemText(i));
    }
    for (wxWindow* c : w->GetChildren()) self(self, c);
  };
  visit(visit, page);
  return found;
}

// Controls in a static box that touch its frame: GTK draws the frame's line a pixel inside the
// box's edge, so a control closer than a few pixels to the bottom or a side seems to sit on it.
// Lists "class 'name' touches the frame of 'box label'".
inline std::string CrowdedFrames(wxWindow* page) {
  constexpr int kClearance = 3;
  std::string found;
  auto visit = [&](auto& self, wxWindow* w) -> void {
    if (!w->IsShownOnScreen()) return;
    if (auto* box = wxDynamicCast(w, wxStaticBox)) {
      const wxRect frame = box->GetScreenRect();
      // The box's own children and siblings laid out in it (both ways are common in wx).
      std::vector<wxWindow*> inside(box->GetChildren().begin(), box->GetChildren().end());
      if (wxWindow* parent = box->GetParent())
        for (wxWindow* sibling : parent->GetChildren())
          if (sibling != box && !sibling->IsTopLevel() && frame.Contains(sibling->GetScreenRect()))
            inside.push_back(sibling);
      for (wxWindow* c : inside) {
        if (!c->IsShownOnScreen() || c->GetSize().x <= 1 || c->GetSize().y <= 1) continue;
        const wxRect r = c->GetScreenRect();
        if (frame.GetBottom() - r.GetBottom() < kClearance || r.x - frame.x < kClearance ||
            frame.GetRight() - r.GetRight() < kClearance)
          found += wxString::Format("%s '%s' touches the frame of '%s'; ", c->GetClassInfo()->GetClassName(), Named(c),
                                    box->GetLabel())
                       .ToStdString();
      }
    }
    for (wxWindow* c : w->GetChildren()) self(self, c);
  };
  visit(visit, page);
  return found;
}

// A centred row of buttons (OK, Cancel and the buttons beside them on the same parent and line)
// whose middle is more than a few pixels off its parent's middle, as when a button of the row is
// hidden and the row is not laid out again. Empty when there is no OK button.
inline std::string OffCentreButtonRow(wxWindow* dialog) {
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  if (!ok || !ok->IsShownOnScreen() || !ok->GetParent()) return {};
  wxRect row = ok->GetRect();
  for (wxWindow* c : ok->GetParent()->GetChildren())
    if (c->IsShownOnScreen() && wxDynamicCast(c, wxButton) && c->GetRect().y < ok->GetRect().GetBottom() &&
        c->GetRect().GetBottom() > ok->GetRect().y)
      row.Union(c->GetRect());
  const int off = row.x + row.width / 2 - ok->GetParent()->GetClientSize().x / 2;
  if (std::abs(off) <= 4) return {};
  return wxString::Format("button row at %d..%d is %d px off the middle of %d; ", row.x, row.GetRight(), off,
                          ok->GetParent()->GetClientSize().x)
      .ToStdString();
}

// Everything the checks above find under `page`: what a user would see as a broken page.
inline std::string LayoutFaults(wxWindow* page) {
  return HiddenOrCoveredControls(page) + SqueezedControls(page) + CutTexts(page);
}

}  // namespace ovtest
