#pragma once
// A page book whose pages are switched only by code: a wxChoicebook whose chooser is an invisible,
// zero-size choice. Whenever the page changes, or the book gets the focus, the focus goes on into
// the current page's first focusable control, so tabbing never stops on the hidden chooser (a page
// with none leaves the focus where it is).
#include <wx/choice.h>
#include <wx/choicebk.h>

namespace Tavrel {

class TavrelHiddenChoiceControl : public wxChoice {
 public:
  TavrelHiddenChoiceControl(wxWindow* parent, wxWindowID id);
  ~TavrelHiddenChoiceControl() override;

  wxSize GetMinSize() const override { return wxSize(0, 0); }
  wxSize GetMaxSize() const override { return wxWindow::GetMaxSize(); }

 protected:
  wxSize DoGetBestSize() const override { return wxSize(0, 0); }

 private:
  void OnErase(wxEraseEvent&) {}
  void OnPaint(wxPaintEvent&);
  wxDECLARE_EVENT_TABLE();
};

class TavrelChoiceBookWithHiddenCtrl : public wxChoicebook {
 public:
  TavrelChoiceBookWithHiddenCtrl() { Init(); }
  // The flag is accepted for compatibility and ignored.
  TavrelChoiceBookWithHiddenCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                                 const wxSize& size = wxDefaultSize, long style = 0, bool unused = false);
  ~TavrelChoiceBookWithHiddenCtrl() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
  void Init() {}

  // Replaces whatever chooser the book has with a hidden one (for books built elsewhere, e.g. by
  // a layout resource handler). The page texts move over, so page indices stay valid.
  void ConcealChoiceControl();

  int SetSelection(size_t page) override;
  int ChangeSelection(size_t page) override;
  virtual int SetSelection_NoExtraFocusLogic(size_t page);

  void ReturnTheTabFocusToFirstControlOfTheCurrentPanel();
  void RecursivelyFindNestedFirstChildForAssigningFocus(wxWindow* window);

 protected:
  void UpdateSelectedPage(size_t newsel) override;

 private:
  void SendEventsForCurrentPage();
  void OnWindowSetFocus(wxFocusEvent& event);
  void OnWindowKillFocus(wxFocusEvent& event);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace Tavrel
