/*
 * Decodes picture files into images and manages the paired drawing surfaces behind each offscreen
 * stimulus buffer. Drawing goes into the layer; the bitmap beside it is refreshed only when a
 * snapshot is requested after RecreateImageRef has marked it stale. Drawing without that mark
 * leaves the snapshot showing older pixels. Resizing discards both surfaces, so context and layer
 * pointers obtained earlier must not be kept across it.
 */
#include "OVPresenterMacQuartz.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace OrvaneSDK {

using namespace Tavrel::Gfx;

OVSdkBitmapCGImageRef::OVSdkBitmapCGImageRef(const wxString& path) : OVSdkBitmapFromFile(path) {
  // Forced, so the load goes ahead even if the base constructor has already stored this path.
  SetFileName_Internal(path, true);
}

OVSdkBitmapCGImageRef::OVSdkBitmapCGImageRef(const wxString& path, const Image& decoded)
    : OVSdkBitmapFromFile(path), m_Image(decoded) {
  m_Valid = m_Image.IsValid();
  m_Width = m_Image.Width();
  m_Height = m_Image.Height();
}

OVSdkBitmapCGImageRef::~OVSdkBitmapCGImageRef() { ReleaseBitmap(); }

void OVSdkBitmapCGImageRef::ReleaseBitmap() { m_Image = Image(); }

bool OVSdkBitmapCGImageRef::SetFileName_Internal(const wxString& path, bool force) {
  if (!force && path == m_Path) return false;
  // A missing file is rejected before any state but the error text changes, so an earlier picture
  // stays loaded. From here on the old picture is given up, and a failed decode leaves the object
  // invalid under the new path; trying that path again then needs force.
  if (!wxFileName::FileExists(path)) {
    m_LastError = _("The file does not exist.");
    return false;
  }
  m_Valid = false;
  m_Path = path;
  ReleaseBitmap();
  std::string error;
  m_Image = Image::LoadFromFile(std::string(path.fn_str()), error);
  if (m_Image.IsValid()) {
    m_Width = m_Image.Width();
    m_Height = m_Image.Height();
    m_Valid = true;
    m_LastError.clear();
    return true;
  }
  m_LastError = wxString::FromUTF8(error.c_str());
  // An empty text means success to callers of GetLastError, so a failure must never leave it
  // empty.
  if (m_LastError.empty()) m_LastError = _("(unknown error)");
  wxLogError(_("Failed to import %s with error: %s"), path, m_LastError);
  return false;
}

OVSdkBitmapBufferCGBitmapContext::OVSdkBitmapBufferCGBitmapContext(OVSdkStimPosition& position, OVSdkStimSize& size,
                                                                   bool transparent)
    : OVSdkOffscreenBitmap(position, size), m_Transparent(transparent) {
  SetSize(m_Width, m_Height, 8, 32, transparent);
}

OVSdkBitmapBufferCGBitmapContext::~OVSdkBitmapBufferCGBitmapContext() { DestroyOffscreenBuffer(); }

bool OVSdkBitmapBufferCGBitmapContext::SetSize(unsigned width, unsigned height, unsigned depth) {
  return SetSize(width, height, 8, depth, false);
}

bool OVSdkBitmapBufferCGBitmapContext::SetSize(unsigned width, unsigned height, unsigned bitsPerComponent,
                                               unsigned depth, bool transparent) {
  m_Transparent = transparent;
  m_BitsPerComponent = bitsPerComponent;
  m_Depth = depth;
  // Zero dimensions become one pixel: a request for 0 x 50 gives a 1 x 50 buffer.
  m_Width = width == 0 ? 1 : static_cast<int>(width);
  m_Height = height == 0 ? 1 : static_cast<int>(height);
  // This must precede the layer's creation, because it resets both surfaces.
  if (!CreateOffscreenBuffer()) return false;
  m_Layer = Layer::Create(m_Width, m_Height, m_Transparent);
  if (!m_Layer) {
    m_Valid = false;
    return false;
  }
  Context& c = m_Layer->GetContext();
  c.SetInterpolationQuality(Interpolation::High);
  c.SetShouldAntialias(true);
  return true;
}

bool OVSdkBitmapBufferCGBitmapContext::CreateOffscreenBuffer() {
  DestroyOffscreenBuffer();
  // Only 8-bit channels in 32-bit pixels are offered by the layer below.
  if (m_BitsPerComponent == 8 && m_Depth == 32)
    m_BitmapContext = Context::CreateBitmap(m_Width, m_Height, m_Transparent);
  if (m_BitmapContext) {
    m_BitmapContext->SetInterpolationQuality(Interpolation::High);
    m_BitmapContext->SetShouldAntialias(true);
    m_Valid = true;
    return true;
  }
  wxLogWarning(_("Creation of an offscreen buffer failed.\nWidth: %d,  height: %d,  depth: %d"), m_Width, m_Height,
               static_cast<int>(m_Depth));
  m_Valid = false;
  return false;
}

void OVSdkBitmapBufferCGBitmapContext::DestroyOffscreenBuffer() {
  m_Layer.reset();
  m_BitmapContext.reset();
}

const Context* OVSdkBitmapBufferCGBitmapContext::GetSnapshotContext() const {
  if (m_SnapshotStale && m_Layer && m_BitmapContext) {
    m_SnapshotStale = false;
    // A transparent layer is blended over what is there, so old pixels would show through without
    // clearing.
    if (m_Transparent) m_BitmapContext->ClearRect(Rect{0, 0, double(m_Width), double(m_Height)});
    m_BitmapContext->DrawLayer(Rect{0, 0, double(m_Width), double(m_Height)}, *m_Layer);
  }
  return m_BitmapContext.get();
}

bool OVSdkBitmapBufferCGBitmapContext::Reuse(const OVSdkStimPosition& position, const OVSdkStimSize& size,
                                             bool transparent) {
  // Applies the same one-pixel minimum as SetSize, so a zero-width stimulus can match a buffer one
  // pixel wide. The pixels of both surfaces are left as they are.
  const wxSize pixels = PixelSizeFor(size);
  if (transparent != m_Transparent || std::max(pixels.x, 1) != m_Width || std::max(pixels.y, 1) != m_Height)
    return false;
  m_Position = position;
  m_Size = size;
  m_SnapshotStale = false;
  return true;
}

}  // namespace OrvaneSDK
