// A small input with the id of the editor's on-screen inputs (2250): its responses are places on
// the experiment screen, and its response-window logic shows them in the on-screen response
// editor, in eye-tracker form for the area-of-interest action (14), in mouse form otherwise.
#include "OrvaneSDK/OVSdk.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkOnScreenResp.h"

#include <wx/window.h>

namespace {
using namespace OrvaneSDK;

// Supplies an input plug-in whose responses are OVSdkOnScreenResp objects, and the helper that
// carries such a response to and from an editing window. TestOnScreenInput hands out a new
// OnScreenLogic from each helper getter; the helper holds no state and reaches the window through
// Interface_ResponseWindow, found by dynamic_cast. The plug-in has no settings of its own to edit,
// so the two input-plug-in overrides leave window and plug-in alone.
class OnScreenLogic : public Interface_EditResponseWindowHelper, public Interface_ParticipantInputWindowHelper {
 public:
  bool ApplyWindowValuesToResponseObject(const wxWindow& window, OVSdkBaseResponse& response) override {
    auto* editor = dynamic_cast<const Interface_ResponseWindow*>(&window);
    // A window that is no response editor leaves the response untouched, and false tells the
    // caller so.
    if (!editor) return false;
    editor->StoreWindowWidgetStatesOntoResponseObj(response);
    return true;
  }
  void ConfigureWindowUsingCurrentResponseState(wxWindow& window, const OVSdkBaseResponse& response) override {
    auto* editor = dynamic_cast<Interface_ResponseWindow*>(&window);
    auto* onScreen = dynamic_cast<const OVSdkOnScreenResp*>(&response);
    // Both casts must succeed; otherwise the window stays as it was and the caller is not told.
    if (editor && onScreen) editor->ApplyResponseValuesToWindow(response, onScreen->m_keyOrAction == 14);
  }
  bool ApplyWindowValuesToInputPlugin(const wxWindow&) override { return true; }
  void ConfigureWindowUsingCurrentPluginState(wxWindow&) override {}
};

class TestOnScreenInput : public OVSdkInputPlugin {
 public:
  int GetPlugInID() const override { return 2250; }
  bool GetString(int id, wxString& text) const override {
    if (id != kStrDisplayName) return OVSdkInputPlugin::GetString(id, text);
    text = "Test Mouse";
    return true;
  }
  void GetShortString(wxString& text) const override { text = "Mouse"; }
  boost::shared_ptr<OVSdkBaseResponse> CreateNewResponse() const override {
    auto* response = new OVSdkOnScreenResp;
    // This must be the number GetPlugInID returns, so change the two together.
    response->SetInputPlugInID(2250);
    return boost::shared_ptr<OVSdkBaseResponse>(response);
  }
  boost::shared_ptr<Interface_ParticipantInputWindowHelper> GetParticipantInputWindowHelper() override {
    return boost::shared_ptr<Interface_ParticipantInputWindowHelper>(new OnScreenLogic);
  }
  boost::shared_ptr<Interface_EditResponseWindowHelper> GetEditResponseWindowHelper() override {
    return boost::shared_ptr<Interface_EditResponseWindowHelper>(new OnScreenLogic);
  }
};
}  // namespace

OV_SDK_DECLARE_PLUGIN(TestOnScreenInput)
