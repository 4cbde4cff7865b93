#pragma once
// The event editor's page for self-paced-reading and RSVP events: the passage (typed or
// imported from a text file), its font, the segment settings and a preview.

#include "SelfPacedReading.h"

#include "OrvaneSDK/OVSdkEditorPage.h"
#include "OrvaneSDK/OVSdkTextGui.h"

#include <wx/panel.h>

class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class EventPagePanelSPRnRSVP : public wxPanel {
 public:
  EventPagePanelSPRnRSVP() { Init(); }
  EventPagePanelSPRnRSVP(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, pos, size, style);
  }
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
  void Init();
  void CreateControls();
  OrvaneSDK::OVSdkTextCtrlWithVars* GetTextCtrl() const { return m_pTextCtrl; }
  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);

  wxChoice* m_pTextSource;
  wxChoice* m_pListChoice;
  wxBitmapButton* m_pEditList;
  wxButton* m_pCreateList;
  OrvaneSDK::OVSdkTextCtrlWithVars* m_pTextCtrl;
  wxButton* m_pSettings;
  wxButton* m_pPreview;
  wxCheckBox* m_pShowGrid;

  enum {
    ID_INNER = 10006,
    ID_TEXT_SOURCE = 10001,
    ID_LIST = 10002,
    ID_EDIT_LIST = 10003,
    ID_CREATE_LIST = 10004,
    ID_EVENT_TYPE = 10005,
    ID_TEXT = 10011,
    ID_IMPORT = 10012,
    ID_FONT = 10019,
    ID_SETTINGS = 10020,
    ID_PREVIEW = 10021,
    ID_SHOW_GRID = 10022
  };
};

namespace OrvaneSDK {

class SPREditorPageEvtHandler;

class SPREditorPage : public OVSdkBaseEditorPage {
 public:
  explicit SPREditorPage(OVSdkBaseEditorPageHost* host) : OVSdkBaseEditorPage(host) {}
  ~SPREditorPage() override;
  bool GetPageValues(OVSdkEventInstance& event) override;
  void SetPageValues(PageData data) override;
  void SetupPage(PageData data) override;
  void CleanUpPage() override;
  bool UpdatePageControls(OVSdkEventInstance& event, int reason, bool fromList) override;
  boost::shared_ptr<EventEditorPanelInfo> GetEventEditorPanelInfo() const override;
  virtual bool UpdateTextPage(SPREventObject* event);

  EventPagePanelSPRnRSVP* Panel() const;
  SPREditorPageEvtHandler* GetHandler() const { return m_pHandler; }

 private:
  OVSdkTextCtrlWithVars* m_pTextCtrl = nullptr;   // the panel's
  SPREditorPageEvtHandler* m_pHandler = nullptr;  // owned
};

class SPREditorPageEvtHandler : public wxEvtHandler {
 public:
  SPREditorPageEvtHandler(SPREditorPage* page, SPREventObject* event, wxXmlResource* resource,
                          OVSdkBaseEditorPageHost* host, MiscEventSettingsOrderForm* form)
      : m_pPage(page), m_pEvent(event), m_pResource(resource), m_pHost(host), m_pForm(form) {}
  void SetEvent(SPREventObject* event) { m_pEvent = event; }
  SPREventObject* GetEvent() const { return m_pEvent; }
  // The import after the file was chosen: the file's non-empty lines at the insertion point.
  void ImportTextFile(const wxString& path);

  void OnImportFromFile(wxCommandEvent& event);
  void OnVisualSettings(wxCommandEvent& event);
  void OnPreview(wxCommandEvent& event);
  void OnFont(wxCommandEvent& event);
  void OnEditText(wxCommandEvent& event);

 private:
  OVSdkTextCtrlWithVars* Text() const;

  SPREditorPage* m_pPage;
  SPREventObject* m_pEvent;
  wxXmlResource* m_pResource;
  OVSdkBaseEditorPageHost* m_pHost;
  MiscEventSettingsOrderForm* m_pForm;
  wxDECLARE_EVENT_TABLE();
};

// The "Segment Settings" page, from the layout "spr_settings".
class SPRSettingsPanel : public OVSdkVisualObjPropPanelBase {
 public:
  SPRSettingsPanel(wxWindow* parent, SPREventObject* event);
  bool TransferDataFromWindow() override;
  // The plug-in's own resources holding the layout, read once. Never the host's: resources
  // refuse layouts of another format version, and the editor's carry an older one.
  static wxXmlResource* SegmentLayout();

 private:
  SPREventObject* m_pSpr;
};

class SPRTextSettings : public OVSdkTextSettingsDlg {
 public:
  SPRTextSettings(MiscEventSettingsOrderForm* form, OVSdkBaseEditorPageHost* host, SPREventObject* event,
                  wxXmlResource* resource);
  SPRSettingsPanel* GetSegmentPage() const { return m_pSegmentPage; }

 private:
  SPREventObject* m_pSpr;
  SPRSettingsPanel* m_pSegmentPage = nullptr;
};

}  // namespace OrvaneSDK
