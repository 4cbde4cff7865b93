/*
 * Builds the editor's parent frame for documents and keeps its window furniture in order from
 * creation to close. The constructor restores the saved rectangle, creates the process-wide menu
 * bar if none exists and hooks the file history into its first menu; closing writes the rectangle
 * back and the destructor undoes the history hook. For a run the menu bar is detached and parked
 * in a member, so code that needs the bar has to allow for it being in either place. The About box
 * starts a version check whose answer arrives through a callback while the dialog is modal, and
 * whichever finishes first disposes of the checker.
 */
#include "OVMainFrame.h"

#include "AboutOrvanePopup.h"
#include "FriendToElementDialogs.h"
#include "DummyWindowForMainMenuBarCode.h"
#include "MainMenuCommandIds.h"
#include "OVApp.h"
#include "OVToolBar.h"
#include "OVVersionCheckHelper.h"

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

namespace Orvane {
namespace {
// Points at the bar without owning it: the frame holding the bar frees it and nulls this pointer.
// It stays set while the bar is detached for a run.
wxMenuBar* g_mainMenuBar = nullptr;

const wxSize kDefaultSize(770, 540);

// True when clipping to the first display's client area changes nothing. With a client area 1920
// wide from x = 0, a rectangle at x = 1500 of width 770 is clipped to 420 and fails. A window on a
// second display fails too.
bool WhollyOnDisplay(const wxRect& rect) {
  const wxRect client = wxDisplay(0u).GetClientArea();
  return client.Intersect(rect) == rect;
}

// A key missing from the group keeps its default, so a partly written group still gives a complete
// rectangle to test.
wxRect InitialRect() {
  wxRect rect(wxDefaultPosition, kDefaultSize);
  wxConfigBase* config = wxConfigBase::Get();
  if (config->HasGroup("/OVMainFrame")) {
    rect.x = config->ReadLong("/OVMainFrame/window_x", rect.x);
    rect.y = config->ReadLong("/OVMainFrame/window_y", rect.y);
    rect.width = config->ReadLong("/OVMainFrame/window_width", rect.width);
    rect.height = config->ReadLong("/OVMainFrame/window_height", rect.height);
    // A rectangle that doesn't fit is dropped whole, not shifted or shrunk. This also catches a
    // missing position: x = -1 lies outside a client area that starts at 0, so a saved size is
    // then ignored as well.
    if (!WhollyOnDisplay(rect)) rect = wxRect(wxDefaultPosition, kDefaultSize);
  }
  return rect;
}
}  // namespace

// Menu and toolbar ids of the same action share one update handler, so both are enabled alike. The
// constructor's signature follows wxEND_EVENT_TABLE on the table's last line.
wxBEGIN_EVENT_TABLE(OVMainFrame, wxDocMDIParentFrame) EVT_MENU(wxID_ABOUT,
                                                               OVMainFrame::OnAbout) EVT_MENU(XRCID("ID_ABOUT"),
                                                                                              OVMainFrame::OnAbout)
    EVT_MENU(wxID_HELP_CONTENTS, OVMainFrame::OnHelp) EVT_MENU(XRCID("ID_TAVREL_WEB"), OVMainFrame::OnGoToWeb) EVT_MENU(
        ID_SEND_FEEDBACK, OVMainFrame::OnSendFeedback) EVT_MENU(ID_EXPERIMENTS_ON_WEB, OVMainFrame::OnExperimentsOnWeb)
        EVT_UPDATE_UI(ID_RUN_EXPERIMENT, OVMainFrame::OnUpdateRun) EVT_UPDATE_UI(ID_TOOL_RUN, OVMainFrame::OnUpdateRun)
            EVT_UPDATE_UI(ID_CREATE_PACKAGE, OVMainFrame::OnUpdateExperimentControlledButtons)
                EVT_UPDATE_UI(ID_NEW_ONE_ITEM, OVMainFrame::OnUpdateExperimentControlledButtons) EVT_UPDATE_UI(
                    ID_EDIT_ITEM, OVMainFrame::OnUpdateExperimentControlledButtons)
                    EVT_UPDATE_UI(ID_TOOL_NEW_ITEM, OVMainFrame::OnUpdateExperimentControlledButtons) EVT_UPDATE_UI(
                        ID_TOOL_EDIT_ITEM, OVMainFrame::OnUpdateExperimentControlledButtons)
                        EVT_UPDATE_UI(ID_TOOL_DELETE_ITEM, OVMainFrame::OnUpdateExperimentControlledButtons)
                            EVT_UPDATE_UI(wxID_CUT, OVMainFrame::OnUpdateExperimentControlledButtons) EVT_UPDATE_UI(
                                wxID_COPY, OVMainFrame::OnUpdateExperimentControlledButtons)
                                EVT_UPDATE_UI(wxID_PASTE, OVMainFrame::OnUpdateExperimentControlledButtons)
                                    EVT_UPDATE_UI(wxID_CLEAR, OVMainFrame::OnUpdateExperimentControlledButtons)
                                        EVT_UPDATE_UI(ID_TOOL_MOVE_UP, OVMainFrame::OnUpdateExperimentControlledButtons)
                                            EVT_UPDATE_UI(ID_TOOL_MOVE_DOWN,
                                                          OVMainFrame::OnUpdateExperimentControlledButtons)
                                                EVT_MENU(ID_SHOW_TOOLBAR, OVMainFrame::OnShowToolbar)
                                                    EVT_MENU(ID_SHOW_STATUSBAR, OVMainFrame::OnShowStatusbar)
                                                        EVT_UPDATE_UI(ID_SHOW_TOOLBAR,
                                                                      OVMainFrame::OnUpdateCheckboxToolbar)
                                                            EVT_UPDATE_UI(ID_SHOW_STATUSBAR,
                                                                          OVMainFrame::OnUpdateCheckboxStatusbar)
                                                                EVT_CLOSE(OVMainFrame::OnClose) wxEND_EVENT_TABLE()

                                                                    OVMainFrame::OVMainFrame(wxDocManager* manager) {
  const wxRect rect = InitialRect();
  // The toolkit's own Window menu is switched off by wxFRAME_NO_WINDOW_MENU; AddWindowMenu below
  // is called for the bar made here.
  Create(manager, nullptr, wxID_ANY, "Orvane 5", rect.GetPosition(), rect.GetSize(),
         wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU, wxFrameNameStr);

  wxIcon icon;
  {
    wxLogNull quiet;  // the embedded layouts may be absent in a test; the artwork has it too
    icon = wxXmlResource::Get()->LoadIcon("icon_app");
  }
  if (!icon.IsOk()) icon.CopyFromBitmap(wxBitmap(Tavrel::TavrelImagesArtworkEtc::GetLayoutImage("icon_app.ico")));
  if (icon.IsOk()) SetIcon(icon);

  // A frame made while another still holds the bar gets none. The bar must be attached before the
  // menus are toggled, because the toggle finds it through GetMenuBar().
  if (!g_mainMenuBar) {
    g_mainMenuBar = DummyWindowForMainMenuBarCode::CreateMenuBar();
    SetMenuBar(g_mainMenuBar);
    Tavrel::AddWindowMenu(this);  // not yet the top window, so named directly
    ToggleExperimentSpecificMenus(false);
  }

  if (GetMenuBar() && manager) {
    // The history has to know its menu before the call that fills it. The destructor relies on the
    // same index 0 to unhook it.
    manager->FileHistoryUseMenu(GetMenuBar()->GetMenu(0));
    manager->FileHistoryAddFilesToMenu();
  }
}

// Unhooks the history while the menu still exists, looking in the set-aside member when a run has
// detached the bar.
OVMainFrame::~OVMainFrame() {
  wxMenuBar* bar = GetMenuBar();
  if (!bar) bar = m_setAsideMenuBar;
  if (bar && bar->GetMenuCount() > 0 && GetDocumentManager())
    GetDocumentManager()->FileHistoryRemoveMenu(bar->GetMenu(0));
  // The process-wide bar goes with the frame that holds it; no pointer to it may outlive it.
  if (bar == g_mainMenuBar) g_mainMenuBar = nullptr;
  // An attached bar is freed by the frame's base class, so deleting it here would free it twice.
  if (m_setAsideMenuBar && m_setAsideMenuBar != GetMenuBar())
    delete m_setAsideMenuBar;  // a bar still detached for a run is ours to free
  if (m_ownerApp) m_ownerApp->OnNotifyFrameIsDestroyedNow();
}

wxMenuBar* OVMainFrame::GetMainMenuBar() { return g_mainMenuBar; }

bool OVMainFrame::AnyExperimentOpen() const {
  wxDocManager* manager = GetDocumentManager();
  return manager && manager->GetDocumentsVector().size() > 0;
}

// Menus are found by translated title, so these strings must match the ones the bar was built
// with; a title not found is skipped. While the bar is detached the call does nothing.
void OVMainFrame::ToggleExperimentSpecificMenus(bool enable) {
  wxMenuBar* bar = GetMenuBar();
  if (!bar) return;
  for (const wxString& title : {_("&Edit"), _("E&xperiment")}) {
    const int index = bar->FindMenu(title);
    if (index != wxNOT_FOUND) bar->EnableTop(index, enable);
  }
}

void OVMainFrame::ShowToolbarHere(wxFrame* frame, bool show) {
  // Returns when the toolbar is already as asked, so a repeated call neither adds a second one nor
  // destroys a null pointer.
  if (!frame || (frame->GetToolBar() != nullptr) == show) return;
  if (show) {
    wxToolBar* toolbar = frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, wxID_ANY, wxToolBarNameStr);
    OVToolBar::CreateToolbarItems(toolbar);
  } else {
    wxToolBar* toolbar = frame->GetToolBar();
    // The frame must let go of the toolbar before it is destroyed, or it would keep a pointer to a
    // dying window.
    frame->SetToolBar(nullptr);
    toolbar->Destroy();
  }
}

void OVMainFrame::ShowStatusBarHere(wxFrame* frame, bool show) {
  if (!frame || (frame->GetStatusBar() != nullptr) == show) return;
  if (show) {
    frame->CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, wxStatusBarNameStr);
  } else {
    wxStatusBar* bar = frame->GetStatusBar();
    // Same order as for the toolbar: detach first, then destroy.
    frame->SetStatusBar(nullptr);
    bar->Destroy();
  }
}

// Passing false detaches the bar and takes over its ownership; true gives it back. A second false
// finds no bar attached and so leaves the parked pointer intact, and a second true finds the bar
// in place and changes nothing.
void OVMainFrame::SetMenuEnablednessForExperimentRun_EmptyCallOnMSWindows(bool enable) {
  if (!enable) {
    if (wxMenuBar* bar = GetMenuBar()) {
      m_setAsideMenuBar = bar;
      SetMenuBar(nullptr);
    }
    return;
  }
  if (m_setAsideMenuBar) {
    SetMenuBar(m_setAsideMenuBar);
    m_setAsideMenuBar = nullptr;
  } else if (!GetMenuBar()) {
    wxLogError("Unable to restore main menu bar. Please report this bug to Tavrel Corp.");
  }
}

void OVMainFrame::OnAbout(wxCommandEvent&) {
  // Over the window in use: this frame is never shown.
  wxWindow* inUse = wxGetTopLevelParent(wxGetActiveWindow());
  if (!inUse || !inUse->IsShown()) inUse = this;
  AboutOrvanePopup about(inUse, 10008, _("About Orvane"), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  about.m_versionLabel->SetLabel("[Min OS: Lion].  " + VersionTextForAboutBox());
  about.m_versionLabel->Show();
  about.m_noticeLabel->SetLabel(LegalNoticeForAboutBox());
  about.m_noticeLabel->Show();
  about.Fit();
  // Set before the check starts, since the callback writes its result into this label.
  m_versionResultLabel = about.m_updateLabel;
  m_versionChecker.reset(new OVVersionCheckHelper);
  m_versionChecker->GetVersionInfo([this](bool ok, wxString message) { VersionCheckCallback(ok, message); });
  Tavrel::KeepPlaceAskedBeforeShowing(&about);
  about.Centre(wxBOTH);
  about.ShowModal();
  // Closed before the answer came: the check ends here and no callback follows.
  if (m_versionChecker) {
    m_versionChecker->DisposeOfVersionTesterObj();
    m_versionChecker.reset();
  }
  // The label belongs to the dialog on this stack frame, so the pointer must not outlast it.
  m_versionResultLabel = nullptr;
}

// On success the checker supplies the text, on failure the message is used. If both leave it
// empty, a line pointing to the web page is shown so that the user still gets an answer.
void OVMainFrame::VersionCheckCallback(bool ok, wxString message) {
  wxString text;
  if (ok && m_versionChecker)
    m_versionChecker->IsCurrentAppOutOfDate(&text);
  else if (!ok)
    text = message;
  if (text.empty()) {
    Tavrel::EitherLogVerboseOrLogErrorBasedOnEnvironment(
        "Version update routine produced neither a success message nor an error message.");
    text = wxString("Visit ") + WebPages::kUpgrade + " for news.";
  }
  if (m_versionResultLabel) {
    if (auto* box = dynamic_cast<AboutOrvanePopup*>(wxGetTopLevelParent(m_versionResultLabel)))
      box->ShowUpdateResult(text);
    else
      m_versionResultLabel->SetLabel(text);
  }
  // Disposed of only after its text has been taken. The empty pointer also tells OnAbout that
  // nothing is left to end.
  if (m_versionChecker) {
    m_versionChecker->DisposeOfVersionTesterObj();
    m_versionChecker.reset();
  }
}

void OVMainFrame::OnHelp(wxCommandEvent&) { wxLaunchDefaultBrowser(WebPages::kManual, 0); }

void OVMainFrame::OnGoToWeb(wxCommandEvent&) { wxLaunchDefaultBrowser(WebPages::kHome, 0); }

void OVMainFrame::OnSendFeedback(wxCommandEvent&) { SimpleWebAnalytics::LaunchWebFeedback(); }

void OVMainFrame::OnExperimentsOnWeb(wxCommandEvent&) { wxLaunchDefaultBrowser(WebPages::kExperiments, 0); }

void OVMainFrame::OnUpdateRun(wxUpdateUIEvent& event) { event.Enable(AnyExperimentOpen()); }

// Works in one direction only: it disables when nothing is open and otherwise leaves the item's
// state alone.
void OVMainFrame::OnUpdateExperimentControlledButtons(wxUpdateUIEvent& event) {
  // With an experiment open, the active view's handler (which runs first) decides.
  if (!AnyExperimentOpen()) event.Enable(false);
}

void OVMainFrame::OnShowToolbar(wxCommandEvent& event) { ShowToolbarHere(this, event.IsChecked()); }

void OVMainFrame::OnShowStatusbar(wxCommandEvent& event) { ShowStatusBarHere(this, event.IsChecked()); }

// The tick is read from the toolbar itself, not from a stored flag, so the two can't disagree.
void OVMainFrame::OnUpdateCheckboxToolbar(wxUpdateUIEvent& event) { event.Check(GetToolBar() != nullptr); }

void OVMainFrame::OnUpdateCheckboxStatusbar(wxUpdateUIEvent& event) { event.Check(GetStatusBar() != nullptr); }

void OVMainFrame::OnClose(wxCloseEvent& event) {
  // The document manager has already closed every document (a refusal vetoes before this).
  const wxRect rect = GetRect();
  // Same test as at start-up: a rectangle that would be refused then isn't saved, and the earlier
  // values stay.
  if (WhollyOnDisplay(rect)) {
    wxConfigBase* config = wxConfigBase::Get();
    config->Write("/OVMainFrame/window_x", rect.x);
    config->Write("/OVMainFrame/window_y", rect.y);
    config->Write("/OVMainFrame/window_width", rect.width);
    config->Write("/OVMainFrame/window_height", rect.height);
  }
  FriendToElementDialogs::DestroySingleEditors();
  // Without Skip the toolkit's default close handling, which destroys the frame, would not run.
  event.Skip();
}
}  // namespace Orvane
