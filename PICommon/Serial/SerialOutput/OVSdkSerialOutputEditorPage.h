#pragma once
// The serial-output event's page (panel "panel_plugin_settings" of the plug-in's resources), its
// event handler and the port dialog "dlg_port_setup".
#include "OVSdkSerialOutput.h"

#include "OrvaneSDK/OVSdkEditorPage.h"

#include <wx/dialog.h>
#include <wx/event.h>

class wxButton;
class wxXmlResource;

namespace OrvaneSDK {

class OVSdkSerialOutputEditorPage;

class OV_SDK_API OVSdkSerialOutputPageEvtHandler : public wxEvtHandler {
 public:
  OVSdkSerialOutputPageEvtHandler(OVSdkBaseEditorPageHost* host, OVSdkSerialOutput* plugin,
                                  OVSdkSerialOutputEditorPage* page, wxXmlResource* resource,
                                  boost::shared_ptr<OVSdkSerialPortSettings> settings);

  void SetEvent(OVSdkSerialOutputObject* event) { m_pEvent = event; }
  void UpdateOutputDescription(int form);
  void UpdateLineFeedDescription(bool cr);

  void OnModeChange(wxCommandEvent& event);
  void OnSelectCR(wxCommandEvent& event);
  void OnPreview(wxCommandEvent& event);
  void OnEditPortSettings(wxCommandEvent& event);
  void OnConvertToAsciiValues(wxCommandEvent& event);

 private:
  OVSdkBaseEditorPageHost* m_pHost;
  wxWindow* m_pPanel;
  OVSdkSerialOutput* m_pPlugin;
  OVSdkSerialOutputObject* m_pEvent = nullptr;
  OVSdkSerialOutputEditorPage* m_pPage;
  wxXmlResource* m_pResource;
  wxButton* m_pConvert;
  boost::shared_ptr<OVSdkSerialPortSettings> m_Settings;
};

class OV_SDK_API OVSdkSerialOutputEditorPage : public OVSdkBaseEditorPage {
 public:
  OVSdkSerialOutputEditorPage(OVSdkBaseEditorPageHost* host, OVSdkSerialOutput* plugin,
                              boost::shared_ptr<OVSdkSerialPortSettings> settings);
  ~OVSdkSerialOutputEditorPage() override;

  bool GetPageValues(OVSdkEventInstance& event) override;
  void SetPageValues(PageData data) override;
  void SetupPage(PageData data) override;
  void CleanUpPage() override;
  bool UpdatePageControls(OVSdkEventInstance&, int, bool) override { return false; }

  // The field's content into the event under the event's current form, and back.
  void GetStringValue(OVSdkSerialOutputObject& event);
  void SetStringValue(OVSdkSerialOutputObject& event);
  OVSdkSerialOutputPageEvtHandler* GetHandler() const { return m_pHandler; }

  // The byte a character is sent as: its code below 128, else its single-byte form in the
  // current encoding, or '?' when it has none.
  static unsigned char CharacterByte(wxUniChar c);

 private:
  OVSdkSerialOutputPageEvtHandler* m_pHandler = nullptr;
  OVSdkSerialOutput* m_pPlugin;
  boost::shared_ptr<OVSdkSerialPortSettings> m_Settings;
};

class OV_SDK_API OVSdkSerialOutputSettingsDlg : public wxDialog {
 public:
  OVSdkSerialOutputSettingsDlg(wxWindow* parent, OVSdkSerialOutput* plugin, wxXmlResource* resource,
                               boost::shared_ptr<OVSdkSerialPortSettings> settings);
  bool IsBuilt() const { return m_Built; }
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

 private:
  OVSdkSerialOutput* m_pPlugin;
  boost::shared_ptr<OVSdkSerialPortSettings> m_Settings;
  bool m_Built = false;
};

}  // namespace OrvaneSDK
