#pragma once
// The editor of one response. Name and note are the model's; every other field belongs to the
// input plug-in, whose response-window logic shows the plug-in's response object in the dialog
// and reads it back. Entry point for other dialogs: LaunchResponseEditor (or the element-editor
// launcher's OVEditResponseDlg instance, which checks the lock first).
#include "FriendToElementDialogs.h"
#include "OVEditElementBaseDlgT.h"

#include <boost/shared_ptr.hpp>

namespace OrvaneSDK {
class Interface_EditResponseWindowHelper;
class OVSdkBaseResponse;
}  // namespace OrvaneSDK

namespace Orvane {

// The input plug-in's object for a stored response: null when the input is not installed or the
// stored bytes do not read back.
boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> MakeSdkResponseObject(const OVResponse& response);
// Writes the object into the response as the bytes the run reads.
void StoreSdkResponseObject(OVResponse& response, const OrvaneSDK::OVSdkBaseResponse& object);

class OVEditResponseDlg : public OVEditElementBaseDlgT<OVResponse> {
 public:
  // An empty layout name leaves the controls to a code-built subclass, which then runs
  // AfterCreatingControls itself. A new response belongs to the input set with
  // SetPlugInIDForNewResponses and goes to the end of the list.
  OVEditResponseDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding,
                    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> windowLogic,
                    const wxString& layoutName);

  static void SetPlugInIDForNewResponses(int plugInID);
  static int GetPlugInIDForNewResponses();

  bool Show(bool show = true) override;
  bool GetDialogValues(OVResponse& response) override;
  void SetDialogValues(OVResponse& response) override;
  virtual void ClearDialog() {}

  // The plug-in object of the response shown (null when its input is not installed).
  OrvaneSDK::OVSdkBaseResponse* GetEditedSdkResponse() const { return m_sdkResponse.get(); }

 protected:
  boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> m_windowLogic;
  boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> m_sdkResponse;
};

// Opens the response editor for a response of the input `plugInID` (the one selected in
// listWindow, or a new one), modally, and destroys it: the on-screen editor for the inputs 2250,
// 2411 and 2413, otherwise the layout "dlg_edit_response" of the current global resource set
// (make the input's resources current first). True when it ended with OK. No lock check.
bool LaunchResponseEditor(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create,
                          bool keepAdding, int plugInID,
                          boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> windowLogic);

// The launcher's response instance: refuses creating in a locked experiment (logging the
// reason), then LaunchResponseEditor with the input id in the first int.
template <>
bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditResponseDlg>(
    wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create, bool keepAdding, int plugInID, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> windowLogic);

// The inputs whose responses are places on the experiment screen.
bool UsesOnScreenResponseEditor(int plugInID);

}  // namespace Orvane
