/*
 * Declares the panel and the child controls it is made of, linked in both directions. Each part
 * looks up its panel when it is created and calls it directly on a click, whereas hover goes the
 * other way: the part only keeps a flag, and the panel reads it when idle. The panel alone decides
 * how the whole entry looks, so a part does not change its appearance on its own mouse events.
 */
#pragma once
// One clickable entry of the start-up dialog: an icon, a file-name line and a folder line that
// behave together as one button (hover highlight on any part, click anywhere sends wxEVT_BUTTON
// with the entry's id).
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

// Needed ahead of its definition because the parts point back to the panel, while the panel's
// class comes last and names theirs.
class PanelWithHoverActions;

class StaticBitmapWithHoverNotification : public wxStaticBitmap {
  wxDECLARE_DYNAMIC_CLASS(StaticBitmapWithHoverNotification);
  wxDECLARE_EVENT_TABLE();

 public:
  StaticBitmapWithHoverNotification() { Init(); }
  StaticBitmapWithHoverNotification(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                    long style = 0);
  bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
  void Init() { m_hover = false; }
  void CreateControls() {}
  bool HasOurHover() const { return m_hover; }
  void SetHover(bool hover) { m_hover = hover; }
  // Does nothing, since the panel shows hover on icons by hiding one and showing the other.
  void NotifyGroupState(bool) {}
  void OnMouseEvent(wxMouseEvent& event);

 private:
  // Null when the parent is not a PanelWithHoverActions. It is not owned: the panel is the parent
  // window and destroys its children.
  PanelWithHoverActions* m_owner = nullptr;
  bool m_hover = false;
};

// What both text lines of an entry share: they report hover and clicks to their entry.
class HoverLabelBase : public wxStaticText {
  wxDECLARE_DYNAMIC_CLASS(HoverLabelBase);
  wxDECLARE_EVENT_TABLE();

 public:
  HoverLabelBase() { Init(); }
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
  void Init() { m_hover = false; }
  // Called by Create once the window exists, so an override may set fonts and colours.
  virtual void CreateControls() {}
  bool HasOurHover() const { return m_hover; }
  void ClearHover() { m_hover = false; }
  virtual void NotifyGroupState(bool) {}
  void OnMouseEvent(wxMouseEvent& event);

 private:
  PanelWithHoverActions* m_owner = nullptr;
  bool m_hover = false;
};

// The file-name line: blue while the entry is hovered.
class LabelOne : public HoverLabelBase {
  wxDECLARE_DYNAMIC_CLASS(LabelOne);

 public:
  LabelOne() = default;
  LabelOne(wxWindow* parent, wxWindowID id, const wxString& label) {
    // The ellipsis style is what lets the panel cap the line's width and still show both ends of
    // the name.
    Create(parent, id, label, wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_MIDDLE);
  }
  void NotifyGroupState(bool hovered) override;
};

// The folder line: grey and slightly smaller.
class LabelTwo : public HoverLabelBase {
  wxDECLARE_DYNAMIC_CLASS(LabelTwo);

 public:
  LabelTwo() = default;
  LabelTwo(wxWindow* parent, wxWindowID id, const wxString& label) {
    Create(parent, id, label, wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_MIDDLE);
  }
  // Sets the look once. NotifyGroupState is not overridden, so this line does not react to hover.
  void CreateControls() override;
};

class PanelWithHoverActions : public wxPanel {
  wxDECLARE_DYNAMIC_CLASS(PanelWithHoverActions);
  wxDECLARE_EVENT_TABLE();

 public:
  PanelWithHoverActions() { Init(); }
  PanelWithHoverActions(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  void Init();
  void CreateControls();

  void SetTextLabelsAndTooltip(const wxString& name, const wxString& folder, const wxString& path);
  // Empty until SetTextLabelsAndTooltip has stored a path.
  wxString GetFullFilenameFromPanel() const { return m_fullPath; }
  void SetBitmapsAccordingToFileNumber(unsigned number);
  void OverrideHoverState(bool hovered);
  void OnNotifiedSomethingInPanelWasClicked();

  // Read by tests and the dialog: the state last applied.
  bool IsShowingHover() const { return m_groupHover; }
  LabelOne* GetNameLabel() const { return m_nameLabel; }
  LabelTwo* GetFolderLabel() const { return m_folderLabel; }

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }
  static bool ShowToolTips() { return true; }

  void OnMouseEvent(wxMouseEvent& event);
  void OnIdle(wxIdleEvent& event);

 private:
  void ApplyGroupHover();
  void OnFocusChange(wxFocusEvent& event);
  void OnKey(wxKeyEvent& event);
  void OnPaint(wxPaintEvent& event);
  // The sizer belongs to the row sizer and the parts below are child windows, so all go with the
  // panel and none may be deleted separately.
  wxBoxSizer* m_iconSizer;
  StaticBitmapWithHoverNotification* m_standardIcon;
  StaticBitmapWithHoverNotification* m_hoverIcon;
  LabelOne* m_nameLabel;
  LabelTwo* m_folderLabel;
  bool m_groupHover;
  // True while the pointer is over the panel's bare area, or when set through OverrideHoverState;
  // hover on a part is kept in that part.
  bool m_ownHover;
  bool m_focused = false;
  // The id the button event carries, which may differ from the window's own when wxID_ANY was
  // passed.
  int m_notificationId;
  wxString m_fullPath;
};
