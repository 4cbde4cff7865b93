/*
 * Declares the panel and the paged lines chooser inside it. The panel owns the logic: it switches
 * the chooser's pages, reads its value box and line boxes, and fills the device-dependent parts.
 * Outside code creates the panel, hands over the plug-in, host and page, and then works on the
 * controls through the getters. The control ids are shared with the event table in the source
 * file.
 */
#pragma once
// The settings panel of the digital-output event: lines (check boxes or a value, or a stimulus
// list), the action with its options, the device model and port, and "Test Now".
#include "TavrelChoiceBookWithHiddenCtrl.h"

#include "OrvaneSDK/OVHwDevice.h"

#include <wx/panel.h>

#include <memory>

class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;

namespace OrvaneSDK {
class OVSdkBaseEditorPageHost;
class OVSdkDigitalOutObject;
class OVSdkDigitalOutput;
class OVSdkDigitalOutputEditorPage;
}  // namespace OrvaneSDK

// The lines chooser: pages switched by the panel only.
class DigiIOLinesChoiceBookWithHiddenCtrl : public Tavrel::TavrelChoiceBookWithHiddenCtrl {
  wxDECLARE_DYNAMIC_CLASS(DigiIOLinesChoiceBookWithHiddenCtrl);
  wxDECLARE_EVENT_TABLE();

 public:
  DigiIOLinesChoiceBookWithHiddenCtrl() = default;
  DigiIOLinesChoiceBookWithHiddenCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                                      const wxSize& size = wxDefaultSize, long style = 0);
  ~DigiIOLinesChoiceBookWithHiddenCtrl() override;
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
  // Gives the size of the largest page whichever one is showing, so the layout around the book
  // holds still.
  wxSize GetMinSize() const override { return m_MinSize; }
  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);

  wxSizer* m_pPage0Sizer = nullptr;
  // The chooser's own pointers to its boxes. The panel does not read them but finds the same boxes
  // by window name.
  wxCheckBox* m_Lines8[8] = {};
  wxSpinCtrl* m_pValue8 = nullptr;
  wxSpinCtrl* m_pValue16 = nullptr;

  // The room of the sixteen-line page's row of boxes, on that page.
  static wxSize SixteenLinesRoom(wxWindow* page);

 private:
  void CreateControls();
  // Stays at zero until Create has measured the pages.
  wxSize m_MinSize;
};

class DigitalOutputEventPanel : public wxPanel {
  wxDECLARE_DYNAMIC_CLASS(DigitalOutputEventPanel);
  wxDECLARE_EVENT_TABLE();

 public:
  // The event table uses these values as plain numbers, and the eight line ids must stay
  // consecutive because the boxes are numbered from the first. Some numbers in the gaps, such as
  // 10005, 10058 and 10062, are taken by labels and frame panels.
  enum {
    ID_STATIC_OR_LIST = 10001,
    ID_LIST = 10002,
    ID_EDIT_LIST = 10003,
    ID_CREATE_LIST = 10004,
    ID_LINES_BOOK = 10006,
    ID_LINE_0 = 10008,
    ID_LINE_7 = 10015,
    ID_VALUE = 10016,
    ID_SEND_PULSE = 10053,
    ID_RAISE = 10054,
    ID_LOWER = 10055,
    ID_TEST_NOW = 10056,
    ID_OPTIONS_BOOK = 10057,
    ID_DURATION = 10059,
    ID_REPEAT = 10060,
    ID_INTERVAL = 10061,
    ID_OPPOSITE = 10063,
    ID_KEEP = 10064,
    ID_DEVICE = 10065,
    ID_SETUP = 10066,
    ID_PORT = 10067
  };

  DigitalOutputEventPanel();
  DigitalOutputEventPanel(wxWindow* parent, wxWindowID id = 10000);
  ~DigitalOutputEventPanel() override;
  bool Create(wxWindow* parent, wxWindowID id = 10000);

  void SetPluginRelatedPointers(OrvaneSDK::OVSdkDigitalOutput* plugin, OrvaneSDK::OVSdkBaseEditorPageHost* host,
                                OrvaneSDK::OVSdkDigitalOutputEditorPage* page);
  // Ticks the boxes only; the value box keeps its number, so a caller loading a stored value must
  // set that as well.
  void UpdateSelectedLinesCheckboxes(int value);
  void TransferGuiStateOntoEventObject(OrvaneSDK::OVSdkDigitalOutObject& event);
  void OnEventEditorTogglingStimList(bool usingList);
  void OnDigOutOptionsChanged(wxCommandEvent& event);
  void OnDeviceChanged(wxCommandEvent& event);
  // Static and free of panel state, so it can fill any choice control. The result is the number of
  // ports added.
  static int PopulateListOfPorts(wxChoice* choice, OrvaneSDK::OVHwBaseModel* model, unsigned flags);
  void ShowSetupWarningWhenLinesNotSetForOutput();

  wxChoice* GetStaticOrListMenu() const { return m_pStaticOrList; }
  wxChoice* GetSelectStimListMenu() const { return m_pList; }
  wxBitmapButton* GetEditStimListBtn() const { return m_pEditList; }
  wxButton* GetCreateStimListBtn() const { return m_pCreateList; }
  wxChoice* GetDeviceMenu() const { return m_pDevice; }
  wxChoice* GetPortMenu() const { return m_pPort; }
  wxButton* GetSetupButton() const { return m_pSetup; }
  wxButton* GetTestNowButton() const { return m_pTestNow; }
  // Null until the lines book exists.
  wxSpinCtrl* GetValueBox() const;
  wxSpinCtrl* GetDurationBox() const { return m_pDuration; }
  wxSpinCtrl* GetIntervalBox() const { return m_pInterval; }
  wxSpinCtrl* GetRepeatBox() const { return m_pRepeat; }
  wxRadioButton* GetOppositeRadio() const { return m_pOpposite; }
  wxRadioButton* GetKeepRadio() const { return m_pKeep; }
  DigiIOLinesChoiceBookWithHiddenCtrl* GetLinesBook() const { return m_pLinesBook; }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetOptionsBook() const { return m_pOptionsBook; }
  wxBitmapButton* GetActionButton(int id) const;
  // An index outside 0 to 7 gives null, and so does a valid one before SetPluginRelatedPointers
  // has found the boxes. Callers need a check in both cases.
  wxCheckBox* GetLineBox(int i) const { return i >= 0 && i < 8 ? m_LineBoxes[i] : nullptr; }
  // The panel keeps ownership, so the pointer is good only while the panel lives and must not be
  // deleted.
  OrvaneSDK::OVHwBaseModel* GetPlaceholderModel() const { return m_Placeholder.get(); }
  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);

  void OnSelectedLinesCheckBoxChange(wxCommandEvent& event);
  void OnSelectedLinesSpinChange(wxSpinEvent& event);
  void OnSelectedLinesSpinTextChange(wxCommandEvent& event);
  void OnPreview(wxCommandEvent& event);
  void OnClickedSetup(wxCommandEvent& event);
  void OnPortChanged(wxCommandEvent& event);
  void OnUpdateChoicebookSelectLines(wxCommandEvent& event);
  void OnStimlistListUpdate(wxUpdateUIEvent& event);
  void OnUpdatePreviewTestButton(wxUpdateUIEvent& event);

 private:
  void CreateControls();
  // Refreshes the stored box pointers, not their ticks; UpdateSelectedLinesCheckboxes does that.
  void UpdateSelectedLines();
  void MarkAction(wxBitmapButton* button, const char* picture, const wxString& name);

  // Entry i is the box for bit i of the value.
  wxCheckBox* m_LineBoxes[8] = {};
  // This pointer and the next two are borrowed. They stay null until SetPluginRelatedPointers, and
  // the handlers that need them return early until then.
  OrvaneSDK::OVSdkDigitalOutput* m_pPlugin = nullptr;
  OrvaneSDK::OVSdkBaseEditorPageHost* m_pHost = nullptr;
  OrvaneSDK::OVSdkDigitalOutputEditorPage* m_pPage = nullptr;
  // Made in the constructor, before any window exists, and freed with the panel.
  std::unique_ptr<OrvaneSDK::OVHwBaseModel> m_Placeholder;

  // From here on the members point to child windows. wxWidgets destroys those together with their
  // parent, so the panel's destructor has nothing to delete.
  wxChoice* m_pStaticOrList = nullptr;
  wxChoice* m_pList = nullptr;
  wxBitmapButton* m_pEditList = nullptr;
  wxButton* m_pCreateList = nullptr;
  DigiIOLinesChoiceBookWithHiddenCtrl* m_pLinesBook = nullptr;
  wxBitmapButton* m_pSendPulse = nullptr;
  wxBitmapButton* m_pRaise = nullptr;
  wxBitmapButton* m_pLower = nullptr;
  wxButton* m_pTestNow = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_pOptionsBook = nullptr;
  wxSpinCtrl* m_pDuration = nullptr;
  wxSpinCtrl* m_pRepeat = nullptr;
  wxSpinCtrl* m_pInterval = nullptr;
  wxRadioButton* m_pKeep = nullptr;
  wxRadioButton* m_pOpposite = nullptr;
  wxChoice* m_pDevice = nullptr;
  wxChoice* m_pPort = nullptr;
  wxButton* m_pSetup = nullptr;
};
