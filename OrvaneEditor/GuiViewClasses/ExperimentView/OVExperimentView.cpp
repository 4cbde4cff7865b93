#include "OVExperimentView.h"

#include <wx/config.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "DocumentWindowServices.h"
#include "ExperimentCanvas.h"
#include "FirstShowing.h"
#include "OVCore/OVExperiment.h"
#include "OVListCtrlBTE.h"
#include "OrvaneSDK/OVSdkDeferredStartup.h"
#include "SimpleWebAnalytics.h"
#include "TavrelLogHelpers.h"
#include "InputSelectLaunchDialog.h"
#include "VersionCheckChangeLogWindow.h"
#include "WindowModalSheet.h"
#include "wxAlert.h"

namespace Orvane {
const char* const PERS_SIZE_SETTINGS_NAME = "BTEFrameSize";
const wxSize OVExperimentView::kDefaultFrameSize(625, 400);

namespace {
// Where the next experiment window goes: a cascade that restarts after twelve steps.
wxPoint expframe_pos_static = wxDefaultPosition;
unsigned doc_creation_count = 0;
constexpr int kCascadeStep = 25;
constexpr unsigned kCascadeWrap = 12;
constexpr int kCascadeStepBack = 275;
constexpr size_t kNoticeMaxChars = 255;
// The window the next one steps from, while it is open, and where it was asked to go (default:
// the window manager chooses when it maps it). Until it is mapped, only that request says where
// it will be: the toolkit's own idea of the position is not kept up to date before then.
wxWeakRef<wxTopLevelWindow> g_cascadeFrom;
wxPoint g_cascadeFromAsked = wxDefaultPosition;

// Where the previous window is: where the window manager put it (or the user moved it) once it is
// on screen. One not mapped yet that nobody placed is pinned now, where a window manager puts a
// lone window, so that windows opened together (several files at once) still step from it.
wxPoint WhereThePreviousWindowIs() {
  if (const auto placed = Tavrel::OuterPositionOnScreen(g_cascadeFrom)) return *placed;
  if (g_cascadeFromAsked == wxDefaultPosition) {
    g_cascadeFrom->CentreOnScreen();
    g_cascadeFromAsked = g_cascadeFrom->GetPosition();
  }
  return g_cascadeFromAsked;
}

// The folder that tells two open files of the same name apart, with the home folder as "~";
// empty when no other open document has this one's name.
wxString FolderToTellApart(const wxDocument& doc) {
  const wxString path = doc.GetFilename();
  wxDocManager* manager = doc.GetDocumentManager();
  if (path.empty() || !manager) return wxString();
  const wxString name = doc.GetUserReadableName();
  bool shared = false;
  for (wxDocument* other : manager->GetDocumentsVector())
    shared = shared || (other != &doc && other->GetUserReadableName() == name);
  if (!shared) return wxString();
  wxString folder = wxFileName(path).GetPath();
  const wxString home = wxGetHomeDir();
  if (!home.empty() && home != "/" && (folder == home || folder.StartsWith(home + "/")))
    folder = "~" + folder.Mid(home.length());
  return folder;
}

// Every experiment window's title again: opening, closing or renaming one can make two names
// equal or different.
void RefreshAllTitles(wxDocManager* manager) {
  if (!manager) return;
  for (wxDocument* doc : manager->GetDocumentsVector())
    for (wxView* view : doc->GetViewsVector())
      if (wxWindow* frame = view->GetFrame(); frame && dynamic_cast<OVExperimentView*>(view)) {
        const wxString title = OVExperimentView::TitleFor(*doc);
        if (frame->GetLabel() != title) frame->SetLabel(title);
      }
}

// Traces the window's mapping and first drawing, and starts what waits for it: nothing slow runs
// between showing the window and drawing it.
void WhenOnScreen(wxFrame* frame) {
  Tavrel::WhenFirstOnScreen(
      frame, [] { wxLogTrace("orvane", "Experiment window mapped."); },
      [] {
        wxLogTrace("orvane", "Experiment window drawn.");
        // An unattended run's sounds start the audio devices when they are prepared, away from
        // the run's timing.
        if (Tavrel::IsUnattendedSession()) return;
        // The plug-ins' deferred work, after the window has been drawn and the editor has been
        // idle. The block and trial editors are built on their first use: built hidden behind a
        // window already on screen, their controls took the keyboard focus from it.
        Tavrel::AfterNextIdle([] { OrvaneSDK::OVSdkFirstWindowDrawn(); });
      });
}

// The editing window of an experiment. The document classes raise it when it opens, and raising
// maps it: in an unattended run it stays unmapped, the run's own window being the only one.
class EditingFrame : public wxDocChildFrame {
 public:
  using wxDocChildFrame::wxDocChildFrame;
  void Raise() override {
    if (IsShown() || !Tavrel::IsUnattendedSession()) wxDocChildFrame::Raise();
  }
};

wxSize LastSavedFrameSize(const wxSize& fallback) {
  wxConfigBase* config = wxConfigBase::Get();
  if (!config) return fallback;
  const wxString group = wxString("/") + PERS_SIZE_SETTINGS_NAME + "/";
  long w = 0, h = 0;
  if (config->Read(group + "window_width", &w) && config->Read(group + "window_height", &h) && w > 0 && h > 0 &&
      w < 100000 && h < 100000)
    return wxSize(static_cast<int>(w), static_cast<int>(h));
  return fallback;
}

void SaveFrameSize(const wxSize& size) {
  wxConfigBase* config = wxConfigBase::Get();
  if (!config || size.x <= 0 || size.y <= 0) return;
  const wxString group = wxString("/") + PERS_SIZE_SETTINGS_NAME + "/";
  config->Write(group + "window_width", static_cast<long>(size.x));
  config->Write(group + "window_height", static_cast<long>(size.y));
  config->Flush();
}
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(OVExperimentView, wxView);

OVExperimentView::OVExperimentView() { AskMainframeToToggleMenus(true); }

OVExperimentView::~OVExperimentView() {
  if (m_canvas) {
    delete m_canvas;
    m_canvas = nullptr;
  }
}

wxPoint OVExperimentView::GetTheNextTiledCascadedPosition() {
  if (g_cascadeFrom) expframe_pos_static = WhereThePreviousWindowIs();
  wxPoint pos = wxDefaultPosition;
  if (expframe_pos_static != wxDefaultPosition) {
    if (doc_creation_count == kCascadeWrap) {
      doc_creation_count = 0;
      pos = expframe_pos_static - wxPoint(kCascadeStepBack, kCascadeStepBack);
    } else
      pos = expframe_pos_static + wxPoint(kCascadeStep, kCascadeStep);
  }
  ++doc_creation_count;
  expframe_pos_static = pos;
  return pos;
}

void OVExperimentView::ResetCascadeForTesting() {
  g_cascadeFrom = nullptr;
  expframe_pos_static = wxDefaultPosition;
  doc_creation_count = 0;
}

OVExperiment* OVExperimentView::GetExperimentPtr() const { return dynamic_cast<OVExperiment*>(GetDocument()); }

OVListCtrlBTE* OVExperimentView::GetActiveList() const { return m_canvas ? m_canvas->GetActiveList() : nullptr; }

int OVExperimentView::GetActiveListType() const { return m_canvas ? m_canvas->GetActiveListType() : -1; }

void OVExperimentView::AskMainframeToToggleMenus(bool show) {
  if (auto& toggle = DocumentWindowServices::Get().toggleExperimentMenus) toggle(show);
}

bool OVExperimentView::OnCreate(wxDocument* doc, long) {
  m_historyRecorded = m_inputDeviceQuestionAsked = false;
  m_olderFileNoticeShown = m_platformNoticeShown = m_newerFeaturesNoticeShown = false;
  auto& services = DocumentWindowServices::Get();

  // The main frame; never another experiment window, whose closing would take this one along.
  wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (dynamic_cast<wxDocChildFrame*>(parent)) parent = nullptr;
  const wxPoint pos = GetTheNextTiledCascadedPosition();
  const wxSize size = LastSavedFrameSize(kDefaultFrameSize);
  auto* frame = new EditingFrame(doc, this, dynamic_cast<wxFrame*>(parent), wxID_ANY, TitleFor(*doc), pos, size,
                                    wxDEFAULT_FRAME_STYLE);
  m_frame = frame;

  if (services.showToolbarAndStatusBar) services.showToolbarAndStatusBar(m_frame);
  if (services.createMenuBar)
    if (wxMenuBar* bar = services.createMenuBar()) {
      m_frame->SetMenuBar(bar);
      Tavrel::AddWindowMenu(m_frame);
    }
  if (wxMenuBar* bar = m_frame->GetMenuBar()) {
    if (wxMenuItem* undo = bar->FindItem(wxID_UNDO)) undo->Enable(false);
    if (wxDocManager* manager = GetDocumentManager(); manager && bar->GetMenuCount() > 0) {
      manager->FileHistoryUseMenu(bar->GetMenu(0));
      manager->FileHistoryAddFilesToMenu(bar->GetMenu(0));
    }
  }

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetFrame(m_frame);
  m_canvas = new ExperimentCanvas(m_frame, this, *GetExperimentPtr(), kCanvasId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN);
  sizer->Add(m_canvas, 1, wxEXPAND);

  RefreshUpdateNotice();
  if (services.versionString) m_canvas->GetVersionText()->SetLabel(services.versionString().Left(kNoticeMaxChars));

  m_frame->SetSize(size);
  m_frame->SetSizeHints(sizer->GetMinSize());
  m_frame->SetSizer(sizer);
  const wxSize min = m_frame->GetMinSize();
  wxSize now = m_frame->GetSize();
  if (now.x < min.x || now.y < min.y) m_frame->SetSize(wxSize(std::max(now.x, min.x), std::max(now.y, min.y)));

  Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, &OVExperimentView::OnModalSheetClosedLockQuestion, this, kLockQuestionId);
  Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, &OVExperimentView::OnInputSelectLaunchDlgClose, this, kInputSelectSheetId);

  m_frame->Layout();
  if (services.destroySplash) services.destroySplash();
  WhenOnScreen(m_frame);
  // An unattended run shows nobody the editing window: the run's own window is the only one.
  if (!Tavrel::IsUnattendedSession()) m_frame->Show(true);
  Activate(true);
  if (m_frame->IsShown()) {
    // A window opened from a file manager or another window must not stay behind it.
    Tavrel::BringToFrontWithFocus(m_frame);
    if (wxWindow* list = GetActiveList()) list->SetFocus();
  }

  m_canvas->SetMinSize(m_canvas->GetBestSize());
  m_frame->SetMinSize(m_frame->GetBestSize());
  expframe_pos_static = m_frame->GetPosition();
  g_cascadeFrom = m_frame;
  g_cascadeFromAsked = pos;
  RefreshAllTitles(GetDocumentManager());
  return true;
}

bool OVExperimentView::OnClose(bool deleteWindow) {
  if (!wxConfigBase::Get(false)) wxConfigBase::Get(true);
  if (wxConfigBase* config = wxConfigBase::Get(false)) config->Flush();

  // Ask (and possibly save) first: a refused close leaves the window exactly as it was.
  if (!wxView::OnClose(deleteWindow)) return false;

  if (m_canvas) m_canvas->DestroyTheCoordinatorOfFocus();
  if (m_frame) {
    // The next window still steps from this one's place.
    if (g_cascadeFrom.get() == m_frame) expframe_pos_static = WhereThePreviousWindowIs();
    SaveFrameSize(m_frame->GetSize());
    if (wxMenuBar* bar = m_frame->GetMenuBar(); bar && bar->GetMenuCount() > 0 && GetDocumentManager())
      GetDocumentManager()->FileHistoryRemoveMenu(bar->GetMenu(0));
    m_frame->Hide();
  }
  Activate(false);

  if (deleteWindow) {
    if (m_canvas) m_canvas->Destroy();
    m_canvas = nullptr;
    if (m_frame) m_frame->Destroy();
    m_frame = nullptr;
    SetFrame(nullptr);
  }
  if (OVExperiment::GetNumOpen() == 1) AskMainframeToToggleMenus(false);
  // The closing document leaves the manager's list only after this returns.
  if (wxTheApp)
    if (wxDocManager* manager = GetDocumentManager())
      wxTheApp->CallAfter([manager] {
        if (wxDocManager::GetDocumentManager() == manager) RefreshAllTitles(manager);
      });
  return true;
}

void OVExperimentView::OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) {
  wxView::OnActivateView(activate, activeView, deactiveView);
  if (!activate) return;
  if (auto* experiment = activeView ? dynamic_cast<OVExperiment*>(activeView->GetDocument()) : nullptr)
    experiment->OnSetActive();
  if (!m_historyRecorded) SaveMRUHistory();
}

void OVExperimentView::OnUpdate(wxView*, wxObject*) {
  if (!m_canvas) return;
  m_canvas->UpdateAll();
  // Filled for the first time (the document read): the Blocks list, which takes the focus as the
  // window opens, then selects a row as one reached by Tab does, so that Return, Ctrl+E and the
  // arrow keys work at once.
  if (m_filled) return;
  m_filled = true;
  if (OVListCtrlBTE* blocks = m_canvas->GetBlocksList()) blocks->SelectFocusedRowOnFirstFocus();
}

void OVExperimentView::OnChangeFilename() {
  if (!GetDocument()) {
    wxView::OnChangeFilename();
    return;
  }
  if (m_frame) m_frame->SetTitle(TitleFor(*GetDocument()));
  RefreshAllTitles(GetDocumentManager());
}

wxString OVExperimentView::TitleFor(const wxDocument& doc) {
  // As GTK programs do: a leading asterisk while there are unsaved changes.
  wxString title = (doc.IsModified() ? "*" : "") + doc.GetUserReadableName();
  // Two files of one name: as desktop programs do, each title names its folder.
  if (const wxString folder = FolderToTellApart(doc); !folder.empty()) title += wxString::FromUTF8(" \u2014 ") + folder;
  return title;
}

void OVExperimentView::SaveMRUHistory() {
  wxDocManager* manager = GetDocumentManager();
  wxConfigBase* config = wxConfigBase::Get(false);
  if (!manager || !config) return;
  {
    const wxString old = config->GetPath();
    config->SetPath("/");
    manager->FileHistorySave(*config);
    config->SetPath(old);
    config->Flush();
  }
  wxFileHistory* history = manager->GetFileHistory();
  if (history && history->GetCount() > 0 && GetDocument() && history->GetHistoryFile(0) == GetDocument()->GetFilename())
    m_historyRecorded = true;
}

void OVExperimentView::RefreshUpdateNotice() {
  if (!m_canvas) return;
  auto& services = DocumentWindowServices::Get();
  const wxString update = services.updateNotice ? services.updateNotice().Left(kNoticeMaxChars) : wxString();
  wxStaticText* status = m_canvas->GetStatusText();
  wxHyperlinkCtrl* link = m_canvas->GetChangeLogLink();
  const bool show = !update.empty() && !status->GetLabel().empty();
  const wxString text = show ? update : wxString();
  if (text == status->GetLabel()) return;
  status->SetLabel(text);
  link->SetLabel(show ? _("Click here for list of changes.") : wxString());
  link->SetURL(WebPages::kChanges);
  m_canvas->GetSizer()->Layout();
  m_canvas->GetInfoPanel()->Layout();
  m_canvas->SetMinSize(m_canvas->GetBestSize());
  if (m_frame) m_frame->SetMinSize(m_frame->GetBestSize());
}

void OVExperimentView::OnIdle(wxIdleEvent& event) {
  event.Skip();
  RefreshUpdateNotice();
  OVExperiment* experiment = GetExperimentPtr();
  if (!experiment || !m_frame || !experiment->AnyNecessaryDiskStreamInHasFinishedCompletely()) return;
  if (experiment->ExperimentBelongsToSomeOnDiskFile()) {
    if (!m_olderFileNoticeShown && experiment->IsThisAnOlderExperiment()) {
      m_olderFileNoticeShown = true;
      wxString message = _("This experiment file is older than this version of Orvane.");
      message +=
          _("\n\nIf you make changes or save the experiment, you will not be able to open it with older "
            "versions of Orvane.\n\nIf this might be a problem, choose \"Save As...\" from the File menu "
            "to save a new copy of the experiment.");
      if (experiment->IsLocked()) {
        experiment->Unlock();
        message +=
            _("\n\nThis experiment has been unlocked in order to upgrade it. You can lock it again "
              "after you determine that it behaves to your satisfaction.");
      }
      if (Tavrel::IsUnattendedSession())
        wxLogMessage("%s", message);
      else
        wxMessageBox(message, _("Upgrading Experiment File"), wxOK | wxICON_INFORMATION, nullptr);
    }
    if (!m_platformNoticeShown && experiment->DoesExperimentHaveDifferentPlatform()) {
      m_platformNoticeShown = true;
      wxLogMessage(_("This experiment was created on %s.  When presenting stimuli, some "
                     "behaviors may vary."),
                   experiment->DescribeCreatingPlatform());
    }
    if (!m_newerFeaturesNoticeShown && Tavrel::WindowHasVacancyForNewModalSheet(m_frame)) {
      m_newerFeaturesNoticeShown = true;
      const wxString features = experiment->NewerOptionalFeaturesWhichFailedToLoadFromDisk();
      if (!features.empty() && Tavrel::IsUnattendedSession())
        wxLogWarning("%s %s", _("This file appears to be newer than this version of Orvane."), features);
      else if (!features.empty())
        wxAlertBox(wxGetTopLevelParent(m_frame), wxID_ANY,
                   _("This file appears to be newer than this version of Orvane."), features, "Recommended Upgrade", 0,
                   wxString(), "OK", "wxART_ERROR");
      if (m_canvas) m_canvas->ForceRepaint();
    }
  }
  if (!m_inputDeviceQuestionAsked && Tavrel::WindowHasVacancyForNewModalSheet(m_frame) &&
      (Tavrel::IsUnattendedSession() || Tavrel::WindowIsMapped(m_frame))) {
    m_inputDeviceQuestionAsked = true;
    // Asked once per window, and never in unattended sessions, where nobody could answer.
    if (experiment->IsLackingAnInputDevice() && !experiment->IsLocked() && !Tavrel::IsUnattendedSession()) {
      auto* sheet = new InputSelectLaunchDialog(!experiment->ExperimentBelongsToSomeOnDiskFile(), m_frame, experiment,
                                                kInputSelectSheetId, wxEmptyString, wxDefaultPosition, wxSize(700, 300),
                                                wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
      sheet->ShowWindowModal();
    }
  }
}

void OVExperimentView::OnInputSelectLaunchDlgClose(wxWindowModalDialogEvent& event) {
  if (wxDialog* dialog = event.GetDialog()) dialog->Destroy();
}

void OVExperimentView::OnHyperlinkClick(wxHyperlinkEvent&) {
  auto& services = DocumentWindowServices::Get();
  wxWindow* parent = m_frame ? wxGetTopLevelParent(m_frame) : nullptr;
  VersionCheckChangeLogWindow window(parent, 10027, _("Latest Changes"), wxDefaultPosition, wxSize(400, 300),
                                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
  window.SetChangeLogHeaderContents(services.versionString ? services.versionString().Left(kNoticeMaxChars)
                                                           : wxString());
  window.SetChangeLogContents(services.changeLog ? services.changeLog() : wxString());
  window.CentreOnScreen(wxBOTH);
  window.ShowModal();
}

void OVExperimentView::OnSendFeedback(wxCommandEvent&) {
  if (auto& feedback = DocumentWindowServices::Get().launchWebFeedback) feedback();
}
}  // namespace Orvane
