/*
 * Links a serial response pad to the experiment, both during a run and in the window where the pad
 * is set up. A run first tries the port and baud rate kept in the settings and searches only when
 * that fails; the open connection then goes into the static ms_pKvdPort of the base. The window
 * fills a menu with pointers to the device's own model objects, and an event handler passes clicks
 * and choices on to the input. Window and input work on the settings object from GetKvdSettings,
 * so a search result or an accepted model change is written where OnStartExperiment reads it.
 */
#include "OVSdkQPx60Input.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include "OrvaneSDK/OVSdkQuestions.h"

namespace OrvaneSDK {

namespace {
// Gives null both for a missing window and for a page without this control, so callers need a
// single test.
wxChoice* ModelChoice(const wxWindow* window) {
  return window ? dynamic_cast<wxChoice*>(window->FindWindow(wxXmlResource::GetXRCID("choice_model"))) : nullptr;
}
}  // namespace

OVSdkQPx60Input::OVSdkQPx60Input() = default;
OVSdkQPx60Input::~OVSdkQPx60Input() = default;

bool OVSdkQPx60Input::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("QP-x60 Series Response Pad");
    return true;
  }
  return OVSdkKvdInput::GetString(id, text);
}

void OVSdkQPx60Input::GetShortString(wxString& text) const { text = _("QP-x60 Pad"); }

// Product ID 2 decides. A model object of another class fails the cast and is turned down, which
// keeps it out of the menu filled by ConfigureWindowUsingCurrentPluginState.
bool OVSdkQPx60Input::TheGivenHardwareModelCanBeSelectedForInput(const OVHwBaseModel& model) const {
  auto* kvd = dynamic_cast<const OVHwKvdModel*>(&model);
  return kvd && kvd->GetProductID() == 2;
}

// A model other than the four listed gives an empty list, and CreateDefaultResponses then adds
// nothing. Model 3002 has no table, so its names are made up from the position: three buttons give
// "Button 1 (left)", "Button 2" and "Button 3".
std::vector<wxString> OVSdkQPx60Input::DefaultResponseNames(unsigned modelID, int buttons) {
  static const char* const k3001[] = {"Button 1 (top)", "Button 2 (left)", "Button 3 (center)", "Button 4 (right)",
                                      "Button 5 (bottom)"};
  static const char* const k3003[] = {"Button 1 (top left)",    "Button 2", "Button 3", "Button 4 (left thumb)",
                                      "Button 5 (right thumb)", "Button 6", "Button 7", "Button 8 (top right)"};
  static const char* const k3004[] = {"Button 1 (large, top left)",    "Button 2 (large, top right)",
                                      "Button 3 (large, bottom left)", "Button 4 (large, bottom right)",
                                      "Button 5 (small, top left)",    "Button 6 (small, top right)",
                                      "Button 7 (small, bottom left)", "Button 8 (small, bottom right)"};
  std::vector<wxString> names;
  if (modelID != 3001 && modelID != 3002 && modelID != 3003 && modelID != 3004) return names;
  for (int i = 0; i < buttons; ++i) {
    wxString name;
    // The index is checked against the table size before use. If model 3001 is described with 6
    // buttons, i = 5 matches no branch and an empty name is added, so the list still has one entry
    // per button.
    if (modelID == 3001 && i < 5)
      name = wxGetTranslation(k3001[i]);
    else if (modelID == 3003 && i < 8)
      name = wxGetTranslation(k3003[i]);
    else if (modelID == 3004 && i < 8)
      name = wxGetTranslation(k3004[i]);
    else if (modelID == 3002)
      name = i == 0 ? wxString(_("Button 1 (left)")) : wxString::Format(_("Button %d"), i + 1);
    names.push_back(name);
  }
  return names;
}

// The button count is read from the port at index 1 of the model description, so no pad has to be
// connected. Without a device, a known model or that port, the count is 0 and so is the result.
int OVSdkQPx60Input::CreateDefaultResponses(AddResponseFunction add) {
  const unsigned id = unsigned(GetKvdSettings()->GetModelID());
  OVHwKvdDevice* device = GetKvdDevice();
  OVHwKvdModel* model = device ? device->ReturnTargetedKvdModelInfo(id) : nullptr;
  OVHwPort* buttons = model ? model->GetPortByIndex(1) : nullptr;
  const std::vector<wxString> names = DefaultResponseNames(id, buttons ? buttons->GetNumberOfLines() : 0);
  for (size_t i = 0; i < names.size(); ++i) {
    OVSdkDiscreteKeyResp* r = new OVSdkDiscreteKeyResp(false);
    r->SetInputPlugInID(kPlugInID);
    // Key codes start at 0 while the names start at 1, so "Button 1" gets code 0. Reordering the
    // names would therefore attach them to other buttons.
    r->SetKeyCode(uint16_t(i));
    add(names[i], r);
  }
  return int(names.size());
}

// The menu only carries the pointer as client data; the object stays with the device and must not
// be deleted here. A negative selection means that nothing is chosen.
OVHwKvdModel* OVSdkQPx60Input::GetModelIdFromGUIPanel(const wxWindow* window) {
  wxChoice* choice = ModelChoice(window);
  if (!choice || choice->GetSelection() < 0) return nullptr;
  return static_cast<OVHwKvdModel*>(choice->GetClientData(unsigned(choice->GetSelection())));
}

// A null `model` means the one selected in the window. A click searches for that model and then
// the others, while a call without a click searches for the one model only and leaves the
// reporting to the caller.
OVHwKvdModel* OVSdkQPx60Input::OnAutoDetect(OVHwKvdModel* model, bool userClicked, wxWindow* window) {
  OVHwKvdDevice* device = GetKvdDevice();
  if (!device) return nullptr;
  OVHwKvdModel* chosen = model ? model : GetModelIdFromGUIPanel(window);
  const unsigned id = chosen ? chosen->GetID() : 0;
  wxString name = chosen ? chosen->GetName() : wxString();
  if (name.empty()) name = _("QP-x60 Response Pad");
  wxString port;
  // AutoDetect writes port and baud only on success. After a failed search the settings therefore
  // hold an empty port and kNoPortFound, and the next OnStartExperiment goes straight to a search
  // instead of trying an old location.
  int baud = OVSdkKvdInputSettings::kNoPortFound;
  OVHwKvdModel* found = nullptr;
  if (userClicked) {
    // One search for the chosen model and, failing it, any other: the pad is asked about its mode
    // and switched once, not once per model.
    std::vector<unsigned> ids{id};
    for (unsigned other : {3001u, 3002u, 3003u, 3004u})
      if (other != id) ids.push_back(other);
    // Without a chosen model the first entry is 0, which is no pad model, so it is dropped. With
    // 3002 chosen the list is 3002, 3001, 3003, 3004, and the chosen model is compared first.
    if (!chosen) ids.erase(ids.begin());
    found = device->AutoDetect(window, ids, _("QP-x60 Response Pad"), port, baud, OVHwKvdDevice::kAskBeforeSwitching);
  } else {
    found = device->AutoDetect(window, id, name, port, baud,
                               OVHwKvdDevice::kNoClosingMessage | OVHwKvdDevice::kAskBeforeSwitching);
  }
  boost::shared_ptr<OVSdkKvdInputSettings> settings = GetKvdSettings();
  settings->GetPortConfig().m_PortName = port;
  settings->GetPortConfig().m_Baud = baud;
  if (userClicked && found) InteractWithHumanUserAfterTheyClickTheAutodetectButton(found == chosen, window, found);
  return found;
}

// Called only after a successful search. A different model changes the menu only if the user says
// yes and the host then agrees.
void OVSdkQPx60Input::InteractWithHumanUserAfterTheyClickTheAutodetectButton(bool sameAsChosen, wxWindow* window,
                                                                             OVHwKvdModel* model) {
  if (sameAsChosen) {
    wxMessageBox(wxString::Format(_("The \"%s\" was detected."), model->GetName()), "Orvane", wxOK | wxICON_INFORMATION,
                 window);
    return;
  }
  wxChoice* choice = ModelChoice(window);
  if (!choice) return;
  const wxString question =
      wxString::Format(_("Orvane found an \"%s\" instead of an \"%s\".  \nWould you like to change the selection?"),
                       model->GetName(), choice->GetStringSelection().Strip(wxString::trailing));
  if (!OVSdkQuestions::AskYesNo(question, window)) return;
  // The entry is found by comparing pointers, which works because menu and search both hand out
  // the device's model objects. SetSelection sends no choice event, so OnChooseModel does not ask
  // the host a second time.
  for (unsigned i = 0; i < choice->GetCount(); ++i) {
    if (choice->GetClientData(i) != model) continue;
    if (ChangeModelIfTheHostAgrees(window, model)) choice->SetSelection(int(i));
    break;
  }
}

// The new ID is stored before the event is sent, so a handler that reads the settings already sees
// the new model. After a refusal the old ID is put back.
bool OVSdkQPx60Input::ChangeModelIfTheHostAgrees(wxWindow* window, OVHwKvdModel* model) {
  boost::shared_ptr<OVSdkKvdInputSettings> settings = GetKvdSettings();
  const int remembered = settings->GetModelID();
  settings->SetModelID(int(model->GetID()));
  // The host replaces the responses of the old model with the new one's, or refuses.
  OVSdkModelChangeNotifyEvent notify(int(model->GetID()));
  window->GetEventHandler()->ProcessEvent(notify);
  if (!notify.IsAllowed()) settings->SetModelID(remembered);
  return notify.IsAllowed();
}

namespace {
// What the user reads when the pad does not answer, with what to do about it.
const char* const kPadNotFound =
    "Orvane couldn't find a QP-x60 response pad connected to this computer.  Check that the pad is plugged in, "
    "then run the experiment again, or choose another input in Participant Input (Experiment menu).";
}  // namespace

// Returns 0 once the pad is open, the base's own code if its start fails, and otherwise kNotFound.
// A pad of another model than the selected one also stops the run, because the responses were made
// for the selected model.
int OVSdkQPx60Input::OnStartExperiment(RunningExperimentNecessities& necessities) {
  if (int r = OVSdkKvdInput::OnStartExperiment(necessities)) return r;
  m_ConnectionIndex = -1;
  OVHwKvdDevice* device = GetKvdDevice();
  boost::shared_ptr<OVSdkKvdInputSettings> settings = GetKvdSettings();
  const unsigned id = unsigned(settings->GetModelID());
  OVHwKvdModel* model = device ? device->ReturnTargetedKvdModelInfo(id) : nullptr;
  if (!device) {
    wxLogError("%s", kPadNotFound);
    return kNotFound;
  }
  const OVHwSerialPortConfigInfo& where = settings->GetPortConfig();
  // The remembered location is used only when it is complete. Open also returns -1 when another
  // device answers there, so a pad moved to another port leads to the search below.
  if (!where.m_PortName.empty() && model && where.m_Baud != OVSdkKvdInputSettings::kNoPortFound)
    m_ConnectionIndex = device->Open(*this, model, where.m_Baud, where.m_PortName);
  int result = 0;
  if (m_ConnectionIndex == -1) {
    OVHwKvdModel* found = OnAutoDetect(model, false, nullptr);
    if (!found) {
      wxLogError("%s", kPadNotFound);
      return kNotFound;
    }
    if (found != model) {
      wxLogError(
          "Orvane found an \"%s\", but this doesn't match the model you selected.  \nClick on the Experiment menu "
          "and select Participant Input to set the model correctly.",
          found->GetName());
      return kNotFound;
    }
    // The search has closed its probe and written the new location to the settings, so the port
    // can now be opened with those values.
    m_ConnectionIndex =
        device->Open(*this, model, settings->GetPortConfig().m_Baud, settings->GetPortConfig().m_PortName);
    if (m_ConnectionIndex == -1) return kNotFound;
  }
  // The pointer is fetched again for each run because the device deletes its connection objects in
  // CloseAllConnections. The flush comes first so that input from before the run is not left
  // waiting.
  ms_pKvdPort = device->FindOpenConnectionPtr(id);
  if (ms_pKvdPort) ms_pKvdPort->FlushEx();
  SetModelParams();
  return result;
}

// The helper shares ownership of the settings but holds a plain pointer to this input, so the
// input must outlive it.
boost::shared_ptr<Interface_ParticipantInputWindowHelper> OVSdkQPx60Input::GetParticipantInputWindowHelper() {
  const OVSdkPlugInInfo* info = GetPlugInInfoObject();
  return boost::shared_ptr<Interface_ParticipantInputWindowHelper>(
      new QP60InputGUILogic(GetKvdSettings(), info ? info->m_FilePath : wxString(), this));
}

// ---- settings window

QP60InputGUILogic::QP60InputGUILogic(boost::shared_ptr<OVSdkKvdInputSettings> settings, const wxString& plugInPath,
                                     OVSdkQPx60Input* input)
    : m_Settings(settings), m_PlugInPath(plugInPath), m_pInput(input) {}

QP60InputGUILogic::~QP60InputGUILogic() = default;

// The menu must be filled and its selection set before the handler's ProcessModelChange, which
// reads that selection. That last call also corrects the setup button, which the first line
// enables whatever the model is.
void QP60InputGUILogic::ConfigureWindowUsingCurrentPluginState(wxWindow& window) {
  InputGUIFunctions::EnableOrDisableKvdSetupButton(window, true, m_pInput->GetAccessoryConnectorMode());
  DiscreteKeySettingsProcessing::SetWaitForKeyPressControlValues(window, m_Settings->GetKeySettings());
  if (wxChoice* choice = ModelChoice(&window)) {
    choice->Clear();
    OVHwKvdDevice* device = m_pInput->GetKvdDevice();
    for (unsigned i = 0; device; ++i) {
      OVHwBaseModel* model = device->GetModelPtrByIndex(i);
      if (!model) break;
      if (m_pInput->TheGivenHardwareModelCanBeSelectedForInput(*model)) choice->Append(model->GetName(), model);
    }
    // If the stored ID matches no entry, nothing is selected, and applying the window in that
    // state stores -1 as the model ID.
    for (unsigned i = 0; i < choice->GetCount(); ++i)
      if (static_cast<OVHwBaseModel*>(choice->GetClientData(i))->GetID() == unsigned(m_Settings->GetModelID())) {
        choice->SetSelection(int(i));
        break;
      }
  }
  auto* handler = new OVQpx60ModelEventHandler(m_PlugInPath, &window, m_Settings, m_pInput);
  window.PushEventHandler(handler);
  DiscreteKeySettingsProcessing::UpdateWaitForKeyPressControls(window, m_Settings->GetKeySettings());
  handler->ProcessModelChange();
}

// Reads the controls back into the shared settings. The model info is checked last because it
// depends on the ID set just before.
bool QP60InputGUILogic::ApplyWindowValuesToInputPlugin(const wxWindow& window) {
  DiscreteKeySettingsProcessing::MutateSettingsToApplyWaitForKeyPressValues(window, m_Settings->GetKeySettings());
  OVHwKvdModel* model = OVSdkQPx60Input::GetModelIdFromGUIPanel(&window);
  m_Settings->SetModelID(model ? int(model->GetID()) : -1);
  m_pInput->CheckNewSettingsForModelInfo();
  return true;
}

OVQpx60ModelEventHandler::OVQpx60ModelEventHandler(const wxString& plugInPath, wxWindow* window,
                                                   boost::shared_ptr<OVSdkKvdInputSettings> settings,
                                                   OVSdkQPx60Input* input)
    : OVQpModelEventHandler(plugInPath, window, settings), m_pInput(input), m_KvdSettings(settings) {
  Bind(wxEVT_BUTTON, &OVQpx60ModelEventHandler::OnAutoDetect, this, wxXmlResource::GetXRCID("btn_auto_detect"));
  Bind(wxEVT_BUTTON, &OVQpx60ModelEventHandler::OnClickedSetup, this, wxXmlResource::GetXRCID("btn_setup_acc"));
  Bind(wxEVT_CHOICE, &OVQpx60ModelEventHandler::OnChooseModel, this, wxXmlResource::GetXRCID("choice_model"));
  // The page has timer controls that this pad does not use; they are hidden if present, and the
  // new layout closes the gap.
  for (const char* name : {"id_chk_timer", "id_timer_line"})
    if (wxWindow* w = window->FindWindow(wxXmlResource::GetXRCID(name))) w->Hide();
  window->Layout();
}

// The accessory mode is taken from the model shown in the menu, which can differ from the stored
// one. The stored model's mode is used only when there is no device or no selection.
void OVQpx60ModelEventHandler::ProcessModelChange() {
  OVHwKvdModel* model = OVSdkQPx60Input::GetModelIdFromGUIPanel(m_pWindow);
  OVHwKvdDevice* device = m_pInput->GetKvdDevice();
  const bool setup = model && device && device->HasSetupDialog(int(model->GetID()));
  const int mode = device && model
                       ? device->GetConstReferenceToAccessorySettings().GetAccessoryConnectorMode(int(model->GetID()))
                       : m_pInput->GetAccessoryConnectorMode();
  InputGUIFunctions::EnableOrDisableKvdSetupButton(*m_pWindow, setup, mode);
  OVQpModelEventHandler::ProcessModelChange();
}

// The host is asked only when the choice differs from the stored model, so picking the same entry
// again leaves the responses alone.
void OVQpx60ModelEventHandler::OnChooseModel(wxCommandEvent& event) {
  OVHwKvdModel* model = OVSdkQPx60Input::GetModelIdFromGUIPanel(m_pWindow);
  const int before = m_KvdSettings->GetModelID();
  if (model && int(model->GetID()) != before && !m_pInput->ChangeModelIfTheHostAgrees(m_pWindow, model)) {
    // Refused: the menu shows the model the input keeps.
    auto* choice = static_cast<wxChoice*>(event.GetEventObject());
    for (unsigned i = 0; choice && i < choice->GetCount(); ++i)
      if (static_cast<OVHwBaseModel*>(choice->GetClientData(i))->GetID() == unsigned(before)) choice->SetSelection(int(i));
  }
  event.Skip();  // the base lays the page out for the model
}

void OVQpx60ModelEventHandler::OnAutoDetect(wxCommandEvent&) { m_pInput->OnAutoDetect(nullptr, true, m_pWindow); }

// With nothing selected, the stored model is set up. The mode is shown again afterwards because
// the dialog may have changed it.
void OVQpx60ModelEventHandler::OnClickedSetup(wxCommandEvent&) {
  OVHwKvdModel* model = OVSdkQPx60Input::GetModelIdFromGUIPanel(m_pWindow);
  m_pInput->OnClickedSetup(m_pWindow, model ? int(model->GetID()) : m_KvdSettings->GetModelID());
  InputGUIFunctions::UpdateAccessoryConnectorMode(*m_pWindow, m_pInput->GetAccessoryConnectorMode());
}

}  // namespace OrvaneSDK
