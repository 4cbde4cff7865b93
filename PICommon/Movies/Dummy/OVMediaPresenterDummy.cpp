/*
 * Stands in for a movie player with a still picture and a two-second clock. The plug-in loads the
 * picture once and passes it by reference to each media file, which passes it on to each playback
 * control; both keep just its address, so the plug-in's bitmap has to outlive them. A control
 * draws nothing: Play notes the time, IsPlaying compares it with the present time, and Stop clears
 * it. Without a picture the chain still works and reports a size of 0 by 0.
 */
#include "OVMediaPresenterDummy.h"

#include <OrvaneSDK/OVPlugInLoader.h>
#include <OrvaneSDK/OVTimer.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace OrvaneSDK {
namespace {
wxSize SizeOf(const wxBitmap* picture) {
  return picture ? wxSize(picture->GetWidth(), picture->GetHeight()) : wxSize(0, 0);
}
// Returns the address of the caller's own bitmap, not a copy. An invalid bitmap such as
// wxNullBitmap becomes null, so later code has one test for no picture.
const wxBitmap* UsablePicture(const wxBitmap& picture) { return picture.IsOk() ? &picture : nullptr; }
}  // namespace

// ---- plug-in

OVMediaPresenterDummy::~OVMediaPresenterDummy() { delete m_pBitmap; }

bool OVMediaPresenterDummy::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("Dummy Media Presenter");
    return true;
  }
  return OVPresenterCore::GetString(id, text);
}

// Swaps the file name and keeps the directory: a resource file /a/b/x.res gives
// /a/b/movie_bckd.jpg.
wxString OVMediaPresenterDummy::PicturePathFor(const wxString& pluginPath) {
  wxFileName picture(OVPlugInLoader::ComputeResourceFileNameFromDLLName(wxFileName(pluginPath)));
  picture.SetFullName("movie_bckd.jpg");
  return picture.GetFullPath();
}

// The plug-in owns the result and deletes it in its destructor. Only success is cached: after a
// failure the pointer stays null and the next call tries again. A missing file fails silently,
// while one that cannot be decoded is logged on each try.
wxBitmap* OVMediaPresenterDummy::GetBitmap() {
  if (m_pBitmap) return m_pBitmap;
  const OVSdkPlugInInfo* info = GetPlugInInfoObject();
  if (!info) return nullptr;
  const wxString path = PicturePathFor(info->m_FilePath);
  if (!wxFileExists(path)) return nullptr;
  wxImage image;
  {
    wxLogNull quiet;  // the one message below says what went wrong
    image.LoadFile(path, wxBITMAP_TYPE_ANY, -1);
  }
  m_pBitmap = image.IsOk() ? new wxBitmap(image) : new wxBitmap;
  if (!m_pBitmap->IsOk()) {
    wxLogError(_("Failed to load file \"%s\"."), path);
    delete m_pBitmap;
    m_pBitmap = nullptr;
  }
  return m_pBitmap;
}

// A missing picture does not stop the file from being made; it then gets wxNullBitmap and holds a
// null pointer.
boost::shared_ptr<Interface_StreamableInputFile> OVMediaPresenterDummy::CreateStreamingMediaFile(const wxString& path) {
  const wxBitmap* picture = GetBitmap();
  return OVMediaFileDummy::FactoryFunction_CreateDummyMovieFile(path, picture ? *picture : wxNullBitmap);
}

// ---- media file

OVMediaFileDummy::OVMediaFileDummy(const wxString& path, const wxBitmap& picture) : m_pBitmap(UsablePicture(picture)) {
  m_Path = path;
}

boost::shared_ptr<OVMediaFileDummy> OVMediaFileDummy::FactoryFunction_CreateDummyMovieFile(const wxString& path,
                                                                                           const wxBitmap& picture) {
  return boost::shared_ptr<OVMediaFileDummy>(new OVMediaFileDummy(path, picture));
}

// Succeeds without opening the path, in line with the plug-in accepting every file type.
bool OVMediaFileDummy::LoadStimFile(const wxString&) { return true; }

boost::shared_ptr<Interface_PlayableMediaOutputStream> OVMediaFileDummy::CreatePlaybackCtrl_Private_ReservedForFacade(
    const OVSdkStimPosition&, const wxSize&, bool) {
  return OVSdkDummyMovieControl::FactoryFunction_CreatePlayableOutputDummy(m_pBitmap ? *m_pBitmap : wxNullBitmap);
}

wxSize OVMediaFileDummy::GetMediaSize() const { return SizeOf(m_pBitmap); }

// ---- playback control

OVSdkDummyMovieControl::OVSdkDummyMovieControl(const wxBitmap& picture) : m_pBitmap(UsablePicture(picture)) {}
OVSdkDummyMovieControl::~OVSdkDummyMovieControl() = default;

boost::shared_ptr<OVSdkDummyMovieControl> OVSdkDummyMovieControl::FactoryFunction_CreatePlayableOutputDummy(
    const wxBitmap& picture) {
  return boost::shared_ptr<OVSdkDummyMovieControl>(new OVSdkDummyMovieControl(picture));
}

// Milliseconds from the replaceable clock if one is set, otherwise from the run timer. Play and
// IsPlaying both read the time here, so they stay on the same scale.
double OVSdkDummyMovieControl::Now() const {
  return double(m_Clock ? m_Clock() : Orvane::OVTimer::GetTimer()->GetElapsedTime());
}

int OVSdkDummyMovieControl::Play(wxWindow*, boost::function<void()>) {
  m_StartTime = Now();
  return 0;
}

// The first test catches the -1 that Stop and a new control leave in m_StartTime. After Play at
// 500 ms this is true up to and including 2500 ms, and false from 2501 ms.
bool OVSdkDummyMovieControl::IsPlaying() const {
  if (!(m_StartTime > 0)) return false;
  return m_StartTime + 2000.0 >= Now();
}

wxRect OVSdkDummyMovieControl::GetRuntimePositionAndSizeInExperimentWindow_OVRect() {
  return wxRect(wxPoint(0, 0), SizeOf(m_pBitmap));
}

wxSize OVSdkDummyMovieControl::DoGetBestSize() const { return SizeOf(m_pBitmap); }

// Returns at once when nothing is playing, so the timer's critical step is not entered for
// nothing. The wait polls IsPlaying; a true result from it calls Stop, which makes IsPlaying false
// immediately.
void OVSdkDummyMovieControl::WaitForMovieToFinish() {
  if (!IsPlaying()) return;
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  struct Bracket {  // the timer's critical step ends on every way out
    explicit Bracket(Orvane::OVTimer* t) : timer(t) { timer->Start(); }
    ~Bracket() { timer->Stop(); }
    Orvane::OVTimer* timer;
  } bracket(timer);
  if (timer->BlockEverythingExceptCancellationKeypress_PresenterPlugin([this] { return IsPlaying(); })) Stop(false);
}

bool OVSdkDummyMovieControl::Layout() {
  const wxSize s = m_Picture.GetSize();
  m_Picture.Move(-(s.x / 2), -(s.y / 2));
  m_Picture.Refresh();
  return true;
}

}  // namespace OrvaneSDK
