#pragma once
// The blocks, trials and events lists of an experiment window: virtual lists over the
// experiment's element collections, the trials and events lists with a link check box per row.
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "OVCore/OVElementType.h"
#include "OVSimpleListView.h"

class wxImageList;

namespace Orvane {
class OVElement;
class OVElementsList;
class OVExperiment;
class OVExperimentView;
class CoordinationForBTEWindow;

class OVListCtrlBTE : public OVSimpleListView {
  wxDECLARE_EVENT_TABLE();

 public:
  enum UpdateOption { UPDATE_ITEMS_FROM_INDEX = 42, UPDATE_ALL_ITEMS = 44 };

  OVListCtrlBTE(wxWindow* parent, OVExperiment& experiment, OVElementType type, long style);
  ~OVListCtrlBTE() override;

  wxString OnGetItemText(long row, long column) const override;
  int OnGetItemImage(long row) const override;
  long GetUserData(long row) const override;
  void SetUserData(long row, long data) override;
  virtual int CountParentElements(OVElement& element) const;
  virtual void UpdateListBox(UpdateOption option, int index);

  // The element shown in a row, null outside the collection.
  OVElement* ElementAt(long row) const;
  std::vector<unsigned long> GetSelectedAll() const;
  void SelectAll(bool select);
  void SetSelected(const std::vector<unsigned long>& rows);
  int GetListboxType() const { return m_listboxType; }
  OVElementsList* GetOVElementsList() { return Elements(); }
  OVExperiment* GetExperiment() const { return m_experiment; }
  void SetCoordinatorOfBTE(boost::weak_ptr<CoordinationForBTEWindow> coordinator);

 // With no row selected, selects the one that shows the focus (the first when none does), so
  // Return, the Edit command and the arrow keys act on the row the user sees marked.
  void SelectFocusedRowIfNone();
  // The same once the list has the focus: now, or when it first takes it.
  void SelectFocusedRowOnFirstFocus();

 protected:
  // The experiment's collection, asked each time: reading a file replaces the collections.
  OVElementsList* Elements() const;
  boost::shared_ptr<CoordinationForBTEWindow> Coordinator() const { return m_coordinator.lock(); }
  // True when the point lies below the last row (a click that hits nothing).
  bool IsBelowLastRow(const wxPoint& point) const;

  void OnLeftClick(wxMouseEvent& event);
  void OnSelChange(wxListEvent& event);
  void OnListItemFocusChange(wxListEvent& event);
  void OnFocusChange(wxFocusEvent& event);
  void OnKeyDown_MacOnly(wxKeyEvent& event);

  bool m_selectOnFocus = false;
  OVExperiment* m_experiment;
  mutable OVElementsList* m_elements;
  boost::weak_ptr<CoordinationForBTEWindow> m_coordinator;
  OVElementType m_listboxType;
  std::unique_ptr<wxImageList> m_images;
};

class OVListCtrlBTECheckable : public OVListCtrlBTE {
  wxDECLARE_EVENT_TABLE();

 public:
  // Indices into the eight-image list of the check boxes; the "_list" variant is one more.
  enum CheckImage { CHK_UNCHECKED = 0, CHK_CHECKED = 2, CHK_UNKNOWN = 4, CHK_DISABLED = 6 };

  OVListCtrlBTECheckable(wxWindow* parent, OVExperimentView* view, OVListCtrlBTE* parentList, OVElementType type,
                         OVElementType parentType, long style);

  int OnGetItemImage(long row) const override;
  int CountParentElements(OVElement& element) const override;
  void UpdateListBox(UpdateOption option, int index) override;
  virtual void UpdateCheckStates();
  virtual void ForceCheckboxRepaint();

  void ConnectItemsAll(bool connect);
  void ToggleItemConnectivity(OVElement& element);
  OVListCtrlBTE* GetParentList() const { return m_parentList; }

  // What a click at a point does, as the mouse handler decides it (tests drive this too).
  // Returns true when the point was on a row's check box.
  bool HandleClickAt(const wxPoint& point, bool altDown);
  // Links or unlinks a row to the rows selected in the list to the left (every row when allRows).
  void ToggleRow(long row, bool allRows);

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnLeftClick(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  bool HitsCheckBox(const wxPoint& point, long* row) const;

  OVExperimentView* m_view;
  OVListCtrlBTE* m_parentList;
};
}  // namespace Orvane
