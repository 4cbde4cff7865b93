#pragma once
// The experiment's parameters: a list of them, a page for the selected one by its type, a menu
// to create one of each type and a button to remove the selected one. Every accepted change is
// stored in the experiment at once; "Done" (also Escape and the close box) ends the dialog.
#include <boost/shared_ptr.hpp>
#include <wx/dialog.h>

class DropdownButton;
class wxBitmapButton;
class wxButton;
class wxSimpleHtmlListBox;
class ParamEditPanelBase;
class NoParamInfoPanel;
class TextParamEditPanel;
class CounterParamEditPanel;
class ResponseParamEditPanel;
class CollOfTrialsEditPanel;
class TimerParamEditPanel;

namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}
namespace Orvane {
class OVExperiment;
class PerExperimentParameterCollection;
}  // namespace Orvane

// Text with &, < and > written as HTML entities, for rows of HTML list boxes.
wxString EscapeForHtmlList(const wxString& text);

class ParametersDialog : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(ParametersDialog);
  wxDECLARE_EVENT_TABLE();

 public:
  ParametersDialog() { Init(); }
  ParametersDialog(Orvane::OVExperiment* experiment, wxWindow* parent, int id = 10052,
                   const wxString& title = _("Parameters"), const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize,
                   long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size, long style);
  void Init();

  void PopulateParameterList();
  bool MutateCurrentParameter();

  void OnSelectParameter(wxCommandEvent& event);
  void OnCreateParameter(wxCommandEvent& event);
  void OnRemoveParameter(wxCommandEvent& event);
  void OnDone(wxCommandEvent& event);
  void OnParamNameFieldChange(wxCommandEvent& event);

  wxSimpleHtmlListBox* GetList() const { return m_list; }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetBook() const { return m_book; }
  ParamEditPanelBase* GetCurrentPanel() const { return m_current; }
  DropdownButton* GetCreateButton() const { return m_create; }
  wxBitmapButton* GetRemoveButton() const { return m_remove; }
  wxButton* GetDoneButton() const { return m_done; }
  // The create menu's item ids in the order text, counter, response, timer, collection.
  int MenuId(int index) const { return m_menuIds[index]; }

 private:
  void CreateControls();
  void ShowPage(int page, ParamEditPanelBase* panel);

  wxSimpleHtmlListBox* m_list = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_book = nullptr;
  NoParamInfoPanel* m_emptyPanel = nullptr;
  TextParamEditPanel* m_textPanel = nullptr;
  CounterParamEditPanel* m_counterPanel = nullptr;
  ResponseParamEditPanel* m_responsePanel = nullptr;
  CollOfTrialsEditPanel* m_collectionPanel = nullptr;
  TimerParamEditPanel* m_timerPanel = nullptr;
  DropdownButton* m_create = nullptr;
  wxBitmapButton* m_remove = nullptr;
  wxButton* m_done = nullptr;
  Orvane::OVExperiment* m_experiment = nullptr;
  boost::shared_ptr<Orvane::PerExperimentParameterCollection> m_parameters;
  ParamEditPanelBase* m_current = nullptr;
  int m_currentRow = 0;
  int m_menuIds[5] = {-987, -987, -987, -987, -987};
};

namespace Orvane {
// Makes the experiment window's "Parameters" command open the dialog.
void RegisterParameterDialogs();
}  // namespace Orvane
