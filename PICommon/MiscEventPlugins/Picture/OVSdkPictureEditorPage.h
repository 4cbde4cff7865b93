#pragma once
// The picture event's page in the event editor: a thumbnail, the file's name, folder and pixel
// size, and the "Picture Settings" dialog (position, size, presentation options, on-screen
// response area). The controls come from the plug-in's panel layout; the dialog's tabs work on
// the event object itself.
#include "OrvaneSDK/OVSdkTimeBasedPanel.h"
#include "OrvaneSDK/OVSdkVisualSettings.h"

namespace OrvaneSDK {

class OVSdkPictureObject;
class PictureThumbnailPanel;

class OVPictureSettingsDlg : public OVSdkVisualObjSettingsDlg {
 public:
  OVPictureSettingsDlg(MiscEventSettingsOrderForm* form, wxWindow* parent, OVSdkBaseEditorPageHost* host,
                       OVSdkBitmapObjectBase* object, wxXmlResource* resource);
};

class OVSdkPictureEditorPageEvtHandler : public OVSdkVisualEditorPageEvtHandler {
 public:
  OVSdkPictureEditorPageEvtHandler(OVSdkBaseEditorPageHost* host, wxXmlResource* resource,
                                   MiscEventSettingsOrderForm* form);
  void SetEventObject(OVSdkPictureObject* object) { m_pObject = object; }
  OVSdkPictureObject* GetEventObject() const { return m_pObject; }
  void OnSettings(wxCommandEvent& event);

 protected:
  void OnPreview(wxCommandEvent& event) override;

 private:
  OVSdkPictureObject* m_pObject = nullptr;  // not owned; null until the first SetPageValues
  wxXmlResource* m_pResource;
  MiscEventSettingsOrderForm* m_pForm;
};

class OVSdkPictureEditorPage : public OVSdkBaseEditorPage {
 public:
  explicit OVSdkPictureEditorPage(OVSdkBaseEditorPageHost* host) : OVSdkBaseEditorPage(host) {}
  ~OVSdkPictureEditorPage() override;
  bool GetPageValues(OVSdkEventInstance& event) override;
  void SetPageValues(PageData data) override;
  void SetupPage(PageData data) override;
  void CleanUpPage() override;
  bool UpdatePageControls(OVSdkEventInstance& event, int reason, bool enable) override;
  void OnNotifyAboutToPromptForStimFile() override;
  void OnNotifyJustFinishedPromptingForStimFile() override;

  OVSdkPictureEditorPageEvtHandler* GetHandler() const { return m_pHandler; }
  PictureThumbnailPanel* GetThumbnail() const { return m_pThumbnail; }

 private:
  // The missing file already reported: the page is filled several times for one type switch.
  wxString m_reportedMissing;
  OVSdkPictureEditorPageEvtHandler* m_pHandler = nullptr;  // owned, from SetupPage to CleanUpPage
  PictureThumbnailPanel* m_pThumbnail = nullptr;           // the panel's "ID_THUMBNAIL"
};

}  // namespace OrvaneSDK
