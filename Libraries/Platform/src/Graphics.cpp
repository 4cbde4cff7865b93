/*
 * Draws through Cairo while keeping a y-up user space: the base transform flips each context
 * except wrapped top-left ones, and pictures are flipped back as they are painted. Files pass
 * PictureRefusal before decoding, then are turned upright and converted to Cairo's pixel words.
 * Images share one reference-counted surface, while a Layer owns a bitmap Context. Colours and
 * interpolation live in the Context, not in Cairo, so SaveGState and RestoreGState keep a stack of
 * their own in step with Cairo's.
 */
#include "Platform/Graphics.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tavrel {
namespace Gfx {

namespace {

// Takes over the caller's reference: the surface is destroyed when the last Image sharing it goes.
std::shared_ptr<cairo_surface_t> Share(cairo_surface_t* s) {
  return std::shared_ptr<cairo_surface_t>(s, cairo_surface_destroy);
}

// gdk-pixbuf keeps straight RGB(A) bytes; Cairo wants native-endian premultiplied ARGB words.
cairo_surface_t* SurfaceFromPixbuf(GdkPixbuf* pb) {
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int n = gdk_pixbuf_get_n_channels(pb);
  const bool alpha = gdk_pixbuf_get_has_alpha(pb);
  if (gdk_pixbuf_get_bits_per_sample(pb) != 8 || (n != 3 && n != 4)) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Cairo requires a flush before its pixels are written directly, and mark_dirty afterwards so
  // that it drops anything cached from the old contents.
  cairo_surface_flush(s);
  const guchar* src = gdk_pixbuf_read_pixels(pb);
  const int srcStride = gdk_pixbuf_get_rowstride(pb);
  unsigned char* dst = cairo_image_surface_get_data(s);
  const int dstStride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const guchar* p = src + y * srcStride;
    uint32_t* q = reinterpret_cast<uint32_t*>(dst + y * dstStride);
    if (!alpha) {
      // p advances by n, not 3, since a pixbuf without alpha may still hold four channels per
      // pixel.
      for (int x = 0; x < w; ++x, p += n) q[x] = 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      continue;
    }
    for (int x = 0; x < w; ++x, p += n) {
      uint32_t a = p[3];
      // Channels are scaled by alpha, rounding down: 200 at alpha 128 is stored as 100.
      uint32_t r = p[0] * a / 255, g = p[1] * a / 255, b = p[2] * a / 255;
      q[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Walks the JPEG's segments and entropy-coded data to its end-of-image marker: a file that ends
// before it was cut short. What follows the marker (some cameras append data) is not read.
bool JpegReachesItsEnd(std::FILE* f) {
  for (int c; (c = std::getc(f)) != EOF;) {
    if (c != 0xFF) continue;  // entropy-coded data, or stray bytes between segments
    int marker;
    do marker = std::getc(f);
    while (marker == 0xFF);
    if (marker == EOF) return false;
    if (marker == 0xD9) return true;
    // A stuffed zero, a restart or TEM marker stands alone; any other has a length.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    // The big-endian length counts its own two bytes, so 00 10 (16) leaves 14 to skip. Skipping
    // whole segments keeps an end marker inside an embedded thumbnail from being taken for the
    // picture's own.
    const int high = std::getc(f), low = std::getc(f);
    // Once the file has ended the second read fails as well, so testing low covers both bytes.
    if (low == EOF || ((high << 8) | low) < 2) return false;
    // Seeking beyond the end of a file succeeds; the next getc then reports EOF and the loop ends
    // with false.
    if (std::fseek(f, ((high << 8) | low) - 2, SEEK_CUR) != 0) return false;
  }
  return false;
}

// The && fixes the order of the reads. Three bytes are consumed on success, so the caller seeks
// back to offset 2 to let the walk see the third byte, which starts the first segment's marker.
bool StartsAsJpeg(std::FILE* f) { return std::getc(f) == 0xFF && std::getc(f) == 0xD8 && std::getc(f) == 0xFF; }

}  // namespace

std::string PictureRefusal(const std::string& path) {
  int width = 0, height = 0;
  // Starting with 4ull makes the product 64-bit, so large dimensions do not overflow int. The
  // budget is 67108864 pixels: 8192 x 8192 just fits, 8193 x 8192 is refused.
  if (gdk_pixbuf_get_file_info(path.c_str(), &width, &height) && width > 0 && height > 0 &&
      4ull * unsigned(width) * unsigned(height) > kPictureBudgetBytes)
    return "the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
           std::to_string(kPictureBudgetBytes / 4) + " pixels (" + std::to_string(kPictureBudgetBytes >> 20) +
           " MB) a picture may have";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened is not refused here; the decoder then supplies the error text.
  if (!f) return "";
  const bool cut = StartsAsJpeg(f) && std::fseek(f, 2, SEEK_SET) == 0 && !JpegReachesItsEnd(f);
  std::fclose(f);
  return cut ? "the file is cut short (its JPEG data end before the picture does)" : "";
}

// ---------------------------------------------------------------- Image

Image Image::LoadFromFile(const std::string& path, std::string& error) {
  Image img;
  // This also clears text left in error by an earlier call.
  error = PictureRefusal(path);
  if (!error.empty()) return img;
  GError* err = nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new_from_file(path.c_str(), &err);
  if (!pb) {
    if (err) {
      error = err->message ? err->message : "";
      g_error_free(err);
    }
    return img;
  }
  // Cameras store rotation in metadata; show the picture as viewers do.
  GdkPixbuf* oriented = gdk_pixbuf_apply_embedded_orientation(pb);
  g_object_unref(pb);
  if (!oriented) return img;
  cairo_surface_t* s = SurfaceFromPixbuf(oriented);
  g_object_unref(oriented);
  if (!s) {
    error = "unsupported pixel layout";
    return img;
  }
  img.m_surface = Share(s);
  return img;
}

Image Image::FromSurface(cairo_surface_t* s) {
  Image img;
  // The added reference belongs to the Image; the caller still has to release its own.
  if (s) img.m_surface = Share(cairo_surface_reference(s));
  return img;
}

int Image::Width() const { return m_surface ? cairo_image_surface_get_width(m_surface.get()) : 0; }
int Image::Height() const { return m_surface ? cairo_image_surface_get_height(m_surface.get()) : 0; }
// Decided by format alone: an ARGB32 surface answers false even if each of its pixels happens to
// be opaque.
bool Image::IsOpaque() const {
  return m_surface && cairo_image_surface_get_format(m_surface.get()) == CAIRO_FORMAT_RGB24;
}

// ---------------------------------------------------------------- Context

Context::Context(cairo_t* cr, int width, int height, bool alpha, bool topLeft, bool owned)
    : m_cr(cr), m_width(width), m_height(height), m_alpha(alpha), m_topLeft(topLeft), m_owned(owned) {
  ApplyBaseTransform();
}

Context::~Context() {
  if (m_owned && m_cr) cairo_destroy(m_cr);
}

void Context::ApplyBaseTransform() {
  if (!m_cr || m_topLeft) return;
  // Bottom-left origin, y upwards.
  cairo_translate(m_cr, 0, m_height);
  // With a height of 100, user y 0 lands on device y 100 and user y 10 on 90.
  cairo_scale(m_cr, 1, -1);
}

// Takes over the reference to cr and gives up the old one if owned. Saved states are dropped
// because their cairo_save calls belonged to the old cr. Colours and interpolation carry over, but
// line width, antialiasing and clip are those of the new cr.
void Context::Rebind(cairo_t* cr, int width, int height) {
  if (m_owned && m_cr) cairo_destroy(m_cr);
  m_cr = cr;
  m_width = width;
  m_height = height;
  m_stack.clear();
  ApplyBaseTransform();
}

std::unique_ptr<Context> Context::CreateBitmap(int width, int height, bool alpha) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_t* cr = cairo_create(s);
  cairo_surface_destroy(s);  // the context keeps its own reference
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  return std::unique_ptr<Context>(new Context(cr, width, height, alpha, false, true));
}

std::unique_ptr<Context> Context::WrapTopLeft(cairo_t* cr, int width, int height) {
  if (!cr) return nullptr;
  // The extra reference is what the destructor releases, so the Context counts as owning it while
  // the caller's reference stays untouched.
  return std::unique_ptr<Context>(new Context(cairo_reference(cr), width, height, true, true, true));
}

cairo_surface_t* Context::NativeSurface() const { return m_cr ? cairo_get_target(m_cr) : nullptr; }

void Context::SaveGState() {
  cairo_save(m_cr);
  // Line width, antialiasing, clip and transform are covered by cairo_save; only what the Context
  // holds itself is pushed here.
  m_stack.push_back(State{m_fill, m_stroke, m_interp});
}

void Context::RestoreGState() {
  if (m_stack.empty()) return;  // unbalanced restore: keep the base transform
  cairo_restore(m_cr);
  m_fill = m_stack.back().fill;
  m_stroke = m_stack.back().stroke;
  m_interp = m_stack.back().interp;
  m_stack.pop_back();
}

void Context::TranslateCTM(double dx, double dy) { cairo_translate(m_cr, dx, dy); }
void Context::ScaleCTM(double sx, double sy) { cairo_scale(m_cr, sx, sy); }

// Cairo intersects clips, so a clip can only shrink until RestoreGState brings the earlier one
// back. An empty rectangle shuts out all drawing.
void Context::ClipToRect(const Rect& r) {
  cairo_new_path(m_cr);
  cairo_rectangle(m_cr, r.x, r.y, std::max(0.0, r.width), std::max(0.0, r.height));
  cairo_clip(m_cr);
}

void Context::SetLineWidth(double w) { cairo_set_line_width(m_cr, w); }

void Context::SetShouldAntialias(bool on) {
  cairo_set_antialias(m_cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void Context::SetInterpolationQuality(Interpolation q) { m_interp = q; }

void Context::SetSource(const Color& c) { cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a); }

void Context::FillRect(const Rect& r) {
  if (r.IsEmpty()) return;
  cairo_new_path(m_cr);
  cairo_rectangle(m_cr, r.x, r.y, r.width, r.height);
  SetSource(m_fill);
  cairo_fill(m_cr);
}

void Context::StrokeRect(const Rect& r) {
  cairo_new_path(m_cr);
  // Half-pixel inset so a 1-unit line covers whole pixels along integer edges.
  const double lw = cairo_get_line_width(m_cr) / 2;
  // For a 10 x 10 rectangle at the origin and line width 1, the path is 9 x 9 from (0.5, 0.5) and
  // the stroke's outer edge meets the rectangle exactly.
  cairo_rectangle(m_cr, r.x + lw, r.y + lw, std::max(0.0, r.width - 2 * lw), std::max(0.0, r.height - 2 * lw));
  SetSource(m_stroke);
  cairo_stroke(m_cr);
}

void Context::ClearRect(const Rect& r) {
  if (r.IsEmpty()) return;
  cairo_save(m_cr);
  // Set between save and restore so that later drawing blends normally again.
  cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(m_cr);
  cairo_rectangle(m_cr, r.x, r.y, r.width, r.height);
  cairo_fill(m_cr);
  cairo_restore(m_cr);
}

void Context::StrokeLine(double x0, double y0, double x1, double y1) {
  BeginPath();
  MoveTo(x0, y0);
  AddLineTo(x1, y1);
  StrokePath();
}

void Context::BeginPath() { cairo_new_path(m_cr); }
void Context::MoveTo(double x, double y) { cairo_move_to(m_cr, x, y); }
void Context::AddLineTo(double x, double y) { cairo_line_to(m_cr, x, y); }

void Context::StrokePath() {
  // The colour is taken at this point, so SetStrokeColor may follow the path calls. cairo_stroke
  // also clears the path, so a second stroke needs a new one.
  SetSource(m_stroke);
  cairo_stroke(m_cr);
}

namespace {
// Scales src to fill r with its first row at the visual top. Save and restore confine the clip,
// transform and source to this call.
void PaintSurfaceUpright(cairo_t* cr, const Rect& r, cairo_surface_t* src, int sw, int sh, Interpolation q) {
  if (r.IsEmpty() || !src || sw <= 0 || sh <= 0) return;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  // Pictures are stored top row first; their top row goes to r's upper edge, whichever way
  // the current user space's y axis points.
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // A negative yy means user y grows upwards. A 100 x 50 picture drawn into 200 x 100 at the
  // origin is then moved to y 100 and scaled by 2 and -2: row 0 lies at y 100 and the bottom edge
  // at y 0.
  if (m.yy < 0) {
    cairo_translate(cr, r.x, r.y + r.height);
    cairo_scale(cr, r.width / sw, -r.height / sh);
  } else {
    cairo_translate(cr, r.x, r.y);
    cairo_scale(cr, r.width / sw, r.height / sh);
  }
  cairo_set_source_surface(cr, src, 0, 0);
  // Filter and extend belong to the source pattern, so they have to be set after
  // cairo_set_source_surface creates it.
  cairo_pattern_set_filter(cairo_get_source(cr), q == Interpolation::None ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // Padding repeats the edge pixels, so smoothing at the border does not mix in transparency from
  // outside the picture.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
}
}  // namespace

void Context::DrawImage(const Rect& r, const Image& image) {
  if (!image.IsValid()) return;
  PaintSurfaceUpright(m_cr, r, image.Native(), image.Width(), image.Height(), m_interp);
}

void Context::DrawLayer(const Rect& r, const Layer& layer) {
  cairo_surface_flush(layer.Native());
  // A layer's own context is y-up, but its surface rows are top-first like a picture's.
  PaintSurfaceUpright(m_cr, r, layer.Native(), layer.Width(), layer.Height(), m_interp);
}

void Context::Flush() {
  if (m_cr) cairo_surface_flush(cairo_get_target(m_cr));
}

void Context::Synchronize() { Flush(); }

Image Context::CreateImageSnapshot() const {
  cairo_surface_t* t = NativeSurface();
  if (!t) return Image();
  cairo_surface_flush(t);
  cairo_surface_t* copy =
      cairo_image_surface_create(m_alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, m_width, m_height);
  if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(copy);
    return Image();
  }
  cairo_t* cr = cairo_create(copy);
  // SOURCE replaces the pixels, alpha included. The fresh cairo_t has no flip, so rows are copied
  // in storage order, top first.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, t, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  Image img = Image::FromSurface(copy);
  // The Image holds its own reference by now; this drops the one from creation.
  cairo_surface_destroy(copy);
  return img;
}

Pixel Context::PixelAt(int x, int y) const {
  Pixel px;
  cairo_surface_t* t = NativeSurface();
  // Only image surfaces expose their pixels in memory; for another kind the answer is a
  // transparent pixel.
  if (!t || cairo_surface_get_type(t) != CAIRO_SURFACE_TYPE_IMAGE) return px;
  // Storage is top row first: at height 100, y 0 of a y-up context is row 99.
  const int row = m_topLeft ? y : m_height - 1 - y;
  if (x < 0 || x >= m_width || row < 0 || row >= m_height) return px;
  cairo_surface_flush(t);
  const unsigned char* data = cairo_image_surface_get_data(t);
  const uint32_t v = reinterpret_cast<const uint32_t*>(data + row * cairo_image_surface_get_stride(t))[x];
  const cairo_format_t f = cairo_image_surface_get_format(t);
  // The top byte of an RGB24 word is unused by Cairo, so alpha is given as 255 instead of being
  // read.
  px.a = f == CAIRO_FORMAT_ARGB32 ? (v >> 24) & 0xff : 255;
  // Undoes the premultiplication with rounding: a stored 100 at alpha 128 gives (25500 + 64) / 128
  // = 199, so a colour of 200 can come back one lower. Alpha 0 is answered with 0, which avoids
  // dividing by zero.
  auto un = [&](uint32_t c) -> unsigned char {
    return px.a == 0 ? 0 : static_cast<unsigned char>(std::min<uint32_t>(255, (c * 255 + px.a / 2) / px.a));
  };
  px.r = un((v >> 16) & 0xff);
  px.g = un((v >> 8) & 0xff);
  px.b = un(v & 0xff);
  return px;
}

// ---------------------------------------------------------------- Layer

std::unique_ptr<Layer> Layer::Create(int width, int height, bool alpha) {
  // CreateBitmap refuses sizes below 1, so they are raised first; null then means that allocation
  // failed.
  auto ctx = Context::CreateBitmap(std::max(1, width), std::max(1, height), alpha);
  if (!ctx) return nullptr;
  return std::unique_ptr<Layer>(new Layer(std::move(ctx)));
}

Layer::~Layer() = default;

}  // namespace Gfx
}  // namespace Tavrel
