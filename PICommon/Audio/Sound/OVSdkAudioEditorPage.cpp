#include "OVSdkAudioEditorPage.h"

#include "OVSdkAudioObject.h"

#include <OrvaneSDK/OVSdkStimFile.h>

#include <boost/bind/bind.hpp>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

namespace OrvaneSDK {

// Registered under its full name so that a dialog resource can make it.
wxClassInfo OVSdkAudioEditorPage::OVSdkAudioPropPanel::ms_classInfo(
    wxT("OrvaneSDK::OVSdkAudioEditorPage::OVSdkAudioPropPanel"), &OVSdkTimeBasedObjPropPanelBase::ms_classInfo, nullptr,
    (int)sizeof(OVSdkAudioEditorPage::OVSdkAudioPropPanel), &OVSdkAudioEditorPage::OVSdkAudioPropPanel::wxCreateObject);
wxClassInfo* OVSdkAudioEditorPage::OVSdkAudioPropPanel::GetClassInfo() const { return &ms_classInfo; }
wxObject* OVSdkAudioEditorPage::OVSdkAudioPropPanel::wxCreateObject() { return new OVSdkAudioPropPanel; }

namespace {

template <class T>
T* Find(wxWindow* window, const char* name) {
  return window ? dynamic_cast<T*>(window->FindWindow(name)) : nullptr;
}

// The page's own Play button; else one the host placed beside the page. Never one inside
// another type's page next to it: the editor keeps every type's page under one parent.
wxWindow* FindPreviewButton(wxWindow* panel) {
  if (!panel) return nullptr;
  if (wxWindow* own = panel->FindWindow("ID_BT_PREVIEW")) return own;
  if (wxWindow* parent = panel->GetParent())
    for (wxWindow* sibling : parent->GetChildren())
      if (sibling != panel && sibling->GetName() == "ID_BT_PREVIEW") return sibling;
  return nullptr;
}

// Setting a label lays the page out again, which brings another idle event: it is set only when
// it changes, or an idle page would keep relabelling its button.
void Label(wxWindow* button, const char* text) {
  if (button && button->GetLabel() != wxGetTranslation(text)) button->SetLabel(wxGetTranslation(text));
}

}  // namespace

OVSdkAudioEditorPageEvtHandler::OVSdkAudioEditorPageEvtHandler(OVSdkBaseEditorPageHost* host)
    : OVSdkVisualEditorPageEvtHandler(host), m_watch(this) {
  Bind(wxEVT_IDLE, &OVSdkAudioEditorPageEvtHandler::DoIdle, this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowPreviewState(); });
  m_pButton = FindPreviewButton(host ? host->GetPanel() : nullptr);
  Label(m_pButton, "Play");
}

OVSdkAudioEditorPageEvtHandler::~OVSdkAudioEditorPageEvtHandler() {
  m_Factory.clear();
  m_Preview.reset();
}

void OVSdkAudioEditorPageEvtHandler::ReleasePreview() {
  m_watch.Stop();
  m_Preview->Pause();
  m_Preview.reset();
  Label(m_pButton, "Play");
}

void OVSdkAudioEditorPageEvtHandler::SetEventObject(PreviewFactory factory) {
  m_Factory = factory;
  if (m_Preview) ReleasePreview();
}

void OVSdkAudioEditorPageEvtHandler::OnPreview(wxCommandEvent&) {
  if (m_pHost && m_pHost->ProcessPreviewEvent(true)) return;
  if (!m_Preview) {
    if (!m_Factory) return;  // no sound shown yet
    m_Preview = m_Factory();
    if (!m_Preview) return;
  }
  wxBusyCursor busy;
  if (m_pButton && m_pButton->GetLabel() == wxGetTranslation("Pause")) {
    Label(m_pButton, "Play");
    m_Preview->Pause();
  } else {
    Label(m_pButton, "Pause");
    m_Preview->Play(nullptr, boost::function<void()>());
    m_watch.Start(100);
  }
}

void OVSdkAudioEditorPageEvtHandler::DoIdle(wxIdleEvent& event) {
  event.Skip();
  ShowPreviewState();
}

void OVSdkAudioEditorPageEvtHandler::ShowPreviewState() {
  if (!m_Preview || !m_pButton) {
    m_watch.Stop();
  } else if (!m_Preview->IsPlaying()) {
    m_watch.Stop();
    Label(m_pButton, "Play");
  } else if (!m_pButton->IsShownOnScreen()) {
    ReleasePreview();  // the page left the screen: the sound stops with it
  } else {
    Label(m_pButton, "Pause");
  }
}

OVSdkAudioEditorPage::~OVSdkAudioEditorPage() = default;

void OVSdkAudioEditorPage::BuildLayout(wxWindow* window) {
  if (Find<wxWindow>(window, "audio_settings_panel")) return;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* source = new wxChoice(window, XRCID("ID_MN_USE_LIST_OR_FILE"));
  source->SetName("ID_MN_USE_LIST_OR_FILE");
  sizer->Add(source, 0, wxEXPAND | wxALL, 4);
  // What the host already put on its panel (its file button) keeps its place below the choice:
  // replacing the host's sizer would leave those controls where they were, under the new ones.
  if (wxSizer* host = window->GetSizer()) {
    window->SetSizer(nullptr, false);
    sizer->Add(host, 0, wxEXPAND);
  }
  auto* settings = new OVSdkAudioPropPanel(window);
  settings->SetName("audio_settings_panel");
  sizer->Add(settings, 0, wxEXPAND | wxALL, 4);
  auto* info = new wxPanel(window);
  info->SetName("panel_file_info");
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  const char* rows[][2] = {
      {"File:", "st_file_name"},        {"Folder:", "st_file_folder"},      {"Sample rate:", "wxID_SAMPLE_RATE"},
      {"Bit depth:", "wxID_BIT_DEPTH"}, {"Channels:", "wxID_NUM_CHANNELS"}, {"Length (ms):", "wxID_LENGTH"},
      {"Samples:", "st_num_of_samples"}};
  for (auto& row : rows) {
    grid->Add(new wxStaticText(info, wxID_ANY, wxGetTranslation(row[0])));
    // A long file or folder name is shortened in its middle (the whole one in its tip), not wrapped.
    const bool path = std::string(row[1]) == "st_file_name" || std::string(row[1]) == "st_file_folder";
    grid->Add(new wxStaticText(info, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               path ? wxST_ELLIPSIZE_MIDDLE : 0, row[1]),
              0, path ? wxEXPAND : 0);
  }
  grid->AddGrowableCol(1);
  info->SetSizer(grid);
  sizer->Add(info, 0, wxEXPAND | wxALL, 4);
  sizer->Add(new wxButton(window, XRCID("ID_BT_PREVIEW"), _("Play"), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "ID_BT_PREVIEW"),
             0, wxALL, 4);
  window->SetSizer(sizer);
}

void OVSdkAudioEditorPage::SetupPage(PageData) {
  wxWindow* window = m_pHost->GetPanel();
  BuildLayout(window);
  OVSdkVisualEditorPageEvtHandler::FillFileOrListChooser(window);
  m_pSettings = Find<OVSdkAudioPropPanel>(window, "audio_settings_panel");
  if (m_pSettings) m_pSettings->InitDlg(m_pHost, "event_plug_in");
  m_pHandler = new OVSdkAudioEditorPageEvtHandler(m_pHost);
  window->PushEventHandler(m_pHandler);
}

void OVSdkAudioEditorPage::SetPageValues(PageData data) {
  auto* object = dynamic_cast<OVSdkAudioObject*>(data.m_pEvent);
  if (!object) return;
  wxWindow* window = m_pHost->GetPanel();
  if (m_pSettings) m_pSettings->SetPageValues(*object);
  OVSdkVisualEditorPageEvtHandler::FillFileInfo(window, wxFileName(object->GetBaseFileName()));
  object->PrintAudioFileMetadataDetails(
      Find<wxStaticText>(window, "wxID_SAMPLE_RATE"), Find<wxStaticText>(window, "wxID_BIT_DEPTH"),
      Find<wxStaticText>(window, "wxID_NUM_CHANNELS"), Find<wxStaticText>(window, "wxID_LENGTH"),
      Find<wxStaticText>(window, "st_num_of_samples"));
  if (auto* info = Find<wxWindow>(window, "panel_file_info"))
    if (info->GetSizer()) info->GetSizer()->Layout();
  if (m_pHandler) m_pHandler->SetEventObject(boost::bind(&OVSdkAudioObject::CreatePreviewPlayer, object));
  window->Layout();
}

bool OVSdkAudioEditorPage::GetPageValues(OVSdkEventInstance& event) {
  if (m_pSettings) m_pSettings->GetPageValues(event);
  return true;
}

void OVSdkAudioEditorPage::CleanUpPage() {
  if (m_pSettings) m_pSettings->InitDlg(nullptr, "event_plug_in");
  if (m_pHandler) {
    m_pHost->GetPanel()->RemoveEventHandler(m_pHandler);
    delete m_pHandler;
    m_pHandler = nullptr;
  }
}

}  // namespace OrvaneSDK
