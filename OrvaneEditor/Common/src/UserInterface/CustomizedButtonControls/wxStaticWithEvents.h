#pragma once
// A static text that reports left and right clicks to an owner, so a label beside a radio button
// or a choice can act as part of it.
// The port's own wxStaticText first: the generic header would otherwise keep it out.
#include <wx/stattext.h>
#include <wx/generic/stattextg.h>

namespace Tavrel {

// What owns clickable texts: told of each click with the text's window id as the last argument
// (the first two are kept for callers that pass a position; they are not used).
class Interface_WindowThatCanParentClickableText {
 public:
  virtual ~Interface_WindowThatCanParentClickableText() = default;
  virtual void OnStaticTextRightClick(int, int, long id) = 0;
  virtual void OnStaticTextLeftClick(int, int, long id) = 0;
};

// Drawn by wx rather than as a GTK label, which has no window of its own and so never sees a click.
class wxStaticWithEvents : public wxGenericStaticText {
 public:
  wxStaticWithEvents(wxWindow* parent, int id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxStaticTextNameStr);

  void SetOwner(Interface_WindowThatCanParentClickableText* owner) { m_owner = owner; }
  Interface_WindowThatCanParentClickableText* GetOwner() const { return m_owner; }

 private:
  void OnLeftUp(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);

  Interface_WindowThatCanParentClickableText* m_owner = nullptr;
};

}  // namespace Tavrel
