#pragma once
// One behaviour for every list with New, Edit, Delete (and Up, Down) buttons: the window that
// owns the list implements IListEditor and pushes a handler onto itself; the handler enables the
// buttons, answers clicks and double clicks, and keeps the selection sensible.
#include "IOVListCtrl.h"

#include <wx/event.h>
#include <wx/listctrl.h>

namespace Orvane {

class IListEditor {
 public:
  // index -1 creates a new item; true when something was created or changed.
  virtual bool EditItem(int index) = 0;
  virtual void DeleteItem(unsigned index) = 0;
  // Whether the item may be edited, deleted or moved.
  virtual bool IsValidItem(unsigned) const { return true; }
  // Appends the current items to the list (the handler clears it first).
  virtual void FillList() = 0;
  virtual IOVListCtrl* GetList() = 0;
  virtual ~IListEditor() = default;
};

class IOrderedListEditor : public IListEditor {
 public:
  virtual void MoveItemUp(int index) = 0;
  virtual void MoveItemDown(int index) = 0;
};

class OVListEditorEvtHandler : public wxEvtHandler {
 public:
  explicit OVListEditorEvtHandler(IListEditor* editor) : m_editor(editor) {}

  // The next idle event refills the list and selects its first row.
  void ReInit() { m_needsInit = true; }

  virtual void OnInitList(wxIdleEvent& event);
  virtual void OnUpdateEditDeleteButtons(wxUpdateUIEvent& event);
  virtual void OnNew(wxCommandEvent& event);
  virtual void OnEdit(wxCommandEvent& event);
  virtual void OnDelete(wxCommandEvent& event);
  virtual void OnListDClick(wxListEvent& event);
  virtual void OnListBoxDClick(wxCommandEvent& event);
  virtual void RefreshList();

 protected:
  int Selection() const;
  int Count() const;
  void Select(int row);
  void EditSelected();

  IListEditor* m_editor;
  bool m_needsInit = true;

 private:
  wxDECLARE_EVENT_TABLE();
};

class OVOrderedListEditorEvtHandler : public OVListEditorEvtHandler {
 public:
  explicit OVOrderedListEditorEvtHandler(IOrderedListEditor* editor)
      : OVListEditorEvtHandler(editor), m_ordered(editor) {}

  void OnUpdateUpButton(wxUpdateUIEvent& event);
  void OnUpdateDownButton(wxUpdateUIEvent& event);
  void OnUp(wxCommandEvent& event);
  void OnDown(wxCommandEvent& event);

 private:
  IOrderedListEditor* m_ordered;
  wxDECLARE_EVENT_TABLE();
};

}  // namespace Orvane
