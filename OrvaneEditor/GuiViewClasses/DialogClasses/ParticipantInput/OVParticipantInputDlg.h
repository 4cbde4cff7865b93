#pragma once
// "Participant Input": which input plug-ins the experiment uses, each plug-in's settings page
// and the responses it defines. Every change goes into the experiment at once (there is no
// Cancel); the settings shown on the pages are written back to the plug-ins, and kept with the
// experiment, when the dialog closes.
//
// Entry point: OVParticipantInputDlg::LaunchModalParticipantInputDlg(parent, experiment), used
// by Experiment > Participant Input... and by the event editor's response button.
#include "IOVListCtrl.h"
#include "OVCore/OVFields.h"
#include "OVDialogBase.h"
#include "OVListEditorEvtHandler.h"

#include <wx/listctrl.h>

#include <map>
#include <memory>
#include <vector>

class OVPanelSwitcher;

namespace OrvaneSDK {
class OVSdkModelChangeNotifyEvent;
}

namespace Orvane {

class OVListCtrlCheckableSimple;
class OVParticipantInputDlg;
class OVElement;
class OVPlugIn;
class OVPortsInUseScope;
class OVResponse;
class OVSimpleListView;

// Pushed onto the device list: a box the list turned (by a click on it or by Space) asks the
// dialog, and a refused change turns it back, so the box always shows what the experiment uses.
class OVCheckedChangedEvtHandler : public wxEvtHandler {
 public:
  OVCheckedChangedEvtHandler(OVParticipantInputDlg* dialog, OVListCtrlCheckableSimple* list);
  void OnTickChanged(wxListEvent& event);

 private:
  OVParticipantInputDlg* m_dialog;
  OVListCtrlCheckableSimple* m_list;
};

class OVParticipantInputDlg : public OVDialogBase {
 public:
  // Builds the dialog, runs it modally and destroys it; only a change marks the experiment modified.
  static void LaunchModalParticipantInputDlg(wxWindow* parent, OVExperiment* experiment);

  OVParticipantInputDlg(wxWindow* parent, OVExperiment* experiment);
  ~OVParticipantInputDlg() override;
  bool Destroy() override;
  wxString GetPersistenceName() const override { return "OVParticipantInputDlg"; }

  class ResponsesEditorAdapter : public IOrderedListEditor {
   public:
    explicit ResponsesEditorAdapter(OVParticipantInputDlg* dialog) : m_dialog(dialog) {}
    bool EditItem(int index) override;
    void DeleteItem(unsigned index) override;
    void FillList() override;
    IOVListCtrl* GetList() override;
    void MoveItemUp(int index) override;
    void MoveItemDown(int index) override;

   private:
    OVParticipantInputDlg* m_dialog;
  };

  int PopulateDevicesListbox(const std::vector<int32_t>& usedIds);
  void PopulateNotebook();
  void UpdatePanelsVisibilty(bool ticked);
  void DoSelectDevice(int row, bool ticked);
  OVSimpleListView* GetResponsesListControl(int row);
  void ResponsesFillList();
  bool CheckConflicts(int row);
  // true accepts the click on the row's check box.
  bool OnCheckedChanged(int row, bool ticked);
  void AddListEventHandlingThroughoutNotebook();
  void HideResponsesPriorityHelpText();
  void ShowOneResponsesPriorityHelpText(OVPlugIn* plugIn, bool moreThanOne);
  bool ResponsesEditItem(int index);
  void ResponsesDeleteItem(int index);
  void DoMoveItem(int delta);
  void PseudoDestructor();

  // Whether any event accepts the response or scores by it (null: no).
  bool IsResponseUsedInEvents(const OVResponse* response) const;
  // Loads an image of any type from the toolkit's virtual file system ("memory:", "file:" and
  // plain paths); the bitmap stays as it was when the path cannot be opened or read as an image.
  static bool GetMemoryBitmap(const wxString& path, wxBitmap& bitmap);

  OVListCtrlCheckableSimple* GetDevicesList() const { return m_devices; }
  OVPanelSwitcher* GetSettingsSwitcher() const { return m_switcherMain; }
  OVPanelSwitcher* GetPictureSwitcher() const { return m_switcherBmp; }
  const std::vector<OVPlugIn*>& GetInputPlugIns() const { return m_plugIns; }

 private:
  void OnSelectDevice(wxListEvent& event);
  void OnModelChanged(OrvaneSDK::OVSdkModelChangeNotifyEvent& event);
  void OnDone(wxCommandEvent& event);
  void OnUpdatePreviewButton(wxUpdateUIEvent& event);
  void ResponsesPreview(wxCommandEvent& event);

  OVPlugIn* PlugInAt(int row) const;
  int CurrentPage() const;
  void ConfigurePage(OVPlugIn* plugIn, bool enabled);
  void AddDefaultResponses(OVPlugIn* plugIn);
  void WriteUsedInputsToConfig() const;
  bool AnyDeviceTicked() const;
  // Whether the plug-in's settings differ from those the dialog opened with; unchanged ones are
  // stored quietly for an input that had none.
  bool SettingsChangedSinceOpening(OVPlugIn* plugIn) const;
  void GrowToFitContents();
  // The experiment's responses of the plug-in, in the experiment's order.
  std::vector<OVElement*> ResponsesOf(const OVPlugIn* plugIn) const;

  OVPanelSwitcher* m_switcherMain = nullptr;
  OVPanelSwitcher* m_switcherBmp = nullptr;
  OVListCtrlCheckableSimple* m_devices = nullptr;
  std::vector<OVPlugIn*> m_plugIns;
  OVCheckedChangedEvtHandler* m_clickHandler = nullptr;
  IOVListCtrlImplForListCtrl m_listWrapper;
  ResponsesEditorAdapter m_adapter;
  bool m_closed = false;
  std::map<const OVPlugIn*, OVPlugInData> m_opened;
  // While the dialog is open a pad's search leaves the experiment's other serial ports alone.
  std::unique_ptr<OVPortsInUseScope> m_portsInUse;
};

// While it lives, a device's search (Auto-Detect, a device's test) sends nothing to the serial
// ports that the experiment's events and other inputs use.
std::unique_ptr<OVPortsInUseScope> KeepSearchesOffPortsOf(OVExperiment* experiment);

// Makes Experiment > Participant Input... open this dialog.
void RegisterParticipantInputDialog();

}  // namespace Orvane
