#pragma once
// Picks one colour: a palette of swatches to click, a picker for any other colour, and a preview
// of the current colour with its "#RRGGBB" text. Owners read and write m_Color and call
// SetupSelection() after writing it.
#include "OrvaneSDK/OVSdkExport.h"

#include <wx/colour.h>
#include <wx/panel.h>

#include <vector>

class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxMouseEvent;
class wxStaticText;

class OV_SDK_API OVColorSelector : public wxPanel {
 public:
  OVColorSelector(wxWindow* parent, wxWindowID id = wxID_ANY);

  // Shows m_Color: preview, text, picker and the swatch that matches it (if any).
  void SetupSelection();
  // The palette's colours, in the order shown.
  static const std::vector<wxColour>& Palette();
  // The swatch windows, in palette order (for keyboard-free tests and layouts).
  const std::vector<wxWindow*>& GetSwatches() const { return m_swatches; }
  wxColourPickerCtrl* GetPicker() const { return m_picker; }

  wxColour m_Color = *wxBLACK;

 private:
  void Choose(const wxColour& colour);
  void OnSwatch(wxMouseEvent& event);
  void OnPicked(wxColourPickerEvent& event);

  std::vector<wxWindow*> m_swatches;
  wxWindow* m_preview = nullptr;
  wxStaticText* m_text = nullptr;
  wxColourPickerCtrl* m_picker = nullptr;
};
