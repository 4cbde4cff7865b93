/*
 * Supplies what presenters have in common: bitmap base types, a table of supported file types, the
 * experiment window and its drawing area. A presenter fills m_SupportedTypes through one of the
 * Initialize functions, and GetString then turns that table into file dialog filters.
 * InitSdkWindow creates the frame and sets m_PresenterRect, which the coordinate conversion falls
 * back on, so the window has to be opened before positions are worked out. One process-wide atomic
 * pointer names the active presenter, and offscreen bitmaps ask it for its area when they work out
 * their pixel size.
 */
#include "OrvaneSDK/OVPresenter.h"

#include "OrvaneSDK/OVSdkStimFile.h"

#include "Platform/Display.h"

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <atomic>

namespace OrvaneSDK {

// ---- bitmaps

OVSdkBitmapBase::OVSdkBitmapBase() = default;
OVSdkBitmapBase::OVSdkBitmapBase(const OVSdkStimPosition& position, const OVSdkStimSize& size)
    : m_Position(position), m_Size(size) {}
OVSdkBitmapBase::~OVSdkBitmapBase() = default;

OVSdkBitmapFromFile::OVSdkBitmapFromFile(const wxString& path) : m_Path(path) {}
OVSdkBitmapFromFile::~OVSdkBitmapFromFile() = default;
int OVSdkBitmapFromFile::GetType() const { return kTypeFromFile; }

OVSdkOffscreenBitmap::OVSdkOffscreenBitmap(const OVSdkStimPosition& position, const OVSdkStimSize& size)
    : OVSdkBitmapBase(position, size) {
  const wxSize pixels = PixelSizeFor(size);
  m_Width = pixels.x;
  m_Height = pixels.y;
}

// Sizes are worked out against the active presenter's area. With no active presenter the area
// stays 0 by 0, and a negative result is raised to 0, so the caller gets no negative dimension.
wxSize OVSdkOffscreenBitmap::PixelSizeFor(const OVSdkStimSize& size) {
  wxRect area;
  if (OVPresenterBase* p = OVPresenterBase::GetActivePresenter()) area = p->GetPresenterRect();
  return wxSize(std::max(size.GetCalculatedXSize(area.width), 0), std::max(size.GetCalculatedYSize(area.height), 0));
}

OVSdkOffscreenBitmap::~OVSdkOffscreenBitmap() = default;

// The dimensions are stored even when the call returns false; a zero width or height only marks
// the bitmap as not valid. The depth has no effect here.
bool OVSdkOffscreenBitmap::SetSize(unsigned width, unsigned height, unsigned depth) {
  (void)depth;
  m_Width = static_cast<int>(width);
  m_Height = static_cast<int>(height);
  m_Valid = width > 0 && height > 0;
  return m_Valid;
}

// ---- OVPresenterCore

bool OVStimFileType::IsExtensionSupported(const wxString& extension) const {
  // Both sides have to be lower case without a dot for the search to succeed: ".PNG" becomes "png"
  // here, while the entries in m_Extensions are compared as they stand.
  wxString e = extension.Lower();
  if (e.StartsWith(".")) e = e.Mid(1);
  return std::find(m_Extensions.begin(), m_Extensions.end(), e) != m_Extensions.end();
}

OVPresenterCore::OVPresenterCore() = default;

bool OVPresenterCore::SupportsExtension(const wxString& extension) const {
  return std::any_of(m_SupportedTypes.begin(), m_SupportedTypes.end(),
                     [&](const OVStimFileType& t) { return t.IsExtensionSupported(extension); });
}
OVPresenterCore::~OVPresenterCore() = default;

// Answers the two file filter ids from m_SupportedTypes and leaves other ids to the base class,
// which clears the text and returns false. The alternative id asks for the combined entry alone.
bool OVPresenterCore::GetString(int id, wxString& text) const {
  if (id != kStrOpenFileFilter && id != kStrOpenFileFilterAlt) return OVSdkBase::GetString(id, text);
  std::vector<const OVStimFileType*> types;
  for (const OVStimFileType& t : m_SupportedTypes) types.push_back(&t);
  text = GetFileFilterString(types, id == kStrOpenFileFilterAlt);
  return true;
}

namespace {
// Joins the extensions as wildcards, with the separator only between them: "jpg" and "jpeg" with
// ";" give "*.jpg;*.jpeg". A type without extensions gives an empty string, which
// GetFileFilterString uses to skip it.
wxString PatternsOf(const OVStimFileType& t, const char* separator) {
  wxString patterns;
  for (const wxString& e : t.m_Extensions) {
    if (!patterns.empty()) patterns += separator;
    patterns += "*." + e;
  }
  return patterns;
}
}  // namespace

wxString OVPresenterCore::GetFileFilterString(const std::vector<const OVStimFileType*>& types, bool combinedOnly) {
  // "All supported files|*.png;*.jpg|PNG image (*.png)|*.png|..."
  wxString all, each;
  for (const OVStimFileType* t : types) {
    const wxString patterns = PatternsOf(*t, ";");
    if (patterns.empty()) continue;
    if (!all.empty()) all += ";";
    all += patterns;
    // Each entry starts with its own "|", so the list can be appended straight after the combined
    // patterns without a separator.
    each += wxString::Format("|%s (%s)|%s", t->m_Description, patterns, patterns);
  }
  // A dialog still needs a usable filter when no type contributes a pattern, so everything is let
  // through.
  if (all.empty()) return "All files (*)|*";
  return "All supported files|" + all + (combinedOnly ? wxString() : each);
}

wxString OVStimFileType::SupportedTypesDescriptionString(const std::vector<const OVStimFileType*>& types) {
  wxString text;
  for (const OVStimFileType* t : types) {
    if (!text.empty()) text += ", ";
    text += wxString::Format("%s (%s)", t->m_Description, PatternsOf(*t, ", "));
  }
  return text.empty() ? wxString("none") : text;
}

namespace {
// Extensions come as one space-separated string, so "tif tiff" yields two entries. They must be
// given in lower case without dots, because IsExtensionSupported normalises only its argument.
OVStimFileType MakeType(const char* description, const char* extensions, int fileType) {
  OVStimFileType t;
  t.m_Description = description;
  t.m_FileType = fileType;
  wxStringTokenizer tok(extensions, " ");
  while (tok.HasMoreTokens()) t.m_Extensions.push_back(tok.GetNextToken());
  return t;
}
}  // namespace

// Assigns the whole list, as the audio and movie variants below do, so calling a second one
// replaces the types of the first instead of adding to them.
void OVPresenterCore::InitializeWithWxPresenterCommonTypes() {
  m_SupportedTypes = {MakeType("PNG image", "png", OVSdkBaseStimFile::kPicture),
                      MakeType("JPEG image", "jpg jpeg", OVSdkBaseStimFile::kPicture),
                      MakeType("Windows bitmap", "bmp", OVSdkBaseStimFile::kPicture),
                      MakeType("GIF image", "gif", OVSdkBaseStimFile::kPicture)};
}

void OVPresenterCore::InitializeWithMacQuartzSupportedTypes() {
  // The common types have to come first: that call overwrites the list and would discard a TIFF
  // entry added before it.
  InitializeWithWxPresenterCommonTypes();
  m_SupportedTypes.push_back(MakeType("TIFF image", "tif tiff", OVSdkBaseStimFile::kPicture));
}

void OVPresenterCore::InitializeWithPortAudioSupportedTypes() {
  m_SupportedTypes = {MakeType("WAVE sound", "wav", OVSdkBaseStimFile::kSound),
                      MakeType("AIFF sound", "aif aiff", OVSdkBaseStimFile::kSound),
                      MakeType("FLAC sound", "flac", OVSdkBaseStimFile::kSound),
                      MakeType("Ogg Vorbis sound", "ogg", OVSdkBaseStimFile::kSound)};
}

void OVPresenterCore::InitializeWithQuickTimeSupportedTypes() {
  m_SupportedTypes = {MakeType("QuickTime movie", "mov qt", OVSdkBaseStimFile::kMovie),
                      MakeType("MPEG-4 movie", "mp4 m4v", OVSdkBaseStimFile::kMovie),
                      MakeType("WebM movie", "webm", OVSdkBaseStimFile::kMovie),
                      MakeType("Matroska movie", "mkv", OVSdkBaseStimFile::kMovie),
                      MakeType("Ogg movie", "ogv", OVSdkBaseStimFile::kMovie),
                      MakeType("AVI movie", "avi", OVSdkBaseStimFile::kMovie),
                      MakeType("MPEG movie", "mpg mpeg", OVSdkBaseStimFile::kMovie)};
}

// Hands out one hidden frame shared by all current holders. The static reference is weak, so the
// frame lives only as long as some caller keeps the returned pointer; after the last one lets go,
// the next call creates a new frame.
boost::shared_ptr<wxWindow> OVPresenterCore::GetHiddenWindow_DontCallDestroyOnTheResult() {
  static boost::weak_ptr<wxWindow> kept;
  if (boost::shared_ptr<wxWindow> w = kept.lock()) return w;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "hidden", wxDefaultPosition, wxDefaultSize, wxFRAME_NO_TASKBAR);
  // The deleter calls Destroy because wxWidgets top-level windows must not be deleted directly
  // while events may still be pending for them. A caller destroying the window as well would
  // destroy it twice.
  boost::shared_ptr<wxWindow> w(frame, [](wxWindow* f) { f->Destroy(); });
  kept = w;
  return w;
}

// Turns a rectangle whose x and y give its centre relative to the middle of the target into one
// whose x and y give its top left corner. For an 800 by 600 target, a 200 by 100 rectangle at
// (100, 50) gets left 100 - 100 + 400 = 400; its top is 300 - 50 - 50 = 200 when y grows upwards
// and 300 + 50 - 50 = 300 otherwise. Without a target the presenter's own area is used.
void OVPresenterCore::ConvertUserToTopLeftSpace(wxRect& rect, const wxSize* target) {
  wxSize t = target ? *target : m_PresenterRect.GetSize();
  int left = rect.x - rect.width / 2 + t.x / 2;
  int top;
  if (GetYAxisOrientation() > 0)
    top = t.y / 2 - rect.y - rect.height / 2;  // y grows upwards in user space
  else
    top = t.y / 2 + rect.y - rect.height / 2;
  rect.x = left;
  rect.y = top;
}

// ---- OVPresenterBase

namespace {
std::atomic<OVPresenterBase*> g_ActivePresenter{nullptr};
}

bool OVPresenterBase::ms_bStarted = false;

OVPresenterBase::OVPresenterBase() : m_BackgroundColour(0, 0, 0) {}

OVPresenterBase::~OVPresenterBase() {
  DestroySdkWindow();
  OVPresenterBase* self = this;
  // Clears the active pointer only if it still names this object, so destroying an old presenter
  // leaves a newer active one in place. The exchange overwrites its first argument on failure,
  // hence the local copy.
  g_ActivePresenter.compare_exchange_strong(self, nullptr);
}

OVPresenterBase* OVPresenterBase::GetActivePresenter() { return g_ActivePresenter.load(); }
// Stores the bare pointer without taking ownership. Passing null leaves no presenter active.
void OVPresenterBase::SetActivePresenter(OVPresenterBase* presenter) { g_ActivePresenter = presenter; }

namespace {
// Splits at line breaks, carriage returns and the wrap character.
std::vector<wxString> SplitLines(const wxString& text, wchar_t wrapChar) {
  // Starts with one empty line, so lines.back() is valid from the first character on and an empty
  // text still counts as one line.
  std::vector<wxString> lines(1);
  for (wxUniChar c : text) {
    wchar_t w = static_cast<wchar_t>(c.GetValue());
    if (w == L'\n' || w == L'\r' || (wrapChar != 0 && w == wrapChar))
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}
}  // namespace

wxSize OVPresenterBase::GetTextSize(const wxString& text, const Interface_NonPersistentFont& font) {
  int w = 0, h = 0;
  GetPresenterTextExtent(text, &w, &h, &font.GetWxFont());
  return wxSize(w, h);
}

// Measures line by line: the width is that of the widest line, the height the sum over the lines.
// With a line height of 20 and measured heights of 18, "ab", an empty line and "c" give 3 * 20 =
// 60. A wrapChar of 0 splits at line breaks and carriage returns only.
wxSize OVPresenterBase::GetTextSizeConsideringAutowrapChars(const wxString& text,
                                                            const Interface_NonPersistentFont& font, wchar_t wrapChar) {
  wxSize total(0, 0);
  int lineHeight = GetTextHeightForFont(&font.GetWxFont());
  for (const wxString& line : SplitLines(text, wrapChar)) {
    int w = 0, h = 0;
    // An empty line is not measured; its height comes from lineHeight below, so blank lines keep
    // their space.
    if (!line.empty()) GetPresenterTextExtent(line, &w, &h, &font.GetWxFont());
    total.x = std::max(total.x, w);
    total.y += std::max(h, lineHeight);
  }
  return total;
}

// Opens the window once; further calls return true and leave the existing one alone, so a changed
// colour or requested rectangle takes effect only after DestroySdkWindow.
bool OVPresenterBase::InitSdkWindow() {
  if (m_pExperimentWindow) return true;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Orvane Experiment", wxDefaultPosition, wxDefaultSize,
                               wxBORDER_NONE | wxSTAY_ON_TOP);
  frame->SetBackgroundColour(m_BackgroundColour);
  // An empty requested rectangle means full screen; otherwise the frame gets exactly the rectangle
  // asked for.
  if (m_RequestedWindowRect.IsEmpty()) {
    int d = wxDisplay::GetFromPoint(wxPoint(0, 0));
    wxDisplay display(d == wxNOT_FOUND ? 0u : static_cast<unsigned>(d));
    frame->SetSize(display.GetGeometry());
    // Full screen asked for before the window is mapped: a window manager then maps it full
    // screen at once instead of placing it first and resizing it on request afterwards.
    if (Tavrel::Gfx::WindowManagerTakesFullScreen()) frame->ShowFullScreen(true, wxFULLSCREEN_ALL);
    frame->Show();
    CoverScreen(frame);
  } else {
    frame->SetSize(m_RequestedWindowRect);
    frame->Show();
  }
  frame->Raise();
  m_pExperimentWindow = frame;
  wxSize client = frame->GetClientSize();
  // Set by hand because the size handler is bound only below, after the size events that showing
  // the frame may already have caused. The origin is 0, 0 since drawing is relative to the client
  // area.
  m_PresenterRect = wxRect(0, 0, client.x, client.y);
  // The window manager may size a full-screen window later; drawing follows the real size.
  frame->Bind(wxEVT_SIZE, [this, frame](wxSizeEvent& e) {
    // Destroying a frame may be deferred, so a size event can still arrive from one that is no
    // longer current; the comparison keeps it from changing the drawing area.
    if (m_pExperimentWindow == frame) m_PresenterRect = wxRect(wxPoint(0, 0), frame->GetClientSize());
    e.Skip();
  });
  return true;
}

void OVPresenterBase::CoverScreen(wxTopLevelWindow* window) {
  if (!window) return;
  if (Tavrel::Gfx::WindowManagerTakesFullScreen()) {
    window->ShowFullScreen(true, wxFULLSCREEN_ALL);
    return;
  }
  // Without a window manager the toolkit's own full-screen fallback leaves the window a pixel
  // larger than the screen, so pictures would be drawn a pixel low; a borderless window with
  // the screen's geometry covers it exactly.
  const int d = wxDisplay::GetFromWindow(window);
  window->SetSize(wxDisplay(d == wxNOT_FOUND ? 0u : static_cast<unsigned>(d)).GetGeometry());
}

// Resetting the pointer makes a repeated call harmless, such as the destructor's after an explicit
// close, and lets InitSdkWindow open a new window.
void OVPresenterBase::DestroySdkWindow() {
  if (!m_pExperimentWindow) return;
  m_pExperimentWindow->Destroy();
  m_pExperimentWindow = nullptr;
}

// Erases first if the options ask for it, then draws, then tells the listener. The listener is
// called whatever the drawing returned, and only the drawing's result reaches the caller.
int OVPresenterBase::PresentBitmap(const OVSdkBitmapBase* bitmap, const OVSdkStimPresentation& options,
                                   const wxRect& rect, int code) {
  if (options.m_EraseBefore) EraseScreen(false);
  int r = DrawBitmapIntoExperimentWindow(bitmap, false, &rect, true);
  MulticastPaintingOneEvent(false, code, rect);
  return r;
}

void OVPresenterBase::MulticastPaintingOneEvent(bool deferred, int code, wxRect rect) {
  if (m_PaintingListener) m_PaintingListener(deferred, code, rect);
}

// Runs the task only in preview mode and only if one has been set.
void OVPresenterBase::DoPreviewRelatedTasks() {
  if (m_OnlyPreviewing && m_PreviewTask) m_PreviewTask();
}

}  // namespace OrvaneSDK
