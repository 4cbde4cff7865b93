/*
 * Builds a small question dialog for one window and reports the answer as an event instead of a
 * return value. Open creates the controls, records the dialog in a shared list, disables the
 * window's top-level parent and returns with the dialog showing. A button click or an accepted
 * close ends in Press, which undoes that state, sends the closed event and destroys the dialog.
 * FindOn searches the same list, so a question counts as open from Open until Press removes it.
 */
#include "WindowModalAlert.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace Orvane
{
namespace
{
// Holds plain pointers and owns nothing; Press takes a dialog out before destroying it.
std::vector<WindowModalAlert*>& OpenAlerts()
{
    static std::vector<WindowModalAlert*> alerts;
    return alerts;
}
} // namespace

WindowModalAlert::WindowModalAlert(wxWindow* window, wxEvtHandler* notify, int id, const wxString& caption)
    : wxDialog(wxGetTopLevelParent(window), id, caption, wxDefaultPosition, wxDefaultSize, wxCAPTION),
      m_window(window), m_notify(notify)
{
}

WindowModalAlert* WindowModalAlert::Open(wxWindow* window, wxEvtHandler* notify, int id, const wxString& message,
                                         const wxString& informative, const wxString& caption, int defaultButton,
                                         const std::vector<wxString>& buttons, const wxArtID& art)
{
    auto* alert = new WindowModalAlert(window, notify, id, caption);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(alert, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0, wxALL, 10);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    auto* bold = new wxStaticText(alert, wxID_ANY, message);
    bold->SetFont(bold->GetFont().Bold());
    texts->Add(bold, 0, wxBOTTOM, 6);
    if (!informative.empty())
        texts->Add(new wxStaticText(alert, wxID_ANY, informative), 0, wxBOTTOM, 6);
    row->Add(texts, 1, wxALL | wxEXPAND, 10);
    top->Add(row, 1, wxEXPAND);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer();
    // Slots keep the caller's indices even where a label is empty: "Save", "", "Cancel" gives
    // three slots with null at 1, and Cancel stays index 2.
    alert->m_buttons.assign(buttons.size(), nullptr);
    // Rightmost is button 0, as in the platform's alerts.
    for (size_t i = buttons.size(); i-- > 0;)
    {
        if (buttons[i].empty())
            continue;
        // The id only has to differ between the buttons of one dialog, since OnButton matches it
        // against m_buttons to recover the index.
        auto* b = new wxButton(alert, wxID_HIGHEST + 100 + static_cast<int>(i), buttons[i]);
        b->Bind(wxEVT_BUTTON, &WindowModalAlert::OnButton, alert);
        buttonRow->Add(b, 0, wxALL, 5);
        alert->m_buttons[i] = b;
        if (static_cast<int>(i) == defaultButton)
            b->SetDefault();
        // Cancel is recognised by its label, in English or in the current translation; with other
        // wording m_cancelIndex stays -1.
        if (buttons[i] == "Cancel" || buttons[i] == wxGetTranslation("Cancel"))
            alert->m_cancelIndex = static_cast<int>(i);
    }
    top->Add(buttonRow, 0, wxEXPAND | wxALL, 5);
    alert->SetSizerAndFit(top);
    alert->Bind(wxEVT_CLOSE_WINDOW, &WindowModalAlert::OnCloseWindow, alert);

    OpenAlerts().push_back(alert);
    if (wxWindow* tlw = wxGetTopLevelParent(window))
    {
        alert->CentreOnParent();
        tlw->Disable();
    }
    alert->Show();
    if (defaultButton >= 0 && defaultButton < static_cast<int>(alert->m_buttons.size()) && alert->m_buttons[defaultButton])
        alert->m_buttons[defaultButton]->SetFocus();
    return alert;
}

WindowModalAlert* WindowModalAlert::FindOn(const wxWindow* window)
{
    // Windows are compared by top-level parent, so a question opened on a child control is also
    // found from its frame or a sibling.
    const wxWindow* tlw = window ? wxGetTopLevelParent(const_cast<wxWindow*>(window)) : nullptr;
    for (WindowModalAlert* a : OpenAlerts())
        if (wxGetTopLevelParent(a->m_window) == tlw)
            return a;
    return nullptr;
}

bool WindowModalAlert::WindowHasVacancy(const wxWindow* window)
{
    return FindOn(window) == nullptr;
}

wxButton* WindowModalAlert::GetButton(int index) const
{
    return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[index] : nullptr;
}

void WindowModalAlert::Press(int index)
{
    if (m_done)
        return;
    // Set before anything else so that a second Press, even from within the event handler, sends
    // no second event.
    m_done = true;
    auto& open = OpenAlerts();
    // Unlisting and re-enabling come before the event, so its handler can open a follow-up
    // question on the same window and that one's disabling stays in force.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    Hide();
    wxWindow* tlw = wxGetTopLevelParent(m_window);
    if (tlw)
        tlw->Enable();
    SetReturnCode(index);
    wxWindowModalDialogEvent closed(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, GetId());
    closed.SetEventObject(this);
    if (m_notify)
        m_notify->ProcessEvent(closed);
    else if (m_window)
        m_window->GetEventHandler()->ProcessEvent(closed);
    // Comes last because the handler may still read the return code or buttons through the event
    // object.
    Destroy();
}

void WindowModalAlert::OnButton(wxCommandEvent& event)
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] && m_buttons[i]->GetId() == event.GetId())
        {
            Press(static_cast<int>(i));
            return;
        }
}

void WindowModalAlert::OnCloseWindow(wxCloseEvent& event)
{
    // Closing the question without an answer counts as its Cancel button (or the first one).
    if (event.CanVeto() && m_cancelIndex < 0 && !m_buttons.empty())
    {
        event.Veto();
        return;
    }
    // With no Cancel button, only a close that can't be vetoed or a dialog without buttons gets
    // here, and it reports 0.
    Press(m_cancelIndex >= 0 ? m_cancelIndex : 0);
}
} // namespace Orvane
