/*
 * Declares a dialog whose use has a fixed order: create it, load it with ReinitializeWithData,
 * then read the result with ConstRefToCollFunc. Radio buttons, choices and clickable texts have
 * separate handlers, but these lead to ReadRadios, which brings the function code in m_function in
 * line with the selected option. The completion function takes no arguments, so its owner has to
 * fetch the edited function from the dialog.
 */
#pragma once
// "Select Trial Collection Option": the function of a trial collection that a collection
// criterion compares (tagged trials, average reaction time, membership of the current trial,
// fullness). Edits a working copy that always follows the controls; OK hands it back through the
// completion function. Shown as a sheet that never blocks.
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

#include "GUIDataNeededByRulesHelper.h"
#include "WindowModalSheet.h"
#include "wxStaticWithEvents.h"

class wxChoice;
class wxRadioButton;
class wxStaticText;

// The second base class supplies the two click callbacks through which plain texts can select an
// option.
class SheetDialogCollectionExpression : public Tavrel::NonBlockingSheetT<wxDialog>,
                                        public Tavrel::Interface_WindowThatCanParentClickableText {
 public:
  // The event table and ReactToStaticClicking tell the controls apart by these ids, so they must
  // stay distinct within the dialog.
  enum {
    ID_TAGS_RADIO = 10083,
    ID_TAGS_FUNCTION = 10084,
    ID_TAGGED_TEXT = 10112,
    ID_TAG = 10085,
    ID_AVERAGE_RT_RADIO = 10003,
    ID_MEMBERSHIP_RADIO = 10005,
    ID_MEMBERSHIP = 10001,
    ID_CURRENT_TRIAL_TEXT = 10115,
    ID_FULL_RADIO = 10004,
    ID_SHEET = 10066
  };

  // Leaves an object without window or controls; Create has to follow.
  SheetDialogCollectionExpression() { Init(); }
  SheetDialogCollectionExpression(wxWindow* parent, wxWindowID id, const wxString& caption,
                                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                  long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                               wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize,
              long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  void Init();
  void CreateControls();

  void ReinitializeWithData(Orvane::OVExperiment* experiment, const Orvane::CollectionFunctionInfo& function,
                            boost::function<void()> onOk, int context);
  // Valid only after ReinitializeWithData, as the pointer is empty until then. The next call of
  // ReinitializeWithData destroys the object referred to, so callers should copy it if they keep
  // it.
  const Orvane::CollectionFunctionInfo& ConstRefToCollFunc() const { return *m_function; }

  // Both mouse buttons act alike, and the position is dropped because only the id of the text
  // decides what is selected.
  void OnStaticTextRightClick(int, int, long id) override { ReactToStaticClicking(0, 0, id); }
  void OnStaticTextLeftClick(int, int, long id) override { ReactToStaticClicking(0, 0, id); }

  wxRadioButton* GetTagsRadio() const { return m_tagsRadio; }
  wxChoice* GetTagsFunctionChoice() const { return m_tagsFunctionChoice; }
  wxChoice* GetTagChoice() const { return m_tagChoice; }
  wxRadioButton* GetAverageRtRadio() const { return m_averageRtRadio; }
  wxRadioButton* GetMembershipRadio() const { return m_membershipRadio; }
  wxChoice* GetMembershipChoice() const { return m_membershipChoice; }
  Tavrel::wxStaticWithEvents* GetTaggedText() const { return m_taggedText; }
  Tavrel::wxStaticWithEvents* GetCurrentTrialText() const { return m_currentTrialText; }
  wxRadioButton* GetFullRadio() const { return m_fullRadio; }

  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

 private:
  void ReactToStaticClicking(int, int, long id);
  void ReadRadios();

  void OnOkButton(wxCommandEvent& event);
  void OnCancelButton(wxCommandEvent& event);
  void OnRangeRadioButton(wxCommandEvent& event);
  void OnChoiceTagFunction(wxCommandEvent& event);
  void OnChoiceTagName(wxCommandEvent& event);
  void OnChoiceDoesDoesnt(wxCommandEvent& event);

  wxStaticText* m_introText;
  wxRadioButton* m_tagsRadio;
  wxChoice* m_tagsFunctionChoice;
  Tavrel::wxStaticWithEvents* m_taggedText;
  wxChoice* m_tagChoice;
  wxRadioButton* m_averageRtRadio;
  wxRadioButton* m_membershipRadio;
  wxChoice* m_membershipChoice;
  Tavrel::wxStaticWithEvents* m_currentTrialText;
  wxRadioButton* m_fullRadio;
  // May be empty; OK then just closes the sheet.
  boost::function<void()> m_onOk;
  // The working copy, replaced by a new object at each ReinitializeWithData.
  boost::shared_ptr<Orvane::CollectionFunctionInfo> m_function;
  Orvane::OVExperiment* m_experiment;
  // Decides which of the two membership codes ReadRadios stores; -1 until data is loaded.
  int m_sheetContext;

  wxDECLARE_DYNAMIC_CLASS(SheetDialogCollectionExpression);
  wxDECLARE_EVENT_TABLE();
};
