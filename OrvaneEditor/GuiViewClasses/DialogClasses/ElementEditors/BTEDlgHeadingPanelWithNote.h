/*
 * Declares the heading in three layers: count badges sit in a status strip, and the strip sits in
 * the heading panel beside the name field and the note controls. An editor talks to the heading,
 * which forwards getters to the strip; the strip keeps them and asks them again at idle time, so
 * the indicators are pulled from the model rather than pushed to. The note is held as a string of
 * its own, apart from the control that displays it.
 */
#pragma once
// The heading of the block, trial and event editors: the name, a strip of status icons and count
// badges, and the element's note (edited in a sheet, never typed into the heading).
#include <boost/function.hpp>
#include <wx/bitmap.h>
#include <wx/panel.h>

class wxHyperlinkEvent;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxGenericHyperlinkCtrl;
class wxBoxSizer;

namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

namespace Orvane {

class Interface_MasterOVObjectEditor;
class OVBlock;
class OVTrial;
class OVEvent;

// One count badge: a three-piece picture stretched under a number, or a "zero" picture for "0".
class TextOverImagePanel : public wxPanel {
  // Run-time creation by class name goes through the default constructor, so that constructor has
  // to stay even if no code calls it directly.
  wxDECLARE_DYNAMIC_CLASS(TextOverImagePanel);

 public:
  TextOverImagePanel() = default;
  TextOverImagePanel(const wxString& kind, wxWindow* parent, wxWindowID id = wxID_ANY,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxTAB_TRAVERSAL);
  void SetString(const wxString& text);
  // A badge only shows a count: the Tab key passes it by.
  bool AcceptsFocus() const override { return false; }
  // wxWidgets asks this for Tab navigation and AcceptsFocus for focus in general, so both have to
  // answer false.
  bool AcceptsFocusFromKeyboard() const override { return false; }
  // The reference is to the badge's own member: copy the text if it must outlive the badge or its
  // next change.
  const wxString& GetString() const { return m_text; }
  void PaintEvent(wxPaintEvent&);
  void RenderActive(wxDC& dc);
  void RenderInactive(wxDC& dc);

 private:
  wxBitmap m_left, m_mid, m_right, m_zero;
  wxString m_text;
};

// The strip: randomization, looping and tags icons, and the rules and children badges, refreshed
// on idle from getters the editor hands in. An indicator without a getter stays hidden.
class AtAGlancePanel : public wxPanel {
  wxDECLARE_DYNAMIC_CLASS(AtAGlancePanel);

 public:
  using BoolGetter = boost::function<bool()>;
  using TextGetter = boost::function<wxString()>;

  AtAGlancePanel() = default;
  AtAGlancePanel(int stripMode, wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }
  // The getter is called long after this returns, so whatever it captures must stay alive until
  // the strip is gone or another getter replaces it.
  void SetHasRandomFunctor(const BoolGetter& f);
  void SetHasLoopingFunctor(const BoolGetter& f);
  void SetHasTagsFunctor(const BoolGetter& f);
  void SetNumChildrenFunctor(const TextGetter& f);
  void SetNumRulesFunctor(const TextGetter& f);
  void OnIdle(wxIdleEvent&);
  // Runs one refresh now (what idle does), for callers that cannot wait for idle.
  void Refresh_Now();
  static wxBitmap GetBitmapResource(const wxString& name);

  wxStaticBitmap* RandomizeIcon() const { return m_random; }
  wxStaticBitmap* LoopingIcon() const { return m_looping; }
  wxStaticBitmap* TagsIcon() const { return m_tags; }
  TextOverImagePanel* RulesBadge() const { return m_rules; }
  TextOverImagePanel* ChildrenBadge() const { return m_children; }
  // Answers from the stored flag without calling the getter, so a change in the model since the
  // last refresh may not be reflected yet.
  bool RandomizeShownOn() const { return m_randomOn; }
  bool LoopingShownOn() const { return m_loopingOn; }
  bool TagsShownOn() const { return m_tagsOn; }

 private:
  void CreateControls();
  // This name hides wxWindow::Show(bool) for the whole class, and it is private: outside code that
  // shows or hides the strip itself must go through a wxWindow pointer.
  void Show(wxWindow* indicator);

  int m_stripMode = 0;
  BoolGetter m_hasRandom, m_hasLooping, m_hasTags;
  TextGetter m_numChildren, m_numRules;
  bool m_randomOn = false, m_loopingOn = false, m_tagsOn = false;
  wxBoxSizer* m_sizer = nullptr;
  wxStaticBitmap* m_random = nullptr;
  wxStaticBitmap* m_looping = nullptr;
  wxStaticBitmap* m_tags = nullptr;
  TextOverImagePanel* m_rules = nullptr;
  TextOverImagePanel* m_children = nullptr;
};

class BTEDlgHeadingPanelWithNote : public wxPanel {
  wxDECLARE_DYNAMIC_CLASS(BTEDlgHeadingPanelWithNote);

 public:
  enum {
    ID_NAME_LABEL = 10023,
    ID_NAME = 10027,
    ID_STRIP = 10028,
    ID_NOTE_LABEL_BOOK = 10034,
    ID_NOTE_BODY_BOOK = 10038,
    // Each id carries its own number because the list is not in numeric order. An entry added
    // after this one without a value would become 10038 and silently equal ID_NOTE_BODY_BOOK.
    ID_NOTE_LINK = 10037,
    ID_ADD_NOTE_LINK = 10041,
    ID_NOTE_TEXT = 10044
  };

  BTEDlgHeadingPanelWithNote() = default;
  BTEDlgHeadingPanelWithNote(const wxString& kindWord, int stripMode, wxWindow* parent,
                             Interface_MasterOVObjectEditor* editor, wxWindowID id = wxID_ANY,
                             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                             long style = wxTAB_TRAVERSAL | wxNO_BORDER);

  // Block and trial dialogs are reused from one edit to the next, so each edit needs its own name
  // and note put in here, or the previous element's could linger.
  void InitialHeadingSetup(const wxString& name, const wxString& note);
  void SetHiddenBooksPerCurrentNoteString();
  void UsePanelStateToMutateActualGivenBlock(OVBlock& block);
  void UsePanelStateToMutateActualGivenTrial(OVTrial& trial);
  void UsePanelStateToMutateActualGivenEvent(OVEvent& event);

  // The forwarders use m_strip unchecked, so they need a heading whose strip exists; after the
  // default constructor it is still null.
  void SetHasRandomFunctor(const AtAGlancePanel::BoolGetter& f) { m_strip->SetHasRandomFunctor(f); }
  void SetHasLoopingFunctor(const AtAGlancePanel::BoolGetter& f) { m_strip->SetHasLoopingFunctor(f); }
  void SetHasTagsFunctor(const AtAGlancePanel::BoolGetter& f) { m_strip->SetHasTagsFunctor(f); }
  void SetNumChildrenFunctor(const AtAGlancePanel::TextGetter& f) { m_strip->SetNumChildrenFunctor(f); }
  void SetNumRulesFunctor(const AtAGlancePanel::TextGetter& f) { m_strip->SetNumRulesFunctor(f); }

  void OnClickNoteHyperlink(wxHyperlinkEvent&);
  void OnNoteModalSheetOK();

  wxTextCtrl* GetNameField() const { return m_name; }
  wxTextCtrl* GetNoteDisplay() const { return m_noteText; }
  AtAGlancePanel* GetStrip() const { return m_strip; }
  const wxString& GetCurrentNote() const { return m_note; }
  int NotePage() const;

 private:
  void CreateControls();

  wxString m_kindWord;
  int m_stripMode = 0;
  wxString m_note;
  // Not owned: the editor must outlive the heading's use of it.
  Interface_MasterOVObjectEditor* m_editor = nullptr;
  wxStaticText* m_nameLabel = nullptr;
  wxTextCtrl* m_name = nullptr;
  AtAGlancePanel* m_strip = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_labelBook = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_bodyBook = nullptr;
  wxGenericHyperlinkCtrl* m_noteLink = nullptr;
  wxGenericHyperlinkCtrl* m_addNoteLink = nullptr;
  wxTextCtrl* m_noteText = nullptr;
};

}  // namespace Orvane
