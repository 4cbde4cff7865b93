/*
 * Keeps the controls of the event editor and a digital-output event in step. SetupPage has to come
 * first, because it gives the panel its pointers and fills the device menu that later calls
 * search. Loading an event selects its model and port and then calls the panel's own handlers so
 * that dependent controls follow; reading back takes the same menus and boxes in the other
 * direction. Menu entries carry model and port pointers as client data, and those, not the labels,
 * identify a choice.
 */
#include "OVSdkDigitalOutputEditorPage.h"

#include "DigitalOutputEventPanel.h"
#include "OVSdkDigitalOutput.h"

#include "OrvaneSDK/OVHwDevice.h"
#include "OrvaneSDK/OVSdkDigitalOut.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

#include <cmath>
#include <memory>

namespace OrvaneSDK {

wxString OVSdkDigitalOutputEditorPage::m_NoDevicesFoundMsg = _("No compatible devices found)");

OVSdkDigitalOutputEditorPage::OVSdkDigitalOutputEditorPage(OVSdkBaseEditorPageHost* host, OVSdkDigitalOutput& plugin)
    : OVSdkBaseEditorPage(host), m_Plugin(plugin) {
  // The boxes are looked up once, so the host's panel must already exist for them to be found.
  // Without it the entries stay null and UpdateOutputLineNames skips them.
  if (DigitalOutputEventPanel* panel = Panel())
    for (int i = 0; i < 8; ++i) m_LineBoxes[i] = panel->GetLinesBook()->m_Lines8[i];
}

OVSdkDigitalOutputEditorPage::~OVSdkDigitalOutputEditorPage() = default;

DigitalOutputEventPanel* OVSdkDigitalOutputEditorPage::Panel() const {
  // Null without a host or with a panel of another type. SetSelectedDevice and GetSelectedDevice
  // use the result unchecked, so SetPageValues and GetPageValues test it before calling them.
  return m_pHost ? dynamic_cast<DigitalOutputEventPanel*>(m_pHost->GetPanel()) : nullptr;
}

void OVSdkDigitalOutputEditorPage::SetupPage(PageData) {
  DigitalOutputEventPanel* panel = Panel();
  if (!panel) return;
  panel->SetPluginRelatedPointers(&m_Plugin, m_pHost, this);
  PopulateManufacturerMenu(*panel);
}

bool OVSdkDigitalOutputEditorPage::UpdatePageControls(OVSdkEventInstance&, int, bool usingList) {
  if (DigitalOutputEventPanel* panel = Panel()) panel->OnEventEditorTogglingStimList(usingList);
  return true;
}

boost::shared_ptr<EventEditorPanelInfo> OVSdkDigitalOutputEditorPage::GetEventEditorPanelInfo() const {
  // The caller always gets an object; without a panel its fields stay as constructed.
  boost::shared_ptr<EventEditorPanelInfo> info(new EventEditorPanelInfo);
  if (DigitalOutputEventPanel* panel = Panel()) {
    info->m_pChooser = panel->GetStaticOrListMenu();
    info->m_pListMenu = panel->GetSelectStimListMenu();
    info->m_pEditListButton = panel->GetEditStimListBtn();
    info->m_pCreateListButton = panel->GetCreateStimListBtn();
  }
  return info;
}

void OVSdkDigitalOutputEditorPage::PopulateManufacturerMenu(wxPanel& p) {
  auto* panel = dynamic_cast<DigitalOutputEventPanel*>(&p);
  if (!panel) return;
  wxChoice* menu = panel->GetDeviceMenu();
  menu->Clear();
  wxString kvdMaker;
  for (OVHwBaseDevice* device : m_Plugin.GetDevices()) {
    wxString maker;
    device->GetString(kStrDeviceMakerName, maker);
    if (device->GetPlugInID() == OVSdkDigitalOutObject::kKvdDevicePlugInID) kvdMaker = maker;
    // The menu holds the model as a plain pointer and does not own it, so the devices must keep
    // their models alive while the menu is in use.
    for (unsigned i = 0; OVHwBaseModel* model = device->GetModelPtrByIndex(i); ++i)
      menu->Append(maker + " " + model->GetName(), model);
  }
  if (menu->GetCount() > 0) {
    // If the maker is "X", the entry "X Pulsegate" is preselected, ignoring case. If nothing
    // matches, the first entry is selected.
    const wxString pulsegate = kvdMaker + " Pulsegate";
    int select = 0;
    for (unsigned i = 0; i < menu->GetCount(); ++i)
      if (menu->GetString(i).IsSameAs(pulsegate, false)) {
        select = int(i);
        break;
      }
    menu->SetSelection(select);
  } else {
    // GetSelectedDevice recognises this entry by its text and then leaves the event's device as it
    // was.
    menu->Append(m_NoDevicesFoundMsg, panel->GetPlaceholderModel());
    menu->SetSelection(0);
    menu->Disable();
  }
}

void OVSdkDigitalOutputEditorPage::SetPageValues(PageData data) {
  DigitalOutputEventPanel* panel = Panel();
  // The event is remembered, not copied, and OnPreview reads it later. An event of another type
  // gives null, which turns the preview off.
  m_pEvent = dynamic_cast<OVSdkDigitalOutObject*>(data.m_pEvent);
  if (!panel || !m_pEvent) return;
  SetSelectedDevice(*m_pEvent);
  if (m_pEvent->m_RemainingLines == OVSdkDigitalOutObject::kRemainingOpposite)
    panel->GetOppositeRadio()->SetValue(true);
  else
    panel->GetKeepRadio()->SetValue(true);
  panel->GetDurationBox()->SetValue(m_pEvent->m_PulseDuration);
  panel->GetIntervalBox()->SetValue(m_pEvent->m_PulseInterval);
  panel->GetRepeatBox()->SetValue(m_pEvent->m_RepeatCount);
  panel->GetValueBox()->SetValue(int(m_pEvent->m_Value));
  panel->UpdateSelectedLinesCheckboxes(int(m_pEvent->m_Value));
  // The button IDs follow ID_SEND_PULSE in the order of the action values, so action 2 selects
  // ID_SEND_PULSE + 2. Anything outside 0 to 2 falls back to the pulse.
  int id = DigitalOutputEventPanel::ID_SEND_PULSE + m_pEvent->m_Action;
  if (m_pEvent->m_Action < 0 || m_pEvent->m_Action > 2) {
    wxLogError("Event contained unknown output action. Replacing unknown with \"Send Pulse.\"");
    id = DigitalOutputEventPanel::ID_SEND_PULSE;
  }
  // The handler is called directly with an event built here, as if the user had chosen the action.
  wxCommandEvent choose(wxEVT_BUTTON, id);
  panel->OnDigOutOptionsChanged(choose);
  panel->Layout();
}

void OVSdkDigitalOutputEditorPage::SetSelectedDevice(const OVSdkDigitalOutObject& event) {
  DigitalOutputEventPanel* panel = Panel();
  wxChoice* menu = panel->GetDeviceMenu();
  bool found = false;
  for (unsigned i = 0; i < menu->GetCount(); ++i) {
    auto* model = static_cast<OVHwBaseModel*>(menu->GetClientData(i));
    if (model && model->GetID() == event.m_ModelID) {
      menu->SetSelection(int(i));
      found = true;
      break;
    }
  }
  // Setting a wxChoice selection from code sends no event, so the handler is called by hand. It
  // has to run before the port menu is read, and it runs even if the event's model was not found.
  wxCommandEvent changed(wxEVT_CHOICE, DigitalOutputEventPanel::ID_DEVICE);
  panel->OnDeviceChanged(changed);
  wxChoice* ports = panel->GetPortMenu();
  if (ports->GetCount() == 0) return;
  // A port ID has a meaning only on its own model. If the model or the port is not found, the
  // first port is selected.
  if (found)
    for (unsigned i = 0; i < ports->GetCount(); ++i) {
      auto* port = static_cast<OVHwPort*>(ports->GetClientData(i));
      if (port && port->GetID() == event.m_Port) {
        ports->SetSelection(int(i));
        return;
      }
    }
  ports->SetSelection(0);
}

void OVSdkDigitalOutputEditorPage::GetSelectedDevice(OVSdkDigitalOutObject& event) {
  DigitalOutputEventPanel* panel = Panel();
  wxChoice* menu = panel->GetDeviceMenu();
  const int sel = menu->GetSelection();
  if (sel < 0 || menu->GetStringSelection() == m_NoDevicesFoundMsg) return;
  auto* model = static_cast<OVHwBaseModel*>(menu->GetClientData(unsigned(sel)));
  if (!model) return;
  event.m_ModelID = model->GetID();
  // OnPreStartExperiment finds the device by this ID, so it must change together with the model.
  event.SetRequiredHwPlugInID(int(model->GetParentPlugInHwDeviceID()));
  wxChoice* ports = panel->GetPortMenu();
  const int p = ports->GetSelection();
  if (p >= 0) {
    auto* port = static_cast<OVHwPort*>(ports->GetClientData(unsigned(p)));
    event.m_Port = port ? port->GetID() : -1;
  }
}

bool OVSdkDigitalOutputEditorPage::GetPageValues(OVSdkEventInstance& instance) {
  auto* event = dynamic_cast<OVSdkDigitalOutObject*>(&instance);
  DigitalOutputEventPanel* panel = Panel();
  // True is returned here too, with the event left untouched.
  if (!event || !panel) return true;
  GetSelectedDevice(*event);
  panel->TransferGuiStateOntoEventObject(*event);
  // These fields are written after the panel's own transfer, so the controls read here have the
  // last word.
  event->m_RemainingLines = panel->GetOppositeRadio()->GetValue() ? OVSdkDigitalOutObject::kRemainingOpposite
                                                                  : OVSdkDigitalOutObject::kRemainingKeep;
  event->m_PulseDuration = panel->GetDurationBox()->GetValue();
  event->m_PulseInterval = panel->GetIntervalBox()->GetValue();
  event->m_RepeatCount = panel->GetRepeatBox()->GetValue();
  event->m_Value = wxUint32(panel->GetValueBox()->GetValue());
  return true;
}

void OVSdkDigitalOutputEditorPage::UpdateOutputLineNames(wxSizer* sizer) {
  DigitalOutputEventPanel* panel = Panel();
  if (!panel) return;
  wxChoice* ports = panel->GetPortMenu();
  const int sel = ports->GetSelection();
  OVHwPort* port = sel >= 0 ? static_cast<OVHwPort*>(ports->GetClientData(unsigned(sel))) : nullptr;
  // The devices write eight lines per port; boxes beyond a port's lines are hidden. Without a
  // device the eight boxes are only numbered (the layout's longer labels just reserve room).
  const int n = port ? std::min(port->GetNumberOfLines(), 8) : 8;
  for (int i = 0; i < 8; ++i) {
    if (!m_LineBoxes[i]) continue;
    if (i < n) m_LineBoxes[i]->SetLabel(port ? port->GetLineName(i) : wxString::Format("%d", i));
    m_LineBoxes[i]->Show(i < n);
  }
  panel->GetValueBox()->SetRange(0, int(std::pow(2.0, n)) - 1);
  // Hiding and renaming boxes changes the room they need, so their own sizer is laid out before
  // the outer one.
  if (m_LineBoxes[0] && m_LineBoxes[0]->GetContainingSizer()) m_LineBoxes[0]->GetContainingSizer()->Layout();
  if (sizer) sizer->Layout();
}

void OVSdkDigitalOutputEditorPage::OnPreview() {
  if (!m_pEvent) return;
  OVSdkEventPlugin* owner = m_pEvent->GetOwnerPlugInPtr();
  std::unique_ptr<OVSdkEventInstance> copy(owner ? owner->CreateNewEventObject() : new OVSdkDigitalOutObject);
  *copy = *m_pEvent;
  // The current control values go into the copy, so a preview does not change the event being
  // edited.
  GetPageValues(*copy);
  // The host is offered the preview first; the plug-in presents the copy itself only if the host
  // returns false.
  if (!m_pHost->ProcessPreviewEvent(true)) m_Plugin.OnPreviewEvent(*copy);
}

}  // namespace OrvaneSDK
