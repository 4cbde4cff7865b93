#pragma once
// A list window as the element editors and list-editing handlers see it, whether it is a list
// view or a list box.
#include <wx/ctrlsub.h>
#include <wx/string.h>
#include <wx/window.h>

#include <memory>

namespace Orvane {

class OVSimpleListView;
class OVElement;

class IOVListCtrl;

// The element stored with a row of an element list, or null (no list, no such row).
OVElement* ElementAtRow(IOVListCtrl* list, int row);
// Puts the element's row in at `row` (at the end when out of range), storing the element with
// it; the row used.
int InsertElementRow(IOVListCtrl& list, int row, const wxString& name, OVElement* element);

// The list window an element editor works on: a list view, or any item container that is a
// window (list box, choice, HTML list box); null, with an error logged, for anything else.
std::unique_ptr<IOVListCtrl> WrapListWindow(wxWindow* listWindow);

class IOVListCtrl {
 public:
  virtual ~IOVListCtrl() = default;
  virtual void Clear() = 0;
  virtual int GetSelection() = 0;
  virtual int GetCount() = 0;
  virtual void SetSelection(int row) = 0;
  virtual void SetText(int row, const wxString& text) = 0;
  virtual int Insert(const wxString& text, int row) = 0;
  virtual void SetUserData(int row, long data) = 0;
  virtual long GetUserData(int row) = 0;
  virtual wxWindow* GetWnd() = 0;
};

// Over a list view that its owner may set, or leave null (then the list is empty).
class IOVListCtrlImplForListCtrl : public IOVListCtrl {
 public:
  explicit IOVListCtrlImplForListCtrl(OVSimpleListView* list = nullptr) : m_list(list) {}
  void SetListCtrl(OVSimpleListView* list) { m_list = list; }
  void Clear() override;
  int GetSelection() override;
  int GetCount() override;
  void SetSelection(int row) override;
  void SetText(int row, const wxString& text) override;
  int Insert(const wxString& text, int row) override;
  void SetUserData(int row, long data) override;
  long GetUserData(int row) override;
  wxWindow* GetWnd() override;

 private:
  OVSimpleListView* m_list;
};

// Over a list box, choice or any other item container that is a window; row data are untyped
// client data. Unbound (or bound to null) it answers as an empty list.
class IOVListCtrlImplForListBox : public IOVListCtrl {
 public:
  IOVListCtrlImplForListBox() = default;
  explicit IOVListCtrlImplForListBox(wxItemContainer* list) { Init(list); }
  // A container that is not a window is a programming error: it is logged, never fatal.
  void Init(wxItemContainer* list);
  void Clear() override;
  int GetSelection() override;
  int GetCount() override;
  void SetSelection(int row) override;
  void SetText(int row, const wxString& text) override;
  int Insert(const wxString& text, int row) override;
  void SetUserData(int row, long data) override;
  long GetUserData(int row) override;
  wxWindow* GetWnd() override;

 private:
  wxItemContainer* m_list = nullptr;
};

}  // namespace Orvane
