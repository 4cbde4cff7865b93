/*
 * Gives run events their default behaviour in three layers: names, stimulus files and stored
 * settings, then position and size for visual events, then an offscreen buffer for bitmap events.
 * At trial start a bitmap event takes its files, works out its frame from the active presenter's
 * rectangle and, if buffering is on, creates and draws its bitmap. Ending the event may erase that
 * same frame, and ending the trial releases the bitmap. Frames in percent need an active presenter
 * when they are calculated, as the screen otherwise counts as 0 by 0.
 */
#include "OrvaneSDK/OVSdkEventInstance.h"

#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVPresenter.h"
#include "StreamHelpers.h"

#include <wx/log.h>

namespace OrvaneSDK {

namespace {
// Gives 0 by 0 without an active presenter, so sizes in percent then come out as 0.
wxSize ScreenSize() {
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  return p ? p->GetPresenterRect().GetSize() : wxSize(0, 0);
}
}  // namespace

// A width of 50 percent on a screen 1920 pixels wide gives 1920 * 50 / 100 = 960. In a mode other
// than pixels or percent the caller's natural size is returned unchanged.
int OVSdkStimSize::GetCalculatedXSize(int natural) const {
  switch (m_Mode) {
    case kPixels:
      return m_Width;
    case kPercent:
      return ScreenSize().x * m_Width / 100;
    default:
      return natural;
  }
}

int OVSdkStimSize::GetCalculatedYSize(int natural) const {
  switch (m_Mode) {
    case kPixels:
      return m_Height;
    case kPercent:
      return ScreenSize().y * m_Height / 100;
    default:
      return natural;
  }
}

// ---- OVSdkEventInstance

OVSdkEventInstance::OVSdkEventInstance(int ownerTypeID) : m_OwnerTypeID(ownerTypeID) {}
OVSdkEventInstance::OVSdkEventInstance(const OVSdkEventInstance& other) = default;
OVSdkEventInstance::~OVSdkEventInstance() = default;

// Both names are set, so GetEventName still has the owner's name to fall back on after a load that
// leaves the event name empty.
void OVSdkEventInstance::SetEventName(wxString name) {
  m_EventName = name;
  m_OwnerGivenName = name;
}
int OVSdkEventInstance::OnStartingEvent() { return 0; }

int OVSdkEventInstance::OnEndingEvent(bool cancelled) {
  (void)cancelled;
  return 0;
}

// By default an event stands alone and leaves its onset to the run; OVSdkBitmapObjectBase
// overrides the two onset methods below.
bool OVSdkEventInstance::GeneratesMultipleEvents() const { return false; }
bool OVSdkEventInstance::WantsToCustomizeItsOnsetTime() const { return false; }
int OVSdkEventInstance::ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() const { return -1; }

int OVSdkEventInstance::OnEndingTrial(OVSdkBaseStimFile** files, int count) {
  (void)files;
  (void)count;
  return 0;
}

int OVSdkEventInstance::OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                                        boost::shared_ptr<const Interface_DREForPlugins> dre) {
  (void)startMode;
  (void)loadMode;
  (void)dre;
  // A null array or a count of 0 skips the call, and the list set earlier then stays.
  if (files && count > 0) SetStimuliFiles(files, static_cast<unsigned>(count));
  return 0;
}

void OVSdkEventInstance::OnSetTrialVariableValue(int id, const Tavrel::Var::VarValue* value) {
  (void)id;
  (void)value;
}

int OVSdkEventInstance::GetUsedTrialVariableIDs(int* ids) {
  (void)ids;
  return 0;
}

// The stimulus file list is copied as it stands, so both events then refer to the same files.
OVSdkEventInstance& OVSdkEventInstance::operator=(const OVSdkEventInstance& other) {
  if (this != &other) {
    m_OwnerTypeID = other.m_OwnerTypeID;
    m_pOwner = other.m_pOwner;
    m_RequiredHwPlugInID = other.m_RequiredHwPlugInID;
    m_MediaEndAction = other.m_MediaEndAction;
    m_EventName = other.m_EventName;
    m_OwnerGivenName = other.m_OwnerGivenName;
    m_StimFiles = other.m_StimFiles;
  }
  return *this;
}

int OVSdkEventInstance::OnGenerateSubEvents() { return 0; }
// Null says there is no sub-event, in keeping with GeneratesMultipleEvents returning false.
Interface_EventInstanceForRuntime* OVSdkEventInstance::GetFirstSubEvent() { return nullptr; }
Interface_EventInstanceForRuntime* OVSdkEventInstance::GetNextSubEvent() { return nullptr; }
void OVSdkEventInstance::OnDeletingTrialVariable(int id) { (void)id; }

// Stored form of the base part: required device id, media end action, event name.
bool OVSdkEventInstance::OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version,
                                        wxDataInputStream& in) {
  (void)manager;
  (void)version;
  // Read into locals first, so a stream that ends early leaves the members as they were.
  int hw = 0, endAction = 0;
  wxString name;
  if (!detail::ReadInt(in, hw) || !detail::ReadInt(in, endAction) || !detail::ReadBoundedString(in, name)) return false;
  m_RequiredHwPlugInID = hw;
  m_MediaEndAction = endAction;
  // A form stored without a name stays so; messages then use the name the owner gave.
  m_EventName = name;
  return true;
}

bool OVSdkEventInstance::OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) {
  (void)manager;
  // The order is the one OnLoadFromFile reads; a field added to one has to be added to the other
  // at the same place.
  out.Write32(static_cast<wxUint32>(m_RequiredHwPlugInID));
  out.Write32(static_cast<wxUint32>(m_MediaEndAction));
  out.WriteString(m_EventName);
  return out.IsOk();
}

// The base has no value to set, so it refuses the text. OVSdkDigitalOutObject overrides this to
// take a number.
bool OVSdkEventInstance::OnSetValueText(const wxString& text) {
  (void)text;
  return false;
}

void OVSdkEventInstance::SetStimuliFiles(OVSdkBaseStimFile** files, unsigned int count) {
  // Cleared before the null test, so a null array empties the list. Otherwise the caller must
  // supply at least count entries.
  m_StimFiles.clear();
  if (!files) return;
  m_StimFiles.assign(files, files + count);
}

void OVSdkEventInstance::SetInitialEventNameProvidedNoneIsPresentAlready(wxString name) {
  // A name already present wins, and the owner's given name is not touched.
  if (m_EventName.empty()) m_EventName = name;
}

wxString OVSdkEventInstance::GetEventName() const { return m_EventName.empty() ? m_OwnerGivenName : m_EventName; }
void OVSdkEventInstance::OverrideSettingsForPreview() {}

// ---- OVSdkVisualEventInstanceBase

OVSdkVisualEventInstanceBase::OVSdkVisualEventInstanceBase(int ownerTypeID) : OVSdkEventInstance(ownerTypeID) {}
OVSdkVisualEventInstanceBase::OVSdkVisualEventInstanceBase(const OVSdkVisualEventInstanceBase& other) = default;
OVSdkVisualEventInstanceBase::~OVSdkVisualEventInstanceBase() = default;

unsigned int OVSdkVisualEventInstanceBase::ResponseID() const { return m_ResponseID; }
bool OVSdkVisualEventInstanceBase::WantsToPreventClickability() const { return m_PreventClickability; }

void OVSdkVisualEventInstanceBase::SetResponseID(unsigned int id, bool clickable) {
  m_ResponseID = id;
  // Stored the other way round: a clickable event has m_PreventClickability false.
  m_PreventClickability = !clickable;
}

void OVSdkVisualEventInstanceBase::OnSetTrialVariableValue(int id, const Tavrel::Var::VarValue* value) {
  (void)id;
  (void)value;
}

int OVSdkVisualEventInstanceBase::GetUsedTrialVariableIDs(int* ids) {
  (void)ids;
  return 0;
}

void OVSdkVisualEventInstanceBase::OnDeletingTrialVariable(int id) { (void)id; }

// m_LastFrame is not assigned, so GetStimulusRegion goes on giving this object's own last frame
// until CalculateStimulusFrame runs again.
OVSdkVisualEventInstanceBase& OVSdkVisualEventInstanceBase::operator=(const OVSdkVisualEventInstanceBase& other) {
  if (this != &other) {
    OVSdkEventInstance::operator=(other);
    m_Position = other.m_Position;
    m_Size = other.m_Size;
    m_ResponseID = other.m_ResponseID;
    m_PreventClickability = other.m_PreventClickability;
  }
  return *this;
}

bool OVSdkVisualEventInstanceBase::CalculateStimulusFrame(wxRect& frame) {
  int w = 0, h = 0;
  // A virtual call, so a derived event's own dimensions decide the frame. False asks for the size
  // to show and not the natural one.
  GetStimulusDimensions(w, h, false);
  CalculateStimulusFrameForGivenDimensions(m_Position, w, h, frame);
  m_LastFrame = frame;
  // False means an empty frame, but frame and m_LastFrame have been set by then all the same.
  return w > 0 && h > 0;
}

// The base knows no natural size of its own; derived events that have one override this.
void OVSdkVisualEventInstanceBase::GetStimulusDimensions(int& width, int& height, bool natural) {
  // The 0 passed on is the natural size, so a size mode other than pixels or percent gives 0 here
  // and CalculateStimulusFrame returns false.
  width = natural ? 0 : m_Size.GetCalculatedXSize(0);
  height = natural ? 0 : m_Size.GetCalculatedYSize(0);
}

OVSdkStimPosition& OVSdkVisualEventInstanceBase::GetStimulusPosition() { return m_Position; }
const OVSdkStimPosition& OVSdkVisualEventInstanceBase::GetStimulusPosition() const { return m_Position; }
OVSdkStimSize& OVSdkVisualEventInstanceBase::GetStimulusSize() { return m_Size; }
wxRect OVSdkVisualEventInstanceBase::GetStimulusRegion() { return m_LastFrame; }

void OVSdkVisualEventInstanceBase::CalculateStimulusFrameForGivenDimensions(const OVSdkStimPosition& position,
                                                                            int width, int height, wxRect& frame) {
  wxRect area;
  // Without a presenter the area stays empty: positions in percent become 0, while positions in
  // pixels are used as they are.
  if (OVPresenterBase* p = OVPresenterBase::GetActivePresenter()) area = p->GetPresenterRect();
  // At 25 percent of an area 1920 wide, x is 480. The position becomes the frame's top left
  // corner, and the area's own x and y are not added.
  int x = position.m_XUnits == OVSdkStimPosition::kPercent ? area.width * position.m_X / 100 : position.m_X;
  int y = position.m_YUnits == OVSdkStimPosition::kPercent ? area.height * position.m_Y / 100 : position.m_Y;
  frame = wxRect(x, y, width, height);
}

// ---- OVSdkBitmapObjectBase

OVSdkBitmapObjectBase::OVSdkBitmapObjectBase(int ownerTypeID) : OVSdkVisualEventInstanceBase(ownerTypeID) {}

// A copy never shares the offscreen buffer: each object makes its own at trial start.
OVSdkBitmapObjectBase::OVSdkBitmapObjectBase(const OVSdkBitmapObjectBase& other)
    : OVSdkVisualEventInstanceBase(other),
      m_Presentation(other.m_Presentation),
      m_PresentationRect(other.m_PresentationRect),
      m_PresentationPoint(other.m_PresentationPoint),
      m_pOffscreen(nullptr),
      m_StimulusOnset(other.m_StimulusOnset) {}

OVSdkBitmapObjectBase::~OVSdkBitmapObjectBase() { ReleaseOffscreenBitmap(); }

// Runs at trial start, at trial end and in the destructor. Clearing the pointer at the end makes a
// repeated call do nothing instead of freeing the bitmap twice.
void OVSdkBitmapObjectBase::ReleaseOffscreenBitmap() {
  if (!m_pOffscreen) return;
  // The bitmap came from a presenter, so the active one disposes of it; it is deleted directly
  // only when no presenter is left.
  if (OVPresenterBase* p = OVPresenterBase::GetActivePresenter())
    p->DeleteBitmap(m_pOffscreen);
  else
    delete m_pOffscreen;
  m_pOffscreen = nullptr;
}

// Drawing is the plug-in's OnPresentEvent; starting only clears the screen when asked to.
int OVSdkBitmapObjectBase::OnStartingEvent() {
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  // Fails here, before the plug-in gets to draw, since drawing needs a presenter.
  if (!p) {
    wxLogError("There is no presenter to draw the event \"%s\".", GetEventName());
    return -1;
  }
  OVLogUserDebug("\t\t\t\tStarting Visual Event: " + GetEventName());
  return 0;
}

int OVSdkBitmapObjectBase::OnEndingEvent(bool cancelled) {
  (void)cancelled;
  // The erased area goes out with the next update (the next stimulus's, or the run's own when
  // nothing visual follows), so erasing never costs a frame of its own.
  if (m_Presentation.m_EraseAfter) {
    // Erases the frame worked out at trial start, so a position changed during the trial does not
    // move the erased area.
    if (OVPresenterBase* p = OVPresenterBase::GetActivePresenter()) p->EraseStim(m_PresentationRect, false);
  }
  return 0;
}

bool OVSdkBitmapObjectBase::WantsToCustomizeItsOnsetTime() const { return true; }

// Gives -1 from trial start until the onset is set. This class itself only resets or copies the
// value, so a derived event has to set it.
int OVSdkBitmapObjectBase::ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() const { return m_StimulusOnset; }

int OVSdkBitmapObjectBase::OnEndingTrial(OVSdkBaseStimFile** files, int count) {
  ReleaseOffscreenBitmap();
  return OVSdkVisualEventInstanceBase::OnEndingTrial(files, count);
}

int OVSdkBitmapObjectBase::OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                                           boost::shared_ptr<const Interface_DREForPlugins> dre) {
  // The base takes over the stimulus files first, and a result other than 0 ends the preparation
  // before anything is changed here.
  int r = OVSdkVisualEventInstanceBase::OnStartingTrial(files, count, startMode, loadMode, dre);
  if (r != 0) return r;
  // Without this the onset of the previous trial would be reported again.
  m_StimulusOnset = -1;
  // The return value is not needed: the rectangle is filled in even when it is empty, and the
  // lines below use it.
  CalculateStimulusFrame(m_PresentationRect);
  m_PresentationPoint = wxPoint(m_PresentationRect.x, m_PresentationRect.y);
  // Comes before the buffering test, so a bitmap left from an earlier trial goes even if buffering
  // has been switched off since.
  ReleaseOffscreenBitmap();
  if (!m_Presentation.m_UseOffscreenBuffer) return 0;
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  if (!p) {
    wxLogError("There is no presenter to prepare the event \"%s\".", GetEventName());
    return -1;
  }
  // The frame's size is handed on in place of m_Size, which may be in percent.
  OVSdkStimSize size;
  size.m_Mode = OVSdkStimSize::kPixels;  // the frame is already in pixels
  size.m_Width = m_PresentationRect.width;
  size.m_Height = m_PresentationRect.height;
  m_pOffscreen = p->CreateBitmap(m_Position, size, false);
  // A missing buffer is no error: the trial goes on with m_pOffscreen null.
  if (!m_pOffscreen) {
    OVLogUserDebug("\t\t\t\tNo offscreen buffer; the event draws directly.");
    return 0;
  }
  // The result of the drawing becomes the result of the trial start. If it fails, the bitmap stays
  // until the next ReleaseOffscreenBitmap.
  return drawIntoCommonBitmap(files, count, m_pOffscreen, m_PresentationRect);
}

void OVSdkBitmapObjectBase::OverrideSettingsForPreview() {
  // A preview shows this stimulus alone.
  m_Presentation.m_EraseBefore = true;
}

// m_pOffscreen is left out on purpose, as in the copy constructor: two objects holding one bitmap
// would both release it. This object keeps the buffer it has.
OVSdkBitmapObjectBase& OVSdkBitmapObjectBase::operator=(const OVSdkBitmapObjectBase& other) {
  if (this != &other) {
    OVSdkVisualEventInstanceBase::operator=(other);
    m_Presentation = other.m_Presentation;
    m_PresentationRect = other.m_PresentationRect;
    m_PresentationPoint = other.m_PresentationPoint;
    m_StimulusOnset = other.m_StimulusOnset;
  }
  return *this;
}

void OVSdkBitmapObjectBase::SetStimulusPresentation(OVSdkStimPresentation presentation) {
  m_Presentation = presentation;
}

}  // namespace OrvaneSDK
