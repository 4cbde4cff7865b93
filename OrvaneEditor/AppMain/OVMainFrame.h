#pragma once
#include <wx/docmdi.h>
#include <wx/stattext.h>

namespace Orvane
{
class OVApp;

// The editor's one main frame. It owns the main menu bar, answers the application-level
// commands, keeps experiment commands disabled while no experiment is open, gives document
// frames their toolbar and status bar, and closes the editing windows in order.
class OVMainFrame : public wxDocMDIParentFrame
{
    wxDECLARE_EVENT_TABLE();

public:
    explicit OVMainFrame(wxDocManager* manager);
    ~OVMainFrame() override;

    void SetOwnerApp(OVApp* app) { m_ownerApp = app; }

    // Enables or disables the top-level "&Edit" and "E&xperiment" menus as wholes.
    void ToggleExperimentSpecificMenus(bool enable);

    // Give a frame the document toolbar / a one-field status bar, or take it away.
    static void ShowToolbarHere(wxFrame* frame, bool show);
    static void ShowStatusBarHere(wxFrame* frame, bool show);

    // false detaches the menu bar for a run; true puts it back.
    void SetMenuEnablednessForExperimentRun_EmptyCallOnMSWindows(bool enable);

    // The menu bar built by the first main frame of the process (null before).
    static wxMenuBar* GetMainMenuBar();

    void OnAbout(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnGoToWeb(wxCommandEvent& event);
    void OnSendFeedback(wxCommandEvent& event);
    void OnExperimentsOnWeb(wxCommandEvent& event);
    void OnUpdateRun(wxUpdateUIEvent& event);
    void OnUpdateExperimentControlledButtons(wxUpdateUIEvent& event);
    void OnShowToolbar(wxCommandEvent& event);
    void OnShowStatusbar(wxCommandEvent& event);
    void OnUpdateCheckboxToolbar(wxUpdateUIEvent& event);
    void OnUpdateCheckboxStatusbar(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    bool AnyExperimentOpen() const;

    wxStaticText* m_versionResultLabel = nullptr;
    OVApp* m_ownerApp = nullptr;
    wxMenuBar* m_setAsideMenuBar = nullptr;
};

// Addresses of the vendor's web pages.
namespace WebPages
{
extern const char* const kManual;
extern const char* const kHome;
extern const char* const kFeedback;
extern const char* const kExperiments;
extern const char* const kUpgrade;
} // namespace WebPages

// The usage query sent with web requests: "?ovapp_os=<system>&ovapp_ov=<version>".
namespace SimpleWebAnalytics
{
std::string ComputeThe_GET_StringStd(bool encode);
wxString ComputeThe_GET_StringWx(bool encode);
void LaunchWebFeedback();
} // namespace SimpleWebAnalytics
} // namespace Orvane
