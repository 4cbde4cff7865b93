/*
 * Turns a stored response into the input plug-in's own object, lets the user edit it in a dialog,
 * and serialises it back. Showing the dialog loads the object and has the window logic fill the
 * controls; accepting reads the controls into that same object and writes its bytes to the
 * response. The object held between those two steps is the dialog's main state, and it stays null
 * when it could not be made. The input id for new responses is one value shared by all editors, so
 * it has to be set before an editor for a new response is constructed.
 */
#include "OVEditResponseDlg.h"

#include "FriendToElementDialogs.h"
#include "GUIDialogOnScreenResponse.h"
#include "OVPlugIn.h"
#include "OrvaneSDK/GeneralAppHelpers.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"

#include <wx/datstrm.h>
#include <wx/mstream.h>

namespace Orvane {

boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> MakeSdkResponseObject(const OVResponse& response) {
  boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> none;
  OVPlugIn* plugIn = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(response.GetPlugInID());
  OrvaneSDK::OVSdkInputPlugin* input = plugIn ? plugIn->GetSdkBaseInputPtr() : nullptr;
  if (!input) return none;
  boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> object = input->CreateNewResponse();
  if (!object) return none;
  const OVPlugInData& data = response.GetResponseData();
  if (data.empty()) return object;  // a new response: the plug-in's defaults
  // The stream reads straight from this buffer without copying it, so data has to stay unchanged
  // until loading has ended.
  wxMemoryInputStream mem(data.bytes.data(), data.bytes.size());
  wxDataInputStream in(mem);
  // A recorded version of 0 counts as none, and the bytes are then read as the current format; any
  // other value is passed on as it is.
  const int version = data.formatVersion ? data.formatVersion : OVExperiment::kFormatVersion;
  if (!object->OnLoadFromFile(version, in)) return none;
  return object;
}

void StoreSdkResponseObject(OVResponse& response, const OrvaneSDK::OVSdkBaseResponse& object) {
  wxMemoryOutputStream mem;
  {
    // The inner scope ends the writer before mem is measured and copied below.
    wxDataOutputStream out(mem);
    object.OnSaveToFile(out);
  }
  OVPlugInData data;
  data.formatVersion = OVExperiment::kFormatVersion;
  data.bytes.resize(size_t(mem.GetLength()));
  // An object that wrote nothing leaves an empty vector, whose data pointer may be null, so the
  // copy is skipped.
  if (!data.bytes.empty()) mem.CopyTo(data.bytes.data(), data.bytes.size());
  response.SetResponseData(data);
}

namespace {
int& NewResponsesPlugInID() {
  // Stays 0 until the setter has run, and then keeps the last id for every later new response.
  static int id = 0;
  return id;
}
}  // namespace

void OVEditResponseDlg::SetPlugInIDForNewResponses(int plugInID) { NewResponsesPlugInID() = plugInID; }
int OVEditResponseDlg::GetPlugInIDForNewResponses() { return NewResponsesPlugInID(); }

OVEditResponseDlg::OVEditResponseDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew,
                                     bool keepAdding,
                                     boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> windowLogic,
                                     const wxString& layoutName)
    : OVEditElementBaseDlgT<OVResponse>(parent, experiment, layoutName, listWindow, isNew, keepAdding, true, false,
                                        layoutName.empty()),
      m_windowLogic(windowLogic) {
  if (isNew) {
    // New responses go to the end of the experiment's list and of the list window.
    m_selection = -1;
    // The id has to be in the response before its values are loaded, because MakeSdkResponseObject
    // finds the input through it.
    m_working->SetNewSDKResponsePlugInID(GetPlugInIDForNewResponses());
  }
}

bool OVEditResponseDlg::Show(bool show) {
  const bool changed = OVEditElementBaseDlgT<OVResponse>::Show(show);
  // Fitting comes after the base call, so the sizer measures the controls as they stand once the
  // values are loaded.
  if (show && GetSizer()) GetSizer()->Fit(this);
  return changed;
}

void OVEditResponseDlg::SetDialogValues(OVResponse& response) {
  OVEditElementBaseDlgT<OVResponse>::SetDialogValues(response);
  // Each load replaces the object. If none can be made, the member becomes null, and
  // GetDialogValues relies on that to leave the stored bytes alone.
  m_sdkResponse = MakeSdkResponseObject(response);
  if (!m_sdkResponse) {
    wxLogError(_("The response \"%s\" belongs to an input that is not installed; only its name and note can be "
                 "changed."),
               response.GetName());
    return;
  }
  if (m_windowLogic) m_windowLogic->ConfigureWindowUsingCurrentResponseState(*this, *m_sdkResponse);
}

bool OVEditResponseDlg::GetDialogValues(OVResponse& response) {
  if (!OVEditElementBaseDlgT<OVResponse>::GetDialogValues(response)) return false;
  // Without an object or window logic, the base class's values are still accepted and the plug-in
  // data stays as stored.
  if (!m_sdkResponse || !m_windowLogic) return true;
  // A refusal here returns before anything is stored, so the response keeps its old plug-in bytes.
  if (!m_windowLogic->ApplyWindowValuesToResponseObject(*this, *m_sdkResponse)) return false;
  StoreSdkResponseObject(response, *m_sdkResponse);
  return true;
}

bool UsesOnScreenResponseEditor(int plugInID) { return plugInID == 2250 || plugInID == 2411 || plugInID == 2413; }

bool LaunchResponseEditor(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create,
                          bool keepAdding, int plugInID,
                          boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> windowLogic) {
  OVEditResponseDlg* editor = nullptr;
  if (UsesOnScreenResponseEditor(plugInID))
    editor = new GUIDialogOnScreenResponse(parent, experiment, listWindow, create, keepAdding, windowLogic, 10040,
                                           _("Mouse Response"), wxDefaultPosition, wxDefaultSize,
                                           wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  else
    editor =
        new OVEditResponseDlg(parent, experiment, listWindow, create, keepAdding, windowLogic, "dlg_edit_response");
  if (!editor->GetHandle()) {
    // The input's resources lack the layout: there is nothing to show.
    wxLogError(_("The response editor of this input could not be opened."));
    delete editor;  // never created as a window
    return false;
  }
  // Showing it initialises it (values loaded once).
  const bool ok = editor->ShowModal() == wxID_OK;
  // Event handlers pushed onto a wxWindow must be off it before it is destroyed, so this stays
  // ahead of Destroy.
  Tavrel::GeneralAppHelpers::PopRemoveDeleteAllCustomEventHandlers(editor, false);
  editor->Destroy();
  return ok;
}

template <>
bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditResponseDlg>(
    wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create, bool keepAdding, int plugInID, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> windowLogic) {
  wxString reason;
  // Only creation is held back by a lock; an existing response still opens. Without an experiment
  // there is no lock to test.
  if (create && experiment && experiment->IsLocked(reason)) {
    // The reason is passed as an argument because a percent sign in it would otherwise be taken as
    // a format specifier.
    wxLogError("%s", reason);
    return false;
  }
  return LaunchResponseEditor(parent, experiment, listWindow, create, keepAdding, plugInID, windowLogic);
}

}  // namespace Orvane
