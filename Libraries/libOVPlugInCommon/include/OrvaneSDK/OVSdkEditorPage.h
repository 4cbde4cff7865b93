#pragma once
// Editor pages of event plug-ins and the host they live in (the event editor).
#include "OrvaneSDK/OVSdkTypes.h"

namespace OrvaneSDK {

class OVSdkTextObject;

// Variables of the experiment offered to a page (trial variables or parameters).
class OV_SDK_API OVSdkVarValueProviderBase {
 public:
  virtual ~OVSdkVarValueProviderBase() = default;
  virtual void GetIDs(int varType, std::vector<int>& ids) = 0;  // appends; does not clear
  virtual wxString GetVarNameByID(int id) = 0;
  virtual const Tavrel::Var::VarValue* GetVarValueByID(int id) = 0;
  virtual bool ContainsVarValuesOfType(int varType) = 0;
};

class OV_SDK_API OVSdkBaseEditorPageHost {
 public:
  virtual wxPanel* GetPanel() = 0;
  virtual bool ProcessPreviewEvent(bool listOnly) = 0;
  virtual OVSdkVarValueProviderBase* GetVarValueProvider(bool wantParameters) = 0;
  virtual ~OVSdkBaseEditorPageHost() = default;
  virtual boost::shared_ptr<Interface_DREForPlugins> GetDummyDREPointer() = 0;
  virtual bool AreListPreviewsAllowed() = 0;
};

class OV_SDK_API OVSdkBaseEditorPage {
 public:
  explicit OVSdkBaseEditorPage(OVSdkBaseEditorPageHost* host);
  virtual ~OVSdkBaseEditorPage();  // 0, 1
  // Reads the page into the event; false keeps the dialog open.
  virtual bool GetPageValues(OVSdkEventInstance& event) = 0;                            // 2
  virtual void SetPageValues(PageData data) = 0;                                        // 3
  virtual void SetupPage(PageData data) = 0;                                            // 4
  virtual void CleanUpPage();                                                           // 5
  virtual bool UpdatePageControls(OVSdkEventInstance& event, int reason, bool enable);  // 6
  virtual void OnEventEditorTab(int tab);                                               // 7
  virtual boost::shared_ptr<EventEditorPanelInfo> GetEventEditorPanelInfo() const;      // 8
  virtual void OnNotifyAboutToPromptForStimFile() {}                                    // 9
  virtual void OnNotifyJustFinishedPromptingForStimFile() {}                            // 10

  OVSdkBaseEditorPageHost* GetHost() const { return m_pHost; }
  // Asks for a font for the event's text; true when the user chose one (the event then has it).
  static bool ShowFontDialogAndSetFontOntoEvent(OVSdkTextObject* event, wxWindow* parent);

 protected:
  OVSdkBaseEditorPageHost* m_pHost;  // not owned
};

}  // namespace OrvaneSDK
