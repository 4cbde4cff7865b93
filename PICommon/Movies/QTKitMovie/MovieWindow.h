#pragma once
// The panel that carries the editor's movie preview. It follows its own size and visibility and
// tells its owner; it paints the experiment's background colour (or a debug tile).
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/panel.h>

class wxSizer;

namespace OrvaneSDK {

class MovieWindow : public wxPanel {
 public:
  typedef boost::function<void()> Callback;
  MovieWindow(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style, const wxString& text,
              Callback onChange, Callback onDestruction, Callback onShownOnScreen);
  ~MovieWindow() override;

  bool Create(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style);
  wxString GetName() const override { return "TAVREL_MOVIE_PLUGIN_CONTAINER_WINDOW"; }
  wxSize GetMinSize() const override { return wxPanel::GetMinSize(); }

  // The movie window to use in the editor window's preview: `current` while it lies in the
  // same top-level window as the preview area (id 10006), otherwise a new one at current's
  // place and size, put at the front of `sizer` (then *replaced is true).
  static MovieWindow* GetMovieWindowAttachedToEventEditor(bool* replaced, wxWindow* editorWindow, wxSizer* sizer,
                                                          MovieWindow* current, Callback onChange,
                                                          Callback onDestruction, Callback onShownOnScreen);
  void RemoveFromEventEditor();
  void ReintroduceIntoEventEditor(wxWindow* editorWindow, wxSizer* sizer);
  void EndCallbacks();
  void PaintToMatchExperimentBackground(wxDC* dc);
  const wxString& GetText() const { return m_Text; }

 private:
  void OnErase(wxEraseEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnSize(wxSizeEvent& event);
  void CheckForChange();

  wxSize m_LastSize;
  bool m_LastShown = false;
  bool m_LastShownOnScreen = false;
  Callback m_OnChange, m_OnDestruction, m_OnShownOnScreen;
  wxString m_Text;
  bool m_Creating = false;
  boost::shared_ptr<wxWindow> m_HiddenWindow;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace OrvaneSDK
