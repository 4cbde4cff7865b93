#pragma once
// A port's lines as check boxes inside a static box of a dialog: built by code into the box's
// sizer, and pushed on the dialog as an event handler so it sees the boxes' clicks first. The
// value is a bit mask, bit i for line i.
#include "OrvaneSDK/OVSdkExport.h"

#include <wx/event.h>
#include <wx/string.h>

#include <vector>

class wxCheckBox;
class wxGridSizer;
class wxSizer;
class wxStaticBox;
class wxStaticText;
class wxWindow;

namespace OrvaneSDK {

class OVHwPort;

class OV_SDK_API OVSdkDigitalIOLinesEvtHandler : public wxEvtHandler {
 public:
  // `box` belongs to `owner`'s layout; `readOnly` boxes only show the value.
  OVSdkDigitalIOLinesEvtHandler(wxWindow* owner, wxStaticBox* box, const wxString& label, OVHwPort* port,
                                bool readOnly = false);
  ~OVSdkDigitalIOLinesEvtHandler() override;

  // Shows the lines of `port` (none for null); the value keeps the bits of lines that remain.
  void SetPort(OVHwPort* port);
  OVHwPort* GetPort() const { return m_pPort; }
  // Labels the boxes with the port's line names ("Line <i>" for unnamed lines).
  void UpdateOutputLineNames();
  // Ticks the lines the port has selected.
  void UpdateSelectedLines();
  // The mask of the port's selected lines.
  static unsigned SelectedLinesMask(const OVHwPort* port);
  void SetValue(unsigned value);
  unsigned GetValue() const { return m_Value; }
  void Enable(bool enable);
  bool IsEnabled() const { return m_Enabled; }
  void Layout();

  int GetNumberOfLineBoxes() const { return int(m_Boxes.size()); }
  wxCheckBox* GetLineBox(int i) const;
  wxStaticText* GetLabel() const { return m_pLabel; }

 private:
  void OnLineClicked(wxCommandEvent& event);
  void RebuildBoxes();

  wxWindow* m_pOwner;
  wxStaticBox* m_pBox;
  wxSizer* m_pBoxSizer = nullptr;
  wxStaticText* m_pLabel = nullptr;
  wxGridSizer* m_pGrid = nullptr;
  std::vector<wxCheckBox*> m_Boxes;
  OVHwPort* m_pPort = nullptr;
  bool m_ReadOnly;
  bool m_Enabled = true;
  unsigned m_Value = 0;
};

}  // namespace OrvaneSDK
