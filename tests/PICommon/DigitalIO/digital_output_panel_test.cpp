// The digital-output settings panel and page under a test page host, used as a new user would:
// the device menu, the lines and value, the accessory setup dialog and "Test Now" on a
// simulated Pulsegate. Screenshots are kept in <build>/screenshots when a test fails.
#include "DigitalOutputEventPanel.h"
#include "OVSdkDigitalOutput.h"
#include "OVSdkDigitalOutputEditorPage.h"
#include "OVHwKvdDevice.h"
#include "KvdSimulator.h"
#include "LogCapture.h"
#include "Screenshot.h"
#include "SqueezedControls.h"
#include "TestPageHost.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVSdkEditorPage.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>

using namespace OrvaneSDK;
using ovtest::PumpFor;

WX_TEST_ENVIRONMENT_GUI();

namespace {

struct PanelFixture : ::testing::Test {
  ovtest::LogCapture log;  // no message box may wait for a person
  kvdsim::KvdSimulator sim{Gate()};
  std::unique_ptr<OVHwKvdDevice> device;
  OVSdkDigitalOutput plugin;
  ovtest::TestPageHost host;
  wxFrame* frame = nullptr;
  DigitalOutputEventPanel* panel = nullptr;
  std::unique_ptr<OVSdkBaseEditorPage> page;
  std::unique_ptr<OVSdkEventInstance> event;

  static kvdsim::Config Gate() {
    kvdsim::Config c;
    c.product = "5";
    c.model = "1";
    return c;
  }
  void SetUp() override {
    setenv("OV_SERIAL_PORTS", sim.Path().c_str(), 1);
    device.reset(new OVHwKvdDevice(wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/PICommon/KVD/devconfig"));
    device->SettingsManager()->ApplySettingsSuiteToCurrentPluginState(device->SettingsManager()->CreateSettingsSuite());
    plugin.SetHwDevicePtr(device.get(), 1);
    frame = new wxFrame(nullptr, wxID_ANY, "Digital Output");
    panel = dynamic_cast<DigitalOutputEventPanel*>(plugin.FactoryFunction_GetNewEventPluginConfigPanel(frame));
    ASSERT_TRUE(panel);
    host.panel = panel;
    page.reset(plugin.CreatePropertyPage(&host));
    page->SetupPage(PageData());
    event.reset(plugin.CreateNewEventObject());
    frame->SetClientSize(panel->GetBestSize());
    frame->Show();
    PumpFor(100);
  }
  void TearDown() override {
    page.reset();
    frame->Destroy();
    PumpFor(30);
    unsetenv("OV_SERIAL_PORTS");
  }
  void Show(OVSdkDigitalOutObject& e) {
    PageData data;
    data.m_pEvent = &e;
    page->SetPageValues(data);
    PumpFor(50);
  }
  void ChooseDevice(const wxString& text) {
    wxChoice* menu = panel->GetDeviceMenu();
    ASSERT_NE(menu->FindString(text), wxNOT_FOUND) << text;
    menu->SetSelection(menu->FindString(text));
    wxCommandEvent e(wxEVT_CHOICE, menu->GetId());
    e.SetEventObject(menu);
    menu->GetEventHandler()->ProcessEvent(e);
    PumpFor(30);
  }
  int VisibleLineBoxes() {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += panel->GetLineBox(i)->IsShown();
    return n;
  }
};

}  // namespace

TEST_F(PanelFixture, ModelsLinesValueAndTestNowOnThePulsegate) {
  wxChoice* menu = panel->GetDeviceMenu();
  EXPECT_EQ(menu->GetCount(), device->GetNumberOfModels());
  EXPECT_EQ(menu->GetCount(), 5u);
  EXPECT_EQ(menu->GetStringSelection(), "Tavrel Pulsegate");  // before any event is shown

  auto* e = static_cast<OVSdkDigitalOutObject*>(event.get());
  e->m_Action = OVSdkDigitalOutObject::kRaiseLines;
  Show(*e);
  EXPECT_EQ(panel->GetPortMenu()->GetStringSelection(), "Event codes");
  EXPECT_EQ(VisibleLineBoxes(), 8);
  EXPECT_EQ(panel->GetLineBox(2)->GetLabel(), "Line 2");

  // Ticking lines 0 and 3 gives 9; typing 160 ticks lines 5 and 7 only.
  ovtest::ClickOn(panel->GetLineBox(0));
  ovtest::ClickOn(panel->GetLineBox(3));
  EXPECT_EQ(panel->GetValueBox()->GetValue(), 9);
  panel->GetValueBox()->SetFocus();
  PumpFor(30);
  wxUIActionSimulator keys;
  keys.Char('a', wxMOD_CONTROL);
  keys.Text("160");
  PumpFor(60);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(panel->GetLineBox(i)->GetValue(), i == 5 || i == 7) << i;
  ovtest::SaveScreenshot(frame, "digital_output_panel");

  // "Test Now" raises the shown lines on the simulated Pulsegate.
  ovtest::ClickOn(panel->GetTestNowButton());
  ASSERT_TRUE(ovtest::PumpUntil([&] { return sim.LineCommands().size() >= 2; }, 3000));
  EXPECT_EQ(sim.LineCommands().back().command, std::string("mh\xA0\0", 4));
  EXPECT_EQ(device->FindOpenConnectionIndex(3051), -1);
  // The shown event itself is not changed by the preview.
  EXPECT_EQ(e->m_Value, 0u);
  ASSERT_TRUE(page->GetPageValues(*e));
  EXPECT_EQ(e->m_Value, 160u);
  EXPECT_EQ(e->m_Action, OVSdkDigitalOutObject::kRaiseLines);
  EXPECT_EQ(e->m_RemainingLines, OVSdkDigitalOutObject::kRemainingKeep);
  EXPECT_EQ(log.text, "");
}

TEST_F(PanelFixture, AReflectiveAccessoryPortIsOfferedOnlyAfterSetup) {
  auto* e = static_cast<OVSdkDigitalOutObject*>(event.get());
  e->m_ModelID = 3002;
  Show(*e);
  EXPECT_EQ(panel->GetDeviceMenu()->GetStringSelection(), "Tavrel QP-x60 Pad 4-Button");
  EXPECT_EQ(panel->GetPortMenu()->GetStringSelection(), "(No available port found)");
  EXPECT_FALSE(panel->GetPortMenu()->IsEnabled());
  EXPECT_TRUE(panel->GetSetupButton()->IsEnabled());
  // The long port text takes its room: "Setup..." is whole and covers none of it.
  PumpFor(60);
  EXPECT_EQ(ovtest::LayoutFaults(panel), "");
  // The names of the port that could drive lines: four boxes, values 0 to 15.
  EXPECT_EQ(VisibleLineBoxes(), 4);
  EXPECT_EQ(panel->GetValueBox()->GetMax(), 15);

  // "Setup..." opens the KVD setup dialog; choosing output lines and OK lists the port.
  // The dialog is modal: it is worked from idle time inside its own event loop.
  bool seen = false, busy = false;
  auto work = [&](wxIdleEvent& idle) {
    idle.Skip();
    if (seen || busy) return;
    OVSdkKvdSetupDlg* dlg = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<OVSdkKvdSetupDlg*>(w)) dlg = d->IsShown() ? d : nullptr;
    if (!dlg) {
      wxMilliSleep(1);
      idle.RequestMore();  // keep looking while the dialog comes up
      return;
    }
    busy = seen = true;
    EXPECT_EQ(XRCCTRL(*dlg, "model_name", wxStaticText)->GetLabel(), "QP-x60 Pad 4-Button");
    EXPECT_TRUE(XRCCTRL(*dlg, "rd_reflective", wxRadioButton)->GetValue());
    ovtest::ClickOn(XRCCTRL(*dlg, "rd_gp_output", wxRadioButton));
    ovtest::SaveScreenshot(dlg, "kvd_setup_dialog");
    ovtest::ClickOn(dlg->FindWindow(wxID_OK));
    busy = false;
  };
  wxTheApp->Bind(wxEVT_IDLE, work);
  ovtest::ClickOn(panel->GetSetupButton());
  const bool listed = ovtest::PumpUntil([&] { return seen && panel->GetPortMenu()->IsEnabled(); }, 4000);
  wxTheApp->Unbind(wxEVT_IDLE, work);
  ASSERT_TRUE(listed);
  EXPECT_EQ(panel->GetPortMenu()->GetStringSelection(), "Accessory");
  EXPECT_EQ(OVHwKvdDevice::CurrentSettings()->GetAccessoryConnectorMode(3002), 6);
  ASSERT_TRUE(page->GetPageValues(*e));
  EXPECT_EQ(e->m_ModelID, 3002u);
  EXPECT_EQ(e->m_Port, 0);
  EXPECT_EQ(e->GetRequiredHwPlugInID(), 3100);
}

TEST(DigitalOutputPanelAlone, WithoutDevicesTheMenuSaysSoAndTheEventKeepsItsDevice) {
  OVSdkDigitalOutput plugin;
  ovtest::TestPageHost host;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Digital Output");
  auto* panel = dynamic_cast<DigitalOutputEventPanel*>(plugin.FactoryFunction_GetNewEventPluginConfigPanel(frame));
  host.panel = panel;
  std::unique_ptr<OVSdkBaseEditorPage> page(plugin.CreatePropertyPage(&host));
  page->SetupPage(PageData());
  EXPECT_EQ(panel->GetDeviceMenu()->GetStringSelection(), "No compatible devices found)");
  EXPECT_FALSE(panel->GetDeviceMenu()->IsEnabled());
  OVSdkDigitalOutObject e;
  e.m_ModelID = 4242;
  e.m_Port = 3;
  e.m_Action = 7;  // unknown: send pulse
  ovtest::LogCapture log;
  PageData data;
  data.m_pEvent = &e;
  page->SetPageValues(data);
  EXPECT_NE(log.text.find("Event contained unknown output action."), std::string::npos);
  // No line names to show: the eight boxes are numbered, without the layout's room-making labels.
  for (int i = 0; i < 8; ++i) {
    wxCheckBox* line = panel->GetLinesBook()->m_Lines8[i];
    EXPECT_EQ(line->GetLabel(), wxString::Format("%d", i));
    EXPECT_TRUE(line->IsShown()) << i;
  }
  ASSERT_TRUE(page->GetPageValues(e));
  EXPECT_EQ(e.m_ModelID, 4242u);
  EXPECT_EQ(e.m_Port, 3);
  EXPECT_EQ(e.m_Action, 0);
  EXPECT_EQ(e.m_RemainingLines, OVSdkDigitalOutObject::kRemainingKeep);
  page.reset();
  frame->Destroy();
}

// The sixteen-line page is never shown: it keeps the room of its sixteen boxes and their hidden
// numbers without making them, and the book takes the same size as with the boxes made.
TEST(DigitalOutputLinesBook, TheSixteenLinePageKeepsTheRoomOfItsBoxesWithoutMakingThem) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Lines");
  auto* book = new DigiIOLinesChoiceBookWithHiddenCtrl(frame, wxID_ANY);
  wxWindow* page = book->GetPage(1);
  wxWindow* inner = page->FindWindow(10069);
  ASSERT_TRUE(inner);
  int boxes = 0;
  for (wxWindow* child : inner->GetChildren()) boxes += dynamic_cast<wxCheckBox*>(child) != nullptr;
  EXPECT_EQ(boxes, 0);
  const wxSize minimum = book->GetMinSize();

  // The row as it was made: sixteen unlabelled boxes over their hidden numbers.
  wxSizer* rows = inner->GetSizer();
  ASSERT_TRUE(rows && rows->GetItem(size_t(0)) && rows->GetItem(size_t(0))->IsSpacer());
  auto* grid = new wxFlexGridSizer(2, 16, 2, 2);
  for (int i = 0; i < 16; ++i) grid->Add(new wxCheckBox(inner, wxID_ANY, wxString()));
  for (int i = 0; i < 16; ++i) {
    auto* number = new wxStaticText(inner, wxID_ANY, wxString::Format("%d", i));
    number->Hide();
    grid->Add(number);
  }
  rows->Remove(0);
  rows->Insert(0, grid, 0, wxALL, 4);
  inner->InvalidateBestSize();
  wxSize made(0, 0);
  for (size_t i = 0; i < book->GetPageCount(); ++i) made.IncTo(book->GetPage(i)->GetBestSize());
  EXPECT_GT(grid->CalcMin().x, 16 * 10);
  EXPECT_EQ(minimum, made);
  frame->Destroy();
  PumpFor(30);
}
