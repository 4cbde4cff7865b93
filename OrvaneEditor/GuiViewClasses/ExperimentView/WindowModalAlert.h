#pragma once
// A question attached to one window that never blocks the caller: it shows at once, keeps only
// its window disabled, and reports the pressed button through wxEVT_WINDOW_MODAL_DIALOG_CLOSED
// (under the caller's id, return code = button index) sent to the window's event handler.
#include <vector>

#include <wx/artprov.h>
#include <wx/dialog.h>

namespace Orvane
{
class WindowModalAlert : public wxDialog
{
public:
    // Buttons by index 0 to 3; an empty label means no button at that index. The closed event
    // goes to notify (the window's event handler when null).
    static WindowModalAlert* Open(wxWindow* window, wxEvtHandler* notify, int id, const wxString& message, const wxString& informative,
                                  const wxString& caption, int defaultButton, const std::vector<wxString>& buttons,
                                  const wxArtID& art);

    // True when no such question is open on the window.
    static bool WindowHasVacancy(const wxWindow* window);
    // The question open on the window, or null.
    static WindowModalAlert* FindOn(const wxWindow* window);

    // Ends the question as if button index had been pressed.
    void Press(int index);
    wxButton* GetButton(int index) const;

private:
    WindowModalAlert(wxWindow* window, wxEvtHandler* notify, int id, const wxString& caption);
    void OnButton(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    wxWindow* m_window;
    wxEvtHandler* m_notify;
    int m_cancelIndex = -1;
    bool m_done = false;
    std::vector<wxButton*> m_buttons;
};
} // namespace Orvane
