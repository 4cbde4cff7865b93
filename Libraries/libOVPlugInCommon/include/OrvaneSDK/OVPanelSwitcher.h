#pragma once
// A panel that shows one of its child panels at a time, picked by index or by a choice control.
// Layouts create it by class name, so it keeps a default constructor.
#include "OrvaneSDK/OVSdkTypes.h"

#include <wx/panel.h>

class wxChoice;

class OV_SDK_API OVPanelSwitcher : public wxPanel {
 public:
  OVPanelSwitcher() = default;
  OVPanelSwitcher(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL, const wxString& name = "panel");
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL, const wxString& name = "panel");

  // The choice's selection changes switch the panel; null unties it.
  void SetManagingChoice(wxChoice* choice);
  // Shows the i-th child panel and hides the others; an index out of range shows none.
  void SetSelection(int index);
  // Shows this child panel (none when it is not one).
  void SelectPanel(const wxWindow* panel);
  int GetSelection() const { return m_selection; }
  // Room for panels made only when first shown: the best size is at least this.
  void ReserveClientSize(const wxSize& size);
  size_t GetPanelCount() const;
  wxWindow* GetPanel(int index) const;

 protected:
  wxSize DoGetBestClientSize() const override;

 private:
  void FitSelected();
  void OnChoice(wxCommandEvent& event);

  wxChoice* m_choice = nullptr;
  int m_selection = -1;
  wxSize m_reserved{0, 0};

  wxDECLARE_DYNAMIC_CLASS(OVPanelSwitcher);
};
