// The National Instruments setup dialog against simulated boards, used as a person would: the
// models, ports and their directions, the watched input lines, the manual board list and
// auto-detection, and the digital-output panel's port menu after the dialog. Screenshots are kept
// in <build>/screenshots when a test fails.
#include "NiRig.h"
#include "OVHwNatInstSetupDlg.h"
#include "DigitalOutputEventPanel.h"
#include "OVSdkDigitalOutput.h"
#include "LogCapture.h"
#include "Screenshot.h"

#include <wx/settings.h>
#include "TestPageHost.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVSdkDigitalIOLinesEvtHandler.h"
#include "OrvaneSDK/OVSdkEditorPage.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include <functional>

using namespace OrvaneSDK;
using namespace nitest;
using ovtest::ClickOn;
using ovtest::PumpFor;

WX_TEST_ENVIRONMENT_GUI();

namespace {

struct DialogRig : NiRig {
  ovtest::LogCapture log;  // no message box may wait for a person
  wxXmlResource resources{wxXRC_USE_LOCALE};
  OVHwNatInstSetupDlg* dlg = nullptr;

  void SetUp() override {
    NiRig::SetUp();
    config->DeleteGroup("/NationalInstruments");
    device->SettingsManager()->ApplySettingsSuiteToCurrentPluginState(
        boost::shared_ptr<Interface_PlugInSettings>(new OVHwNatInstSettings));
    resources.InitAllHandlers();
    ASSERT_TRUE(resources.Load(wxString::FromUTF8(std::getenv("OV_PLUGIN_DIR")) + "/dv-NIDaq.xrc"));
  }
  void TearDown() override {
    if (dlg) dlg->Destroy();
    PumpFor(30);
    NiRig::TearDown();
  }
  void Open(int modelID) {
    dlg = new OVHwNatInstSetupDlg(nullptr, device.get(), OVHwNatInstDevice::CurrentSettings(), &resources, modelID);
    ASSERT_TRUE(dlg->IsBuilt());
    dlg->Show();
    if (!dlg->GetLinesControl()) dlg->TransferDataToWindow();
    PumpFor(100);
    ASSERT_TRUE(dlg->GetLinesControl());
  }
  template <class T>
  T* Ctrl(const char* name) {
    T* c = dlg ? dynamic_cast<T*>(dlg->FindWindow(XRCID(name))) : nullptr;
    EXPECT_TRUE(c) << name;
    return c;
  }
  // A choice made as the user makes it: the selection, then its event.
  void Choose(const char* name, int index) {
    wxChoice* c = Ctrl<wxChoice>(name);
    c->SetSelection(index);
    wxCommandEvent e(wxEVT_CHOICE, c->GetId());
    e.SetEventObject(c);
    e.SetInt(index);
    c->GetEventHandler()->ProcessEvent(e);
    PumpFor(30);
  }
  // Clicks `opener` and works the modal dialog it shows from idle time inside the dialog's own
  // event loop; returns once the dialog is gone.
  void WorkModal(wxWindow* opener, const std::function<void()>& steps) {
    bool seen = false, busy = false;
    auto work = [&](wxIdleEvent& idle) {
      idle.Skip();
      if (seen || busy) return;
      for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<OVHwNatInstSetupDlg*>(w)) dlg = d->IsShown() && d->GetLinesControl() ? d : nullptr;
      if (!dlg) {
        wxMilliSleep(1);
        idle.RequestMore();  // keep looking while the dialog comes up
        return;
      }
      busy = seen = true;
      steps();
      dlg = nullptr;  // the device destroys it
      busy = false;
    };
    wxTheApp->Bind(wxEVT_IDLE, work);
    ClickOn(opener);
    EXPECT_TRUE(ovtest::PumpUntil([&] { return seen && !busy; }, 4000));
    wxTheApp->Unbind(wxEVT_IDLE, work);
    PumpFor(30);
  }
  std::vector<wxString> Entries(const char* name) {
    std::vector<wxString> v;
    for (const wxString& s : Ctrl<wxChoice>(name)->GetStrings()) v.push_back(s);
    return v;
  }
  wxString Stored(const char* model, const char* key) {
    return config->Read(OVHwNatInstModel::ConfigKey(model, key), "(none)");
  }
};

}  // namespace

TEST_F(DialogRig, DirectionsWatchedLinesAndTheManualBoardList) {
  AddBoard("Dev1", "USB-A", 0x1111);
  AddBoard("Dev2", "", 0x2222);
  config->Write(OVHwNatInstModel::ConfigKey("USB-X", "Autodetect"), "false");
  config->Write(OVHwNatInstModel::ConfigKey("USB-X", "DeviceName"), "Dev2");
  Open(2001);

  // Models in file order, the asked-for one shown; its ports; port 0's direction from its flags.
  EXPECT_EQ(Entries("choice_model"), (std::vector<wxString>{"PCI/B", "USB-X"}));
  EXPECT_EQ(Ctrl<wxChoice>("choice_model")->GetStringSelection(), "USB-X");
  EXPECT_EQ(Entries("choice_port"), (std::vector<wxString>{"port0", "port1"}));
  EXPECT_EQ(Ctrl<wxChoice>("choice_port")->GetSelection(), 0);
  EXPECT_TRUE(Ctrl<wxRadioButton>("rd_output")->GetValue());
  OVSdkDigitalIOLinesEvtHandler* lines = dlg->GetLinesControl();
  EXPECT_FALSE(lines->IsEnabled()) << "lines are watched on input ports only";
  ASSERT_EQ(lines->GetNumberOfLineBoxes(), 8);
  EXPECT_EQ(lines->GetLineBox(3)->GetLabel(), Model(2001)->GetPortByIndex(0)->GetLineName(3));
  EXPECT_EQ(lines->GetLabel()->GetLabel(), "Select the lines to watch for input:");

  // Manual choice: both boards listed as the stored name's, the stored one selected.
  EXPECT_TRUE(Ctrl<wxRadioButton>("ID_MANUAL")->GetValue());
  EXPECT_EQ(Entries("ID_MANUAL_DEVICE_SELECT"), (std::vector<wxString>{"Dev1 - (Model:  USB-A)", "Dev2"}));
  EXPECT_EQ(Ctrl<wxChoice>("ID_MANUAL_DEVICE_SELECT")->GetSelection(), 1);
  EXPECT_TRUE(Ctrl<wxChoice>("ID_MANUAL_DEVICE_SELECT")->IsEnabled());
  EXPECT_FALSE(Ctrl<wxButton>("ID_AUTODETECT")->IsEnabled());
  ovtest::SaveScreenshot(dlg, "ni_setup_dialog");

  // Port 1 is an input: ticking lines 0 and 7 there, then making port 1 an output and port 0 an
  // input changes each port's direction alone.
  Choose("choice_port", 1);
  EXPECT_TRUE(Ctrl<wxRadioButton>("rd_input")->GetValue());
  EXPECT_TRUE(lines->IsEnabled());
  EXPECT_EQ(lines->GetLineBox(0)->GetLabel(), "Button A");
  ClickOn(lines->GetLineBox(0));
  ClickOn(lines->GetLineBox(7));
  EXPECT_EQ(lines->GetValue(), 0x81u);
  ovtest::SaveScreenshot(dlg, "ni_setup_dialog_input_port");
  ClickOn(Ctrl<wxRadioButton>("rd_output"));
  EXPECT_FALSE(lines->IsEnabled());
  OVHwNatInstSettings& settings = *OVHwNatInstDevice::CurrentSettings();
  EXPECT_EQ(settings.GetPortMode(Model(2001), 1), 1);
  EXPECT_EQ(settings.GetPortMode(Model(2001), 0), 1);
  Choose("choice_port", 0);
  ClickOn(Ctrl<wxRadioButton>("rd_input"));
  EXPECT_EQ(settings.GetPortMode(Model(2001), 0), 0);
  EXPECT_EQ(settings.GetPortMode(Model(2001), 1), 1);
  EXPECT_TRUE(dlg->DirectionsChanged());

  // Choosing Dev1 stores it at once; the other model (automatic) shows its own state.
  Choose("ID_MANUAL_DEVICE_SELECT", 0);
  EXPECT_EQ(Stored("USB-X", "DeviceName"), "Dev1");
  ovtest::SaveScreenshot(dlg, "ni_setup_dialog_manual_board");
  Choose("choice_model", 0);
  EXPECT_EQ(Entries("choice_port"), (std::vector<wxString>{"port0"}));
  EXPECT_TRUE(Ctrl<wxRadioButton>("ID_AUTOMATIC")->GetValue());
  EXPECT_TRUE(Ctrl<wxButton>("ID_AUTODETECT")->IsEnabled());
  EXPECT_FALSE(Ctrl<wxChoice>("ID_MANUAL_DEVICE_SELECT")->IsEnabled());

  // OK: the lines ticked on port 1 are watched, though another port and model were shown since.
  ASSERT_TRUE(dlg->TransferDataFromWindow());
  OVHwPort* port1 = Model(2001)->GetPortByIndex(1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(port1->IsLineSelected(i), i == 0 || i == 7) << i;
  EXPECT_FALSE(Model(2001)->GetPortByIndex(0)->IsLineSelected(0));
  wxFileConfig reread("t", "t", ovtest::ScratchDir() + "/ni.ini", wxString(), wxCONFIG_USE_LOCAL_FILE);
  EXPECT_EQ(reread.Read("/NationalInstruments/USB-X/DeviceName", wxString()), "Dev1") << "flushed";
  EXPECT_EQ(log.text, "");
}

// The title bar shows the whole title the first time the dialog opens: the dialog is wider than
// its title in the title bar's bold font with room for the bar's buttons.
TEST_F(DialogRig, TheWholeTitleShowsOnFirstOpening) {
  Open(2002);
  const wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
  int title = 0;
  dlg->GetTextExtent(dlg->GetTitle(), &title, nullptr, nullptr, nullptr, &bold);
  EXPECT_GE(dlg->GetSize().x, title + 100) << "title " << title;
}

TEST_F(DialogRig, AutoDetectionAndSwitchingBetweenAutomaticAndManual) {
  AddBoard("Dev1", "PCI-B", 0x7777);
  Open(2002);  // "PCI/B": its keys are escaped
  EXPECT_TRUE(Ctrl<wxRadioButton>("ID_AUTOMATIC")->GetValue());

  ClickOn(Ctrl<wxButton>("ID_AUTODETECT"));
  EXPECT_EQ(Ctrl<wxStaticText>("ID_DEV_NAME")->GetLabel(), "Dev1  - Dev1");
  EXPECT_EQ(Model(2002)->GetBoardNum(), 0);
  ovtest::SaveScreenshot(dlg, "ni_setup_dialog_auto_detected");
  EXPECT_EQ(log.Count("Orvane found a PCI-B connected to this computer."), 1u) << log.text;

  nisim::Boards::Get().boards.clear();
  ClickOn(Ctrl<wxButton>("ID_AUTODETECT"));
  EXPECT_EQ(Ctrl<wxStaticText>("ID_DEV_NAME")->GetLabel(), "");
  EXPECT_EQ(log.Count("Orvane could not find a National Instruments device with either the model ID \"7777\" or "
                      "model name \"PCI/B.\"  Try selecting the device manually."),
            1u)
      << log.text;

  // No board connected: the manual list says so and cannot be used; with boards, choosing
  // manual stores the first, also when the dialog is then cancelled.
  ClickOn(Ctrl<wxRadioButton>("ID_MANUAL"));
  EXPECT_EQ(Entries("ID_MANUAL_DEVICE_SELECT"), (std::vector<wxString>{"No National Instruments Devices Found."}));
  EXPECT_FALSE(Ctrl<wxChoice>("ID_MANUAL_DEVICE_SELECT")->IsEnabled());
  EXPECT_EQ(Stored("PCI/B", "Autodetect"), "false");
  EXPECT_EQ(Stored("PCI/B", "DeviceName"), "(none)");
  ClickOn(Ctrl<wxRadioButton>("ID_AUTOMATIC"));
  EXPECT_EQ(Stored("PCI/B", "Autodetect"), "true");
  EXPECT_TRUE(Ctrl<wxButton>("ID_AUTODETECT")->IsEnabled());
  AddBoard("Dev4", "", 0x7777);
  AddBoard("Dev5", "", 0x7777);
  ClickOn(Ctrl<wxRadioButton>("ID_MANUAL"));
  EXPECT_EQ(Entries("ID_MANUAL_DEVICE_SELECT"), (std::vector<wxString>{"Dev4", "Dev5"}));
  EXPECT_EQ(Stored("PCI/B", "DeviceName"), "Dev4");
  EXPECT_FALSE(config->HasGroup("/NationalInstruments/PCI"));
  EXPECT_FALSE(dlg->DirectionsChanged());
}

TEST_F(DialogRig, WithoutTheSupportPlugInOrModels) {
  setenv("OV_NI_SUPPORT_DIR", (ovtest::ScratchDir() + "/ni-none").utf8_str(), 1);
  config->Write(OVHwNatInstModel::ConfigKey("USB-X", "Autodetect"), "no");
  Open(2001);
  EXPECT_EQ(Entries("ID_MANUAL_DEVICE_SELECT"), (std::vector<wxString>{"No National Instruments Devices Found."}));
  EXPECT_FALSE(Ctrl<wxChoice>("ID_MANUAL_DEVICE_SELECT")->IsEnabled());
  EXPECT_GE(log.Count("Orvane was unable to find the \"National Instruments IO Plugin File\" file."), 1u);
  ClickOn(Ctrl<wxButton>("ID_AUTODETECT"));  // disabled in manual mode: nothing happens
  EXPECT_EQ(Ctrl<wxStaticText>("ID_DEV_NAME")->GetLabel(), "");

  const wxString empty = ovtest::ScratchDir() + "/ni-no-models";
  wxFileName::Mkdir(empty, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  dlg->Destroy();
  dlg = nullptr;
  device.reset(new OVHwNatInstDevice(empty));
  EXPECT_FALSE(device->DoSetupDialog(nullptr, 2001));
  EXPECT_EQ(log.Count("There no models that can be edited.  This is probably an internal error."), 1u);
}

// "Setup..." on the digital-output panel: a direction chosen in the dialog changes the port flags
// and so the ports the panel offers for output.
TEST_F(DialogRig, DirectionsSetInTheDialogChangeThePanelsPortMenu) {
  OVSdkDigitalOutput plugin;
  plugin.SetHwDevicePtr(device.get(), 1);
  ovtest::TestPageHost host;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Digital Output");
  auto* panel = dynamic_cast<DigitalOutputEventPanel*>(plugin.FactoryFunction_GetNewEventPluginConfigPanel(frame));
  ASSERT_TRUE(panel);
  host.panel = panel;
  std::unique_ptr<OVSdkBaseEditorPage> page(plugin.CreatePropertyPage(&host));
  page->SetupPage(PageData());
  std::unique_ptr<OVSdkEventInstance> event(plugin.CreateNewEventObject());
  auto* e = static_cast<OVSdkDigitalOutObject*>(event.get());
  e->m_ModelID = 2001;
  PageData data;
  data.m_pEvent = e;
  page->SetPageValues(data);
  frame->SetClientSize(panel->GetBestSize());
  frame->Show();
  PumpFor(100);
  EXPECT_EQ(panel->GetDeviceMenu()->GetStringSelection(), "National Instruments USB-X");
  EXPECT_EQ(panel->GetPortMenu()->GetStrings(), wxArrayString(1, "port0"));
  ASSERT_TRUE(panel->GetSetupButton()->IsEnabled());

  int changes = 0;
  OVSdkSetSettingsChangedHandler([&](OVSdkBase& p) { changes += &p == device.get(); });
  // Output on port 1, input on port 0, OK: only port 1 is offered now.
  WorkModal(panel->GetSetupButton(), [&] {
    Choose("choice_port", 1);
    ClickOn(Ctrl<wxRadioButton>("rd_output"));
    Choose("choice_port", 0);
    ClickOn(Ctrl<wxRadioButton>("rd_input"));
    ClickOn(dlg->FindWindow(wxID_OK));
  });
  EXPECT_TRUE(ovtest::PumpUntil([&] { return panel->GetPortMenu()->GetStrings() == wxArrayString(1, "port1"); }, 2000))
      << panel->GetPortMenu()->GetStringSelection();
  EXPECT_TRUE(Model(2001)->GetPortByIndex(0)->HasAllFlags(0x201));
  EXPECT_TRUE(Model(2001)->GetPortByIndex(1)->HasAllFlags(0x102));
  EXPECT_EQ(changes, 1);
  // A direction changed and then cancelled still holds: the ports and the experiment follow it.
  WorkModal(panel->GetSetupButton(), [&] {
    ClickOn(Ctrl<wxRadioButton>("rd_output"));
    ClickOn(dlg->FindWindow(wxID_CANCEL));
  });
  EXPECT_TRUE(Model(2001)->GetPortByIndex(0)->HasAllFlags(0x102));
  EXPECT_EQ(OVHwNatInstDevice::CurrentSettings()->GetPortMode(Model(2001), 0), 1);
  EXPECT_EQ(changes, 2);
  OVSdkSetSettingsChangedHandler(SettingsChangedHandler());
  page.reset();
  frame->Destroy();
}
