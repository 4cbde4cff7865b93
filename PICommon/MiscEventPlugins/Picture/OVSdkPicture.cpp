/*
 * Loads a picture through the active presenter, places and sizes it for a trial, and draws it
 * either directly or by way of an offscreen buffer. The plug-in creates the event objects and the
 * picture files; a file owns its bitmap, while an event object only points at the file for the
 * current trial. OnStartingTrial picks the file and prepares the base, OnPresentEvent draws and
 * records the onset, and OnEndingTrial drops the pointer. A location variable may replace the
 * position between trials, with the fixed position kept aside so that it can come back.
 */
#include "OVSdkPicture.h"

#include "OVSdkPictureEditorPage.h"

#include "OVCore/TrialVariables.h"
#include "OrvaneSDK/OVStreamTrailing.h"
#include "OrvaneSDK/OVException.h"
#include "OrvaneSDK/OVSdkPicturePreviewControl.h"
#include "OrvaneSDK/OVFileKind.h"
#include "OrvaneSDK/OVLog.h"
#include "TavrelLogHelpers.h"

#include <wx/datstrm.h>
#include <wx/filename.h>
#include <wx/stream.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace OrvaneSDK {

// ------------------------------------------------------------------ picture file

OVSdkPictureFile::~OVSdkPictureFile() { Unload(); }

// The bitmap goes back to the presenter that is set now, so SetPresenter must not switch
// presenters while a bitmap is held. The pointer is cleared at the end, which makes a second call,
// such as the one from the destructor, harmless.
void OVSdkPictureFile::Unload() {
  if (m_pBitmap) {
    if (m_pPresenter)
      m_pPresenter->DeleteBitmap(m_pBitmap);
    else
      delete m_pBitmap;
  }
  m_pBitmap = nullptr;
}

int OVSdkPictureFile::LoadPicture(const wxString& path) {
  // Stored before any check, so that GetPath names the requested file even after a failure;
  // OnStartingTrial builds its messages from it.
  m_Path = path;
  const wxString kind = NonRegularFileKind(path);
  if (!kind.empty()) {
    wxLogError(_("Unable to load stimulus file \"%s\".  \n\nIt is %s, not a file."), path, kind);
    return kPictureFailed;
  }
  if (!wxFileName::FileExists(path)) {
    wxLogError(_("Unable to load stimulus file \"%s\".  \n\nThe file does not exist!"), path);
    return kPictureFailed;
  }
  if (!m_pPresenter) {
    wxLogError(_("Unable to open stimulus file \"%s\".  \n\nNo presenter plug-in is loaded to draw it."), path);
    return kPictureFailed;
  }
  const wxString refused = PictureFileRefusal(path);
  if (!refused.empty()) {
    wxLogError(_("Unable to open stimulus file \"%s\": %s."), path, refused);
    return kPictureFailed;
  }
  Unload();
  if (m_pPresenter) {
    // The presenter's own messages are collected and logged again once, after the attempt.
    Tavrel::RAII_LogRedirection capture;
    m_pBitmap = m_pPresenter->CreateBitmap(path);
  }
  // The capture has ended with the block above, so the error below is logged normally. A bitmap
  // that exists but is not valid stays in m_pBitmap until the next Unload, which is why users of
  // GetBitmap test IsValid as well as null.
  if (m_pBitmap && m_pBitmap->IsValid()) return kPictureOk;
  wxLogError(_("Unable to open stimulus file \"%s\".  \n\nThe file could not be read."), path);
  return kPictureFailed;
}

void OVSdkPictureFile::GetBitmapDimensions(int& width, int& height) const {
  // The callers in this class set both values to 0 first, so a missing bitmap reads as 0 x 0.
  if (!m_pBitmap) return;
  width = m_pBitmap->GetWidth();
  height = m_pBitmap->GetHeight();
}

// ------------------------------------------------------------------ event object

OVSdkPictureObject::OVSdkPictureObject() : OVSdkBitmapObjectBase(300) {}

// m_pPictureFile is left out on purpose of the list and starts as null: a copy has no picture
// until SetStimuliFiles or OnStartingTrial gives it one.
OVSdkPictureObject::OVSdkPictureObject(const OVSdkPictureObject& other)
    : OVSdkBitmapObjectBase(other),
      m_PositionVariableID(other.m_PositionVariableID),
      m_FixedPosition(other.m_FixedPosition),
      m_LevelPlaced(other.m_LevelPlaced) {}

OVSdkPictureObject::~OVSdkPictureObject() = default;

// Assignment through a base reference still has to copy the picture's own fields, so this and the
// next two overloads look at the real type and pass a picture on to the full assignment. For
// another event type only the base part is copied, and the position variable and fixed position
// stay as they were.
OVSdkEventInstance& OVSdkPictureObject::operator=(const OVSdkEventInstance& other) {
  if (auto* p = dynamic_cast<const OVSdkPictureObject*>(&other)) return operator=(*p);
  return OVSdkBitmapObjectBase::operator=(other);
}

OVSdkVisualEventInstanceBase& OVSdkPictureObject::operator=(const OVSdkVisualEventInstanceBase& other) {
  if (auto* p = dynamic_cast<const OVSdkPictureObject*>(&other)) return operator=(*p);
  return OVSdkBitmapObjectBase::operator=(other);
}

OVSdkBitmapObjectBase& OVSdkPictureObject::operator=(const OVSdkBitmapObjectBase& other) {
  if (auto* p = dynamic_cast<const OVSdkPictureObject*>(&other)) return operator=(*p);
  return OVSdkBitmapObjectBase::operator=(other);
}

OVSdkPictureObject& OVSdkPictureObject::operator=(const OVSdkPictureObject& other) {
  // Settings only: the current trial's picture stays this object's own.
  if (this != &other) {
    // The qualified call is needed: an unqualified one would dispatch to the override above, which
    // would find a picture and call this method again without end.
    OVSdkBitmapObjectBase::operator=(static_cast<const OVSdkBitmapObjectBase&>(other));
    m_PositionVariableID = other.m_PositionVariableID;
    m_FixedPosition = other.m_FixedPosition;
    m_LevelPlaced = other.m_LevelPlaced;
  }
  return *this;
}

void OVSdkPictureObject::OnSetTrialVariableValue(int id, const Tavrel::Var::VarValue* value) {
  // The test for a negative id matters because an unset variable is stored as -1; without it, a
  // call with id -1 would match and move a picture that uses no variable.
  if (id < 0 || id != m_PositionVariableID) return;
  // The level's type is asked through its interface: this plug-in does not link the model.
  if (!value || value->GetTypeID() != Tavrel::Var::kLocationType) {
    PlaceAtFixedPosition();
    return;
  }
  // The cast is unchecked and relies on the type ID test just above.
  const auto* at = static_cast<const Tavrel::Var::LocationSingleLevel*>(value);
  // The fixed position is saved only for the first level in a row. With a fixed position of (10,
  // 20), a level at (100, 0) saves (10, 20); a following level at (-50, 0) moves the picture but
  // leaves the saved value alone, so a later null brings back (10, 20) and not (100, 0).
  if (!m_LevelPlaced) m_FixedPosition = m_Position;
  m_LevelPlaced = true;
  m_Position.m_X = at->GetX();
  m_Position.m_Y = at->GetY();
  m_Position.m_XUnits = m_Position.m_YUnits = OVSdkStimPosition::kPixels;
}

void OVSdkPictureObject::PlaceAtFixedPosition() {
  // Without the flag, a call with no level in place would overwrite the current position with an
  // old or unset m_FixedPosition.
  if (m_LevelPlaced) m_Position = m_FixedPosition;
  m_LevelPlaced = false;
}

// Fills ids (when given) and answers how many variables the picture uses.
int OVSdkPictureObject::GetUsedTrialVariableIDs(int* ids) {
  if (m_PositionVariableID < 0) return 0;
  if (ids) ids[0] = m_PositionVariableID;
  return 1;
}

void OVSdkPictureObject::OnDeletingTrialVariable(int id) {
  if (id < 0 || id != m_PositionVariableID) return;
  // Once the id is -1, OnSetTrialVariableValue ignores every call, so the fixed position has to
  // return here or the picture would stay where the last level put it.
  PlaceAtFixedPosition();
  m_PositionVariableID = -1;
}

// The location variable follows the bases' fields; settings saved before it existed end there
// and leave the picture at its fixed position. A partly written id is damage.
bool OVSdkPictureObject::OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version,
                                        wxDataInputStream& in) {
  if (!OVSdkBitmapObjectBase::OnLoadFromFile(manager, version, in)) return false;
  int32_t id = -1;
  bool present = false;
  const bool ok = Orvane::StreamLimits::ReadTrailingInt32(in, id, present);
  // Set even when no id was stored, so that an object loaded a second time does not keep the
  // variable from before.
  SetPositionVariableID(present ? id : -1);
  return ok;
}

bool OVSdkPictureObject::OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) {
  if (!OVSdkBitmapObjectBase::OnSaveToFile(manager, out)) return false;
  // Written even when no variable is used: -1 goes out as 4294967295, the same 32 bits that a
  // signed read turns back into -1. It has to stay after the base's fields, where the loader looks
  // for it.
  out.Write32(wxUint32(GetPositionVariableID()));
  return out.IsOk();
}

void OVSdkPictureObject::SetStimuliFiles(OVSdkBaseStimFile** files, unsigned int count) {
  OVSdkBitmapObjectBase::SetStimuliFiles(files, count);
  // Cleared first so that a list without a picture leaves no pointer to an earlier file. The first
  // entry of picture type ends the search, and a null list is accepted.
  m_pPictureFile = nullptr;
  for (unsigned i = 0; files && i < count; ++i) {
    if (files[i] && files[i]->GetFileType() == OVSdkBaseStimFile::kPicture) {
      m_pPictureFile = dynamic_cast<OVSdkPictureFile*>(files[i]);
      break;
    }
  }
}

wxSize OVSdkPictureObject::getDstBitmapDimensions(int width, int height) const {
  const OVSdkStimSize& s = m_Size;
  switch (s.m_Mode) {
    case OVSdkStimSize::kPixels:
      return wxSize(s.m_Width, s.m_Height);
    // Percentages are of the presenter's area, not of the picture: 50 by 50 on a 1920 x 1080 area
    // gives 960 x 540 whatever the file's size. With no active presenter the area is empty and the
    // result is 0 x 0.
    case OVSdkStimSize::kPercent: {
      OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
      const wxRect area = p ? p->GetPresenterRect() : wxRect();
      return wxSize(area.width * s.m_Width / 100, area.height * s.m_Height / 100);
    }
    default:
      return wxSize(width, height);
  }
}

void OVSdkPictureObject::GetStimulusDimensions(int& width, int& height, bool natural) {
  width = height = 0;
  if (!m_pPictureFile) return;
  m_pPictureFile->GetBitmapDimensions(width, height);
  // The natural size is what the bitmap reports; otherwise the event's size setting replaces it,
  // for example 400 x 300 becomes 200 x 100 under a pixel setting of 200 x 100.
  if (!natural) {
    const wxSize d = getDstBitmapDimensions(width, height);
    width = d.x;
    height = d.y;
  }
}

int OVSdkPictureObject::OnEndingTrial(OVSdkBaseStimFile** files, int count) {
  // The file is not owned here and may be unloaded after the trial, so the pointer must not
  // outlive it.
  m_pPictureFile = nullptr;
  return OVSdkBitmapObjectBase::OnEndingTrial(files, count);
}

int OVSdkPictureObject::OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                                        boost::shared_ptr<const Interface_DREForPlugins> dre) {
  // An event without files starts successfully and skips the base's preparation; OnPresentEvent
  // reports a missing picture when it is time to show it.
  if (!files || count < 1) return kPictureOk;
  m_pPictureFile = dynamic_cast<OVSdkPictureFile*>(files[0]);
  if (!m_pPictureFile) {
    wxLogError(wxT("m_pPictureFile was NULL in OVSdkPictureObject::OnStartingTrial!  Can't run the experiment."));
    return kPictureFailed;
  }
  OVSdkBitmapFromFile* bitmap = m_pPictureFile->GetBitmap();
  // The causes are told apart in order: the file is gone, the presenter can read it but made no
  // bitmap, or the presenter does not support it. The last message also covers the case of no
  // active presenter.
  if (!bitmap || !bitmap->IsValid()) {
    const wxString path = m_pPictureFile->GetPath();
    OVPresenterBase* presenter = OVPresenterBase::GetActivePresenter();
    if (!wxFileName::FileExists(path))
      OVException::Throw(OVException::kStartingTrial,
                         wxString::Format(_("Unable to open file: \"%s\".  This file does not exist."), path), 3);
    if (presenter && presenter->IsFileReadable(wxFileName(path)))
      OVException::Throw(
          OVException::kStartingTrial,
          wxString::Format(
              _("Unable to open file \"%s\". It appears to be readable, but the bitmap object could not be created."),
              path),
          2);
    OVException::Throw(OVException::kStartingTrial,
                       wxString::Format(_("This file is not supported by the selected presenter: \"%s\""), path), 2);
  }
  // A picture shown at its own size is drawn straight from its decoded pixels: a buffer would
  // only copy them once more between trials.
  int w = 0, h = 0;
  m_pPictureFile->GetBitmapDimensions(w, h);
  const bool asItIs = getDstBitmapDimensions(w, h) == wxSize(w, h);
  const bool buffered = m_Presentation.m_UseOffscreenBuffer;
  // The flag is switched off only while the base prepares the trial and is then put back, because
  // it is the event's own setting. A 400 x 300 picture with a 400 x 300 result skips the buffer;
  // the same picture enlarged to 960 x 540 leaves the setting in force.
  if (asItIs) m_Presentation.m_UseOffscreenBuffer = false;
  OVSdkBitmapObjectBase::OnStartingTrial(files, 1, startMode, loadMode, dre);
  m_Presentation.m_UseOffscreenBuffer = buffered;
  return kPictureOk;
}

int OVSdkPictureObject::drawIntoCommonBitmap(OVSdkBaseStimFile** files, int count, OVSdkOffscreenBitmap* bitmap,
                                             wxRect& frame) {
  OVPresenterBase* presenter = OVPresenterBase::GetActivePresenter();
  if (!presenter || !bitmap || !files || count < 1) return -1;
  auto* file = dynamic_cast<OVSdkPictureFile*>(files[0]);
  if (!file || !file->GetBitmap()) return -1;
  // The buffer is the stimulus's own area: the picture fills it, centred on the buffer.
  const wxRect inBuffer(0, 0, frame.width, frame.height);
  return presenter->DrawBitmap(file->GetBitmap(), false, *bitmap, &inBuffer);
}

int OVSdkPictureObject::DrawIntoPresentationScreen(OVPresenterBase& presenter) {
  if (!m_pPictureFile || !m_pPictureFile->GetBitmap()) return -1;
  int w = 0, h = 0;
  m_pPictureFile->GetBitmapDimensions(w, h);
  const wxSize d = getDstBitmapDimensions(w, h);
  OVSdkBitmapFromFile* bitmap = m_pPictureFile->GetBitmap();
  // At natural size the presenter takes the place from the bitmap itself, so the position is set
  // for this one call and restored afterwards, as the bitmap belongs to the file and not to this
  // event. A scaled picture passes its place and size as a rectangle instead and leaves the bitmap
  // untouched.
  if (d.x == w && d.y == h) {
    const OVSdkStimPosition old = bitmap->GetPosition();
    OVSdkStimPosition at;
    at.m_X = m_PresentationPoint.x;
    at.m_Y = m_PresentationPoint.y;
    bitmap->SetPosition(at);
    presenter.PresentBitmap(bitmap, m_Presentation, m_PresentationRect, kPicturePresentationCode);
    bitmap->SetPosition(old);
  } else {
    presenter.PresentBitmap(bitmap, m_Presentation, wxRect(m_PresentationPoint.x, m_PresentationPoint.y, d.x, d.y),
                            kPicturePresentationCode);
  }
  return 0;
}

// ------------------------------------------------------------------ plug-in

bool OVSdkPicture::GetString(int id, wxString& text) const {
  switch (id) {
    case kStrDisplayName:
      text = _("Picture File");
      return true;
    case kStrPromptSingleFile:
      text = _("Select a Picture File:");
      return true;
    case kStrPromptMultipleFiles:
      text = _("Select One or More Picture Files:");
      return true;
    case kStrOpenFileFilter:
    case kStrOpenFileFilterAlt:
      // An active presenter's answer is final, even when it is false; the base supplies the filter
      // only when there is no presenter.
      if (OVPresenterBase* p = OVPresenterBase::GetActivePresenter()) return p->GetString(id, text);
      break;
  }
  return OVSdkEventPlugin::GetString(id, text);
}

bool OVSdkPicture::OnPreviewFile(const wxString& path, wxWindow& panel) {
  auto* preview = dynamic_cast<OVSdkPicturePreviewControl*>(&panel);
  return preview && preview->SetPictureFile(path);
}

void OVSdkPicture::ClearPreviewFileWindow(wxWindow& panel) {
  if (auto* preview = dynamic_cast<OVSdkPicturePreviewControl*>(&panel)) preview->ClearPicture();
}

OVSdkEventInstance* OVSdkPicture::CreateNewEventObject() {
  auto* object = new OVSdkPictureObject();
  object->SetOwnerPlugInPtr(this);
  return object;
}

int OVSdkPicture::LoadStimulusFile(const wxString& path, OVSdkBaseStimFile*& file) {
  // The old file is deleted first, so the argument must be null or a heap object that nothing else
  // still uses. The new object is handed back even when loading fails and is released through
  // UnloadStimulusFile.
  delete file;
  auto* picture = new OVSdkPictureFile();
  file = picture;
  // Must precede LoadPicture, which fails when no presenter is set.
  picture->SetPresenter(OVPresenterBase::GetActivePresenter());
  const int result = picture->LoadPicture(path);
  OVLogUserDebug(wxT("\t\t\t\t\tLoaded Stimulus File (Picture):  ") + path);
  return result;
}

void OVSdkPicture::UnloadStimulusFile(OVSdkBaseStimFile* file) { delete file; }

int OVSdkPicture::OnPresentEvent(Interface_EventInstanceForRuntime& instance) {
  auto* object = dynamic_cast<OVSdkPictureObject*>(&instance);
  OVPresenterBase* presenter = OVPresenterBase::GetActivePresenter();
  if (!object || !object->GetPictureFile()) {
    wxLogError(_("Something went wrong when trying to display the picture. Please make sure you've attached a picture "
                 "file to the event \"%s\""),
               object ? object->GetEventName() : wxString());
    return -1;
  }
  if (!presenter) return -1;
  // The choice follows the buffer that actually exists, not the buffer setting, which
  // OnStartingTrial may have overruled for this trial.
  if (OVSdkOffscreenBitmap* buffer = object->GetOffscreenBitmapPtr())
    presenter->PresentBitmap(buffer, object->GetStimulusPresentation(), object->GetPresentationRectangle(),
                             kPicturePresentationCode);
  else
    object->DrawIntoPresentationScreen(*presenter);
  // Read straight after drawing, because the presenter keeps only its latest onset and another
  // presentation would replace it.
  object->SetStimulusOnset(presenter->LastStimOnset());
  return 0;
}

OVSdkBaseEditorPage* OVSdkPicture::CreatePropertyPage(OVSdkBaseEditorPageHost* host) {
  return new OVSdkPictureEditorPage(host);
}

}  // namespace OrvaneSDK
