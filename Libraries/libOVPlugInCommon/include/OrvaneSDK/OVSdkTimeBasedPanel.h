#pragma once
// Editor-page pieces shared by events that last as long as their media: the settings panel
// (wait for the media to end, or go on at once) and the page handler with the file details
// and the preview button.
#include "OrvaneSDK/OVSdkTypes.h"

#include <wx/event.h>
#include <wx/panel.h>

class wxChoice;

namespace OrvaneSDK {

class OV_SDK_API OVSdkTimeBasedObjPropPanelBase : public wxPanel {
 public:
  // Media end actions offered: 0 waits for the media to end; 1 goes on to the next event.
  enum { kWaitForEnd = 0, kGoOn = 1 };

  OVSdkTimeBasedObjPropPanelBase();
  OVSdkTimeBasedObjPropPanelBase(wxWindow* parent, wxWindowID id = wxID_ANY);
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

  // Ties the panel to its page host (null: untied).
  void InitDlg(OVSdkBaseEditorPageHost* host, const wxString& context);
  virtual void SetPageValues(OVSdkEventInstance& event);
  virtual void GetPageValues(OVSdkEventInstance& event);

  wxChoice* GetEndChoice() const { return m_pEnd; }
  OVSdkBaseEditorPageHost* GetHost() const { return m_pHost; }

 private:
  void BuildControls();

  wxChoice* m_pEnd = nullptr;
  OVSdkBaseEditorPageHost* m_pHost = nullptr;
  int m_OtherEndAction = -1;  // an end action the choice does not offer, kept as it was

  wxDECLARE_DYNAMIC_CLASS(OVSdkTimeBasedObjPropPanelBase);
};

class OV_SDK_API OVSdkVisualEditorPageEvtHandler : public wxEvtHandler {
 public:
  explicit OVSdkVisualEditorPageEvtHandler(OVSdkBaseEditorPageHost* host);
  ~OVSdkVisualEditorPageEvtHandler() override;

  // Shows the file's name and folder in the static texts "st_file_name" and "st_file_folder"
  // under `window` (empty for no file).
  static void FillFileInfo(wxWindow* window, const wxFileName& file);
  // Gives the choice "ID_MN_USE_LIST_OR_FILE" under `window` its two entries (one file every
  // time, or a file chosen from a list), the first selected.
  static void FillFileOrListChooser(wxWindow* window);
  void RefreshThumbVisibility(bool show);

 protected:
  virtual void OnPreview(wxCommandEvent& event);
  OVSdkBaseEditorPageHost* m_pHost;  // not owned

 private:
  void OnPreviewButton(wxCommandEvent& event) { OnPreview(event); }
};

}  // namespace OrvaneSDK
