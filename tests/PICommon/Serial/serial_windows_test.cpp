// The serial-output page and port dialog in a test page host, and the PST box's settings window:
// what the controls store, the labels that follow them, and screenshots of each.
#include "LogCapture.h"
#include "OVSdkPSTInput.h"
#include "OVSdkSerialOutputEditorPage.h"
#include "TestPageHost.h"
#include "WindowScreenshot.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>

// Operates the serial-output page, its port dialog and the PST box's settings window from code:
// control values are set directly, matching wx events are sent by hand, and results are read from
// the controls, the event or the settings object. The SerialPage fixture builds the page in a
// frame from the resource file, ties it to a fresh event and takes it down again. Tests involving
// ports replace the list of ports, a setting that outlives the windows and is cleared at the end.
WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;

namespace {

// Looks a control up by its XRC name among the descendants of `w`. The result is null when there
// is no such control or it is of another class, and callers use it without a check, so a control
// renamed in the resource file must be renamed here too.
template <class T>
T* Find(wxWindow* w, const char* name) {
  return dynamic_cast<T*>(w->FindWindow(wxXmlResource::GetXRCID(name)));
}

// The caller owns the returned resources. A file that fails to load is reported here but an object
// still comes back; the test then stops where it finds no panel.
wxXmlResource* Resources(const char* file) {
  auto* res = new wxXmlResource(wxXRC_USE_LOCALE | wxXRC_NO_SUBCLASSING);
  res->InitAllHandlers();
  const char* dir = std::getenv("OV_PLUGIN_DIR");
  EXPECT_TRUE(res->Load(wxString::FromUTF8(dir ? dir : ".") + "/" + file)) << file;
  return res;
}

// Members are destroyed in reverse order after TearDown, so the event and the page go before the
// plug-in that made them. The frame is a raw pointer because wx deletes it after Destroy(), and
// the panel with it.
class SerialPage : public ::testing::Test {
 protected:
  void SetUp() override {
    res.reset(Resources("ev-SerialSend.xrc"));
    frame = new wxFrame(nullptr, wxID_ANY, "Event editor", wxDefaultPosition, wxSize(640, 360));
    panel = res->LoadPanel(frame, "panel_plugin_settings");
    ASSERT_TRUE(panel);
    host.reset(new ovtest::TestPageHost(panel));
    page.reset(dynamic_cast<OVSdkSerialOutputEditorPage*>(plugin.CreatePropertyPage(host.get())));
    ASSERT_TRUE(page);
    event.reset(static_cast<OVSdkSerialOutputObject*>(plugin.CreateNewEventObject()));
    PageData data;
    data.m_pEvent = event.get();
    data.m_pResources = res.get();
    page->SetupPage(data);
    page->SetPageValues(data);
    frame->Show();
  }
  void TearDown() override {
    // The page is cleaned up while its controls still exist. Destroy() just schedules the frame's
    // deletion, and wxYield() lets it happen now rather than during a later test.
    page->CleanUpPage();
    frame->Destroy();
    wxYield();
  }
  wxTextCtrl* Field() { return Find<wxTextCtrl>(panel, "text_serial_output"); }
  // SetSelection() sends no event, so the choice event is made by hand with the form in its
  // integer: 0 is the values form, 1 the text form.
  void ChooseForm(int form) {
    Find<wxChoice>(panel, "choice_output_type")->SetSelection(form);
    wxCommandEvent e(wxEVT_CHOICE, wxXmlResource::GetXRCID("choice_output_type"));
    e.SetInt(form);
    panel->GetEventHandler()->ProcessEvent(e);
  }
  // The event's id alone tells the page which button is meant. The call returns when the handler
  // has finished, which for the port button means after the modal dialog has closed.
  void Click(const char* name) {
    wxCommandEvent e(wxEVT_BUTTON, wxXmlResource::GetXRCID(name));
    panel->GetEventHandler()->ProcessEvent(e);
  }
  std::unique_ptr<wxXmlResource> res;
  OVSdkSerialOutput plugin;
  wxFrame* frame = nullptr;
  wxPanel* panel = nullptr;
  std::unique_ptr<ovtest::TestPageHost> host;
  std::unique_ptr<OVSdkSerialOutputEditorPage> page;
  std::unique_ptr<OVSdkSerialOutputObject> event;
};

}  // namespace

TEST_F(SerialPage, ValuesTextConversionAndLineEndLabel) {
  // Values: pieces split at commas and spaces, non-numbers skipped.
  ChooseForm(0);
  EXPECT_TRUE(Find<wxStaticText>(panel, "static_output_type_descr")->GetLabel().StartsWith("Enter the ASCII values"));
  EXPECT_FALSE(Find<wxButton>(panel, "btn_convert_to_ascii")->IsEnabled());
  // ChangeValue() sends no event, so the page has to read the field when asked. The empty piece
  // and "x" leave no gaps: 300 becomes the third value, and is kept whole although it exceeds a
  // byte.
  Field()->ChangeValue("1, 2,,x 300");
  ASSERT_TRUE(page->GetPageValues(*event));
  EXPECT_EQ(event->GetValueCount(), 3);
  EXPECT_EQ(event->GetValue(0), 1);
  EXPECT_EQ(event->GetValue(1), 2);
  EXPECT_EQ(event->GetValue(2), 300);
  // An emptied field sends nothing.
  Field()->ChangeValue("");
  page->GetPageValues(*event);
  EXPECT_EQ(event->GetValueCount(), 0);
  // Not read into the event before the switch, so changing the form must itself keep what was
  // typed.
  Field()->ChangeValue("7 8");

  // Each form keeps its content while switching.
  ChooseForm(1);
  Field()->ChangeValue("AB");
  ChooseForm(0);
  EXPECT_EQ(Field()->GetValue(), "7 8");
  ChooseForm(1);
  EXPECT_EQ(Field()->GetValue(), "AB");
  EXPECT_TRUE(Find<wxButton>(panel, "btn_convert_to_ascii")->IsEnabled());

  // Converting the text gives its byte values in the values form.
  Click("btn_convert_to_ascii");
  // A is 65 and B is 66, and the result replaces the "7 8" of the values form. No GetPageValues
  // call follows, so the conversion has to store the values in the event at once.
  EXPECT_EQ(Field()->GetValue(), "65 66");
  EXPECT_EQ(Find<wxChoice>(panel, "choice_output_type")->GetSelection(), 0);
  EXPECT_EQ(event->GetOutputForm(), 0);
  EXPECT_EQ(event->GetValueCount(), 2);

  // The line-feed label follows the CR box.
  wxCheckBox* cr = Find<wxCheckBox>(panel, "check_cr");
  cr->SetValue(true);
  wxCommandEvent tick(wxEVT_CHECKBOX, cr->GetId());
  tick.SetInt(1);
  panel->GetEventHandler()->ProcessEvent(tick);
  EXPECT_EQ(Find<wxCheckBox>(panel, "check_lf")->GetLabel(), "...and a line feed (LF)");
  ovtest::SaveWindowScreenshot(frame, "serial-output-page.png");
  cr->SetValue(false);
  tick.SetInt(0);
  panel->GetEventHandler()->ProcessEvent(tick);
  EXPECT_EQ(Find<wxCheckBox>(panel, "check_lf")->GetLabel(), "A line feed (LF)");
  page->GetPageValues(*event);
  EXPECT_FALSE(event->GetAddCR());
}

TEST_F(SerialPage, PortDialogShowsAndStoresTheChosenValues) {
  OVHwPhySerial::SetEnumerationOverride({"ttyS0", "ttyUSB1"});
  boost::shared_ptr<OVSdkSerialPortSettings> settings = OVSdkSerialOutput::GetCurrentSettings();
  // After the port and speed come data bits, parity, stop bits and handshaking, the last three as
  // positions in their choices. Each value differs from the one picked later, so a setting the
  // dialog failed to store would show.
  settings->GetPortConfig() = OVHwSerialPortConfigInfo("ttyUSB1", 57600, 7, 2, 2, 1);
  int changed = 0;
  OVSdkSetSettingsChangedHandler([&](OVSdkBase& p) { changed += p.GetPlugInID() == 1020; });
  {
    // Lives in its own block, so it is gone before the loop below searches the top-level windows
    // for the modal dialog.
    OVSdkSerialOutputSettingsDlg dlg(frame, &plugin, res.get(), settings);
    ASSERT_TRUE(dlg.IsBuilt());
    dlg.TransferDataToWindow();
    dlg.Show();
    EXPECT_EQ(Find<wxChoice>(&dlg, "choice_port")->GetStringSelection(), "ttyUSB1");
    EXPECT_EQ(Find<wxChoice>(&dlg, "choice_baud_rate")->GetStringSelection(), "57600");
    EXPECT_EQ(Find<wxChoice>(&dlg, "choice_data_bits")->GetStringSelection(), "7");
    EXPECT_EQ(Find<wxChoice>(&dlg, "choice_parity")->GetSelection(), 2);
    EXPECT_EQ(Find<wxChoice>(&dlg, "choice_stop_bits")->GetSelection(), 2);
    EXPECT_EQ(Find<wxChoice>(&dlg, "choice_handshaking")->GetSelection(), 1);
    ovtest::SaveWindowScreenshot(&dlg, "serial-port-dialog.png");
  }
  // Through the page's button: the dialog comes up modal, the user picks and confirms.
  wxTheApp->CallAfter([&] {
    // Queued before the click and run from the dialog's modal loop, since the click does not
    // return until the dialog closes.
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dlg = dynamic_cast<OVSdkSerialOutputSettingsDlg*>(w);
      if (!dlg) continue;
      Find<wxChoice>(dlg, "choice_port")->SetStringSelection("ttyS0");
      Find<wxChoice>(dlg, "choice_baud_rate")->SetStringSelection("9600");
      Find<wxChoice>(dlg, "choice_data_bits")->SetStringSelection("8");
      Find<wxChoice>(dlg, "choice_parity")->SetSelection(0);
      Find<wxChoice>(dlg, "choice_stop_bits")->SetSelection(0);
      Find<wxChoice>(dlg, "choice_handshaking")->SetSelection(2);
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(dlg->FindWindow(wxID_OK));
      dlg->GetEventHandler()->ProcessEvent(ok);
    }
  });
  Click("btn_setup_port");
  EXPECT_EQ(settings->GetPortConfig(), OVHwSerialPortConfigInfo("ttyS0", 9600, 8, 0, 0, 2));
  // The one change comes from the confirmed dialog; merely showing the first one reported none.
  EXPECT_EQ(changed, 1);
  // The handler refers to the local `changed`, so it is replaced by an empty one before the test
  // returns.
  OVSdkSetSettingsChangedHandler(SettingsChangedHandler());
  OVHwPhySerial::ClearEnumerationOverride();
}

TEST(PSTSettingsWindow, PortAndSpeed) {
  std::unique_ptr<wxXmlResource> res(Resources("in-PSTBox.xrc"));
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Participant input", wxDefaultPosition, wxSize(420, 220));
  wxPanel* panel = res->LoadPanel(frame, "panel_plugin_settings");
  ASSERT_TRUE(panel);
  OVHwPhySerial::SetEnumerationOverride({"ttyS0", "ttyS1"});
  OVSdkPSTInput box;
  boost::shared_ptr<OVSdkSerialPortSettings> s = box.GetSettings();
  struct {
    int baud;
    int selection;
    int savedBack;
  } cases[] = {{9600, 0, 9600}, {19200, 1, 19200}, {38400, 1, 19200}};
  // The first speed stands for 9600 and the second for 19200. A stored 38400 is shown as 19200,
  // and applying the window's values stores 19200 in its place.
  for (auto& c : cases) {
    s->GetPortConfig() = OVHwSerialPortConfigInfo("ttyS1", c.baud);
    auto gui = box.GetParticipantInputWindowHelper();
    gui->ConfigureWindowUsingCurrentPluginState(*panel);
    EXPECT_EQ(Find<wxChoice>(panel, "choice_speed")->GetSelection(), c.selection);
    EXPECT_EQ(Find<wxChoice>(panel, "choice_port")->GetStringSelection(), "ttyS1");
    Find<wxChoice>(panel, "choice_port")->SetStringSelection("ttyS0");
    EXPECT_TRUE(gui->ApplyWindowValuesToInputPlugin(*panel));
    EXPECT_EQ(s->GetPortConfig().m_Baud, c.savedBack);
    EXPECT_EQ(s->GetPortConfig().m_PortName, "ttyS0");
  }
  frame->Show();
  ovtest::SaveWindowScreenshot(frame, "pst-settings.png");
  OVHwPhySerial::ClearEnumerationOverride();
  frame->Destroy();
}

// Closing the page without a port: a box that never had one is told what to do; one whose port
// is not connected now keeps it without being told so.
TEST(PSTSettingsWindow, WithoutAChosenPortTheMessageSaysWhatToDo) {
  std::unique_ptr<wxXmlResource> res(Resources("in-PSTBox.xrc"));
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Participant input");
  wxPanel* panel = res->LoadPanel(frame, "panel_plugin_settings");
  ASSERT_TRUE(panel);
  OVHwPhySerial::SetEnumerationOverride({});
  OVSdkPSTInput box;
  const char* advice = "Connect it to this computer, then choose its port in Experiment > Participant Input.";
  for (const char* had : {"", "ttyS1"}) {
    box.GetSettings()->GetPortConfig().m_PortName = had;
    auto gui = box.GetParticipantInputWindowHelper();
    gui->ConfigureWindowUsingCurrentPluginState(*panel);
    // Started after the window is filled, so it catches the messages of applying the values and
    // not earlier ones.
    ovtest::LogCapture log;
    gui->ApplyWindowValuesToInputPlugin(*panel);
    // The right-hand side is true for the empty name: that case must get the advice, and "ttyS1"
    // must not.
    EXPECT_EQ(log.text.find(advice) != std::string::npos, *had == 0) << log.text;
    EXPECT_EQ(box.GetSettings()->GetPortConfig().m_PortName, had);
  }
  OVHwPhySerial::ClearEnumerationOverride();
  frame->Destroy();
}
