#pragma once
// The digital-output event's page in the event editor: fills the panel's device menu, moves an
// event's values into the panel and back, and previews the edited event.
#include "OrvaneSDK/OVSdkEditorPage.h"

class wxCheckBox;
class wxSizer;
class DigitalOutputEventPanel;

namespace OrvaneSDK {

class OVSdkDigitalOutObject;
class OVSdkDigitalOutput;

class OV_SDK_API OVSdkDigitalOutputEditorPage : public OVSdkBaseEditorPage {
 public:
  OVSdkDigitalOutputEditorPage(OVSdkBaseEditorPageHost* host, OVSdkDigitalOutput& plugin);
  ~OVSdkDigitalOutputEditorPage() override;

  bool GetPageValues(OVSdkEventInstance& event) override;
  void SetPageValues(PageData data) override;
  void SetupPage(PageData data) override;
  bool UpdatePageControls(OVSdkEventInstance& event, int reason, bool usingList) override;
  boost::shared_ptr<EventEditorPanelInfo> GetEventEditorPanelInfo() const override;

  void PopulateManufacturerMenu(wxPanel& panel);
  void SetSelectedDevice(const OVSdkDigitalOutObject& event);
  void GetSelectedDevice(OVSdkDigitalOutObject& event);
  void UpdateOutputLineNames(wxSizer* sizer);
  void OnPreview();

  static wxString m_NoDevicesFoundMsg;

 private:
  DigitalOutputEventPanel* Panel() const;

  OVSdkDigitalOutput& m_Plugin;
  OVSdkDigitalOutObject* m_pEvent = nullptr;
  wxCheckBox* m_LineBoxes[8] = {};
};

}  // namespace OrvaneSDK
