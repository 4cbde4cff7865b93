#pragma once
// in-QPPad: the QP-x60 response pad input (id 2011) and the logic of its settings window.
#include "OVSdkKvdInput.h"

#include "OrvaneSDK/OVSdkInputGUI.h"

namespace OrvaneSDK {

class OV_SDK_API OVSdkQPx60Input : public OVSdkKvdInput {
 public:
  enum { kPlugInID = 2011 };
  OVSdkQPx60Input();
  ~OVSdkQPx60Input() override;

  int GetPlugInID() const override { return kPlugInID; }
  bool GetString(int id, wxString& text) const override;
  int OnStartExperiment(RunningExperimentNecessities& necessities) override;
  void GetShortString(wxString& text) const override;
  int CreateDefaultResponses(AddResponseFunction add) override;
  boost::shared_ptr<Interface_ParticipantInputWindowHelper> GetParticipantInputWindowHelper() override;
  bool TheGivenHardwareModelCanBeSelectedForInput(const OVHwBaseModel& model) const override;

  // The model kept with the window's "choice_model" selection, or null.
  static OVHwKvdModel* GetModelIdFromGUIPanel(const wxWindow* window);
  // Searches for the pad; stores where it was found (or that it was not) in the settings.
  OVHwKvdModel* OnAutoDetect(OVHwKvdModel* model, bool userClicked, wxWindow* window);
  void InteractWithHumanUserAfterTheyClickTheAutodetectButton(bool sameAsChosen, wxWindow* window, OVHwKvdModel* model);
  // Makes `model` the pad's model when the host, asked through the window, does not refuse.
  bool ChangeModelIfTheHostAgrees(wxWindow* window, OVHwKvdModel* model);
  static int TranslateDeviceConfigIDNumberTo_KVD_Number(int id) { return id - 3000; }
  // Button names of a pad model, one per button.
  static std::vector<wxString> DefaultResponseNames(unsigned modelID, int buttons);
};

class OV_SDK_API QP60InputGUILogic : public Interface_ParticipantInputWindowHelper {
 public:
  QP60InputGUILogic(boost::shared_ptr<OVSdkKvdInputSettings> settings, const wxString& plugInPath,
                    OVSdkQPx60Input* input);
  ~QP60InputGUILogic() override;
  bool ApplyWindowValuesToInputPlugin(const wxWindow& window) override;
  void ConfigureWindowUsingCurrentPluginState(wxWindow& window) override;

 private:
  boost::shared_ptr<OVSdkKvdInputSettings> m_Settings;
  wxString m_PlugInPath;
  OVSdkQPx60Input* m_pInput;
};

class OV_SDK_API OVQpx60ModelEventHandler : public OVQpModelEventHandler {
 public:
  OVQpx60ModelEventHandler(const wxString& plugInPath, wxWindow* window,
                           boost::shared_ptr<OVSdkKvdInputSettings> settings, OVSdkQPx60Input* input);
  void ProcessModelChange() override;
  void OnAutoDetect(wxCommandEvent& event);
  void OnClickedSetup(wxCommandEvent& event);
  // A model chosen in the menu is offered to the host, which brings its default responses.
  void OnChooseModel(wxCommandEvent& event);

 private:
  OVSdkQPx60Input* m_pInput;
  boost::shared_ptr<OVSdkKvdInputSettings> m_KvdSettings;
};

}  // namespace OrvaneSDK
