/*
 * Fills the host's panel with the picture's thumbnail, file details and pixel size, and opens the
 * settings dialog from a button. SetupPage comes first: it swaps in the thumbnail and pushes an
 * event handler onto the panel. SetPageValues then shows an event and gives the handler the object
 * that the dialog will edit. CleanUpPage takes the handler off again, and also runs from the
 * destructor.
 */
#include "OVSdkPictureEditorPage.h"

#include "OVSdkPicture.h"
#include "PictureThumbnail.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

namespace OrvaneSDK {

namespace {
template <class T>
T* Find(wxWindow* window, const char* name) {
  // Controls are looked up by resource ID first and then by window name; a window of the wrong
  // type under the ID does not stop the second search. The result is null when neither fits, so
  // callers test it.
  if (!window) return nullptr;
  if (auto* w = dynamic_cast<T*>(window->FindWindow(wxXmlResource::GetXRCID(name)))) return w;
  return dynamic_cast<T*>(window->FindWindow(name));
}
}  // namespace

// ---------------------------------------------------------------------------------- dialog

OVPictureSettingsDlg::OVPictureSettingsDlg(MiscEventSettingsOrderForm* form, wxWindow* parent,
                                           OVSdkBaseEditorPageHost* host, OVSdkBitmapObjectBase* object,
                                           wxXmlResource* resource)
    : OVSdkVisualObjSettingsDlg(parent, host, object, resource) {
  SetTitle(_("Picture Settings"));
  m_pNotebook->AddPage(new OVSdkVisualObjPositionPanel(m_pNotebook, host, object, nullptr), _("Position"), false);
  m_pNotebook->AddPage(new OVSdkVisualObjSizePanel(m_pNotebook, host, object, nullptr), _("Size"), false);
  m_pNotebook->AddPage(new OVSdkBitmapObjPresentationPanel(m_pNotebook, host, object, nullptr),
                       _("Presentation Options"), false);
  m_pNotebook->AddPage(
      new PanelForClickableStimulus(form, m_pNotebook, wxID_ANY, wxDefaultPosition, wxSize(400, 300), wxTAB_TRAVERSAL),
      _("On-Screen Response Area"), false);
  // Comes after the pages are added so that the dialog's size takes them into account.
  GetSizer()->Fit(this);
}

// ---------------------------------------------------------------------------------- handler

OVSdkPictureEditorPageEvtHandler::OVSdkPictureEditorPageEvtHandler(OVSdkBaseEditorPageHost* host,
                                                                   wxXmlResource* resource,
                                                                   MiscEventSettingsOrderForm* form)
    : OVSdkVisualEditorPageEvtHandler(host), m_pResource(resource), m_pForm(form) {
  // The handler binds to itself, so the button reaches it only while it is pushed onto the panel.
  Bind(wxEVT_BUTTON, &OVSdkPictureEditorPageEvtHandler::OnSettings, this,
       wxXmlResource::GetXRCID("ID_BT_EDIT_VISUAL_ATTRIBUTES"));
}

void OVSdkPictureEditorPageEvtHandler::OnSettings(wxCommandEvent&) {
  if (!m_pObject) return;
  auto* dialog = new OVPictureSettingsDlg(m_pForm, nullptr, m_pHost, m_pObject, m_pResource);
  dialog->ShowModal();
  // A wxWidgets dialog is ended with Destroy rather than delete, so that events still pending for
  // it are dealt with first.
  dialog->Destroy();
}

// The picture is previewed through the run engine with the values the page shows.
void OVSdkPictureEditorPageEvtHandler::OnPreview(wxCommandEvent&) {
  if (m_pHost) m_pHost->ProcessPreviewEvent(false);
}

// ---------------------------------------------------------------------------------- page

OVSdkPictureEditorPage::~OVSdkPictureEditorPage() { CleanUpPage(); }

void OVSdkPictureEditorPage::SetupPage(PageData data) {
  wxWindow* panel = m_pHost ? m_pHost->GetPanel() : nullptr;
  // An existing handler means the page is already set up; going on would push a second handler and
  // lose the pointer to the first.
  if (!panel || m_pHandler) return;
  OVSdkVisualEditorPageEvtHandler::FillFileOrListChooser(panel);
  // The layout holds the thumbnail's place; the thumbnail takes it.
  if (wxWindow* place = Find<wxWindow>(panel, "ID_THUMBNAIL")) {
    m_pThumbnail = new PictureThumbnailPanel(place->GetParent(), place->GetId(), wxDefaultPosition, place->GetMinSize(),
                                             wxTAB_TRAVERSAL | wxBORDER_SIMPLE);
    // Replace must come before Destroy: a destroyed window leaves its sizer, and the slot for the
    // thumbnail would go with it.
    if (wxSizer* sizer = place->GetContainingSizer()) sizer->Replace(place, m_pThumbnail);
    place->Destroy();
  }
  m_pHandler = new OVSdkPictureEditorPageEvtHandler(m_pHost, data.m_pResources, data.m_pSettingsForm);
  panel->PushEventHandler(m_pHandler);
}

void OVSdkPictureEditorPage::CleanUpPage() {
  if (!m_pHandler) return;
  // The handler has to leave the panel's chain before it is deleted, or the panel would send
  // events to freed memory. Clearing the pointer lets SetupPage run again and makes a repeated
  // call do nothing.
  if (wxWindow* panel = m_pHost ? m_pHost->GetPanel() : nullptr) panel->RemoveEventHandler(m_pHandler);
  delete m_pHandler;
  m_pHandler = nullptr;
}

// There is nothing to collect from the controls, because the settings dialog changes the event
// object directly.
bool OVSdkPictureEditorPage::GetPageValues(OVSdkEventInstance&) { return true; }

bool OVSdkPictureEditorPage::UpdatePageControls(OVSdkEventInstance& event, int, bool) {
  PageData data;
  data.m_pEvent = &event;
  SetPageValues(data);
  return true;
}

void OVSdkPictureEditorPage::SetPageValues(PageData data) {
  auto* object = dynamic_cast<OVSdkPictureObject*>(data.m_pEvent);
  wxWindow* panel = m_pHost ? m_pHost->GetPanel() : nullptr;
  // For another event type or without a panel nothing changes, and the handler keeps the object it
  // had.
  if (!object || !panel) return;
  OVSdkPictureFile* file = object->GetPictureFile();
  OVSdkBitmapFromFile* bitmap = file ? file->GetBitmap() : nullptr;
  auto* size = Find<wxStaticText>(panel, "st_pixel_dimensions");
  if (!bitmap) {
    if (m_pThumbnail) {
      m_pThumbnail->SetPicture(nullptr, true);
      m_pThumbnail->SafeMode(false);
    }
    OVSdkVisualEditorPageEvtHandler::FillFileInfo(panel, wxFileName());
    if (size) size->SetLabel(wxString());
  } else {
    // A picture read before its file was deleted keeps its labels and the thumbnail as it was,
    // with the warning that a run would not find it.
    const bool missing = !wxFileName::FileExists(bitmap->GetPath());
    // Forgetting the path once the file is back lets a later disappearance be reported again.
    if (!missing) m_reportedMissing.clear();
    if (missing) {
      // Filling the page three times for the same missing file logs one error; a different missing
      // path logs its own.
      if (m_reportedMissing != bitmap->GetPath())
        wxLogError(_("Sorry, there does not appear to be a file at \"%s\". Please select a new file."),
                   bitmap->GetPath());
      m_reportedMissing = bitmap->GetPath();
    } else if (!bitmap->IsValid()) {
      wxLogError(_("Sorry, Orvane can't open the file at \"%s\". Please select a new file."), bitmap->GetPath());
    } else if (m_pThumbnail) {
      m_pThumbnail->SetPicture(bitmap, true);
      m_pThumbnail->SafeMode(false);
    }
    OVSdkVisualEditorPageEvtHandler::FillFileInfo(panel, wxFileName(file->GetPath()));
    int width = 0, height = 0;
    // True asks for the picture's own size, so a 400 x 300 file shows "400 x 300" even when the
    // event scales it.
    object->GetStimulusDimensions(width, height, true);
    if (size) {
      size->SetLabel(wxString::Format("%d x %d", width, height));
      // The label's width changes with its text, for example from "64 x 64" to "1920 x 1080", so
      // its sizer is laid out again.
      if (wxSizer* sizer = size->GetContainingSizer()) sizer->Layout();
    }
  }
  if (m_pHandler) m_pHandler->SetEventObject(object);
  panel->Layout();
}

void OVSdkPictureEditorPage::OnNotifyAboutToPromptForStimFile() {
  // In safe mode the thumbnail paints only its background but keeps its copy, so the picture
  // returns without being drawn small again when the prompt closes.
  if (m_pThumbnail) m_pThumbnail->SafeMode(true);
}

void OVSdkPictureEditorPage::OnNotifyJustFinishedPromptingForStimFile() {
  if (m_pThumbnail) m_pThumbnail->SafeMode(false);
}

}  // namespace OrvaneSDK
