#include "OVMainFrame.h"

#include "AboutOrvanePopup.h"
#include "DummyWindowForMainMenuBarCode.h"
#include "MainMenuCommandIds.h"
#include "OVApp.h"
#include "OVToolBar.h"

#include "TavrelImagesArtworkEtc.h"
#include "TavrelLogHelpers.h"
#include "TavrelSystemHelpers.h"
#include "WindowModalSheet.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

namespace Orvane
{
namespace WebPages
{
const char* const kManual = "https://orvane.tavrel.org/v5/manual.htm";
const char* const kHome = "https://orvane.tavrel.org/";
const char* const kFeedback = "https://orvane.tavrel.org/v5/feedback.htm";
const char* const kExperiments = "https://orvane.tavrel.org/v5/experiments.htm";
const char* const kUpgrade = "https://orvane.tavrel.org/orvane/update/v5";
} // namespace WebPages

std::string SimpleWebAnalytics::ComputeThe_GET_StringStd(bool encode)
{
    wxString os = Tavrel::BriefOperatingSystemVersionString();
    wxString version = kProgramVersion;
    if (encode)
    {
        os = Tavrel::UrlEncode_But_DontConvert_NonReservedChars(os);
        version = Tavrel::UrlEncode_But_DontConvert_NonReservedChars(version);
    }
    return std::string(("?ovapp_os=" + os + "&ovapp_ov=" + version).utf8_str());
}

wxString SimpleWebAnalytics::ComputeThe_GET_StringWx(bool encode)
{
    return wxString::FromUTF8(ComputeThe_GET_StringStd(encode));
}

void SimpleWebAnalytics::LaunchWebFeedback()
{
    wxLaunchDefaultBrowser(wxString(WebPages::kFeedback) + ComputeThe_GET_StringWx(false));
}

namespace
{
wxMenuBar* g_mainMenuBar = nullptr;

const wxSize kDefaultSize(770, 540);

bool WhollyOnDisplay(const wxRect& rect)
{
    const wxRect client = wxDisplay(0u).GetClientArea();
    return client.Intersect(rect) == rect;
}

wxRect InitialRect()
{
    wxRect rect(wxDefaultPosition, kDefaultSize);
    wxConfigBase* config = wxConfigBase::Get();
    if (config->HasGroup("/OVMainFrame"))
    {
        rect.x = config->ReadLong("/OVMainFrame/window_x", rect.x);
        rect.y = config->ReadLong("/OVMainFrame/window_y", rect.y);
        rect.width = config->ReadLong("/OVMainFrame/window_width", rect.width);
        rect.height = config->ReadLong("/OVMainFrame/window_height", rect.height);
        if (!WhollyOnDisplay(rect))
            rect = wxRect(wxDefaultPosition, kDefaultSize);
    }
    return rect;
}
} // namespace

wxBEGIN_EVENT_TABLE(OVMainFrame, wxDocMDIParentFrame)
    EVT_MENU(wxID_ABOUT, OVMainFrame::OnAbout)
    EVT_MENU(XRCID("ID_ABOUT"), OVMainFrame::OnAbout)
    EVT_MENU(wxID_HELP_CONTENTS, OVMainFrame::OnHelp)
    EVT_MENU(XRCID("ID_TAVREL_WEB"), OVMainFrame::OnGoToWeb)
    EVT_MENU(ID_SEND_FEEDBACK, OVMainFrame::OnSendFeedback)
    EVT_MENU(ID_EXPERIMENTS_ON_WEB, OVMainFrame::OnExperimentsOnWeb)
    EVT_UPDATE_UI(ID_RUN_EXPERIMENT, OVMainFrame::OnUpdateRun)
    EVT_UPDATE_UI(ID_TOOL_RUN, OVMainFrame::OnUpdateRun)
    EVT_UPDATE_UI(ID_CREATE_PACKAGE, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(ID_NEW_ONE_ITEM, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(ID_EDIT_ITEM, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(ID_TOOL_NEW_ITEM, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(ID_TOOL_EDIT_ITEM, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(ID_TOOL_DELETE_ITEM, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(wxID_CUT, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(wxID_COPY, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(wxID_PASTE, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(wxID_CLEAR, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(ID_TOOL_MOVE_UP, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_UPDATE_UI(ID_TOOL_MOVE_DOWN, OVMainFrame::OnUpdateExperimentControlledButtons)
    EVT_MENU(ID_SHOW_TOOLBAR, OVMainFrame::OnShowToolbar)
    EVT_MENU(ID_SHOW_STATUSBAR, OVMainFrame::OnShowStatusbar)
    EVT_UPDATE_UI(ID_SHOW_TOOLBAR, OVMainFrame::OnUpdateCheckboxToolbar)
    EVT_UPDATE_UI(ID_SHOW_STATUSBAR, OVMainFrame::OnUpdateCheckboxStatusbar)
    EVT_CLOSE(OVMainFrame::OnClose)
wxEND_EVENT_TABLE()

OVMainFrame::OVMainFrame(wxDocManager* manager)
{
    const wxRect rect = InitialRect();
    Create(manager, nullptr, wxID_ANY, "Orvane 5", rect.GetPosition(), rect.GetSize(),
           wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU, wxFrameNameStr);

    wxIcon icon;
    {
        wxLogNull quiet; // the embedded layouts may be absent in a test; the artwork has it too
        icon = wxXmlResource::Get()->LoadIcon("icon_app");
    }
    if (!icon.IsOk())
        icon.CopyFromBitmap(wxBitmap(Tavrel::TavrelImagesArtworkEtc::GetLayoutImage("icon_app.ico")));
    if (icon.IsOk())
        SetIcon(icon);

    if (!g_mainMenuBar)
    {
        g_mainMenuBar = DummyWindowForMainMenuBarCode::CreateMenuBar();
        SetMenuBar(g_mainMenuBar);
        Tavrel::AddWindowMenu(this); // not yet the top window, so named directly
        ToggleExperimentSpecificMenus(false);
    }

    if (GetMenuBar() && manager)
    {
        manager->FileHistoryUseMenu(GetMenuBar()->GetMenu(0));
        manager->FileHistoryAddFilesToMenu();
    }
}

OVMainFrame::~OVMainFrame()
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        bar = m_setAsideMenuBar;
    if (bar && bar->GetMenuCount() > 0 && GetDocumentManager())
        GetDocumentManager()->FileHistoryRemoveMenu(bar->GetMenu(0));
    // The process-wide bar goes with the frame that holds it; no pointer to it may outlive it.
    if (bar == g_mainMenuBar)
        g_mainMenuBar = nullptr;
    if (m_setAsideMenuBar && m_setAsideMenuBar != GetMenuBar())
        delete m_setAsideMenuBar; // a bar still detached for a run is ours to free
    if (m_ownerApp)
        m_ownerApp->OnNotifyFrameIsDestroyedNow();
}

wxMenuBar* OVMainFrame::GetMainMenuBar()
{
    return g_mainMenuBar;
}

bool OVMainFrame::AnyExperimentOpen() const
{
    wxDocManager* manager = GetDocumentManager();
    return manager && manager->GetDocumentsVector().size() > 0;
}

void OVMainFrame::ToggleExperimentSpecificMenus(bool enable)
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return;
    for (const wxString& title : {_("&Edit"), _("E&xperiment")})
    {
        const int index = bar->FindMenu(title);
        if (index != wxNOT_FOUND)
            bar->EnableTop(index, enable);
    }
}

void OVMainFrame::ShowToolbarHere(wxFrame* frame, bool show)
{
    if (!frame || (frame->GetToolBar() != nullptr) == show)
        return;
    if (show)
    {
        wxToolBar* toolbar = frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, wxID_ANY,
                                                  wxToolBarNameStr);
        OVToolBar::CreateToolbarItems(toolbar);
    }
    else
    {
        wxToolBar* toolbar = frame->GetToolBar();
        frame->SetToolBar(nullptr);
        toolbar->Destroy();
    }
}

void OVMainFrame::ShowStatusBarHere(wxFrame* frame, bool show)
{
    if (!frame || (frame->GetStatusBar() != nullptr) == show)
        return;
    if (show)
    {
        frame->CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, wxStatusBarNameStr);
    }
    else
    {
        wxStatusBar* bar = frame->GetStatusBar();
        frame->SetStatusBar(nullptr);
        bar->Destroy();
    }
}

void OVMainFrame::SetMenuEnablednessForExperimentRun_EmptyCallOnMSWindows(bool enable)
{
    if (!enable)
    {
        if (wxMenuBar* bar = GetMenuBar())
        {
            m_setAsideMenuBar = bar;
            SetMenuBar(nullptr);
        }
        return;
    }
    if (m_setAsideMenuBar)
    {
        SetMenuBar(m_setAsideMenuBar);
        m_setAsideMenuBar = nullptr;
    }
    else if (!GetMenuBar())
    {
        wxLogError("Unable to restore main menu bar. Please report this bug to Tavrel Corp.");
    }
}

void OVMainFrame::OnAbout(wxCommandEvent&)
{
    AboutOrvanePopup about(this, 10008, _("About Orvane"), wxDefaultPosition, wxDefaultSize,
                           wxTAB_TRAVERSAL);
    about.m_versionLabel->SetLabel("[Min OS: Lion].  " + VersionTextForAboutBox());
    about.m_versionLabel->Show();
    about.m_noticeLabel->SetLabel(LegalNoticeForAboutBox());
    about.m_noticeLabel->Show();
    about.Fit();
    m_versionResultLabel = about.m_updateLabel;
    about.Centre(wxBOTH);
    about.ShowModal();
    m_versionResultLabel = nullptr;
}

void OVMainFrame::OnHelp(wxCommandEvent&)
{
    wxLaunchDefaultBrowser(WebPages::kManual, 0);
}

void OVMainFrame::OnGoToWeb(wxCommandEvent&)
{
    wxLaunchDefaultBrowser(WebPages::kHome, 0);
}

void OVMainFrame::OnSendFeedback(wxCommandEvent&)
{
    SimpleWebAnalytics::LaunchWebFeedback();
}

void OVMainFrame::OnExperimentsOnWeb(wxCommandEvent&)
{
    wxLaunchDefaultBrowser(WebPages::kExperiments, 0);
}

void OVMainFrame::OnUpdateRun(wxUpdateUIEvent& event)
{
    event.Enable(AnyExperimentOpen());
}

void OVMainFrame::OnUpdateExperimentControlledButtons(wxUpdateUIEvent& event)
{
    // With an experiment open, the active view's handler (which runs first) decides.
    if (!AnyExperimentOpen())
        event.Enable(false);
}

void OVMainFrame::OnShowToolbar(wxCommandEvent& event)
{
    ShowToolbarHere(this, event.IsChecked());
}

void OVMainFrame::OnShowStatusbar(wxCommandEvent& event)
{
    ShowStatusBarHere(this, event.IsChecked());
}

void OVMainFrame::OnUpdateCheckboxToolbar(wxUpdateUIEvent& event)
{
    event.Check(GetToolBar() != nullptr);
}

void OVMainFrame::OnUpdateCheckboxStatusbar(wxUpdateUIEvent& event)
{
    event.Check(GetStatusBar() != nullptr);
}

void OVMainFrame::OnClose(wxCloseEvent& event)
{
    // The document manager has already closed every document (a refusal vetoes before this).
    const wxRect rect = GetRect();
    if (WhollyOnDisplay(rect))
    {
        wxConfigBase* config = wxConfigBase::Get();
        config->Write("/OVMainFrame/window_x", rect.x);
        config->Write("/OVMainFrame/window_y", rect.y);
        config->Write("/OVMainFrame/window_width", rect.width);
        config->Write("/OVMainFrame/window_height", rect.height);
    }
    event.Skip();
}
} // namespace Orvane
