// One source for the registry's test plug-ins; the kind, id and behaviour come from compile
// definitions. Each plug-in notes its life events in the file named by OVTEST_PLUGIN_LOG.
#ifdef TEST_NO_SYMBOL

extern "C" __attribute__((visibility("default"))) int NotThePlugInEntryPoint() { return 1; }

#else

#include <OrvaneSDK/OVHwDevice.h>
#include <OrvaneSDK/OVSdkEventPlugin.h>
#include <OrvaneSDK/OVSdkInputPlugin.h>
#ifdef TEST_KIND_PRESENTER
#include "FakePresenter.h"
#endif

#include <wx/panel.h>
#include <wx/stattext.h>

#include <cstdio>
#include <cstdlib>

#ifndef TEST_INIT_RESULT
#define TEST_INIT_RESULT 0
#endif
#ifndef TEST_WANTS_DEVICE
// With -1 the plug-in asks for no device; a build can name one id, or use -2 for every device.
#define TEST_WANTS_DEVICE -1
#endif
#ifndef TEST_SHORT
#define TEST_SHORT ""
#endif
#ifndef TEST_CONFLICTS_WITH
// No test plug-in has the id -1, so by default no conflict is declared.
#define TEST_CONFLICTS_WITH -1
#endif

using namespace OrvaneSDK;

namespace {

// Opens, appends and closes for each note, so a line is in the file as soon as the call returns
// and several libraries can share one log. A successful start of plug-in 9001 writes "9001 init
// 1".
void Note(const char* what, int value) {
  const char* path = std::getenv("OVTEST_PLUGIN_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%d %s %d\n", TEST_ID, what, value);
    std::fclose(f);
  }
}

#if defined(TEST_KIND_EVENT)
class KindBase : public OVSdkEventPlugin {
 public:
  OVSdkEventInstance* CreateNewEventObject() override { return nullptr; }
  int OnPresentEvent(Interface_EventInstanceForRuntime&) override { return 0; }
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost*) override { return nullptr; }
};
#elif defined(TEST_KIND_INPUT)
class KindBase : public OVSdkInputPlugin {
 public:
  void GetShortString(wxString& text) const override { text = TEST_SHORT; }
  boost::shared_ptr<Interface_ParticipantInputWindowHelper> GetParticipantInputWindowHelper() override { return {}; }
  int HasResponseConflicts(int plugInID) const override { return plugInID == TEST_CONFLICTS_WITH ? 1 : 0; }
};
#elif defined(TEST_KIND_DEVICE)
using KindBase = OVHwBaseDevice;
#elif defined(TEST_KIND_PRESENTER)
using KindBase = FakePresenter;
#endif

class TestPlugIn : public KindBase {
 public:
  // Shows that the registry really deletes the object after DeInit and does not merely drop its
  // pointer.
  ~TestPlugIn() override { Note("destroyed", 0); }
  int GetPlugInID() const override { return TEST_ID; }
  bool GetString(int id, wxString& text) const override {
    if (id != kStrDisplayName) return KindBase::GetString(id, text);
    text = TEST_NAME;
    return true;
  }
  int Init() override {
    // The value is 1 only if the registry attached the file information before calling Init.
    Note("init", GetPlugInInfoObject() ? 1 : 0);
    return TEST_INIT_RESULT;
  }
  int DeInit() override {
    Note("deinit", 0);
    return 0;
  }
  // Only the first device slot, counted from 1, asks for anything; -1 for the others ends the
  // request.
  int GetHwDevicePlugInID(int n) const override { return n == 1 ? TEST_WANTS_DEVICE : -1; }
  void SetHwDevicePtr(OVHwBaseDevice* device, int n) override {
    // Notes the id of the device received, then passes it to the base class, from which
    // GetHwDevicePtr later returns it.
    Note("device", device->GetPlugInID());
    KindBase::SetHwDevicePtr(device, n);
  }
#ifdef TEST_CODE_PANEL
  bool PluginHasBeenConvertedTo_NON_xrc() const override { return true; }
  wxWindow* FactoryFunction_GetNewEventPluginConfigPanel(wxWindow* parent) const override {
    wxPanel* panel = new wxPanel(parent, wxID_ANY);
    // The name lets the panel test tell this window from one made from resources. The parent owns
    // the panel.
    panel->SetName("alpha_code_panel");
    return panel;
  }
#endif
};

}  // namespace

// Absent from the TEST_NO_SYMBOL build, whose library exports only a function the registry does
// not look for.
OV_SDK_DECLARE_PLUGIN(TestPlugIn)

#endif
