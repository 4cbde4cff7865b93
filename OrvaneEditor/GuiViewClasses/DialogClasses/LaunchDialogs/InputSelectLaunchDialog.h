/*
 * Declares a sheet, 700 by 300 and resizable unless told otherwise, with a choice control and a
 * book whose page can be asked for by index. It can be built in two ways: the default constructor
 * only runs Init and leaves Create for later, while the longer one takes the experiment as well as
 * the window arguments.
 */
#pragma once
// The sheet that asks for a response input when an unlocked experiment has none. Shown
// window-modally on the document frame without blocking it; "OK" loads the choice.
#include "WindowModalSheet.h"

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <memory>

class InputPluginLaunchDialogHelper;
namespace Orvane {
class OVExperiment;
}
namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

class InputSelectLaunchDialog : public Tavrel::NonBlockingSheetT<wxDialog> {
  wxDECLARE_DYNAMIC_CLASS(InputSelectLaunchDialog);
  wxDECLARE_EVENT_TABLE();

 public:
  enum { ID_CONFLICT_BOOK = 10193, ID_PAGE_NO_CONFLICT = 10194, ID_PAGE_CONFLICT = 10195, ID_INPUT_CHOICE = 10280 };

  InputSelectLaunchDialog() { Init(); }
  InputSelectLaunchDialog(bool newExperiment, wxWindow* parent, Orvane::OVExperiment* experiment,
                          wxWindowID id = wxID_ANY, const wxString& caption = wxEmptyString,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(700, 300),
                          long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
  ~InputSelectLaunchDialog() override;

  void Init();
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style);
  void CreateControls();

  void OnPluginChoice(wxCommandEvent& event);
  void OnDone(wxCommandEvent& event);

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }
  static bool ShowToolTips() { return true; }

  wxChoice* GetInputChoice() const { return m_inputChoice; }
  int GetConflictPage() const;

 private:
  // The raw pointers and the flag have no initialisers here, so they must be set during
  // construction before anything reads them.
  wxChoice* m_inputChoice;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_conflictBook;
  wxBoxSizer* m_conflictSizer;
  wxStaticText* m_conflictText;
  // A shared_ptr may hold a type that is only forward declared, because its deleter is fixed where
  // the object is made.
  std::shared_ptr<InputPluginLaunchDialogHelper> m_inputList;
  // A plain pointer does not keep the experiment alive, so the experiment must last as long as it
  // is used here.
  Orvane::OVExperiment* m_experiment;
  bool m_newExperiment;
};
